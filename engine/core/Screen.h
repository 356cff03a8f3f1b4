#pragma once
// The size of the screen (or window) the game draws to.

namespace engine {

struct ScreenState {
    int width = 1080;
    int height = 1920;
    float dpi = 440;
};

namespace Screen {
int width();
int height();
float dpi();
void SetResolution(int width, int height);
}  // namespace Screen

}  // namespace engine

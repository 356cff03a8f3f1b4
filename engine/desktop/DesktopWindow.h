#pragma once
// The desktop window: an SDL2 window (resizable, HiDPI aware) with an OpenGL 3.3 core
// context, vsync when the driver offers it. Creating one initialises SDL's video; a
// machine without a display makes the constructor throw.

#include <string>

struct SDL_Window;

namespace engine {

class DesktopWindow {
public:
    DesktopWindow(const std::string& title, int width, int height, bool vsync);
    ~DesktopWindow();
    DesktopWindow(const DesktopWindow&) = delete;
    DesktopWindow& operator=(const DesktopWindow&) = delete;

    SDL_Window* window() const { return window_; }
    unsigned id() const;
    void WindowSize(int& w, int& h) const;
    void DrawableSize(int& w, int& h) const;
    bool vsync() const { return vsync_; }
    void Swap();

private:
    SDL_Window* window_ = nullptr;
    void* context_ = nullptr;
    bool vsync_ = false;
};

}  // namespace engine

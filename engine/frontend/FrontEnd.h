#pragma once
// What runs a runtime's frames in a window, as the executable sees it. The desktop's
// (SDL2 window, OpenGL driver, SDL audio out) is built as a module that DesktopModule
// loads only when a window is asked for, so a headless process never maps those
// libraries.

#include <filesystem>
#include <string>

namespace engine {

struct DesktopOptions {
    std::string title = "Vesko";
    int width = 540;  // logical window size (points), portrait like a phone
    int height = 960;
    bool vsync = true;
    int samples = -1;  // multisampling: negative chooses by the renderer (none on a software one)
    bool audio = true;
    // > 0: every frame stands for this much time, however long it took (deterministic
    // screenshots); 0: frames are paced to the target frame rate and measured.
    double fixedDt = 0;
    long frames = -1;                  // stop after this many frames (negative: no limit)
    double seconds = -1;               // stop after this much unscaled game time
    std::filesystem::path screenshot;  // a PNG of the frame at `atSeconds`, then quit
    double atSeconds = 0;
};

class FrontEnd {
public:
    virtual ~FrontEnd() = default;
    // One frame: window events, the runtime's step (which draws), then the window shows
    // it. False once the run is over (quit asked for, a limit reached, the shot taken).
    virtual bool Frame() = 0;
    // Frames until the run is over, then the quit sequence (Finish).
    virtual void Run() = 0;
    // OnApplicationQuit to every behaviour and the player's preferences made durable.
    virtual void Finish() = 0;
    virtual bool screenshotWritten() const = 0;
};

}  // namespace engine

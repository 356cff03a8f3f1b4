#pragma once
// The desktop front end of a runtime: the window, the OpenGL driver installed in the
// rendering server, SDL audio out (the null back end when there is no device), input
// from the window, focus and minimising as application pause, closing as quit, frame
// pacing to the target frame rate (vsync when available) and screenshots of a chosen
// moment. Throws from the constructor when there is no display, before touching the
// runtime, so a caller can run headless instead.

#include <filesystem>
#include <memory>
#include <string>

#include "engine/desktop/DesktopInput.h"

namespace engine {

class DesktopWindow;
class GLRenderDriver;
class Runtime;
class Texture2D;

struct DesktopOptions {
    std::string title = "Vesko";
    int width = 540;  // logical window size (points), portrait like a phone
    int height = 960;
    bool vsync = true;
    int samples = 4;  // multisampling
    bool audio = true;
    // > 0: every frame stands for this much time, however long it took (deterministic
    // screenshots); 0: frames are paced to the target frame rate and measured.
    double fixedDt = 0;
    long frames = -1;                  // stop after this many frames (negative: no limit)
    double seconds = -1;               // stop after this much unscaled game time
    std::filesystem::path screenshot;  // a PNG of the frame at `atSeconds`, then quit
    double atSeconds = 0;
};

class DesktopFrontEnd {
public:
    DesktopFrontEnd(Runtime& runtime, DesktopOptions options);
    ~DesktopFrontEnd();
    DesktopFrontEnd(const DesktopFrontEnd&) = delete;
    DesktopFrontEnd& operator=(const DesktopFrontEnd&) = delete;

    // One frame: window events, the runtime's step (which draws), then the window shows
    // it. False once the run is over (quit asked for, a limit reached, the shot taken).
    bool Frame();
    // Frames until the run is over, then the quit sequence (Finish).
    void Run();
    // OnApplicationQuit to every behaviour and the player's preferences made durable.
    void Finish();

    // The last drawn frame, bottom row first.
    std::shared_ptr<Texture2D> Capture();
    bool screenshotWritten() const { return screenshotWritten_; }
    DesktopWindow& window() { return *window_; }
    GLRenderDriver& driver() { return *driver_; }
    const char* audioBackend() const;

private:
    void Pump();
    void Resize();
    void TakeScreenshot();

    Runtime& runtime_;
    DesktopOptions options_;
    std::unique_ptr<DesktopWindow> window_;
    std::unique_ptr<GLRenderDriver> driver_;
    DesktopInput input_;
    long frames_ = 0;
    bool finished_ = false;
    bool screenshotWritten_ = false;
    double lastTime_ = 0;  // steady clock seconds of the last frame
    double nextFrame_ = 0;
};

}  // namespace engine

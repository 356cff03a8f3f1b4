#pragma once
// The desktop front end of a runtime: the window, the OpenGL driver installed in the
// rendering server, SDL audio out (the null back end when there is no device), input
// from the window, focus and minimising as application pause, closing as quit, frame
// pacing to the target frame rate (vsync when available) and screenshots of a chosen
// moment. Throws from the constructor when there is no display, before touching the
// runtime, so a caller can run headless instead. Built into the desktop module, which
// vesko-game loads through DesktopModule; the window tests link it directly.

#include <filesystem>
#include <memory>
#include <string>

#include "engine/desktop/DesktopInput.h"
#include "engine/frontend/FrontEnd.h"

namespace engine {

class DesktopWindow;
class GLRenderDriver;
class Runtime;
class Texture2D;

class DesktopFrontEnd : public FrontEnd {
public:
    DesktopFrontEnd(Runtime& runtime, DesktopOptions options);
    ~DesktopFrontEnd() override;
    DesktopFrontEnd(const DesktopFrontEnd&) = delete;
    DesktopFrontEnd& operator=(const DesktopFrontEnd&) = delete;

    bool Frame() override;
    void Run() override;
    void Finish() override;

    // The last drawn frame, bottom row first.
    std::shared_ptr<Texture2D> Capture();
    bool screenshotWritten() const override { return screenshotWritten_; }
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

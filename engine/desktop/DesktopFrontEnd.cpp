/*
 * Runs a runtime in a desktop window: a frame drains SDL's events into the runtime, steps it,
 * presents what was drawn and swaps. Frame() returns false once the loop should end; Run() repeats
 * it and then calls Finish(), which a caller looping over Frame() itself must call too. The window
 * carries the GL context the driver draws with, so it is made first and destroyed last. Resize()
 * is the one place where the window's size reaches input, screen and render target.
 */
#include "engine/desktop/DesktopFrontEnd.h"

#include <SDL.h>

#include <chrono>
#include <fstream>
#include <thread>

#include "engine/audio/AudioBackend.h"
#include "engine/audio/AudioMixer.h"
#include "engine/core/Guard.h"
#include "engine/core/Input.h"
#include "engine/core/PlayerPrefs.h"
#include "engine/core/Runtime.h"
#include "engine/core/Screen.h"
#include "engine/core/Time.h"
#include "engine/desktop/DesktopWindow.h"
#include "engine/desktop/SdlAudioBackend.h"
#include "engine/graphics/Texture2D.h"
#include "engine/render/GLRenderDriver.h"
#include "engine/render/RenderSystem.h"

namespace engine {

namespace {
double Now() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}
}  // namespace

DesktopFrontEnd::DesktopFrontEnd(Runtime& runtime, DesktopOptions options)
    : runtime_(runtime), options_(std::move(options)) {
    window_ =
        std::make_unique<DesktopWindow>(options_.title, options_.width, options_.height, options_.vsync);
    driver_ = std::make_unique<GLRenderDriver>(options_.samples);
    Resize();
    RenderSystem::Get().SetDriver(driver_.get());
    auto& mixer = runtime_.Singleton<AudioMixer>();
    if (options_.audio) {
        try {
            mixer.SetBackend(std::make_unique<SdlAudioBackend>());
        } catch (const std::exception& e) {
            mixer.SetBackend(nullptr);
            runtime_.log().Warning(std::string("Audio: ") + e.what() + "; sound goes to the null back end");
        }
    }
    runtime_.log().Info("Desktop front end: " + std::to_string(options_.width) + "x" +
                        std::to_string(options_.height) + " window, OpenGL (" + driver_->renderer() + "), " +
                        std::to_string(driver_->samples()) + "x MSAA, vsync " +
                        (window_->vsync() ? "on" : "off") + ", audio " + audioBackend());
    // Starting both at the present makes the first paced frame due one frame interval from here,
    // with a dt counted from here too.
    lastTime_ = nextFrame_ = Now();
}

DesktopFrontEnd::~DesktopFrontEnd() {
    // The singletons are touched only while this runtime is the current one, and looked up rather
    // than assumed, since either may not exist.
    if (Runtime::CurrentOrNull() == &runtime_) {
        if (auto* rs = runtime_.FindSingleton<RenderSystem>()) rs->SetDriver(nullptr);
        // Only the SDL back end is taken out; any other that has been set meanwhile stays.
        if (auto* mixer = runtime_.FindSingleton<AudioMixer>();
            mixer && dynamic_cast<SdlAudioBackend*>(&mixer->backend()))
            mixer->SetBackend(nullptr);
    }
    driver_.reset();  // needs the context, which goes with the window
    window_.reset();
}

const char* DesktopFrontEnd::audioBackend() const {
    auto* mixer = runtime_.FindSingleton<AudioMixer>();
    return mixer ? mixer->backend().name() : "none";
}

void DesktopFrontEnd::Resize() {
    int ww = 0, wh = 0, dw = 0, dh = 0;
    window_->WindowSize(ww, wh);
    window_->DrawableSize(dw, dh);
    if (dw <= 0 || dh <= 0) return;  // minimised
    input_.SetSizes(ww, wh, dw, dh);
    // The engine's screen is the window's drawable: pixels, not points.
    runtime_.screen().width = dw;
    runtime_.screen().height = dh;
    runtime_.Singleton<RenderSystem>().SetTargetSize(dw, dh);
}

void DesktopFrontEnd::Pump() {
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
        if (e.type == SDL_QUIT) {
            runtime_.RequestQuit();
        } else if (e.type == SDL_WINDOWEVENT && e.window.windowID == window_->id()) {
            switch (e.window.event) {
                case SDL_WINDOWEVENT_FOCUS_LOST:
                case SDL_WINDOWEVENT_MINIMIZED:
                    runtime_.SetPaused(true);
                    break;
                case SDL_WINDOWEVENT_FOCUS_GAINED:
                case SDL_WINDOWEVENT_RESTORED:
                    runtime_.SetPaused(false);
                    break;
                case SDL_WINDOWEVENT_SIZE_CHANGED:
                case SDL_WINDOWEVENT_RESIZED:
                    Resize();
                    break;
                case SDL_WINDOWEVENT_CLOSE:
                    runtime_.RequestQuit();
                    break;
                default:
                    break;
            }
        } else {
            input_.Handle(e, runtime_.input());
        }
    }
}

bool DesktopFrontEnd::Frame() {
    if (finished_ || runtime_.quitRequested()) return false;
    if (options_.frames >= 0 && frames_ >= options_.frames) return false;
    // The slack absorbs rounding in the summed time: sixty steps of 1/60 may come to a hair under
    // 1, which would otherwise cost an extra frame.
    if (options_.seconds >= 0 && runtime_.time().unscaledTime >= options_.seconds - 1e-9) return false;
    Pump();
    if (runtime_.quitRequested()) return false;

    // A positive fixedDt bypasses clock and sleep, so each step advances by the same amount
    // however long it took.
    double dt = options_.fixedDt;
    if (dt <= 0) {
        // Paced to the target frame rate; vsync (when on) paces the swap on top.
        int fps = runtime_.time().targetFrameRate;
        if (fps <= 0) fps = 60;
        // The deadline moves on from the previous deadline, not from the present, so a late
        // wake-up shortens the next wait: at 60 fps, 2 ms late leaves about 14.7 ms.
        nextFrame_ += 1.0 / fps;
        double now = Now();
        // Being up to a quarter of a second late is made good by frames that do not sleep; 0.1 s
        // at 60 fps is six intervals.
        if (nextFrame_ > now) {
            std::this_thread::sleep_for(std::chrono::duration<double>(nextFrame_ - now));
            now = Now();
        } else if (now - nextFrame_ > 0.25) {
            nextFrame_ = now;  // fell behind: don't rush to catch up
        }
        dt = now - lastTime_;
        lastTime_ = now;
    }
    runtime_.Step(dt);
    ++frames_;
    int ww = 0, wh = 0, dw = 0, dh = 0;
    window_->WindowSize(ww, wh);
    window_->DrawableSize(dw, dh);
    driver_->Present(dw, dh);
    window_->Swap();
    // Taken at most once, after the swap, and it ends the loop; with atSeconds at 0 that is the
    // first frame.
    if (!options_.screenshot.empty() && !screenshotWritten_ &&
        runtime_.time().unscaledTime >= options_.atSeconds - 1e-9) {
        TakeScreenshot();
        return false;
    }
    return true;
}

void DesktopFrontEnd::Run() {
    while (Frame()) {
    }
    Finish();
}

void DesktopFrontEnd::Finish() {
    if (finished_) return;
    // Set before Shutdown(), so a call to Finish() or Frame() from inside it returns at once.
    finished_ = true;
    runtime_.Shutdown();
    // The quit callbacks may have written preferences; they must survive whatever comes next.
    Guard("DesktopFrontEnd.Finish", [] { PlayerPrefs::Save(); });
}

std::shared_ptr<Texture2D> DesktopFrontEnd::Capture() {
    return driver_->ReadPixels();
}

void DesktopFrontEnd::TakeScreenshot() {
    auto png = Capture()->EncodeToPNG();
    std::ofstream f(options_.screenshot, std::ios::binary);
    f.write(reinterpret_cast<const char*>(png.data()), static_cast<std::streamsize>(png.size()));
    // A failed open shows up here as well, because the stream stays in its failed state and the
    // write does nothing.
    if (!f) throw std::runtime_error("Cannot write the screenshot " + options_.screenshot.string());
    screenshotWritten_ = true;
    runtime_.log().Info("Screenshot written: " + options_.screenshot.string());
}

}  // namespace engine

/*
 * Keeps a render-phase hook registered with the runtime for as long as the object lives; the hook
 * builds and draws a frame only while a driver is set.
 */
#include "engine/render/RenderSystem.h"

#include "engine/core/Guard.h"
#include "engine/core/Runtime.h"
#include "engine/core/Screen.h"

namespace engine {

RenderSystem::RenderSystem() : runtime_(Runtime::Current()) {
    hook_ = runtime_.AddPhaseHook(FramePhase::Render, [this] {
        if (driver_) RenderFrame();
    });
}

RenderSystem::~RenderSystem() {
    runtime_.RemovePhaseHook(hook_);
}

RenderSystem& RenderSystem::Get() {
    return Runtime::Current().Singleton<RenderSystem>();
}

void RenderSystem::SetTargetSize(int width, int height) {
    width_ = width;
    height_ = height;
}

void RenderSystem::RenderFrame() {
    builder_.Build(runtime_, list_);
    if (!driver_) return;
    // Width and height fall back separately: a target of 1920 by 0 draws at 1920 by the list's
    // screen height.
    int w = width_ > 0 ? width_ : list_.screenWidth, h = height_ > 0 ? height_ : list_.screenHeight;
    driver_->Draw(list_, w, h);
    ++framesDrawn_;
    if (onFrameDrawn) Guard("RenderSystem.onFrameDrawn", [&] { onFrameDrawn(); });
}

}  // namespace engine

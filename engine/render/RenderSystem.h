#pragma once
// The runtime's rendering server: in the frame's render phase it builds the render list
// and hands it to the installed driver. Without a driver (headless) it does nothing, so
// headless runs pay nothing for rendering.

#include <functional>
#include <memory>

#include "engine/render/RenderDriver.h"
#include "engine/render/RenderList.h"
#include "engine/render/RenderListBuilder.h"

namespace engine {

class Runtime;

class RenderSystem {
public:
    RenderSystem();
    ~RenderSystem();
    RenderSystem(const RenderSystem&) = delete;
    RenderSystem& operator=(const RenderSystem&) = delete;

    // The current runtime's, created on first use.
    static RenderSystem& Get();

    void SetDriver(RenderDriver* driver) { driver_ = driver; }
    RenderDriver* driver() const { return driver_; }
    // The frame buffer size the driver draws at (the window's drawable size).
    void SetTargetSize(int width, int height);

    // Builds this frame's list (also usable headless) and draws it when a driver is set.
    void RenderFrame();
    const RenderList& lastList() const { return list_; }
    RenderListBuilder& builder() { return builder_; }
    // Called after each drawn frame (screenshots, tests).
    std::function<void()> onFrameDrawn;
    long framesDrawn() const { return framesDrawn_; }

private:
    Runtime& runtime_;
    int hook_ = 0;
    RenderDriver* driver_ = nullptr;
    int width_ = 0, height_ = 0;
    RenderList list_;
    RenderListBuilder builder_;
    long framesDrawn_ = 0;
};

}  // namespace engine

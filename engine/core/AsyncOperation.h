#pragma once
// Work that completes over several frames (a scene load, a web request), which a
// routine can wait for.

#include <functional>
#include <string_view>

#include "engine/core/Guard.h"

namespace engine {

class AsyncOperation {
public:
    virtual ~AsyncOperation() = default;

    bool isDone() const { return done_; }
    float progress() const { return progress_; }
    // Scene loads: while false, the load stops at 0.9 and the scene is not activated.
    bool allowSceneActivation = true;
    int priority = 0;
    // Called once, on the main thread, when the operation completes.
    std::function<void(AsyncOperation&)> completed;

protected:
    void SetProgress(float p) { progress_ = p; }
    void Complete() { Complete("the completion callback of an operation"); }
    // What the callback throws is logged as an exception of `origin`.
    void Complete(std::string_view origin) {
        if (done_) return;
        done_ = true;
        progress_ = 1.f;
        if (completed) Guard(origin, [this] { completed(*this); });
    }

private:
    bool done_ = false;
    float progress_ = 0.f;
};

}  // namespace engine

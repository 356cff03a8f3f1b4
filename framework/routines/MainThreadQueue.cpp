#include "framework/routines/MainThreadQueue.h"

#include <utility>

#include "engine/core/Runtime.h"

namespace VeskoFramework {

MainThreadQueue& MainThreadQueue::Current() {
    return engine::Runtime::Current().Singleton<MainThreadQueue>();
}

void MainThreadQueue::Post(std::function<void()> action) {
    if (!action) return;
    std::lock_guard<std::mutex> lock(mutex_);
    actions_.push_back(std::move(action));
    count_.store(actions_.size(), std::memory_order_release);
}

void MainThreadQueue::Drain() {
    while (count_.load(std::memory_order_acquire) > 0) {
        std::function<void()> action;
        {
            std::lock_guard<std::mutex> lock(mutex_);
            if (actions_.empty()) break;
            action = std::move(actions_.front());
            actions_.pop_front();
            count_.store(actions_.size(), std::memory_order_release);
        }
        action();
    }
}

}  // namespace VeskoFramework

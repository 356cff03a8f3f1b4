#pragma once
// The one hand-over point from other threads to the main thread: a locked queue of
// actions that any thread may post to and that the framework's routine host runs on
// the main thread every frame. Each runtime gets its queue as it starts, on its own
// thread, and publishes it where other threads can reach it without touching the
// runtime itself.

#include <atomic>
#include <cstddef>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>

namespace VeskoFramework {

class MainThreadQueue {
public:
    // Safe from any thread. On a runtime's own thread: that runtime's queue. On any other
    // thread: the queue of the newest runtime still running. Null when no runtime runs.
    // The pointer keeps the queue alive; posts after its runtime has ended are dropped.
    static std::shared_ptr<MainThreadQueue> Current();
    // Main thread: the current runtime's queue, created with the runtime.
    static std::shared_ptr<MainThreadQueue> OfCurrentRuntime();

    // Adds the action at the tail and returns without waiting for it to run. Safe from
    // any thread. A null action, or one posted after the runtime ended, is dropped.
    void Post(std::function<void()> action);

    // Main thread: runs queued actions in order, each outside the lock, while the count
    // is above zero, so actions posted meanwhile run in the same drain. What an action
    // throws ends the drain and reaches the caller; the rest stay queued.
    void Drain();

    std::size_t Count() const { return count_.load(std::memory_order_acquire); }

    // The runtime is ending: queued actions are dropped (while what they hold can still
    // be released safely) and later posts are refused.
    void Close();

private:
    std::mutex mutex_;
    std::deque<std::function<void()>> actions_;
    bool closed_ = false;
    // Read without the lock before each removal; a post that lands just after the test
    // is picked up by the next drain.
    std::atomic<std::size_t> count_{0};
};

}  // namespace VeskoFramework

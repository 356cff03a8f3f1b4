#pragma once
// The one hand-over point from other threads to the main thread: a locked queue of
// actions that any thread may post to and that the framework's routine host runs on
// the main thread every frame.

#include <atomic>
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>

namespace VeskoFramework {

class MainThreadQueue {
public:
    // The current runtime's queue, created empty on first use. A main-thread call: a
    // worker thread is handed the queue (or the CoroutineManager) by reference instead.
    static MainThreadQueue& Current();

    // Adds the action at the tail and returns without waiting for it to run. Safe from
    // any thread while the runtime lives. A null action is dropped.
    void Post(std::function<void()> action);

    // Main thread: runs queued actions in order, each outside the lock, while the count
    // is above zero, so actions posted meanwhile run in the same drain. What an action
    // throws ends the drain and reaches the caller; the rest stay queued.
    void Drain();

    std::size_t Count() const { return count_.load(std::memory_order_acquire); }

private:
    std::mutex mutex_;
    std::deque<std::function<void()>> actions_;
    // Read without the lock before each removal; a post that lands just after the test
    // is picked up by the next drain.
    std::atomic<std::size_t> count_{0};
};

}  // namespace VeskoFramework

#include "framework/routines/MainThreadQueue.h"

#include <algorithm>
#include <thread>
#include <utility>
#include <vector>

#include "engine/core/Runtime.h"
#include "engine/core/RuntimeInitialize.h"

namespace VeskoFramework {

namespace {

// The queues of the running runtimes, newest last. The one process-wide table besides
// the current runtime: other threads must find a queue without reading the runtime's
// state, which only its own thread may touch.
struct Published {
    const engine::Runtime* runtime;
    std::thread::id thread;
    std::shared_ptr<MainThreadQueue> queue;
};
struct Registry {
    std::mutex mutex;
    std::vector<Published> entries;
};
Registry& R() {
    static Registry registry;
    return registry;
}

// A runtime's own queue, held for its life: created on the runtime's thread, published
// for the others, withdrawn and closed when the runtime ends.
struct RuntimeQueue {
    std::shared_ptr<MainThreadQueue> queue = std::make_shared<MainThreadQueue>();
    const engine::Runtime* runtime = &engine::Runtime::Current();

    RuntimeQueue() {
        std::lock_guard lock(R().mutex);
        R().entries.push_back({runtime, std::this_thread::get_id(), queue});
    }
    ~RuntimeQueue() {
        {
            std::lock_guard lock(R().mutex);
            std::erase_if(R().entries, [this](const Published& p) { return p.runtime == runtime; });
        }
        queue->Close();
    }
    RuntimeQueue(const RuntimeQueue&) = delete;
    RuntimeQueue& operator=(const RuntimeQueue&) = delete;
};

// At start-up, so that a queue exists before any other thread can ask for it.
void CreateRuntimeQueue() {
    engine::Runtime::Current().Singleton<RuntimeQueue>();
}

}  // namespace

VESKO_RUNTIME_INITIALIZE(engine::RuntimeInitializeLoadType::BeforeSplashScreen, &CreateRuntimeQueue);

std::shared_ptr<MainThreadQueue> MainThreadQueue::Current() {
    Registry& r = R();
    std::lock_guard lock(r.mutex);
    if (r.entries.empty()) return nullptr;
    const std::thread::id self = std::this_thread::get_id();
    const bool onRuntimeThread = std::any_of(r.entries.begin(), r.entries.end(),
                                             [self](const Published& p) { return p.thread == self; });
    // Only a runtime's own thread may read which runtime is current.
    if (onRuntimeThread)
        if (const engine::Runtime* current = engine::Runtime::CurrentOrNull())
            for (const Published& p : r.entries)
                if (p.runtime == current) return p.queue;
    return r.entries.back().queue;
}

std::shared_ptr<MainThreadQueue> MainThreadQueue::OfCurrentRuntime() {
    return engine::Runtime::Current().Singleton<RuntimeQueue>().queue;
}

void MainThreadQueue::Post(std::function<void()> action) {
    if (!action) return;
    std::lock_guard<std::mutex> lock(mutex_);
    if (closed_) return;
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

void MainThreadQueue::Close() {
    std::deque<std::function<void()>> dropped;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        closed_ = true;
        dropped.swap(actions_);
        count_.store(0, std::memory_order_release);
    }
}

}  // namespace VeskoFramework

#pragma once
// A multicast callback field, the way the studio layers publish their events: handlers
// run in subscription order; what one handler throws ends that invocation and reaches
// whoever invoked it, so the handlers after it are skipped until the next invocation.

#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace VeskoFramework {

template <class... Args>
class MulticastDelegate {
public:
    using Handler = std::function<void(Args...)>;

    // Returns the id that Remove takes; a null handler is not added and gets 0.
    int Add(Handler handler) {
        if (!handler) return 0;
        handlers_.emplace_back(nextId_, std::make_shared<Handler>(std::move(handler)));
        return nextId_++;
    }
    bool Remove(int id) {
        return std::erase_if(handlers_, [id](const Entry& e) { return e.first == id; }) > 0;
    }
    void Clear() { handlers_.clear(); }

    // Null (nobody listens) when there is no handler; raisers invoke only when not null.
    bool IsNull() const { return handlers_.empty(); }
    explicit operator bool() const { return !handlers_.empty(); }
    int Count() const { return static_cast<int>(handlers_.size()); }

    // Handlers added or removed by a handler take effect from the next invocation, as
    // with an immutable delegate list.
    void Invoke(Args... args) const {
        if (handlers_.empty()) return;
        auto snapshot = handlers_;
        for (auto& entry : snapshot) (*entry.second)(args...);
    }

private:
    using Entry = std::pair<int, std::shared_ptr<Handler>>;
    std::vector<Entry> handlers_;
    int nextId_ = 1;
};

}  // namespace VeskoFramework

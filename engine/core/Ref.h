#pragma once
// Weak handle to a world object: reads as null once the object has been destroyed.

#include <memory>
#include <type_traits>

#include "engine/core/Object.h"

namespace engine {

template <class T>
class Ref {
public:
    Ref() = default;
    Ref(std::nullptr_t) {}
    Ref(T* p) : slot_(p ? static_cast<const Object*>(p)->slot() : nullptr) {}
    template <class U>
    requires std::is_base_of_v<T, U> Ref(const Ref<U>& o) : slot_(o.slot()) {}

    T* get() const { return slot_ && slot_->object ? static_cast<T*>(slot_->object) : nullptr; }
    T* operator->() const { return get(); }
    T& operator*() const { return *get(); }
    explicit operator bool() const { return get() != nullptr; }
    operator T*() const { return get(); }
    bool operator==(const Ref& o) const { return get() == o.get(); }
    bool operator==(std::nullptr_t) const { return get() == nullptr; }
    bool operator==(const T* p) const { return get() == p; }
    void reset() { slot_.reset(); }

    const std::shared_ptr<ObjectSlot>& slot() const { return slot_; }

private:
    std::shared_ptr<ObjectSlot> slot_;
};

// The typed view of another handle; null when the object is not a T.
template <class T, class U>
Ref<T> RefCast(const Ref<U>& r) {
    return Ref<T>(dynamic_cast<T*>(r.get()));
}

}  // namespace engine

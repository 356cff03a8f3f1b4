#pragma once
// Base of everything that lives in the world (game objects and components): an
// instance id and the slot that weak handles read.

#include <memory>
#include <string>

namespace engine {

// Shared between an object and the weak handles to it; cleared when the object dies.
struct ObjectSlot {
    class Object* object;
};

class Object {
public:
    virtual ~Object();
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;

    int GetInstanceID() const { return instanceId_; }
    const std::shared_ptr<ObjectSlot>& slot() const { return slot_; }
    // Destroy() was called; the object goes away at the end of the frame.
    bool destroyRequested() const { return destroyRequested_; }

protected:
    Object();

private:
    friend class World;
    std::shared_ptr<ObjectSlot> slot_;
    int instanceId_;
    bool destroyRequested_ = false;
};

}  // namespace engine

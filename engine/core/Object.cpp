#include "engine/core/Object.h"

#include <atomic>

namespace engine {

namespace {
// Ids only need to be unique, never reset: an id from an ended runtime must not match a
// live object of the next one.
std::atomic<int> g_nextInstanceId{1};
}  // namespace

Object::Object() : slot_(std::make_shared<ObjectSlot>(ObjectSlot{this})), instanceId_(g_nextInstanceId++) {}

Object::~Object() {
    slot_->object = nullptr;
}

}  // namespace engine

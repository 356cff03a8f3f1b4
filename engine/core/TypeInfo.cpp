/*
 * Keeps one process-wide table of type descriptions, by name and in order of registration, behind
 * a mutex that each call holds; it stores bare pointers, so a registered description must stay
 * alive as long as the table is used.
 */
#include "engine/core/TypeInfo.h"

#include <mutex>
#include <stdexcept>
#include <unordered_map>

namespace engine {

namespace {
// Filled by the layers' RegisterTypes() as a runtime starts.
struct Registry {
    std::mutex mutex;
    std::unordered_map<std::string, const TypeInfo*> byName;
    std::vector<const TypeInfo*> all;
};
Registry& R() {
    static Registry r;
    return r;
}
}  // namespace

bool TypeRegistry::Register(const TypeInfo& type) {
    Registry& r = R();
    std::lock_guard lock(r.mutex);
    // Registering the same description again changes nothing: emplace keeps the first entry, and a
    // different description under that name throws.
    auto [it, inserted] = r.byName.emplace(type.name, &type);
    if (!inserted && it->second != &type)
        throw std::logic_error("Two reflected types are named '" + type.name + "'");
    if (inserted) r.all.push_back(&type);
    return true;
}

const TypeInfo* TypeRegistry::Find(std::string_view name) {
    Registry& r = R();
    std::lock_guard lock(r.mutex);
    auto it = r.byName.find(std::string(name));
    return it == r.byName.end() ? nullptr : it->second;
}

std::vector<const TypeInfo*> TypeRegistry::All() {
    Registry& r = R();
    std::lock_guard lock(r.mutex);
    return r.all;
}

}  // namespace engine

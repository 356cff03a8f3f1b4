/*
 * Front end for game objects, components and behaviours: it checks arguments, then hands the work
 * to the current Runtime's world, settings or routine scheduler. Tag, active and enabled setters
 * branch on live_, going through the world for a live object and writing the field directly
 * otherwise. Component accessors such as transform() and tag() forward to gameObject_ without a
 * null check, so the component must already be attached.
 */
#include "engine/core/GameObject.h"

#include <atomic>

#include "engine/core/Behaviour.h"
#include "engine/core/ProjectSettings.h"
#include "engine/core/Reflect.h"
#include "engine/core/RoutineScheduler.h"

namespace engine {

namespace {
// One total shared by all game objects. Relaxed ordering suffices for a count, but seeing a new
// total does not guarantee that another thread also sees the new layer_.
std::atomic<uint64_t> layerChangeTotal{0};
}  // namespace

GameObject::GameObject() = default;
GameObject::~GameObject() = default;

GameObject* GameObject::Create(std::string name) {
    return Runtime::Current().world().CreateObject(std::move(name), nullptr, true);
}

void GameObject::SetTag(std::string tag) {
    // The tag is checked before live_ is looked at, so an undefined tag throws and leaves the
    // object unchanged. With no runtime there are no settings to check against, and the tag is
    // stored as given.
    if (Runtime* rt = Runtime::CurrentOrNull()) {
        if (!rt->settings().HasTag(tag)) throw std::invalid_argument("Tag: " + tag + " is not defined.");
        if (live_) {
            rt->world().SetTag(this, std::move(tag));
            return;
        }
    }
    tag_ = std::move(tag);
}

void GameObject::SetLayer(int layer) {
    if (layer < 0 || layer > 31)
        throw std::invalid_argument(
            "A game object can only be in one layer. The layer needs to be in the range [0...31]");
    // Only real changes are counted: going from layer 5 to 5 leaves the total alone, 5 to 6 adds
    // one.
    if (layer == layer_) return;
    layer_ = layer;
    layerChangeTotal.fetch_add(1, std::memory_order_relaxed);
}

uint64_t GameObject::layerChangeCount() {
    return layerChangeTotal.load(std::memory_order_relaxed);
}

void GameObject::SetActive(bool value) {
    if (live_) {
        Runtime::Current().world().SetActive(this, value);
    } else {
        activeSelf_ = value;
    }
}

Component* GameObject::AddComponent(const TypeInfo& type) {
    if (!type.isComponent || !type.create)
        throw std::invalid_argument("AddComponent: '" + type.name +
                                    "' is not a component type that can be added");
    return Runtime::Current().world().AddComponent(this, type);
}

Component* GameObject::GetComponent(const TypeInfo& type) const {
    // The first match in components_ order wins; the caller gets a non-owning pointer.
    for (auto& c : components_)
        if (c->GetType().IsA(type)) return c.get();
    return nullptr;
}

Component* GameObject::GetComponent(std::string_view typeName) const {
    const TypeInfo* t = TypeRegistry::Find(typeName);
    // An unregistered type name gives null, just like a missing component.
    return t ? GetComponent(*t) : nullptr;
}

GameObject* GameObject::Find(std::string_view nameOrPath) {
    return Runtime::Current().world().Find(nameOrPath);
}
GameObject* GameObject::FindWithTag(std::string_view tag) {
    return Runtime::Current().world().FindWithTag(tag);
}
std::vector<GameObject*> GameObject::FindGameObjectsWithTag(std::string_view tag) {
    return Runtime::Current().world().FindGameObjectsWithTag(tag);
}

// --- Component ---

const TypeInfo& Component::StaticType() {
    return TypeOf<Component>();
}
const TypeInfo& Component::GetType() const {
    return TypeOf<Component>();
}
Transform* Component::transform() const {
    return gameObject_->transform();
}
const std::string& Component::name() const {
    return gameObject_->name;
}
const std::string& Component::tag() const {
    return gameObject_->tag();
}
bool Component::CompareTag(std::string_view t) const {
    return gameObject_->CompareTag(t);
}
bool Component::isActiveAndEnabled() const {
    return enabled_ && gameObject_->activeInHierarchy();
}

void Component::SetEnabledInternal(bool value) {
    // The null test lets the flag be set before the component has a game object.
    if (gameObject_ && gameObject_->live_) {
        Runtime::Current().world().SetEnabled(this, value);
    } else {
        enabled_ = value;
    }
}

// --- Behaviour ---

VESKO_REGISTER(Behaviour);

Coroutine Behaviour::StartCoroutine(Routine routine) {
    // The routine is started under this behaviour, the same key StopAllCoroutines passes.
    return Runtime::Current().routines().Start(this, std::move(routine));
}

void Behaviour::StopCoroutine(const Coroutine& handle) {
    Runtime::Current().routines().Stop(handle.state());
}

void Behaviour::StopAllCoroutines() {
    Runtime::Current().routines().StopAll(this);
}

// --- free functions ---

void Destroy(Object* obj, float delaySeconds) {
    // Null returns before Runtime::Current() is called, so it is a no-op.
    if (obj) Runtime::Current().world().Destroy(obj, delaySeconds);
}
void DestroyImmediate(Object* obj) {
    if (obj) Runtime::Current().world().DestroyImmediate(obj);
}
void DontDestroyOnLoad(GameObject* obj) {
    if (obj) Runtime::Current().world().DontDestroyOnLoad(obj);
}

}  // namespace engine

/*
 * Recycles copies of one template instead of instantiating for each use. Init sets the template
 * and defaults, Acquire hands out a waiting spare or copies the template, and Release stores the
 * object again or destroys it once the pool is full. Objects handed out are not tracked until they
 * are released.
 */
#include "framework/ui/GantPool.h"

#include "engine/core/GameObject.h"
#include "engine/core/Reflect.h"
#include "engine/core/Transform.h"

namespace VeskoFramework {

VESKO_REGISTER(GantPool);

void GantPool::Reflect(engine::TypeBuilder<GantPool>& t) {
    t.Field("poolTemplate", &GantPool::poolTemplate)
        .Field("prefParent", &GantPool::prefParent)
        .Field("instantiateInWorldSpace", &GantPool::instantiateInWorldSpace)
        .Field("maxCacheSize", &GantPool::maxCacheSize)
        .Method("Clear", &GantPool::Clear);
}

void GantPool::Init(engine::GameObject* _template, engine::Transform* _parent, bool _instantiateInWorldSpace,
                    int _maxCacheSize) {
    poolTemplate = _template;
    prefParent = _parent;
    instantiateInWorldSpace = _instantiateInWorldSpace;
    maxCacheSize = _maxCacheSize;
    if (_template) _template->transform()->SetParent(transform(), _instantiateInWorldSpace);
}

engine::GameObject* GantPool::Acquire() {
    return Acquire(prefParent, instantiateInWorldSpace);
}

// Spares come off the back, so the last one released is reused first. The result is null when no
// live spare is left and poolTemplate is null.
engine::GameObject* GantPool::Acquire(engine::Transform* _parent, bool _instantiateInWorldSpace) {
    engine::GameObject* e = nullptr;
    // A spare that something else destroyed while it waited reads as null: skip it.
    while (!e && !pool.empty()) {
        e = pool.back();
        pool.pop_back();
    }
    if (e) {
        e->transform()->SetParent(_parent, _instantiateInWorldSpace);
        return e;
    }
    if (!poolTemplate) return nullptr;
    return engine::Instantiate(poolTemplate.get(), _parent, _instantiateInWorldSpace);
}

void GantPool::Release(engine::GameObject* e) {
    if (!e) return;
    // The cast keeps the comparison signed: a limit of -1 then destroys every release, as 0 does,
    // instead of becoming a huge unsigned limit.
    if (static_cast<int>(pool.size()) < maxCacheSize) {
        e->transform()->SetParent(transform(), instantiateInWorldSpace);
        pool.emplace_back(e);
    } else {
        engine::Destroy(e);
    }
}

// Objects already handed out stay where they are.
void GantPool::SetParent(engine::Transform* _parent, bool _instantiateInWorldSpace) {
    prefParent = _parent;
    instantiateInWorldSpace = _instantiateInWorldSpace;
}

void GantPool::Clear() {
    engine::Destroy(gameObject());
}

}  // namespace VeskoFramework

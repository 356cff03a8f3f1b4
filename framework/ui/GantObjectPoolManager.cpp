/*
 * Keeps one pool per name, each a GantPool component on its own object below a shared inactive
 * root. CreatePool first asks GetPool, which also forgets entries whose object is gone, and builds
 * a new pool only when none is found. dict holds Refs, so an entry can turn null when its object
 * is destroyed elsewhere.
 */
#include "framework/ui/GantObjectPoolManager.h"

#include "engine/core/GameObject.h"
#include "engine/core/Runtime.h"
#include "engine/core/Transform.h"
#include "framework/ui/GantPool.h"
#include "framework/ui/GantPoolManager.h"
#include "framework/utility/UtilityDebug.h"

namespace VeskoFramework {

IGantObjectPoolManager& GantObjectPoolManager::Instance() {
    return engine::Runtime::Current().Singleton<GantObjectPoolManager>();
}

GantObjectPoolManager::GantObjectPoolManager() {
    InitPoolManager();
    Utility::Debug::LogFM("GantObjectPoolManager init");
}

GantPoolManager* GantObjectPoolManager::root() const {
    return root_;
}

void GantObjectPoolManager::InitPoolManager() {
    // Does nothing while the root exists. CreatePool calls this again, so a root that has been
    // destroyed is rebuilt before a pool is put under it.
    if (root_) return;
    engine::GameObject* go = engine::GameObject::Create("GantPoolManager");
    root_ = go->AddComponent<GantPoolManager>();
    // Inactive, so that every template and spare under it is hidden and runs nothing.
    go->SetActive(false);
}

GantPool* GantObjectPoolManager::CreatePool(const std::string& _poolName, engine::GameObject* _object,
                                            int _maxCacheSize) {
    return CreatePool(_poolName, _object, nullptr, false, _maxCacheSize);
}

GantPool* GantObjectPoolManager::CreatePool(const std::string& _poolName, engine::GameObject* _object,
                                            engine::Transform* _parent, bool _instantiateInWorldSpace,
                                            int _maxCacheSize) {
    // An existing pool only takes the new parent settings; _object and _maxCacheSize are ignored
    // here, so a different template needs DestroyPool first.
    if (GantPool* existing = GetPool(_poolName)) {
        existing->SetParent(_parent, _instantiateInWorldSpace);
        return existing;
    }
    InitPoolManager();
    engine::GameObject* go = engine::GameObject::Create(_poolName);
    go->transform()->SetParent(root_->transform(), false);
    auto* pool = go->AddComponent<GantPool>();
    pool->Init(_object, _parent, _instantiateInWorldSpace, _maxCacheSize);
    dict[_poolName] = pool;
    return pool;
}

GantPool* GantObjectPoolManager::GetPool(const std::string& _poolName) {
    auto it = dict.find(_poolName);
    if (it == dict.end()) return nullptr;
    // A pool whose object was destroyed by other means (GantPool::Clear) is gone.
    if (!it->second || it->second->gameObject()->dying() || it->second->gameObject()->destroyRequested()) {
        // Dropping the stale entry lets CreatePool build a new pool under this name.
        dict.erase(it);
        return nullptr;
    }
    return it->second;
}

void GantObjectPoolManager::DestroyPool(const std::string& _poolName) {
    auto it = dict.find(_poolName);
    if (it == dict.end()) return;
    if (it->second) engine::Destroy(it->second->gameObject());
    // Erased straight away, so the name is free for a new pool even while the old object still
    // awaits destruction.
    dict.erase(it);
}

void GantObjectPoolManager::DestroyAllPool() {
    for (auto& [name, pool] : dict)
        if (pool) engine::Destroy(pool->gameObject());
    // The root stays, ready for later pools.
    dict.clear();
}

}  // namespace VeskoFramework

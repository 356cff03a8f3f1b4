#pragma once
// What the framework's facade hands out for object pools (GI::PoolMgr()).

#include <string>

namespace engine {
class GameObject;
class Transform;
}  // namespace engine

namespace VeskoFramework {

class GantPool;

class IGantObjectPoolManager {
public:
    virtual ~IGantObjectPoolManager() = default;

    // Creates the hidden, persistent root object the pools live under.
    virtual void InitPoolManager() = 0;
    // The pool of that name: a new one keeps `_object` as its template and at most
    // `_maxCacheSize` spares; an existing one only takes the new default parent and flag.
    virtual GantPool* CreatePool(const std::string& _poolName, engine::GameObject* _object,
                                 int _maxCacheSize) = 0;
    virtual GantPool* CreatePool(const std::string& _poolName, engine::GameObject* _object,
                                 engine::Transform* _parent, bool _instantiateInWorldSpace,
                                 int _maxCacheSize) = 0;
    // Null when there is no pool of that name.
    virtual GantPool* GetPool(const std::string& _poolName) = 0;
    // Destroys the pool with its spares and template; nothing for an unknown name.
    virtual void DestroyPool(const std::string& _poolName) = 0;
    virtual void DestroyAllPool() = 0;
};

}  // namespace VeskoFramework

#pragma once
// Named pools of reusable scene objects, all under one inactive object "GantPoolManager"
// that survives scene loads, so that spares and templates are hidden and kept.

#include <map>
#include <string>

#include "engine/core/Ref.h"
#include "framework/ui/IGantObjectPoolManager.h"

namespace VeskoFramework {

class GantPoolManager;

class GantObjectPoolManager : public IGantObjectPoolManager {
public:
    // Created on first use: creates the root, then logs "GantObjectPoolManager init".
    static IGantObjectPoolManager& Instance();
    GantObjectPoolManager();

    void InitPoolManager() override;
    GantPool* CreatePool(const std::string& _poolName, engine::GameObject* _object,
                         int _maxCacheSize) override;
    GantPool* CreatePool(const std::string& _poolName, engine::GameObject* _object,
                         engine::Transform* _parent, bool _instantiateInWorldSpace,
                         int _maxCacheSize) override;
    GantPool* GetPool(const std::string& _poolName) override;
    void DestroyPool(const std::string& _poolName) override;
    void DestroyAllPool() override;

    // The root's component; null once the root is gone.
    GantPoolManager* root() const;

private:
    std::map<std::string, engine::Ref<GantPool>> dict;
    engine::Ref<GantPoolManager> root_;
};

}  // namespace VeskoFramework

#pragma once
// One pool of copies of a template object. Released objects wait as children of the
// pool's object (hidden, under the inactive root) until acquired again; beyond
// maxCacheSize spares they are destroyed instead.

#include <vector>

#include "engine/core/Behaviour.h"

namespace engine {
class GameObject;
class Transform;
}  // namespace engine

namespace VeskoFramework {

class GantPool : public engine::Behaviour {
    VESKO_TYPE(GantPool, engine::Behaviour)
public:
    static void Reflect(engine::TypeBuilder<GantPool>& t);

    engine::Ref<engine::GameObject> poolTemplate;
    engine::Ref<engine::Transform> prefParent;
    bool instantiateInWorldSpace = false;
    int32_t maxCacheSize = 0;
    std::vector<engine::Ref<engine::GameObject>> pool;

    // Takes the template (moved under this pool's object) and the defaults.
    void Init(engine::GameObject* _template, engine::Transform* _parent, bool _instantiateInWorldSpace,
              int _maxCacheSize);
    // A spare, or a new copy of the template, moved under the default parent.
    engine::GameObject* Acquire();
    // The same under `_parent`; the object's own active flag is left as it was.
    engine::GameObject* Acquire(engine::Transform* _parent, bool _instantiateInWorldSpace);
    // Takes the object back while fewer than maxCacheSize spares are held, else
    // destroys it; nothing for null.
    void Release(engine::GameObject* e);
    void SetParent(engine::Transform* _parent, bool _instantiateInWorldSpace);
    // Destroys this pool's object with its spares and template.
    void Clear();
};

}  // namespace VeskoFramework

#pragma once
// Copies an object subtree (a template or a live object) as new objects that are not
// yet live: names, tags, layers, active flags, components and every reflected field,
// with references into the subtree pointing at the copies. What Instantiate and the
// template instances of scene files are made of.

namespace engine {

class GameObject;
struct SceneData;

class ObjectCloner {
public:
    // A copy in `scene` (null: the active scene), or made of template objects. The
    // caller parents it and brings it to life (World::Awaken). On error nothing is left.
    static GameObject* Clone(const GameObject* original, SceneData* scene, bool asTemplate = false);
};

}  // namespace engine

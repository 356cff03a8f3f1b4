#pragma once
// Copies an object subtree (a template or a live object) as new objects that are not
// yet live: names, tags, layers, active flags, components and every reflected field,
// with references into the subtree pointing at the copies. What Instantiate and the
// template instances of scene files are made of.

#include <cstddef>
#include <string>

namespace engine {

class GameObject;
struct SceneData;

class ObjectCloner {
public:
    // The most objects one instantiation may create: one copy of an object or template,
    // or one template file's build with every template nested in it. Far above any real
    // scene (the game's largest holds a few hundred); it stops files whose templates fan
    // out (ten copies of a template of ten copies of ...) before they exhaust memory.
    // The default of RuntimeOptions::maxObjectsPerInstantiation, which applies.
    static constexpr std::size_t kMaxObjectsPerInstantiation = 100'000;

    // Counts every copy made while it lives, nested ones included, as one instantiation
    // named `label` (the template's resource path). Scopes nest: the outermost one counts.
    class Budget {
    public:
        explicit Budget(std::string label);
        ~Budget();
        Budget(const Budget&) = delete;
        Budget& operator=(const Budget&) = delete;
    };

    // The most objects one scene load may put into its scene, over every instantiation
    // and every object of its file: many small templates, each within the cap above, or
    // repeats nested a few deep, would otherwise build millions from a few kilobytes.
    // The default of RuntimeOptions::maxObjectsPerSceneLoad, which applies.
    static constexpr std::size_t kMaxObjectsPerSceneLoad = 100'000;

    // Counts every object made for a scene while it lives (template objects built on
    // the way are the templates' own). Scopes nest: the outermost one counts.
    class SceneLoadBudget {
    public:
        explicit SceneLoadBudget(std::string sceneName);
        ~SceneLoadBudget();
        SceneLoadBudget(const SceneLoadBudget&) = delete;
        SceneLoadBudget& operator=(const SceneLoadBudget&) = delete;
        // True once this load ran past either cap.
        bool exceeded() const;
    };
    // One more object for a scene: past the scene load's cap it throws std::length_error
    // naming the scene. Nothing happens outside a scene load.
    static void CountSceneObject();

    // A copy in `scene` (null: the active scene), or made of template objects. The
    // caller parents it and brings it to life (World::Awaken). On error nothing is left;
    // past the cap it throws std::length_error naming the template.
    static GameObject* Clone(const GameObject* original, SceneData* scene, bool asTemplate = false);
};

}  // namespace engine

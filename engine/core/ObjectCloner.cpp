/*
 * Copies an object subtree in two passes and caps how many objects that may create. Structure
 * builds the objects and components depth first and records each original with its copy; Fields
 * then copies the reflected values with the help of that record. Clone runs both inside a Budget
 * and destroys the partial copy on failure. The counts sit in one CloneBudget per runtime, shared
 * by nested clones and by the scene load around them.
 */
#include "engine/core/ObjectCloner.h"

#include <stdexcept>
#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/core/FieldCodec.h"
#include "engine/core/GameObject.h"
#include "engine/core/Reflect.h"
#include "engine/core/Runtime.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"

namespace engine {

namespace {
// The instantiation being counted, per runtime.
struct CloneBudget {
    int depth = 0;
    std::size_t made = 0;
    std::string label;
    // The scene load being counted.
    int loadDepth = 0;
    std::size_t loadMade = 0;
    std::string scene;
    // Set when either cap is passed during a scene load and kept until the next outermost load
    // starts, so it survives an exception that was caught on the way.
    bool exceeded = false;
};

CloneBudget& CurrentBudget() {
    return Runtime::Current().Singleton<CloneBudget>();
}

class Copier {
public:
    Copier(SceneData* scene, bool asTemplate)
        : world_(Runtime::Current().world()),
          budget_(CurrentBudget()),
          cap_(Runtime::Current().options().maxObjectsPerInstantiation),
          scene_(scene),
          asTemplate_(asTemplate) {}

    GameObject* root = nullptr;

    void Structure(const GameObject* orig, Transform* parentCopy) {
        // Counted before creating: with a cap of 3, the fourth call raises `made` to 4 and throws
        // with three objects made.
        if (++budget_.made > cap_) {
            if (budget_.loadDepth > 0) budget_.exceeded = true;
            throw std::length_error("Instantiate: '" + budget_.label + "' would create more than " +
                                    std::to_string(cap_) + " objects (templates nested too widely?)");
        }
        // Template objects are not part of the scene, so they count against the instantiation cap
        // alone.
        if (!asTemplate_) ObjectCloner::CountSceneObject();
        const TypeInfo& transformType = orig->transform()->GetType();
        bool rect = &transformType != &Transform::StaticType() && transformType.name == "RectTransform";
        GameObject* go = asTemplate_ ? world_.CreateTemplateObject(orig->name, rect)
                                     : world_.CreateObject(orig->name, scene_, /*live=*/false, rect);
        if (!root) root = go;  // from here on, a failure destroys the whole copy
        // Covers a transform type that creation did not produce. It has to come before the
        // parenting and pairing below, which use go->transform().
        if (&go->transform()->GetType() != &transformType) world_.AddComponent(go, transformType);
        // Null only for the root, which the caller of Clone parents.
        if (parentCopy) go->transform()->SetParent(parentCopy, false);
        if (orig->tag() != go->tag()) go->SetTag(orig->tag());
        go->SetLayer(orig->layer());
        if (!orig->activeSelf()) go->SetActive(false);
        ctx_.Add(orig, go);

        const auto& comps = orig->components();
        for (const auto& c : comps) {
            Component* copy;
            if (c.get() == orig->transform()) {
                copy = go->transform();
            } else {
                const TypeInfo& type = c->GetType();
                if (!type.create)
                    throw std::logic_error("Instantiate: component " + type.name + " of '" + orig->name +
                                           "' cannot be created by type");
                copy = world_.AddComponent(go, type);
                if (!c->enabled())
                    if (auto* b = dynamic_cast<Behaviour*>(copy)) b->SetEnabled(false);
            }
            ctx_.Add(c.get(), copy);
            pairs_.emplace_back(c.get(), copy);
        }
        for (Transform* child : orig->transform()->children())
            Structure(child->gameObject(), go->transform());
    }

    // A field of the first object may refer to a component of the last one, whose copy is known
    // only after Structure has finished the whole tree.
    void Fields() {
        ctx_.Seal();
        for (auto& [from, to] : pairs_)
            Reflection::CopyFields(from->GetType(), Reflection::Fields(from), Reflection::Fields(to), ctx_);
    }

private:
    World& world_;
    CloneBudget& budget_;
    std::size_t cap_;
    SceneData* scene_;
    bool asTemplate_;
    FieldCopyContext ctx_;
    std::vector<std::pair<const Component*, Component*>> pairs_;
};
}  // namespace

ObjectCloner::Budget::Budget(std::string label) {
    CloneBudget& b = CurrentBudget();
    // A nested scope finds depth above 0 and keeps counting: a template of 10 objects built inside
    // one that has made 5 brings `made` to 15, under the outer label.
    if (b.depth++ == 0) {
        b.made = 0;
        b.label = std::move(label);
    }
}

// Neither the runtime nor its budget is assumed to be left when the scope closes, so both lookups
// may give null.
ObjectCloner::Budget::~Budget() {
    if (Runtime* rt = Runtime::CurrentOrNull())
        if (auto* b = rt->FindSingleton<CloneBudget>()) --b->depth;
}

ObjectCloner::SceneLoadBudget::SceneLoadBudget(std::string sceneName) {
    CloneBudget& b = CurrentBudget();
    if (b.loadDepth++ == 0) {
        b.loadMade = 0;
        b.exceeded = false;
        b.scene = std::move(sceneName);
    }
}

ObjectCloner::SceneLoadBudget::~SceneLoadBudget() {
    if (Runtime* rt = Runtime::CurrentOrNull())
        if (auto* b = rt->FindSingleton<CloneBudget>()) --b->loadDepth;
}

bool ObjectCloner::SceneLoadBudget::exceeded() const {
    return CurrentBudget().exceeded;
}

void ObjectCloner::CountSceneObject() {
    CloneBudget& b = CurrentBudget();
    if (b.loadDepth == 0) return;
    const std::size_t cap = Runtime::Current().options().maxObjectsPerSceneLoad;
    if (++b.loadMade > cap) {
        b.exceeded = true;
        throw std::length_error("the scene '" + b.scene + "' would create more than " + std::to_string(cap) +
                                " objects (too many template copies?)");
    }
}

GameObject* ObjectCloner::Clone(const GameObject* original, SceneData* scene, bool asTemplate) {
    if (!original) throw std::invalid_argument("The object to copy is null");
    // Without a template path, the object's own name stands in the cap's error message.
    const std::string* path = detail::TemplatePathOf(original);
    Budget budget(path ? *path : original->name);
    Copier copier(scene, asTemplate);
    try {
        copier.Structure(original, nullptr);
        copier.Fields();
    } catch (...) {
        // `root` is set right after the first object is created, so null here means that nothing
        // was made.
        if (copier.root) Runtime::Current().world().DestroyImmediate(copier.root);
        throw;
    }
    return copier.root;
}

}  // namespace engine

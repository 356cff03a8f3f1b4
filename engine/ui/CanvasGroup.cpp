/*
 * Answers what the groups on and above a transform mean for it. All three queries share ForGroups,
 * which walks up the parents on each call and leaves out disabled groups; alpha is the product
 * over the groups visited, while the two permissions end the walk at the first group that refuses.
 */
#include "engine/ui/CanvasGroup.h"

#include <algorithm>

#include "engine/core/GameObject.h"
#include "engine/core/Reflect.h"

namespace engine {

VESKO_REGISTER(CanvasGroup);

void CanvasGroup::Reflect(TypeBuilder<CanvasGroup>& t) {
    t.Property("alpha", &CanvasGroup::alpha, &CanvasGroup::SetAlpha)
        .Field("interactable", &CanvasGroup::interactable)
        .Field("blocksRaycasts", &CanvasGroup::blocksRaycasts)
        .Field("ignoreParentGroups", &CanvasGroup::ignoreParentGroups);
}

void CanvasGroup::SetAlpha(float a) {
    alpha_ = std::clamp(a, 0.f, 1.f);
}

namespace {
// Calls fn on each enabled group from the object up, until one ignores its parents.
template <class F>
void ForGroups(const Transform* t, F&& fn) {
    for (; t; t = t->parent()) {
        bool stop = false;
        for (auto& c : t->gameObject()->components()) {
            if (!c->GetType().IsA(CanvasGroup::StaticType())) continue;
            auto* g = static_cast<CanvasGroup*>(c.get());
            if (!g->isActiveAndEnabled()) continue;
            if (!fn(*g)) return;
            // Only recorded here, so other groups on the same object still count before the walk
            // ends.
            stop = stop || g->ignoreParentGroups;
        }
        if (stop) return;
    }
}
}  // namespace

float CanvasGroup::EffectiveAlpha(const Transform* t) {
    float a = 1;
    ForGroups(t, [&](CanvasGroup& g) {
        // Nested groups of 0.5 and 0.5 give 0.25; if the inner one ignores its parents, 0.5.
        a *= g.alpha();
        return true;
    });
    return a;
}

bool CanvasGroup::AllowsInteraction(const Transform* t) {
    bool ok = true;
    // An assignment, not a comparison: a false value also ends the walk.
    ForGroups(t, [&](CanvasGroup& g) { return ok = g.interactable; });
    return ok;
}

bool CanvasGroup::AllowsRaycasts(const Transform* t) {
    bool ok = true;
    ForGroups(t, [&](CanvasGroup& g) { return ok = g.blocksRaycasts; });
    return ok;
}

}  // namespace engine

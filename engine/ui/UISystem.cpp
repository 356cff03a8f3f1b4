/*
 * Keeps the registered canvases and event systems and flattens the canvas hierarchy into a draw
 * list, which pointer raycasts walk backwards. A build starts at each active root canvas and
 * descends with a by-value state of group alpha, clipping and sorting canvas, collecting items
 * into groups that are sorted and joined at the end. The item list and mask chains are members
 * that a build overwrites, so an item's chain index holds only until the next build. A hook at the
 * start of the frame fits root canvases to the screen.
 */
#include "engine/ui/UISystem.h"

#include <algorithm>

#include "engine/core/GameObject.h"
#include "engine/core/Reflect.h"
#include "engine/core/Runtime.h"
#include "engine/core/Screen.h"
#include "engine/core/World.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/CanvasScaler.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/GraphicRaycaster.h"
#include "engine/ui/Mask.h"
#include "engine/ui/RectTransform.h"

namespace engine {

UISystem::UISystem() {
    // Chain 0 is the empty chain, used by items with no mask above them; BuildDrawList keeps it
    // when it cuts the list back.
    chains_.emplace_back();
    hookId_ = Runtime::Current().AddPhaseHook(FramePhase::FrameBegin, [this] { RefreshCanvases(false); });
}

UISystem::~UISystem() {
    // The hook captures this object, so it has to go before the object does, unless no runtime is
    // current any more.
    if (Runtime* rt = Runtime::CurrentOrNull()) rt->RemovePhaseHook(hookId_);
}

UISystem& UISystem::Get() {
    return Runtime::Current().Singleton<UISystem>();
}

UISystem* UISystem::Find() {
    Runtime* rt = Runtime::CurrentOrNull();
    return rt ? rt->FindSingleton<UISystem>() : nullptr;
}

void UISystem::Register(Canvas* c) {
    // Registering the same canvas twice keeps one entry, so its graphics are not listed twice.
    if (std::find(canvases_.begin(), canvases_.end(), c) == canvases_.end()) canvases_.push_back(c);
}
void UISystem::Unregister(Canvas* c) {
    std::erase(canvases_, c);
}
void UISystem::Register(EventSystem* es) {
    if (std::find(eventSystems_.begin(), eventSystems_.end(), es) == eventSystems_.end())
        eventSystems_.push_back(es);
}
void UISystem::Unregister(EventSystem* es) {
    std::erase(eventSystems_, es);
}

void UISystem::RefreshCanvases(bool force) {
    int w = Screen::width(), h = Screen::height();
    // Walks a copy, so that a change to canvases_ during the loop cannot invalidate the iteration.
    std::vector<Canvas*> list = canvases_;
    for (Canvas* c : list) {
        if (!c->isActiveAndEnabled() || !c->isScreenSpace() || !c->isRootCanvas()) continue;
        if (auto* scaler = c->GetComponent<CanvasScaler>(); scaler && scaler->isActiveAndEnabled())
            scaler->Refresh();
        c->FitToScreen(w, h, force);
    }
}

// What a subtree inherits from the objects above it. It is passed by value, so a change made at
// one object reaches its descendants but not its siblings.
struct UISystem::VisitState {
    Canvas* canvas = nullptr;
    int group = 0;
    float alpha = 1;
    bool blocks = true;
    bool interactable = true;
    bool raycastable = false;
    int chain = 0;
    bool clipped = false;
    Rect clip;
};

// The items that share one canvas's sorting order. counter numbers the groups as the walk opens
// them and settles ties between equal orders.
struct UISystem::Group {
    Canvas* canvas;
    int order;
    int counter;
    std::vector<UIDrawItem> items;
};

namespace {
// The type check of the per-frame walks: cheaper than dynamic_cast on controls with
// several interface bases.
template <class T>
T* As(Component* c) {
    return c->GetType().IsA(T::StaticType()) ? static_cast<T*>(c) : nullptr;
}

// Where an object sits in the hierarchy of all scenes, for ordering canvases of equal
// sorting order: scene, then sibling index at each level from the root.
std::vector<int> HierarchyKey(Transform* t) {
    // Built from the object up with the scene last, then reversed: sibling 2 under root 1 in scene
    // 0 is pushed as 2, 1, 0 and becomes {0, 1, 2}. Comparing keys element by element then gives
    // hierarchy order. A scene that is not found counts as 0.
    std::vector<int> key;
    for (Transform* p = t; p; p = p->parent()) key.push_back(p->GetSiblingIndex());
    int scene = 0;
    const auto& scenes = Runtime::Current().world().scenes();
    for (size_t i = 0; i < scenes.size(); ++i)
        if (scenes[i].get() == t->gameObject()->scene()) scene = static_cast<int>(i);
    key.push_back(scene);
    std::reverse(key.begin(), key.end());
    return key;
}

Rect Intersect(const Rect& a, const Rect& b) {
    float x0 = std::max(a.xMin(), b.xMin()), y0 = std::max(a.yMin(), b.yMin());
    float x1 = std::min(a.xMax(), b.xMax()), y1 = std::min(a.yMax(), b.yMax());
    // Rectangles that do not meet get size zero instead of a negative one: x ranges 0 to 10 and 20
    // to 30 give x0 = 20 and width max(0, 10 - 20) = 0.
    return {x0, y0, std::max(0.f, x1 - x0), std::max(0.f, y1 - y0)};
}
}  // namespace

// Handles an object in two passes and then its children. The first pass updates the state from
// canvases, groups and masks, the second emits the graphics with the finished state, so the order
// of components on the object does not decide which settings its graphics get. An inactive object
// ends the walk for its whole subtree.
void UISystem::Visit(Transform* t, VisitState st, std::vector<Group>& groups, int& counter) {
    GameObject* go = t->gameObject();
    if (!go->activeInHierarchy()) return;
    Mask* mask = nullptr;
    for (auto& up : go->components()) {
        Component* c = up.get();
        if (auto* cv = As<Canvas>(c)) {
            if (!cv->isActiveAndEnabled()) continue;
            // BuildDrawList has already opened a group for the root canvas, so it is excluded
            // here. A nested canvas without its own sorting stays in the group it is in.
            if (cv != st.canvas && cv->overrideSorting) {
                groups.push_back({cv, cv->sortingOrder, counter++, {}});
                // Kept as an index, because a later push_back may move the groups in memory.
                st.group = static_cast<int>(groups.size()) - 1;
            }
            st.canvas = cv;
        } else if (auto* gr = As<GraphicRaycaster>(c)) {
            if (gr->isActiveAndEnabled()) st.raycastable = true;
        } else if (auto* cg = As<CanvasGroup>(c)) {
            if (!cg->isActiveAndEnabled()) continue;
            // Starts afresh instead of combining: under a parent alpha of 0.5, a group at 0.8
            // gives 0.8 here but 0.4 in the branch below.
            if (cg->ignoreParentGroups) {
                st.alpha = cg->alpha();
                st.blocks = cg->blocksRaycasts;
                st.interactable = cg->interactable;
            } else {
                st.alpha *= cg->alpha();
                st.blocks = st.blocks && cg->blocksRaycasts;
                st.interactable = st.interactable && cg->interactable;
            }
        } else if (auto* m = As<Mask>(c)) {
            if (!m->isActiveAndEnabled() || !m->rectTransform()) continue;
            mask = m;
            // Extends a copy, so objects outside this mask keep the shorter chain they already
            // refer to.
            std::vector<RectTransform*> chain = chains_[st.chain];
            chain.push_back(m->rectTransform());
            chains_.push_back(std::move(chain));
            st.chain = static_cast<int>(chains_.size()) - 1;
            Rect r = m->rectTransform()->WorldRect();
            st.clip = st.clipped ? Intersect(st.clip, r) : r;
            st.clipped = true;
        }
    }
    for (auto& up : go->components()) {
        auto* g = As<Graphic>(up.get());
        if (!g || !g->isActiveAndEnabled()) continue;
        UIDrawItem item;
        item.graphic = g;
        item.canvas = groups[st.group].canvas;
        item.sortingOrder = groups[st.group].order;
        Color tint = g->tint();
        item.color = g->color * tint;
        item.color.a *= st.alpha;
        item.groupAlpha = st.alpha;
        // A hidden mask graphic stays in the list, and since Raycast does not look at visible, it
        // can still be hit.
        item.visible = !(mask && mask->gameObject() == go && !mask->showMaskGraphic);
        item.blocksRaycasts = st.blocks;
        item.interactable = st.interactable;
        item.raycastable = st.raycastable;
        item.clipped = st.clipped;
        item.clipRect = st.clip;
        item.maskChain = st.chain;
        groups[st.group].items.push_back(item);
    }
    // Children follow their parent's graphics, so they draw on top of them.
    for (Transform* child : t->children()) Visit(child, st, groups, counter);
}

const std::vector<UIDrawItem>& UISystem::BuildDrawList() {
    items_.clear();
    chains_.resize(1);
    std::vector<std::pair<std::vector<int>, Canvas*>> roots;
    for (Canvas* c : canvases_)
        if (c->isActiveAndEnabled() && c->isRootCanvas()) roots.push_back({HierarchyKey(c->transform()), c});
    std::sort(roots.begin(), roots.end(), [](auto& a, auto& b) { return a.first < b.first; });
    std::vector<Group> groups;
    int counter = 0;
    for (auto& [key, canvas] : roots) {
        groups.push_back({canvas, canvas->sortingOrder, counter++, {}});
        VisitState st;
        st.canvas = canvas;
        st.group = static_cast<int>(groups.size()) - 1;
        Visit(canvas->transform(), st, groups, counter);
    }
    // Roots with order 0 and counters 0 and 2, and a nested canvas with order 5 and counter 1,
    // come out as 0, 2, 1: the nested canvas is drawn above both roots.
    std::stable_sort(groups.begin(), groups.end(), [](const Group& a, const Group& b) {
        return a.order != b.order ? a.order < b.order : a.counter < b.counter;
    });
    for (auto& g : groups) items_.insert(items_.end(), g.items.begin(), g.items.end());
    return items_;
}

void UISystem::Raycast(Vector2 sp, std::vector<RaycastResult>& results) {
    results.clear();
    // Rebuilds first so the hit test sees the current hierarchy; this also overwrites the list
    // returned by an earlier build.
    BuildDrawList();
    for (int i = static_cast<int>(items_.size()) - 1; i >= 0; --i) {
        const UIDrawItem& it = items_[i];
        if (!it.raycastable || !it.blocksRaycasts || !it.graphic->raycastTarget) continue;
        Canvas* root = it.canvas ? it.canvas->rootCanvas() : nullptr;
        // World-space canvases need a camera to be hit; they are drawn, not raycast, here.
        if (!root || !root->isScreenSpace()) continue;
        // The point must lie in each mask of the chain; the empty chain lets it through.
        bool inside = true;
        for (RectTransform* m : chains_[it.maskChain])
            if (!m->ContainsScreenPoint(sp)) {
                inside = false;
                break;
            }
        if (!inside || !it.graphic->Raycast(sp)) continue;
        RaycastResult r;
        r.gameObject = it.graphic->gameObject();
        r.graphic = it.graphic;
        r.canvas = it.canvas;
        r.sortingOrder = it.sortingOrder;
        // The index in the draw list, so a larger depth is nearer the top.
        r.depth = i;
        r.screenPosition = sp;
        results.push_back(std::move(r));
    }
}

}  // namespace engine

#pragma once
// The UI of a runtime: the enabled canvases and event systems, fitting root canvases
// to the screen each frame, the draw list (every visible graphic in draw order, for
// the renderer) and the pointer raycast over it.

#include <vector>

#include "engine/core/MathTypes.h"
#include "engine/ui/RaycastResult.h"
#include "engine/ui/UIDrawItem.h"

namespace engine {

class Canvas;
class EventSystem;
class RectTransform;
class Transform;

class UISystem {
public:
    UISystem();
    ~UISystem();
    UISystem(const UISystem&) = delete;
    UISystem& operator=(const UISystem&) = delete;

    // The current runtime's UI, created on first use.
    static UISystem& Get();
    // Null when the runtime has none (yet, or any more).
    static UISystem* Find();

    void Register(Canvas* canvas);
    void Unregister(Canvas* canvas);
    const std::vector<Canvas*>& canvases() const { return canvases_; }

    // The first enabled event system is the current one; the others wait.
    void Register(EventSystem* es);
    void Unregister(EventSystem* es);
    EventSystem* currentEventSystem() const {
        return eventSystems_.empty() ? nullptr : eventSystems_.front();
    }

    // Applies screen size and canvas scalers to the root canvases; without `force`,
    // only where something changed.
    void RefreshCanvases(bool force = false);

    // Rebuilds and returns the draw list: canvases by sorting order (ties in hierarchy
    // order), each canvas's graphics in hierarchy order; later items draw on top.
    const std::vector<UIDrawItem>& BuildDrawList();
    const std::vector<UIDrawItem>& drawList() const { return items_; }
    const std::vector<RectTransform*>& MaskChain(int index) const { return chains_[index]; }

    // The raycast targets under a screen point, top-most first.
    void Raycast(Vector2 screenPoint, std::vector<RaycastResult>& results);

private:
    struct VisitState;
    struct Group;
    void Visit(Transform* t, VisitState st, std::vector<Group>& groups, int& groupCounter);

    std::vector<Canvas*> canvases_;
    std::vector<EventSystem*> eventSystems_;
    std::vector<UIDrawItem> items_;
    std::vector<std::vector<RectTransform*>> chains_;
    int hookId_ = 0;
};

}  // namespace engine

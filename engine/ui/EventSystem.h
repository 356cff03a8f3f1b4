#pragma once
// Turns pointer 0 of the frame's input into UI events: each frame it raycasts the
// graphics of every canvas and sends enter and exit, press, release and click to the
// handlers of the top-most target (or the nearest ancestor that handles them), drags
// past the threshold to the nearest drag handler, and keeps the selected object.
// One per scene; the first enabled one is current.

#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/ui/PointerEventData.h"
#include "engine/ui/RaycastResult.h"

namespace engine {

class EventSystem : public Behaviour {
    VESKO_TYPE(EventSystem, Behaviour)
public:
    static void Reflect(TypeBuilder<EventSystem>& t);

    static EventSystem* current();

    // Screen pixels a press must move before it becomes a drag.
    int pixelDragThreshold = 10;
    bool sendNavigationEvents = true;

    GameObject* currentSelectedGameObject() const { return selected_.get(); }
    GameObject* firstSelectedGameObject() const { return firstSelected_.get(); }
    Ref<GameObject> firstSelected_;
    // Deselects the old object and selects the new one (either may be null).
    void SetSelectedGameObject(GameObject* go);
    bool alreadySelecting() const { return selecting_; }

    // Whether pointer 0 is over a raycast target.
    bool IsPointerOverGameObject() const;
    void RaycastAll(Vector2 screenPoint, std::vector<RaycastResult>& results) const;
    const PointerEventData& pointer() const { return pointer_; }

    void OnEnable() override;
    void OnDisable() override;
    void Start() override;
    void Update() override;

private:
    void Process();
    void HandleEnterExit(GameObject* over);
    void Press(GameObject* over, const RaycastResult& hit);
    void Release(GameObject* over);
    void Drag();

    Ref<GameObject> selected_;
    bool selecting_ = false;
    PointerEventData pointer_;
    bool pointerOverUI_ = false;
    std::vector<RaycastResult> hits_;
    Vector2 lastPosition_;
    bool hasLastPosition_ = false;
};

}  // namespace engine

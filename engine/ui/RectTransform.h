#pragma once
// The transform of a UI element: a rectangle placed by anchors on its parent's
// rectangle, a pivot, an anchored position and a size delta. The rectangle is laid out
// whenever these or the parent's rectangle change, and the local position follows it;
// moving the local position directly moves the anchored position with it.

#include "engine/core/EnumNames.h"
#include "engine/core/Transform.h"

namespace engine {

class RectTransform : public Transform {
    VESKO_TYPE(RectTransform, Transform)
public:
    enum class Axis { Horizontal, Vertical };
    VESKO_NESTED_ENUM(Axis, Horizontal, Vertical)
    enum class Edge { Left, Right, Top, Bottom };
    VESKO_NESTED_ENUM(Edge, Left, Right, Top, Bottom)

    RectTransform() = default;
    static void Reflect(TypeBuilder<RectTransform>& t);

    Vector2 anchorMin() const { return anchorMin_; }
    Vector2 anchorMax() const { return anchorMax_; }
    Vector2 anchoredPosition() const { return anchoredPosition_; }
    Vector2 sizeDelta() const { return sizeDelta_; }
    Vector2 pivot() const { return pivot_; }
    void SetAnchorMin(Vector2 v);
    void SetAnchorMax(Vector2 v);
    void SetAnchoredPosition(Vector2 v);
    void SetSizeDelta(Vector2 v);
    void SetPivot(Vector2 v);
    // All at once, laid out once.
    void SetLayout(Vector2 anchorMin, Vector2 anchorMax, Vector2 pivot, Vector2 anchoredPosition,
                   Vector2 sizeDelta);

    // The lower left and upper right corners relative to the anchors.
    Vector2 offsetMin() const;
    Vector2 offsetMax() const;
    void SetOffsetMin(Vector2 v);
    void SetOffsetMax(Vector2 v);

    // The laid-out rectangle in local space (relative to the pivot).
    Rect rect() const { return rect_; }
    // Corners in the order lower left, upper left, upper right, lower right.
    void GetLocalCorners(Vector3 corners[4]) const;
    void GetWorldCorners(Vector3 corners[4]) const;
    // Screen-space bounds of the world corners (an overlay canvas's world is the screen).
    Rect WorldRect() const;

    void SetSizeWithCurrentAnchors(Axis axis, float size);
    void SetInsetAndSizeFromParentEdge(Edge edge, float inset, float size);

    // Where a screen point, seen straight along the view axis, meets this rectangle's
    // plane, in local coordinates; false when the plane is edge-on.
    bool ScreenPointToLocal(Vector2 screenPoint, Vector2& local) const;
    bool ContainsScreenPoint(Vector2 screenPoint) const;

protected:
    void OnTransformChanged() override;

private:
    Rect ParentRect() const;
    void Relayout();
    void ChildrenRelayout();

    Vector2 anchorMin_{0.5f, 0.5f};
    Vector2 anchorMax_{0.5f, 0.5f};
    Vector2 anchoredPosition_{};
    Vector2 sizeDelta_{100, 100};
    Vector2 pivot_{0.5f, 0.5f};
    Rect rect_{-50, -50, 100, 100};
    // The local position this layout last set or saw, and the parent it was laid out
    // under: a different one in OnTransformChanged means someone else moved or re-parented us.
    Vector3 syncedLocal_{};
    Transform* layoutParent_ = nullptr;
    bool laidOut_ = false;
    bool inLayout_ = false;
};

}  // namespace engine

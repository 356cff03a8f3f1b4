/*
 * Turns anchors, pivot, anchored position and size delta into a rectangle around the pivot and a
 * local position under the parent. The setters store their values and call Relayout, which works
 * from the parent's rectangle and passes a changed rectangle on to the children.
 * OnTransformChanged goes the other way and turns a move made from outside back into an anchored
 * position. The two share syncedLocal_ and inLayout_, which tell a move made by the layout from a
 * foreign one.
 */
#include "engine/ui/RectTransform.h"
#include "engine/core/Reflect.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace engine {

VESKO_REGISTER(RectTransform);

void RectTransform::Reflect(TypeBuilder<RectTransform>& t) {
    t.Property("anchorMin", &RectTransform::anchorMin, &RectTransform::SetAnchorMin)
        .Property("anchorMax", &RectTransform::anchorMax, &RectTransform::SetAnchorMax)
        .Property("pivot", &RectTransform::pivot, &RectTransform::SetPivot)
        .Property("sizeDelta", &RectTransform::sizeDelta, &RectTransform::SetSizeDelta)
        .Property("anchoredPosition", &RectTransform::anchoredPosition, &RectTransform::SetAnchoredPosition)
        .Alias("offsetMin", &RectTransform::offsetMin, &RectTransform::SetOffsetMin)
        .Alias("offsetMax", &RectTransform::offsetMax, &RectTransform::SetOffsetMax);
}

Rect RectTransform::ParentRect() const {
    // Under a parent that is not a RectTransform, the layout works from a default Rect.
    if (auto* p = dynamic_cast<const RectTransform*>(parent())) return p->rect_;
    return {};
}

namespace {
// The point of the parent's rectangle the anchored position is measured from.
Vector2 AnchorReference(const Rect& pr, Vector2 aMin, Vector2 aMax, Vector2 pivot) {
    // The pivot picks a point between the anchors: anchors 0 and 1 with pivot 0.5 give 0.5, which
    // in a parent starting at -50 and 100 wide is 0.
    Vector2 a{aMin.x + (aMax.x - aMin.x) * pivot.x, aMin.y + (aMax.y - aMin.y) * pivot.y};
    return {pr.x + pr.width * a.x, pr.y + pr.height * a.y};
}
}  // namespace

void RectTransform::Relayout() {
    Rect pr = ParentRect();
    // Anchors 0 and 1 in a parent 200 wide with a size delta of -20 give 180; with equal anchors
    // the size is the size delta itself.
    Vector2 size{pr.width * (anchorMax_.x - anchorMin_.x) + sizeDelta_.x,
                 pr.height * (anchorMax_.y - anchorMin_.y) + sizeDelta_.y};
    // The pivot is the local origin, so a width of 100 with pivot 0.25 starts at -25.
    Rect r{-pivot_.x * size.x, -pivot_.y * size.y, size.x, size.y};
    // The first layout counts as a change even if the result equals the initial rectangle, so that
    // the children are laid out too.
    bool rectChanged = !laidOut_ || r != rect_;
    rect_ = r;
    laidOut_ = true;
    layoutParent_ = parent();
    Vector2 ref = AnchorReference(pr, anchorMin_, anchorMax_, pivot_);
    Vector3 lp = localPosition();
    Vector3 want{ref.x + anchoredPosition_.x, ref.y + anchoredPosition_.y, lp.z};
    syncedLocal_ = want;
    if (want != lp) {
        // Setting the position can lead back into OnTransformChanged, which must not take it for a
        // move from outside.
        inLayout_ = true;
        SetLocalPosition(want);
        inLayout_ = false;
    }
    // Children depend on this rectangle but not on its position, so a plain move stops here.
    if (rectChanged) ChildrenRelayout();
}

void RectTransform::ChildrenRelayout() {
    for (Transform* c : children())
        if (auto* rc = dynamic_cast<RectTransform*>(c)) rc->Relayout();
}

void RectTransform::OnTransformChanged() {
    if (inLayout_) return;
    Vector3 lp = localPosition();
    if (parent() != layoutParent_ || !laidOut_) {
        // Re-parented: a changed local position means the world pose was kept, so the
        // anchored position follows it; otherwise the layout values are kept.
        if (lp != syncedLocal_) {
            layoutParent_ = parent();
            Vector2 ref = AnchorReference(ParentRect(), anchorMin_, anchorMax_, pivot_);
            // This inverts the sum in Relayout, so the call below arrives at the local position
            // the transform already has.
            anchoredPosition_ = {lp.x - ref.x, lp.y - ref.y};
        }
        Relayout();
        return;
    }
    // An equal position means that something else changed, such as rotation or scale, and the
    // layout values stand.
    if (lp != syncedLocal_) {
        Vector2 ref = AnchorReference(ParentRect(), anchorMin_, anchorMax_, pivot_);
        // No Relayout is needed, because the rectangle does not depend on the anchored position.
        anchoredPosition_ = {lp.x - ref.x, lp.y - ref.y};
        syncedLocal_ = lp;
    }
}

void RectTransform::SetAnchorMin(Vector2 v) {
    anchorMin_ = v;
    Relayout();
}
void RectTransform::SetAnchorMax(Vector2 v) {
    anchorMax_ = v;
    Relayout();
}
void RectTransform::SetAnchoredPosition(Vector2 v) {
    anchoredPosition_ = v;
    Relayout();
}
void RectTransform::SetSizeDelta(Vector2 v) {
    sizeDelta_ = v;
    Relayout();
}
void RectTransform::SetPivot(Vector2 v) {
    pivot_ = v;
    Relayout();
}
void RectTransform::SetLayout(Vector2 aMin, Vector2 aMax, Vector2 pivot, Vector2 anchored,
                              Vector2 sizeDelta) {
    anchorMin_ = aMin;
    anchorMax_ = aMax;
    pivot_ = pivot;
    anchoredPosition_ = anchored;
    sizeDelta_ = sizeDelta;
    Relayout();
}

// An anchored position of 10 with size delta 100 and pivot 0.5 gives -40 here and 60 for
// offsetMax.
Vector2 RectTransform::offsetMin() const {
    return anchoredPosition_ - Vector2::Scale(sizeDelta_, pivot_);
}
Vector2 RectTransform::offsetMax() const {
    return anchoredPosition_ + Vector2::Scale(sizeDelta_, Vector2::one() - pivot_);
}
void RectTransform::SetOffsetMin(Vector2 v) {
    Vector2 offset = v - offsetMin();
    sizeDelta_ -= offset;
    anchoredPosition_ += Vector2::Scale(offset, Vector2::one() - pivot_);
    Relayout();
}
// The mirror case: the size delta grows by the difference and the anchored position shifts by the
// pivot's share of it, so offsetMin stays.
void RectTransform::SetOffsetMax(Vector2 v) {
    Vector2 offset = v - offsetMax();
    sizeDelta_ += offset;
    anchoredPosition_ += Vector2::Scale(offset, pivot_);
    Relayout();
}

void RectTransform::GetLocalCorners(Vector3 c[4]) const {
    c[0] = {rect_.xMin(), rect_.yMin(), 0};
    c[1] = {rect_.xMin(), rect_.yMax(), 0};
    c[2] = {rect_.xMax(), rect_.yMax(), 0};
    c[3] = {rect_.xMax(), rect_.yMin(), 0};
}

void RectTransform::GetWorldCorners(Vector3 c[4]) const {
    GetLocalCorners(c);
    for (int i = 0; i < 4; ++i) c[i] = TransformPoint(c[i]);
}

Rect RectTransform::WorldRect() const {
    Vector3 c[4];
    GetWorldCorners(c);
    // A rotated rectangle has its extremes at any of the corners, so all four are compared.
    float x0 = c[0].x, x1 = c[0].x, y0 = c[0].y, y1 = c[0].y;
    for (int i = 1; i < 4; ++i) {
        x0 = std::min(x0, c[i].x);
        x1 = std::max(x1, c[i].x);
        y0 = std::min(y0, c[i].y);
        y1 = std::max(y1, c[i].y);
    }
    return {x0, y0, x1 - x0, y1 - y0};
}

// Solves the size formula of Relayout for the size delta: a size of 150 in a parent of 200 with an
// anchor span of 0.5 needs 50.
void RectTransform::SetSizeWithCurrentAnchors(Axis axis, float size) {
    int i = axis == Axis::Horizontal ? 0 : 1;
    Rect pr = ParentRect();
    Vector2 sd = sizeDelta_;
    float parentSize = i == 0 ? pr.width : pr.height;
    float span = i == 0 ? anchorMax_.x - anchorMin_.x : anchorMax_.y - anchorMin_.y;
    (i == 0 ? sd.x : sd.y) = size - parentSize * span;
    SetSizeDelta(sd);
}

// Puts both anchors of one axis on the chosen edge, so the size no longer follows the parent; the
// other axis and the pivot are kept.
void RectTransform::SetInsetAndSizeFromParentEdge(Edge edge, float inset, float size) {
    int axis = (edge == Edge::Top || edge == Edge::Bottom) ? 1 : 0;
    bool end = edge == Edge::Top || edge == Edge::Right;
    float a = end ? 1.f : 0.f;
    Vector2 aMin = anchorMin_, aMax = anchorMax_, sd = sizeDelta_, ap = anchoredPosition_;
    (axis == 0 ? aMin.x : aMin.y) = a;
    (axis == 0 ? aMax.x : aMax.y) = a;
    (axis == 0 ? sd.x : sd.y) = size;
    float p = axis == 0 ? pivot_.x : pivot_.y;
    // With inset 10, size 100 and pivot 0.5 the pivot lies 60 inside the edge: 60 from the left or
    // bottom, -60 from the right or top.
    float pos = end ? -inset - size * (1 - p) : inset + size * p;
    (axis == 0 ? ap.x : ap.y) = pos;
    SetLayout(aMin, aMax, pivot_, ap, sd);
}

bool RectTransform::ScreenPointToLocal(Vector2 sp, Vector2& local) const {
    Vector3 scale = lossyScale();
    // A rectangle scaled away to nothing covers no point.
    if (std::fabs(scale.x) < 1e-6f || std::fabs(scale.y) < 1e-6f) return false;
    Vector3 origin = position();
    Vector3 normal = rotation() * Vector3::forward();
    // An edge-on plane has no single depth under the point, and the division by normal.z below
    // needs it to be non-zero.
    if (std::fabs(normal.z) < 1e-6f) return false;
    // The view looks along +z at the screen; find the depth where the ray meets the plane.
    float z = origin.z + ((origin.x - sp.x) * normal.x + (origin.y - sp.y) * normal.y) / normal.z;
    Vector3 l = InverseTransformPoint({sp.x, sp.y, z});
    local = {l.x, l.y};
    return std::isfinite(l.x) && std::isfinite(l.y);
}

bool RectTransform::ContainsScreenPoint(Vector2 sp) const {
    Vector2 l;
    if (!ScreenPointToLocal(sp, l)) return false;
    // The borders are inclusive, so two rectangles that share an edge both contain a point on it.
    return l.x >= rect_.xMin() && l.x <= rect_.xMax() && l.y >= rect_.yMin() && l.y <= rect_.yMax();
}

}  // namespace engine

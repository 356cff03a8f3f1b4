/*
 * Keeps each object's pose as local values and derives the world pose from the parent chain on
 * demand. Setters store local values and call Invalidate, which marks the whole subtree dirty and
 * signals watchers; the world getters then call UpdateWorld, which recomputes only what is dirty.
 * World setters convert through the parent first, so the local values remain the single source.
 * Hierarchy changes go through the World for live objects and end in the same Invalidate.
 */
#include "engine/core/Transform.h"

#include <algorithm>
#include <cmath>
#include <optional>

#include "engine/core/GameObject.h"
#include "engine/core/Reflect.h"
#include "engine/core/Runtime.h"
#include "engine/core/World.h"

namespace engine {

VESKO_REGISTER(Transform);

namespace {
// An axis with almost no scale cannot be inverted, so it yields 0 instead of an infinity or NaN
// that would spread through the poses.
Vector3 SafeDivide(Vector3 a, Vector3 b) {
    auto d = [](float x, float y) { return std::fabs(y) < 1e-12f ? 0.f : x / y; };
    return {d(a.x, b.x), d(a.y, b.y), d(a.z, b.z)};
}
}  // namespace

Transform::~Transform() {
    // Takes this transform off the watcher's list, which would otherwise hold a dangling pointer.
    // The list must therefore outlive the watch.
    Watch(nullptr, -1);
}

void Transform::Watch(std::vector<Transform*>* list, int tag) {
    // Leaving the old list before joining the new one keeps a transform from being listed twice
    // when it is watched again.
    if (watchList_) std::erase(*watchList_, this);
    watchList_ = list;
    watchTag_ = list ? tag : -1;
    if (list && hasChanged) list->push_back(this);
}

void Transform::Invalidate() {
    worldDirty_ = true;
    // Only the step from unchanged to changed adds an entry, so repeated moves do not queue the
    // transform again until hasChanged is cleared.
    if (!hasChanged && watchList_) watchList_->push_back(this);
    hasChanged = true;
    OnTransformChanged();
    // Children are reached after this object's own callback, so an override of OnTransformChanged
    // can still see a child's old cached world pose.
    for (Transform* c : children_) c->Invalidate();
}

// Brings the cached world pose up to date, climbing only as far as the parents are dirty. This
// relies on Invalidate marking all descendants: a clean child under a changed parent would return
// here with a stale pose.
void Transform::UpdateWorld() const {
    if (!worldDirty_) return;
    if (parent_) {
        parent_->UpdateWorld();
        worldRotation_ = parent_->worldRotation_ * localRotation_;
        worldScale_ = Vector3::Scale(parent_->worldScale_, localScale_);
        // With an unrotated parent at x = 10 and scale 2, a local x of 3 lands at 10 + 2 * 3 = 16.
        worldPosition_ = parent_->worldPosition_ +
                         parent_->worldRotation_ * Vector3::Scale(parent_->worldScale_, localPosition_);
    } else {
        worldRotation_ = localRotation_;
        worldScale_ = localScale_;
        worldPosition_ = localPosition_;
    }
    worldDirty_ = false;
}

void Transform::SetLocalPosition(Vector3 p) {
    localPosition_ = p;
    Invalidate();
}
void Transform::SetLocalRotation(Quaternion q) {
    // Normalising here stops rounding errors from building up when Rotate multiplies the stored
    // rotation again and again.
    localRotation_ = q.normalized();
    Invalidate();
}
void Transform::SetLocalScale(Vector3 s) {
    localScale_ = s;
    Invalidate();
}

Vector3 Transform::position() const {
    UpdateWorld();
    return worldPosition_;
}
Quaternion Transform::rotation() const {
    UpdateWorld();
    return worldRotation_;
}
Vector3 Transform::lossyScale() const {
    UpdateWorld();
    return worldScale_;
}

void Transform::SetPosition(Vector3 p) {
    SetLocalPosition(parent_ ? parent_->InverseTransformPoint(p) : p);
}

void Transform::SetRotation(Quaternion q) {
    SetLocalRotation(parent_ ? Quaternion::Inverse(parent_->rotation()) * q : q);
}

void Transform::SetPositionAndRotation(Vector3 p, Quaternion q) {
    if (parent_) {
        localPosition_ = parent_->InverseTransformPoint(p);
        localRotation_ = (Quaternion::Inverse(parent_->rotation()) * q).normalized();
    } else {
        localPosition_ = p;
        localRotation_ = q.normalized();
    }
    // A single call after both values are set, so listeners never see the new position with the
    // old rotation.
    Invalidate();
}

Vector3 Transform::TransformPoint(Vector3 local) const {
    UpdateWorld();
    return worldPosition_ + worldRotation_ * Vector3::Scale(worldScale_, local);
}

Vector3 Transform::InverseTransformPoint(Vector3 world) const {
    UpdateWorld();
    // Undoes TransformPoint in reverse order: offset, rotation, then scale. World x = 16 under the
    // parent at 10 with scale 2 gives 6 / 2 = 3.
    return SafeDivide(Quaternion::Inverse(worldRotation_) * (world - worldPosition_), worldScale_);
}

void Transform::LookAt(Vector3 worldPoint, Vector3 up) {
    Vector3 d = worldPoint - position();
    // A target at the object's own position gives no direction, so the rotation is kept.
    if (d.sqrMagnitude() > 0) SetRotation(Quaternion::LookRotation(d, up));
}

Transform* Transform::root() const {
    const Transform* t = this;
    while (t->parent_) t = t->parent_;
    return const_cast<Transform*>(t);
}

void Transform::SetParent(Transform* parent, bool keepWorldPose) {
    if (parent == parent_) return;
    // The walk starts at the new parent itself, so making an object its own parent is refused too.
    for (Transform* p = parent; p; p = p->parent_)
        if (p == this)
            throw std::invalid_argument("Transform.SetParent: '" + name() +
                                        "' cannot become a child of its own descendant");
    Runtime* rt = Runtime::CurrentOrNull();
    // The activation callbacks below may destroy this object: keep its memory until the end.
    std::optional<World::Batch> batch;
    if (rt) batch.emplace(rt->world());
    Vector3 wp{}, ws{};
    Quaternion wr{};
    // The world pose has to be taken before the links change, as afterwards it would be computed
    // from the new parent.
    if (keepWorldPose) {
        wp = position();
        wr = rotation();
        ws = lossyScale();
    }
    if (rt && !gameObject()->isTemplate()) {
        // A refused change, or an object destroyed by the callbacks, ends here before any pose is
        // written.
        if (!rt->world().SetParent(this, parent) || !World::Alive(this)) return;
    } else {
        if (parent_) std::erase(parent_->children_, this);
        parent_ = parent;
        if (parent_) parent_->children_.push_back(this);
    }
    if (keepWorldPose) {
        if (parent_) {
            localPosition_ = parent_->InverseTransformPoint(wp);
            localRotation_ = (Quaternion::Inverse(parent_->rotation()) * wr).normalized();
            localScale_ = SafeDivide(ws, parent_->lossyScale());
        } else {
            localPosition_ = wp;
            localRotation_ = wr;
            localScale_ = ws;
        }
    }
    // Needed even when the local values were kept, because the world pose now follows another
    // parent.
    Invalidate();
}

Transform* Transform::GetChild(int index) const {
    if (index < 0 || index >= childCount())
        throw std::out_of_range("Transform.GetChild: index " + std::to_string(index) + " out of range for '" +
                                name() + "'");
    return children_[index];
}

// The list that orders t among its siblings: the parent's children, or the scene's roots for an
// object without a parent. Null when there is neither parent nor scene.
static std::vector<Transform*>* SiblingList(Transform* t) {
    if (t->parent()) return const_cast<std::vector<Transform*>*>(&t->parent()->children());
    SceneData* s = t->gameObject()->scene();
    return s ? &s->roots : nullptr;
}

int Transform::GetSiblingIndex() const {
    auto* list = SiblingList(const_cast<Transform*>(this));
    if (!list) return 0;
    auto it = std::find(list->begin(), list->end(), this);
    return it == list->end() ? 0 : static_cast<int>(it - list->begin());
}

void Transform::SetSiblingIndex(int index) {
    auto* list = SiblingList(this);
    if (!list) return;
    auto it = std::find(list->begin(), list->end(), this);
    if (it == list->end()) return;
    list->erase(it);
    // The index counts positions after removal: moving A to 1 in A, B, C gives B, A, C.
    index = std::clamp(index, 0, static_cast<int>(list->size()));
    list->insert(list->begin() + index, this);
    Invalidate();
}

void Transform::SetAsLastSibling() {
    // Far beyond a real list size, so the clamp turns it into the end.
    SetSiblingIndex(1 << 30);
}

// An object counts as a child of itself, since the walk starts at this.
bool Transform::IsChildOf(const Transform* other) const {
    for (const Transform* t = this; t; t = t->parent_)
        if (t == other) return true;
    return false;
}

// Takes the first child that matches each part and never backtracks, so with two children named
// "A", "A/B" searches only the first. An empty path returns this transform, and a trailing slash
// is ignored.
Transform* Transform::Find(std::string_view path) const {
    const Transform* cur = this;
    while (!path.empty()) {
        size_t slash = path.find('/');
        std::string_view part = path.substr(0, slash);
        const Transform* next = nullptr;
        for (Transform* c : cur->children_)
            if (c->name() == part) {
                next = c;
                break;
            }
        if (!next) return nullptr;
        cur = next;
        if (slash == std::string_view::npos) break;
        path.remove_prefix(slash + 1);
    }
    return const_cast<Transform*>(cur);
}

}  // namespace engine

namespace engine {
// Fields are read in this order, so localEulerAngles overrides localRotation when data gives both.
// Going through the setters keeps Invalidate in play for loaded values.
void Transform::Reflect(TypeBuilder<Transform>& t) {
    t.Property("localPosition", &Transform::localPosition, &Transform::SetLocalPosition)
        .Property("localRotation", &Transform::localRotation, &Transform::SetLocalRotation)
        .Alias("localEulerAngles", &Transform::localEulerAngles, &Transform::SetLocalEulerAngles)
        .Property("localScale", &Transform::localScale, &Transform::SetLocalScale);
}
}  // namespace engine

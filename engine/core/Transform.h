#pragma once
// Position, rotation and scale of a game object, and its place in the hierarchy.

#include <string_view>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/MathTypes.h"

namespace engine {

class Transform : public Component {
    VESKO_TYPE(Transform, Component)
public:
    Transform() = default;
    ~Transform() override;
    static void Reflect(TypeBuilder<Transform>& t);

    Vector3 localPosition() const { return localPosition_; }
    Quaternion localRotation() const { return localRotation_; }
    Vector3 localScale() const { return localScale_; }
    Vector3 localEulerAngles() const { return localRotation_.eulerAngles(); }
    void SetLocalPosition(Vector3 p);
    void SetLocalRotation(Quaternion q);
    void SetLocalScale(Vector3 s);
    void SetLocalEulerAngles(Vector3 e) { SetLocalRotation(Quaternion::Euler(e)); }

    Vector3 position() const;
    Quaternion rotation() const;
    Vector3 lossyScale() const;
    Vector3 eulerAngles() const { return rotation().eulerAngles(); }
    void SetPosition(Vector3 p);
    void SetRotation(Quaternion q);
    // Both at once, as one change (what the physics world writes back each step).
    void SetPositionAndRotation(Vector3 p, Quaternion q);
    void SetEulerAngles(Vector3 e) { SetRotation(Quaternion::Euler(e)); }

    Vector3 forward() const { return rotation() * Vector3::forward(); }
    Vector3 up() const { return rotation() * Vector3::up(); }
    Vector3 right() const { return rotation() * Vector3::right(); }
    void Translate(Vector3 delta) { SetPosition(position() + delta); }
    void Rotate(Vector3 eulerDeg) { SetLocalRotation(localRotation_ * Quaternion::Euler(eulerDeg)); }
    void LookAt(Vector3 worldPoint, Vector3 up = Vector3::up());
    Vector3 TransformPoint(Vector3 local) const;
    Vector3 InverseTransformPoint(Vector3 world) const;
    Vector3 TransformDirection(Vector3 d) const { return rotation() * d; }

    Transform* parent() const { return parent_; }
    Transform* root() const;
    // keepWorldPose: the object stays where it is in the world; otherwise its local
    // values are kept and it moves with its new parent. Refused (an error logged) while
    // the object or the new parent is being destroyed.
    void SetParent(Transform* parent, bool keepWorldPose = true);
    int childCount() const { return static_cast<int>(children_.size()); }
    Transform* GetChild(int index) const;
    const std::vector<Transform*>& children() const { return children_; }
    int GetSiblingIndex() const;
    void SetSiblingIndex(int index);
    void SetAsLastSibling();
    void SetAsFirstSibling() { SetSiblingIndex(0); }
    bool IsChildOf(const Transform* other) const;
    // Descendant by slash path of names ("Panel/Button/Label"), inactive ones included.
    Transform* Find(std::string_view path) const;

    // Set whenever the pose changes; cleared by whoever consumes it (physics sync).
    bool hasChanged = true;

    // The change signal of one watcher (the physics world), so that it hears of moves
    // without visiting every transform it knows each step: while watched, the change that
    // sets hasChanged appends this transform to `list` (at once, when it is set already).
    // `tag` is the watcher's own. A null list ends the watch and takes the transform off it.
    // The watcher clears hasChanged of what it takes off the list.
    void Watch(std::vector<Transform*>* list, int tag);
    int watchTag() const { return watchTag_; }

protected:
    // Called after the local pose or the parent changed (the UI layout listens).
    virtual void OnTransformChanged() {}

private:
    friend class World;
    friend class GameObject;
    void Invalidate();
    void UpdateWorld() const;

    Vector3 localPosition_{};
    Quaternion localRotation_{};
    Vector3 localScale_{1, 1, 1};
    Transform* parent_ = nullptr;
    std::vector<Transform*> children_;
    std::vector<Transform*>* watchList_ = nullptr;
    int watchTag_ = -1;

    mutable bool worldDirty_ = true;
    mutable Vector3 worldPosition_{};
    mutable Quaternion worldRotation_{};
    mutable Vector3 worldScale_{1, 1, 1};
};

}  // namespace engine

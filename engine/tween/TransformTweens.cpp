/*
 * Builds tweens of a transform's scale, position or Euler angles by handing Tweens::To a getter, a
 * setter and the end value. Each function checks for null first and throws std::invalid_argument
 * before any tween exists. Both rotation calls share Rotation, which picks world or local angles
 * and, in Fast mode, installs Shortest to rework the end angles.
 */
#include "engine/tween/TransformTweens.h"

#include <cmath>
#include <stdexcept>

#include "engine/tween/Tweens.h"

namespace engine {

namespace {
Transform* Checked(Transform* t, const char* op) {
    if (!t) throw std::invalid_argument(std::string(op) + ": the transform is null");
    return t;
}

// The end angle nearest the start, per axis (the short way round).
void Shortest(const Vector3& start, Vector3& end) {
    auto near = [](float from, float to) {
        // fmod leaves a difference between -360 and 360, so one correction brings it within half a
        // turn. From 350 to 10 the difference is -340, which becomes 20, and the end is 370. The
        // result may lie outside 0 to 360, since it has to stay next to the start.
        float d = std::fmod(to - from, 360.f);
        if (d > 180) d -= 360;
        if (d < -180) d += 360;
        return from + d;
    };
    end = {near(start.x, end.x), near(start.y, end.y), near(start.z, end.z)};
}

Tweener Rotation(Transform* t, Vector3 end, float duration, RotateMode mode, bool local) {
    Tweener tw = local ? Tweens::To<Vector3>(
                             t, [t] { return t->localEulerAngles(); },
                             [t](Vector3 e) { t->SetLocalEulerAngles(e); }, end, duration)
                       : Tweens::To<Vector3>(
                             t, [t] { return t->eulerAngles(); }, [t](Vector3 e) { t->SetEulerAngles(e); },
                             end, duration);
    // Other modes keep the end angles as given, so 720 stays 720, whereas Fast reduces 0 to 720 to
    // no turn at all. The cast needs Tweens::To<Vector3> to produce a TweenerCore<Vector3>; change
    // the two together.
    if (mode == RotateMode::Fast) static_cast<TweenerCore<Vector3>*>(tw.core().get())->adjustEnd = Shortest;
    return tw;
}
}  // namespace

Tweener DOScale(Transform* transform, Vector3 end, float duration) {
    Transform* t = Checked(transform, "DOScale");
    return Tweens::To<Vector3>(
        t, [t] { return t->localScale(); }, [t](Vector3 s) { t->SetLocalScale(s); }, end, duration);
}

Tweener DOScale(Transform* transform, float end, float duration) {
    // The null check is left to the overload called here.
    return DOScale(transform, Vector3{end, end, end}, duration);
}

Tweener DOMove(Transform* transform, Vector3 end, float duration) {
    Transform* t = Checked(transform, "DOMove");
    return Tweens::To<Vector3>(
        t, [t] { return t->position(); }, [t](Vector3 p) { t->SetPosition(p); }, end, duration);
}

Tweener DOLocalMove(Transform* transform, Vector3 end, float duration) {
    Transform* t = Checked(transform, "DOLocalMove");
    return Tweens::To<Vector3>(
        t, [t] { return t->localPosition(); }, [t](Vector3 p) { t->SetLocalPosition(p); }, end, duration);
}

Tweener DORotate(Transform* transform, Vector3 endEuler, float duration, RotateMode mode) {
    return Rotation(Checked(transform, "DORotate"), endEuler, duration, mode, false);
}

Tweener DOLocalRotate(Transform* transform, Vector3 endEuler, float duration, RotateMode mode) {
    return Rotation(Checked(transform, "DOLocalRotate"), endEuler, duration, mode, true);
}

}  // namespace engine

#pragma once
// Tweens of a transform's pose: scale, position and rotation (as Euler angles). Each
// dies with the transform's object.

#include "engine/core/Transform.h"
#include "engine/tween/TweenTypes.h"
#include "engine/tween/Tweener.h"

namespace engine {

Tweener DOScale(Transform* transform, Vector3 end, float duration);
// The same on all three axes.
Tweener DOScale(Transform* transform, float end, float duration);
Tweener DOMove(Transform* transform, Vector3 end, float duration);
Tweener DOLocalMove(Transform* transform, Vector3 end, float duration);
Tweener DORotate(Transform* transform, Vector3 endEuler, float duration, RotateMode mode = RotateMode::Fast);
Tweener DOLocalRotate(Transform* transform, Vector3 endEuler, float duration,
                      RotateMode mode = RotateMode::Fast);

}  // namespace engine

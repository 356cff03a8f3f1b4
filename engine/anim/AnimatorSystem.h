#pragma once
// The animators of one runtime: evaluates every enabled animator once a frame in the
// frame's tween phase (after Update and the routines, before LateUpdate), and adds
// the animator controller resource kind.

#include <vector>

namespace engine {

class Animator;
class Runtime;

class AnimatorSystem {
public:
    AnimatorSystem();
    ~AnimatorSystem();
    AnimatorSystem(const AnimatorSystem&) = delete;
    AnimatorSystem& operator=(const AnimatorSystem&) = delete;

    static AnimatorSystem& Current();

    void Register(Animator* a);
    void Unregister(Animator* a);
    void Update();

private:
    Runtime& runtime_;
    int hook_ = 0;
    std::vector<Animator*> animators_;
};

}  // namespace engine

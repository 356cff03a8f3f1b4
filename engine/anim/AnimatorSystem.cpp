/*
 * Holds the registered animators and evaluates them from a hook on the frame's tween phase, kept
 * from construction to destruction. Register and Unregister edit the live list, while Update walks
 * a copy and compares each entry with the live list before using it. Each evaluation runs in a
 * guard that logs a failure under the animator's name.
 */
#include "engine/anim/AnimatorSystem.h"

#include <algorithm>
#include <exception>
#include <string>

#include "engine/anim/Animator.h"
#include "engine/anim/AnimatorController.h"
#include "engine/core/Guard.h"
#include "engine/core/Runtime.h"
#include "engine/core/Time.h"

namespace engine {

AnimatorSystem::AnimatorSystem() : runtime_(Runtime::Current()) {
    AnimatorController::RegisterLoader(runtime_.resources());
    hook_ = runtime_.AddPhaseHook(FramePhase::Tweens, [this] { Update(); });
}

AnimatorSystem::~AnimatorSystem() {
    runtime_.RemovePhaseHook(hook_);
}

AnimatorSystem& AnimatorSystem::Current() {
    return Runtime::Current().Singleton<AnimatorSystem>();
}

void AnimatorSystem::Register(Animator* a) {
    // Registering twice leaves one entry, so an animator is not evaluated twice a frame.
    if (std::find(animators_.begin(), animators_.end(), a) == animators_.end()) animators_.push_back(a);
}

void AnimatorSystem::Unregister(Animator* a) {
    std::erase(animators_, a);
}

void AnimatorSystem::Update() {
    const TimeState& time = runtime_.time();
    // A copy: events may enable, disable or destroy animators.
    auto list = animators_;
    for (Animator* a : list) {
        // An earlier animator's events may have unregistered this one, so the pointer is compared
        // before it is dereferenced. Animators registered during the pass wait for the next one.
        if (std::find(animators_.begin(), animators_.end(), a) == animators_.end()) continue;
        float dt =
            a->updateMode == AnimatorUpdateMode::UnscaledTime ? time.unscaledDeltaTime : time.deltaTime;
        // An animation event may destroy the animator: name it only while it lives.
        Ref<Animator> alive(a);
        GuardWith([a, dt] { a->Evaluate(dt); },
                  [&alive](const std::string& what) {
                      LogGuardedException("Animator.Evaluate on '" +
                                              (alive ? alive->name() : std::string("(destroyed)")) + "'",
                                          what);
                  });
    }
}

}  // namespace engine

#pragma once
// Plays an animator controller on its object: keeps the parameters, moves through
// the states as transitions fire, samples the current clip (cross-fading from the last
// one during a timed transition) onto the transforms and colours it binds, and calls
// the clips' events. Evaluated once a frame after Update and the routines.

#include <array>
#include <memory>
#include <string>
#include <vector>

#include "engine/anim/AnimationEvent.h"
#include "engine/anim/AnimatorController.h"
#include "engine/anim/AnimatorStateInfo.h"
#include "engine/core/ActionEvent.h"
#include "engine/core/Behaviour.h"
#include "engine/core/EnumNames.h"
#include "engine/core/Ref.h"

namespace engine {

class ColorTarget;
class Transform;

enum class AnimatorUpdateMode { Normal, UnscaledTime };
VESKO_ENUM(AnimatorUpdateMode, Normal, UnscaledTime)

class Animator : public Behaviour {
    VESKO_TYPE(Animator, Behaviour)
public:
    static void Reflect(TypeBuilder<Animator>& t);

    // The controller resource ("Animators/Boss" for resources/Animators/Boss.controller.json).
    std::string controllerPath;
    float speed = 1;
    AnimatorUpdateMode updateMode = AnimatorUpdateMode::Normal;
    // Otherwise an enable starts again from the default state with default parameters.
    bool keepAnimatorStateOnDisable = false;

    // A state's clip reached its end (each time round for a looping clip): the state's name.
    ActionEvent<std::string> onClipEnd;
    // Every event of a clip, after it was sent to the object's components.
    ActionEvent<const AnimationEvent&> onAnimationEvent;

    const std::shared_ptr<const AnimatorController>& runtimeAnimatorController() const { return controller_; }
    // Replaces the controller (null: none) and starts from its default state.
    void SetController(std::shared_ptr<const AnimatorController> controller);

    // Parameters by name; an unknown name or a parameter of another type is a warning.
    void SetTrigger(const std::string& name);
    void ResetTrigger(const std::string& name);
    void SetBool(const std::string& name, bool value);
    bool GetBool(const std::string& name) const;
    void SetInteger(const std::string& name, int value);
    int GetInteger(const std::string& name) const;
    void SetFloat(const std::string& name, float value);
    float GetFloat(const std::string& name) const;

    // Switches to the state at once (no cross-fade); an unknown state is a warning.
    void Play(const std::string& state) { Play(state, 0); }
    void Play(const std::string& state, float normalizedTime);
    void CrossFade(const std::string& state, float durationSeconds);

    // Empty when there is no controller.
    std::string GetCurrentStateName() const;
    AnimatorStateInfo GetCurrentAnimatorStateInfo() const;
    bool IsInTransition() const { return fromState_ >= 0; }

    // Finds the animated objects again (after children were added or renamed).
    void Rebind() { bound_.clear(); }

    // One step of dt seconds (before speed); the animator system calls it every frame.
    void Evaluate(float dt);

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;

private:
    struct ParamValue {
        float f = 0;
        int i = 0;
        bool b = false;
    };
    struct Bound {
        Ref<Transform> transform;
        Ref<Component> colorOwner;
        ColorTarget* color = nullptr;
    };

    bool EnsureController();
    void ResetToDefault();
    void Enter(int state, double time);
    int Param(const std::string& name, AnimatorParameterType type, const char* op) const;
    bool ConditionsHold(const AnimatorController::Transition& t) const;
    void Bind();
    // What falls due in (from, to] ([from, to] when inclusive), in time order: events,
    // and null for each end of the clip.
    void CollectEvents(int state, double from, double to, bool inclusive,
                       std::vector<const AnimationEvent*>& due) const;
    double LocalTime(int state, double time) const;
    void Sample(int state, double time, int slot);
    void ApplyPose();

    std::shared_ptr<const AnimatorController> controller_;
    bool loadTried_ = false;
    std::vector<ParamValue> params_;
    int state_ = -1;
    double time_ = 0;     // seconds into the state (at speed, not wrapped)
    bool fresh_ = false;  // just entered: events at the entry time are still due
    int fromState_ = -1;  // the state being faded out
    double fromTime_ = 0;
    float fadeElapsed_ = 0, fadeDuration_ = 0;
    std::vector<Bound> bound_;
    // Per binding, per channel, for the current and the fading clip.
    std::vector<std::array<float, 4>> values_[2];
    std::vector<unsigned char> masks_[2];
};

}  // namespace engine

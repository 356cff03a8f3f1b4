/*
 * Plays a controller's states on an object, one step per Evaluate call. A step loads and binds
 * what is missing, moves the clocks, gathers the events that fell due, writes the pose and may
 * take one transition; only then does it make the calls, because the code they reach can change or
 * destroy this object. Play, CrossFade and transitions all switch state through Enter, with the
 * outgoing state recorded first where there is a fade. Parameters, bound objects, sampled values
 * and masks are indexed by the controller's own lists, so they must be rebuilt when the controller
 * changes.
 */
#include "engine/anim/Animator.h"

#include <algorithm>
#include <cmath>

#include "engine/anim/AnimatorSystem.h"
#include "engine/core/GameObject.h"
#include "engine/core/Reflect.h"
#include "engine/core/Resources.h"
#include "engine/core/Runtime.h"
#include "engine/core/Transform.h"
#include "engine/tween/ColorTarget.h"

namespace engine {

VESKO_REGISTER(Animator);

// Play is overloaded, so the cast picks the one-argument form.
void Animator::Reflect(TypeBuilder<Animator>& t) {
    t.Field("controllerPath", &Animator::controllerPath)
        .Field("speed", &Animator::speed)
        .Field("updateMode", &Animator::updateMode)
        .Field("keepAnimatorStateOnDisable", &Animator::keepAnimatorStateOnDisable)
        .Field("onClipEnd", &Animator::onClipEnd)
        .Method("SetTrigger", &Animator::SetTrigger)
        .Method("ResetTrigger", &Animator::ResetTrigger)
        .Method("Play", static_cast<void (Animator::*)(const std::string&)>(&Animator::Play));
}

namespace {
Logger& Log() {
    return Runtime::Current().log();
}
}  // namespace

void Animator::Awake() {
    AnimatorSystem::Current();  // the controller loader
    EnsureController();
}

void Animator::OnEnable() {
    AnimatorSystem::Current().Register(this);
    // The reset also drops parameters and triggers set while disabled. With the flag set, the
    // state, its time and the parameters carry on from where they stood.
    if (!keepAnimatorStateOnDisable) ResetToDefault();
}

void Animator::OnDisable() {
    // The system may be absent here, and then there is nothing to leave.
    if (AnimatorSystem* s = Runtime::Current().FindSingleton<AnimatorSystem>()) s->Unregister(this);
}

bool Animator::EnsureController() {
    if (controller_) return true;
    // Evaluate comes here every step, so a failed load is remembered; otherwise its error would be
    // logged each time. An empty path does not count as a try, so a path assigned later is still
    // loaded.
    if (loadTried_ || controllerPath.empty()) return false;
    loadTried_ = true;
    AnimatorSystem::Current();
    std::shared_ptr<AnimatorController> loaded;
    try {
        loaded = Resources::Load<AnimatorController>(controllerPath);
    } catch (const std::exception& e) {
        Log().Error("Animator on '" + name() + "': " + e.what());
        return false;
    }
    if (!loaded) {
        Log().Error("Animator on '" + name() + "': no animator controller '" + controllerPath +
                    "' in the resources");
        return false;
    }
    SetController(std::move(loaded));
    return true;
}

// Marks the load as tried even for null, so a controller removed on purpose is not brought back
// from controllerPath. Clearing the bound objects makes the next Evaluate bind against the new
// list.
void Animator::SetController(std::shared_ptr<const AnimatorController> controller) {
    controller_ = std::move(controller);
    loadTried_ = true;
    bound_.clear();
    state_ = -1;
    ResetToDefault();
}

void Animator::ResetToDefault() {
    fromState_ = -1;
    if (!controller_) {
        params_.clear();
        state_ = -1;
        return;
    }
    // Parameter values lie in the order of the controller's parameters, so one index serves both
    // lists. This must be done before conditions are tested, as they index without a check.
    params_.assign(controller_->parameters.size(), {});
    for (size_t i = 0; i < params_.size(); ++i) {
        const auto& p = controller_->parameters[i];
        params_[i] = {p.defaultFloat, p.defaultInt, p.defaultBool};
    }
    Enter(controller_->defaultState, 0);
}

// Leaves the fade alone, so callers set or clear fromState_ themselves, and must copy the old
// state and time before they are overwritten here.
void Animator::Enter(int state, double time) {
    state_ = state;
    time_ = time;
    fresh_ = true;
}

// Gives the parameter's index, or -1 after a warning that names the calling operation. Callers
// must test for -1 before indexing.
int Animator::Param(const std::string& pname, AnimatorParameterType type, const char* op) const {
    if (!controller_) {
        Log().Warning("Animator." + std::string(op) + ": '" + name() + "' has no animator controller");
        return -1;
    }
    int i = controller_->FindParameter(pname);
    if (i < 0) {
        Log().Warning("Animator." + std::string(op) + ": parameter '" + pname + "' does not exist");
        return -1;
    }
    if (controller_->parameters[i].type != type) {
        Log().Warning("Animator." + std::string(op) + ": parameter '" + pname + "' is a " +
                      *NamesOf<AnimatorParameterType>().Name(controller_->parameters[i].type));
        return -1;
    }
    return i;
}

void Animator::SetTrigger(const std::string& n) {
    EnsureController();
    // The trigger stays set until a transition that has it as a condition is taken, or until
    // ResetTrigger or a reset clears it.
    if (int i = Param(n, AnimatorParameterType::Trigger, "SetTrigger"); i >= 0) params_[i].b = true;
}

void Animator::ResetTrigger(const std::string& n) {
    EnsureController();
    if (int i = Param(n, AnimatorParameterType::Trigger, "ResetTrigger"); i >= 0) params_[i].b = false;
}

void Animator::SetBool(const std::string& n, bool value) {
    EnsureController();
    if (int i = Param(n, AnimatorParameterType::Bool, "SetBool"); i >= 0) params_[i].b = value;
}

// Being const, the getters do not load the controller: without one they warn and return false or
// 0.
bool Animator::GetBool(const std::string& n) const {
    int i = Param(n, AnimatorParameterType::Bool, "GetBool");
    return i >= 0 && params_[i].b;
}

void Animator::SetInteger(const std::string& n, int value) {
    EnsureController();
    if (int i = Param(n, AnimatorParameterType::Int, "SetInteger"); i >= 0) params_[i].i = value;
}

int Animator::GetInteger(const std::string& n) const {
    int i = Param(n, AnimatorParameterType::Int, "GetInteger");
    return i >= 0 ? params_[i].i : 0;
}

void Animator::SetFloat(const std::string& n, float value) {
    EnsureController();
    if (int i = Param(n, AnimatorParameterType::Float, "SetFloat"); i >= 0) params_[i].f = value;
}

float Animator::GetFloat(const std::string& n) const {
    int i = Param(n, AnimatorParameterType::Float, "GetFloat");
    return i >= 0 ? params_[i].f : 0.f;
}

void Animator::Play(const std::string& state, float normalizedTime) {
    if (!EnsureController()) {
        Log().Warning("Animator.Play: '" + name() + "' has no animator controller");
        return;
    }
    int s = controller_->FindState(state);
    if (s < 0) {
        Log().Warning("Animator.Play: state '" + state + "' could not be found");
        return;
    }
    fromState_ = -1;
    // The position is a share of the state's length: 0.5 in a 4 second state starts at 2 seconds.
    // Negative values start at 0, and values above 1 are kept.
    Enter(s, std::max(0.f, normalizedTime) * controller_->StateLength(s));
}

void Animator::CrossFade(const std::string& state, float durationSeconds) {
    if (!EnsureController()) {
        Log().Warning("Animator.CrossFade: '" + name() + "' has no animator controller");
        return;
    }
    int s = controller_->FindState(state);
    if (s < 0) {
        Log().Warning("Animator.CrossFade: state '" + state + "' could not be found");
        return;
    }
    // The current state becomes the one fading out, and an older fade still running is dropped
    // with its state. With no duration or no current state the switch is immediate.
    if (durationSeconds > 0 && state_ >= 0) {
        fromState_ = state_;
        fromTime_ = time_;
        fadeElapsed_ = 0;
        fadeDuration_ = durationSeconds;
    } else {
        fromState_ = -1;
    }
    Enter(s, 0);
}

std::string Animator::GetCurrentStateName() const {
    return controller_ && state_ >= 0 ? controller_->states[state_].name : std::string();
}

AnimatorStateInfo Animator::GetCurrentAnimatorStateInfo() const {
    AnimatorStateInfo info;
    if (!controller_ || state_ < 0) return info;
    info.name = controller_->states[state_].name;
    info.length = controller_->StateLength(state_);
    info.loop = controller_->StateLoops(state_);
    info.speed = controller_->states[state_].speed;
    // The time is not wrapped, so 2.5 in a looping state means two full rounds and a half. A state
    // without length reports 1, as finished.
    info.normalizedTime = info.length > 0 ? static_cast<float>(time_ / info.length) : 1.f;
    return info;
}

// All conditions must hold, and an empty list does. Triggers are only read here; Evaluate clears
// them once the transition is really taken. Equals and NotEqual round the threshold to the nearest
// whole number, so 2.6 is compared as 3.
bool Animator::ConditionsHold(const AnimatorController::Transition& t) const {
    for (const auto& c : t.conditions) {
        const ParamValue& v = params_[c.parameter];
        bool isInt = controller_->parameters[c.parameter].type == AnimatorParameterType::Int;
        float number = isInt ? static_cast<float>(v.i) : v.f;
        bool ok = false;
        switch (c.mode) {
            case AnimatorConditionMode::If:
                ok = v.b;
                break;
            case AnimatorConditionMode::IfNot:
                ok = !v.b;
                break;
            case AnimatorConditionMode::Greater:
                ok = number > c.threshold;
                break;
            case AnimatorConditionMode::Less:
                ok = number < c.threshold;
                break;
            case AnimatorConditionMode::Equals:
                ok = v.i == static_cast<int>(std::lround(c.threshold));
                break;
            case AnimatorConditionMode::NotEqual:
                ok = v.i != static_cast<int>(std::lround(c.threshold));
                break;
        }
        if (!ok) return false;
    }
    return true;
}

void Animator::Bind() {
    const auto& bindings = controller_->bindings;
    bound_.assign(bindings.size(), {});
    for (size_t i = 0; i < bindings.size(); ++i) {
        const AnimationBinding& b = bindings[i];
        Transform* t = b.path.empty() ? transform() : transform()->Find(b.path);
        if (!t) {
            Log().Warning("Animator on '" + name() + "': the clips animate '" + b.path +
                          "', which is not below it");
            // The entry stays empty rather than being removed, because positions must match the
            // controller's bindings. ApplyPose skips it, and the warning is not repeated until the
            // next Bind.
            continue;
        }
        bound_[i].transform = t;
        if (b.property == AnimatedProperty::Color) {
            for (auto& c : t->gameObject()->components())
                if (auto* ct = dynamic_cast<ColorTarget*>(c.get())) {
                    bound_[i].colorOwner = c.get();
                    bound_[i].color = ct;
                    break;
                }
            if (!bound_[i].color)
                Log().Warning("Animator on '" + name() + "': the clips animate the colour of '" +
                              t->gameObject()->name + "', which has nothing with a colour");
        }
    }
    // Sample writes through a curve's binding index without a check, so both slots need one entry
    // per binding.
    for (auto& v : values_) v.assign(bindings.size(), {});
    for (auto& m : masks_) m.assign(bindings.size(), 0);
}

// A looping state wraps, so 5 seconds in a 2 second state gives 1. Others stop at the length and
// hold their last pose.
double Animator::LocalTime(int state, double time) const {
    float len = controller_->StateLength(state);
    if (len <= 0) return 0;
    if (controller_->StateLoops(state)) return std::fmod(time, static_cast<double>(len));
    return std::min(time, static_cast<double>(len));
}

void Animator::CollectEvents(int state, double from, double to, bool inclusive,
                             std::vector<const AnimationEvent*>& out) const {
    if (to < from) return;
    int clipIndex = controller_->states[state].clip;
    const double len = controller_->StateLength(state);
    // Leaving out the lower bound means an event on the border of two steps is called once, by the
    // step that reaches it. The first step after Enter includes it, since no earlier step could
    // have called it.
    auto due = [&](double at) { return (at > from || (inclusive && at >= from)) && at <= to; };
    const AnimationClip* clip = clipIndex >= 0 ? &controller_->clips[clipIndex] : nullptr;
    if (!controller_->StateLoops(state) || len <= 0) {
        if (clip)
            for (const auto& e : clip->events)
                if (due(e.time)) out.push_back(&e);
        // Null is added after the events, so an event at the very end of the clip comes before the
        // end call.
        if (due(len)) out.push_back(nullptr);
        return;
    }
    // Each time round the loop that the step touches; a huge step is cut short.
    double first = std::floor(from / len), last = std::floor(to / len);
    // Round k covers k * len to (k + 1) * len. With len 2 and a step from 1.5 to 4.5, k runs from
    // 0 to 2 and the clip's end falls due at 2 and at 4.
    for (double k = first; k <= last && k - first < 1000; ++k) {
        double base = k * len;
        if (clip)
            for (const auto& e : clip->events)
                if (due(base + e.time)) out.push_back(&e);
        if (due(base + len)) out.push_back(nullptr);
    }
}

// Slot 0 is the current state and slot 1 the one fading out. Old values are left in place, so only
// channels whose mask bit is set may be read: curves for y and z give mask 6.
void Animator::Sample(int state, double time, int slot) {
    std::fill(masks_[slot].begin(), masks_[slot].end(), 0);
    int clipIndex = controller_->states[state].clip;
    if (clipIndex < 0) return;
    float t = static_cast<float>(LocalTime(state, time));
    for (const auto& curve : controller_->clips[clipIndex].curves) {
        values_[slot][curve.binding][curve.channel] = curve.Sample(t);
        masks_[slot][curve.binding] |= static_cast<unsigned char>(1u << curve.channel);
    }
}

void Animator::ApplyPose() {
    Sample(state_, time_, 0);
    float w = 1;
    if (fromState_ >= 0) {
        Sample(fromState_, fromTime_, 1);
        w = fadeDuration_ > 0 ? std::clamp(fadeElapsed_ / fadeDuration_, 0.f, 1.f) : 1.f;
    } else {
        // Without a fade the second slot must be emptied, or channels of the last faded state
        // would still count as animated.
        std::fill(masks_[1].begin(), masks_[1].end(), 0);
    }
    const auto& bindings = controller_->bindings;
    for (size_t b = 0; b < bindings.size(); ++b) {
        unsigned mask = masks_[0][b] | masks_[1][b];
        if (!mask) continue;
        Transform* t = bound_[b].transform.get();
        if (!t) continue;
        std::array<float, 4> base{};
        AnimatedProperty prop = bindings[b].property;
        if (prop == AnimatedProperty::Color) {
            // The colour pointer is a plain one, so the Ref beside it tells whether the component
            // still exists.
            if (!bound_[b].colorOwner) continue;
            Color c = bound_[b].color->GetColor();
            base = {c.r, c.g, c.b, c.a};
        } else {
            Vector3 v = prop == AnimatedProperty::LocalPosition ? t->localPosition()
                        : prop == AnimatedProperty::LocalScale  ? t->localScale()
                                                                : t->localEulerAngles();
            base = {v.x, v.y, v.z, 0};
        }
        std::array<float, 4> out = base;
        for (int ch = 0; ch < 4; ++ch) {
            // A channel that one clip lacks takes the object's present value on that side. Fading
            // from 0 to 10 at w = 0.25 gives 2.5.
            float to = (masks_[0][b] >> ch) & 1 ? values_[0][b][ch] : base[ch];
            float from = (masks_[1][b] >> ch) & 1 ? values_[1][b][ch] : base[ch];
            out[ch] = fromState_ >= 0 ? from + (to - from) * w : to;
        }
        switch (prop) {
            case AnimatedProperty::LocalPosition:
                t->SetLocalPosition({out[0], out[1], out[2]});
                break;
            case AnimatedProperty::LocalScale:
                t->SetLocalScale({out[0], out[1], out[2]});
                break;
            case AnimatedProperty::LocalEulerAngles:
                t->SetLocalEulerAngles({out[0], out[1], out[2]});
                break;
            case AnimatedProperty::Color:
                bound_[b].color->SetColor({out[0], out[1], out[2], out[3]});
                break;
        }
    }
}

void Animator::Evaluate(float dt) {
    if (!EnsureController() || state_ < 0) return;
    // The sizes differ after SetController or Rebind has cleared the list, so binding happens here
    // at the next step and not at the time of the change.
    if (bound_.size() != controller_->bindings.size()) Bind();
    const AnimatorController& c = *controller_;
    double step = static_cast<double>(dt) * speed;
    if (step < 0) step = 0;  // clips do not play backwards

    // Time moves on in the current state (and the one fading out).
    double before = time_;
    time_ += step * c.states[state_].speed;
    bool inclusive = fresh_;
    fresh_ = false;
    if (fromState_ >= 0) {
        fromTime_ += step * c.states[fromState_].speed;
        // The fade follows the animator's speed but not the state's: at speed 2 a 1 second fade
        // needs half a second of dt. Ending it before the pose is written lets the new state stand
        // alone, and a transition may start in this same step.
        fadeElapsed_ += static_cast<float>(step);
        if (fadeElapsed_ >= fadeDuration_) fromState_ = -1;
    }
    std::vector<const AnimationEvent*> due;
    CollectEvents(state_, before, time_, inclusive, due);
    const int playedState = state_;
    // The state's own pose first: a transition below may leave for a state that does
    // not animate everything this one did, which then keeps this frame's values.
    if (!bound_.empty()) ApplyPose();

    // At most one transition a frame, none while a cross-fade runs.
    if (fromState_ < 0) {
        const float len = c.StateLength(state_);
        const bool loops = c.StateLoops(state_);
        // A state without length counts as running from start to end in its first step, and as
        // standing at its end from then on.
        const double prevN = len > 0 ? before / len : (inclusive ? 0 : 1);
        const double nowN = len > 0 ? time_ / len : 1;
        for (const auto& t : c.transitions) {
            if (t.from >= 0 && t.from != state_) continue;
            // A negative `from` matches whatever state is current. Without this test such a
            // transition could keep restarting its own target while its conditions hold.
            if (t.from < 0 && !t.canTransitionToSelf && t.to == state_) continue;
            // In a looping state an exit time up to 1 is met once per round, in the step that
            // crosses it: for 0.75, going from 1.7 to 1.8 counts and from 1.8 to 1.9 does not.
            // Otherwise it stays met once passed.
            if (t.hasExitTime) {
                bool reached =
                    (loops && t.exitTime <= 1)
                        ? std::floor(nowN - t.exitTime) >= 0 &&
                              (std::floor(nowN - t.exitTime) > std::floor(prevN - t.exitTime) || inclusive)
                        : nowN >= t.exitTime;
                if (!reached) continue;
            }
            if (!ConditionsHold(t)) continue;
            // Only the transition taken uses up its triggers; those rejected above leave them set
            // for later steps.
            for (const auto& cond : t.conditions)
                if (c.parameters[cond.parameter].type == AnimatorParameterType::Trigger)
                    params_[cond.parameter].b = false;
            if (t.duration > 0) {
                fromState_ = state_;
                fromTime_ = time_;
                fadeElapsed_ = 0;
                fadeDuration_ = t.duration;
            }
            Enter(t.to, t.offset * c.StateLength(t.to));
            // Writes the pose again so the switch shows in this step: at once without a fade, or
            // still as the old state's pose at the start of one.
            if (!bound_.empty()) ApplyPose();
            break;
        }
    }

    // Calls last: a receiver may change parameters, play states or destroy the object.
    if (due.empty()) return;
    Ref<Animator> self(this);
    // A receiver may replace the controller, which would otherwise free the events still waiting
    // in the list.
    auto keepAlive = controller_;  // the events point into it
    const std::string stateName = c.states[playedState].name;
    for (const AnimationEvent* e : due) {
        // Tested before each call, since the one before may have destroyed or deactivated the
        // object; the remaining calls are then dropped.
        if (!self || !gameObject()->activeInHierarchy()) return;
        if (!e) {
            onClipEnd.Invoke(stateName);
            continue;
        }
        // The controller's event is const and may be shared, so the state name goes into a copy.
        AnimationEvent fired = *e;
        fired.stateName = stateName;
        gameObject()->SendMessage(fired.functionName, fired.argument);
        // SendMessage may have destroyed this animator, and the next line uses one of its members.
        if (!self) return;
        onAnimationEvent.Invoke(fired);
    }
}

}  // namespace engine

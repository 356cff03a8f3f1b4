#pragma once
// Moves a part of an overlay out of view and back: it slides off past the edge of the
// canvas in a direction, fades out (through a canvas group) or shrinks to nothing,
// over a short time in game or real time, and plays the reverse to come back.
// Completion goes to the callback given and to the onTransition...Complete events.

#include <functional>

#include "engine/core/ActionEvent.h"
#include "engine/core/Behaviour.h"
#include "engine/core/EnumNames.h"
#include "engine/tween/Easing.h"

namespace engine {

class RectTransform;

class UITransition : public Behaviour {
    VESKO_TYPE(UITransition, Behaviour)
public:
    enum class Kind { Slide, Fade, Scale };
    VESKO_NESTED_ENUM(Kind, Slide, Fade, Scale)
    enum class Direction { Left, Right, Up, Down };
    VESKO_NESTED_ENUM(Direction, Left, Right, Up, Down)
    enum class State { In, TransitioningOut, Out, TransitioningIn };

    static void Reflect(TypeBuilder<UITransition>& t);

    Kind kind = Kind::Slide;
    Direction direction = Direction::Down;
    float duration = 0.3f;
    float delay = 0;
    Ease outEase = Ease::InBack;
    Ease inEase = Ease::OutBack;
    // Canvas units to slide; 0 slides just past the canvas edge.
    float distance = 0;
    bool useUnscaledTime = true;
    // Deactivates the object once it is out (and activates it to come back in).
    bool deactivateWhenOut = false;
    ActionEvent<> onTransitionOutComplete;
    ActionEvent<> onTransitionInComplete;

    State state() const { return state_; }
    bool isOut() const { return state_ == State::Out; }
    bool isAnimating() const { return state_ == State::TransitioningOut || state_ == State::TransitioningIn; }

    // Starts from wherever the element is; a reverse half-way turns it around.
    void TransitionOut(std::function<void()> onComplete = {});
    void TransitionIn(std::function<void()> onComplete = {});
    void Out() { TransitionOut(); }
    void In() { TransitionIn(); }
    // Jumps to the end state without animating.
    void SetOut();
    void SetIn();

    void Update() override;

private:
    void CaptureRest();
    void Apply(float amount);
    Vector2 SlideOffset() const;
    void Finish();

    State state_ = State::In;
    float progress_ = 0;  // 0 in, 1 out
    float waited_ = 0;
    bool captured_ = false;
    Vector2 restPosition_;
    Vector3 restScale_{1, 1, 1};
    float restAlpha_ = 1;
    Vector2 slideOffset_;
    std::function<void()> pending_;
};

}  // namespace engine

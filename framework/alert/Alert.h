#pragma once
// A toast: a rounded bubble with a line of text that goes by itself. Its bubble is at
// least 500 wide and at most 0.56 of the screen's width (in the canvas's units, so the
// share is the same on every screen). Not managed by the dialog manager.

#include <string>

#include "engine/core/Ref.h"
#include "framework/dialog/Dialog.h"

namespace engine {
class Animator;
class Image;
class Text;
}  // namespace engine

namespace VeskoFramework {

class Alert : public Dialog {
    VESKO_TYPE(Alert, Dialog)
public:
    // Finds its parts: "AlertBg", "AlertBg/MessgaeText" and the animator on its object.
    void Awake() override;
    // The text and the bubble's width, then Close() after `time` seconds of game time.
    void Init(const std::string& str, float time);
    using Dialog::Init;
    // Plays "AlertAnimationOut" and destroys the toast 0.5 s later.
    void Close();
    using Dialog::Close;

    engine::Image* bgImage() const;
    engine::Text* messageText() const;

private:
    engine::Ref<engine::Image> _bgImage;
    engine::Ref<engine::Text> _messageText;
    engine::Ref<engine::Animator> _animator;
};

}  // namespace VeskoFramework

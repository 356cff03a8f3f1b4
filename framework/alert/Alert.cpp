/*
 * Runs a toast from text to removal: Awake finds the parts, Init sets the text, fits the bubble
 * and schedules Close, and Close plays the exit animation and schedules the destruction. Both
 * timers hold a Ref and test it when they fire, so a toast destroyed in the meantime is left
 * alone.
 */
#include "framework/alert/Alert.h"

#include "engine/anim/Animator.h"
#include "engine/core/GameObject.h"
#include "engine/core/Reflect.h"
#include "engine/core/Screen.h"
#include "engine/core/Transform.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "framework/routines/CoroutineManager.h"

namespace VeskoFramework {

VESKO_REGISTER(Alert);

namespace {
constexpr float kMinWidth = 500;
constexpr float kMaxScreenShare = 0.56f;
constexpr float kOutSeconds = 0.5f;
// The screen's width in the units the bubble is sized in: on a screen of 1080 pixels at
// scale 1 these are pixels, and on any other screen the bubble keeps the same share of it.
float ScreenWidthInCanvasUnits(const engine::Graphic* g) {
    float width = static_cast<float>(engine::Screen::width());
    const engine::Canvas* canvas = g->canvas() ? g->canvas()->rootCanvas() : nullptr;
    // Without a canvas, or with one that is not in screen space, the width stays in pixels. 2160
    // pixels at scale 2 give 1080 units.
    if (canvas && canvas->isScreenSpace() && canvas->scaleFactor() > 0) width /= canvas->scaleFactor();
    return width;
}
}  // namespace

void Alert::Awake() {
    _bgImage = GetCompoentWithPath<engine::Image>("AlertBg");
    _messageText = GetCompoentWithPath<engine::Text>("AlertBg/MessgaeText");
    _animator = gameObject()->GetComponent<engine::Animator>();
}

engine::Image* Alert::bgImage() const {
    return _bgImage.get();
}

engine::Text* Alert::messageText() const {
    return _messageText.get();
}

void Alert::Init(const std::string& str, float time) {
    Dialog::Init(std::any{});
    if (engine::Text* text = _messageText.get()) {
        text->SetText(str);
        // Measured after SetText so that it is the new text's width. With 1080 units the limit is
        // 604.8: a text of 300 gives 500, one of 550 keeps 550 and one of 700 gives 604.8.
        float w = text->preferredWidth();
        if (w < kMinWidth)
            w = kMinWidth;
        else if (float limit = kMaxScreenShare * ScreenWidthInCanvasUnits(text); w > limit)
            w = limit;
        if (engine::Image* bg = _bgImage.get())
            if (auto* rt = bg->rectTransform())
                rt->SetSizeWithCurrentAnchors(engine::RectTransform::Axis::Horizontal, w);
    }
    engine::Ref<Alert> self(this);
    CoroutineManager::Instance().Delay(time, [self] {
        if (Alert* a = self.get()) a->Close();
    });
}

void Alert::Close() {
    if (engine::Animator* animator = _animator.get()) animator->Play("AlertAnimationOut");
    // Holds the object rather than this component, as the whole toast goes once the animation has
    // had its half second.
    engine::Ref<engine::GameObject> obj(gameObject());
    CoroutineManager::Instance().Delay(kOutSeconds, [obj] {
        if (engine::GameObject* o = obj.get()) engine::Destroy(o);
    });
}

}  // namespace VeskoFramework

/*
 * Functions that take an element first pass it through RectOf, which turns a null object or a
 * missing rectangle transform into an exception, so the code after it uses the pointers unchecked.
 * Getters read the laid-out rectangle, while setters write the size delta.
 */
#include "framework/utility/UtilityUGUI.h"

#include <stdexcept>
#include <string>

#include "engine/core/GameObject.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/RectTransform.h"

namespace VeskoFramework::Utility::UGUI {

namespace {
// The op argument only names the calling function in the error text.
engine::RectTransform* RectOf(engine::GameObject* ui, const char* op) {
    if (!ui) throw std::invalid_argument(std::string("Utility.UGUI.") + op + ": the UI object is null");
    auto* rt = dynamic_cast<engine::RectTransform*>(ui->transform());
    if (!rt)
        throw std::invalid_argument(std::string("Utility.UGUI.") + op + ": '" + ui->name +
                                    "' has no rectangle transform");
    return rt;
}
}  // namespace

float GetWidth(engine::GameObject* ui) {
    return RectOf(ui, "GetWidth")->rect().width;
}
float GetHeight(engine::GameObject* ui) {
    return RectOf(ui, "GetHeight")->rect().height;
}
engine::Rect GetSize(engine::GameObject* ui) {
    return RectOf(ui, "GetSize")->rect();
}

void SetWidth(engine::GameObject* ui, float width) {
    auto* rt = RectOf(ui, "SetWidth");
    rt->SetSizeDelta({width, rt->sizeDelta().y});
}

void SetHeight(engine::GameObject* ui, float height) {
    auto* rt = RectOf(ui, "SetHeight");
    rt->SetSizeDelta({rt->sizeDelta().x, height});
}

void SetSize(engine::GameObject* ui, engine::Vector2 size) {
    RectOf(ui, "SetSize")->SetSizeDelta(size);
}

engine::CanvasGroup* SetAlpha(engine::GameObject* ui, float alpha) {
    // Called for its checks alone, so a bad element throws before a component is added to it.
    RectOf(ui, "SetAlpha");
    auto* group = ui->GetComponent<engine::CanvasGroup>();
    if (!group) group = ui->AddComponent<engine::CanvasGroup>();
    group->SetAlpha(alpha);
    return group;
}

engine::Canvas* SetOrder(engine::GameObject* ui, int order) {
    RectOf(ui, "SetOrder");
    auto* canvas = ui->GetComponent<engine::Canvas>();
    if (!canvas) canvas = ui->AddComponent<engine::Canvas>();
    // Applied to a canvas that was already there as well as to a new one.
    canvas->overrideSorting = true;
    canvas->sortingOrder = order;
    return canvas;
}

bool IsTouchNotOnUI() {
    engine::EventSystem* es = engine::EventSystem::current();
    // The null test comes first, so the selection is asked for only when an event system exists.
    return !es || es->currentSelectedGameObject() == nullptr;
}

engine::Color NewColor(int32_t r, int32_t g, int32_t b, int32_t a) {
    // The float divisor avoids integer division, which would turn 128 into 0 instead of about
    // 0.502. Values are not clamped: 510 gives 2.
    return {r / 255.f, g / 255.f, b / 255.f, a / 255.f};
}

}  // namespace VeskoFramework::Utility::UGUI

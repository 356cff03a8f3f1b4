#pragma once
// Small operations on UI elements: laid-out sizes, transparency, draw order and colours.
// Each takes the element's scene object; one without a rectangle transform is an error.

#include <cstdint>

#include "engine/core/MathTypes.h"

namespace engine {
class GameObject;
class CanvasGroup;
class Canvas;
}  // namespace engine

namespace VeskoFramework::Utility::UGUI {

// The laid-out rectangle's width / height / rectangle (position and size).
float GetWidth(engine::GameObject* ui);
float GetHeight(engine::GameObject* ui);
engine::Rect GetSize(engine::GameObject* ui);

// Set one component of the size delta and keep the other, or both.
void SetWidth(engine::GameObject* ui, float width);
void SetHeight(engine::GameObject* ui, float height);
void SetSize(engine::GameObject* ui, engine::Vector2 size);

// The element's canvas group (added when it has none) with its alpha set.
engine::CanvasGroup* SetAlpha(engine::GameObject* ui, float alpha);
// The element's own canvas (added when it has none), sorting on its own order.
engine::Canvas* SetOrder(engine::GameObject* ui, int order);

// True when the UI event system has no selected element (or there is no event system).
bool IsTouchNotOnUI();

// Channels of 0..255 as a colour of 0..1.
engine::Color NewColor(int32_t r, int32_t g, int32_t b, int32_t a);

}  // namespace VeskoFramework::Utility::UGUI

#pragma once
// Shared pieces of the UI tests: a runtime with a given screen, canvases and elements
// made the way scene code makes them, and pointer gestures fed through the input.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/core/GameObject.h"
#include "engine/core/Input.h"
#include "engine/core/Runtime.h"
#include "engine/ui/RectTransform.h"

namespace uitest {

engine::RuntimeOptions Options(int width, int height);

class UiTest : public ::testing::Test {
protected:
    // The runtime is made by Start, so that each test picks its screen.
    void Start(int width = 1080, int height = 1920);
    void TearDown() override { rt.reset(); }

    // A root canvas (overlay, constant pixel size, with a raycaster) and the event system.
    engine::GameObject* MakeCanvas(const std::string& name, int sortingOrder = 0);
    engine::GameObject* MakeEventSystem();
    // A child rectangle at `pos` (anchored at the parent's centre) of `size`.
    engine::GameObject* MakeRect(engine::GameObject* parent, const std::string& name, engine::Vector2 pos,
                                 engine::Vector2 size);
    template <class T>
    T* Make(engine::GameObject* parent, const std::string& name, engine::Vector2 pos, engine::Vector2 size) {
        return MakeRect(parent, name, pos, size)->AddComponent<T>();
    }

    void Step(int frames = 1);
    void Feed(engine::InputEvent::Type type, engine::Vector2 p);
    // Press and release at a point, one frame each.
    void Click(engine::Vector2 p);
    // Press at `from`, move to `to` in `moves` frames, release there.
    void Drag(engine::Vector2 from, engine::Vector2 to, int moves, bool release = true);

    std::unique_ptr<engine::Runtime> rt;
};

void ExpectRect(const engine::Rect& r, float x, float y, float w, float h, const std::string& what);

}  // namespace uitest

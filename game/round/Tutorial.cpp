/*
 * Polls for a press each frame; the flag is saved before the object destroys itself, which also
 * ends the polling.
 */
#include "game/round/Tutorial.h"

#include "engine/core/GameObject.h"
#include "engine/core/Input.h"
#include "engine/core/PlayerPrefs.h"
#include "engine/core/Reflect.h"

VESKO_REGISTER(Tutorial);

void Tutorial::Reflect(engine::TypeBuilder<Tutorial>&) {}

void Tutorial::Update() {
    if (!engine::Input::GetMouseButtonDown(0)) return;
    engine::PlayerPrefs::SetInt("FirstPlay", 1);
    engine::PlayerPrefs::Save();
    engine::Destroy(gameObject());
}

/*
 * Starts a coroutine that waits five seconds, then loads the battle scene whatever the round is
 * doing.
 */
#include "game/round/LevelCheck.h"

#include "engine/core/Reflect.h"
#include "engine/core/SceneManager.h"

VESKO_REGISTER(LevelCheck);

void LevelCheck::Reflect(engine::TypeBuilder<LevelCheck>&) {}

void LevelCheck::Start() {
    StartCoroutine(JumpLater());
}

engine::Routine LevelCheck::JumpLater() {
    co_await engine::WaitForSeconds(5);
    engine::SceneManager::LoadScene("Attack");
}

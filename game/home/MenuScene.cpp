#include "game/home/MenuScene.h"

#include "engine/core/Reflect.h"
#include "engine/core/SceneManager.h"
#include "game/sound/SoundManager.h"

VESKO_REGISTER(MenuScene);

namespace {
void Click() {
    if (auto* sound = Mardel::SoundManager::Instance()) sound->PlayButtonSound(sound->button);
}
}  // namespace

void MenuScene::Reflect(engine::TypeBuilder<MenuScene>& t) {
    t.Method("Play", &MenuScene::Play).Method("Shop", &MenuScene::Shop);
}

void MenuScene::Awake() {
    // The title's tune starts with it: its samples are read while the screen wakes.
    if (auto* sound = Mardel::SoundManager::Instance())
        engine::AudioClip::LoadAudioDataAhead(sound->MenuMusic.clip);
}

void MenuScene::Start() {
    // The title screen has its own tune; the level brings back the game's.
    if (auto* sound = Mardel::SoundManager::Instance()) sound->PlayMusic(sound->MenuMusic, true);
}

void MenuScene::Play() {
    Click();
    engine::SceneManager::LoadScene("Game");
}

void MenuScene::Shop() {
    Click();
    engine::SceneManager::LoadScene("Shop");
}

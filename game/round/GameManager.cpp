/*
 * Runs a level from load to battle. Awake publishes the live controller, Start resets the round
 * and begins the delayed damage sum, and Update recounts the tagged items until none is left.
 * GameEnd then stores the boss's health and starts the timed load of the battle scene. The flags
 * isGameEnd, itemsCounted_ and startReported_ make their steps happen once, although Update comes
 * back to them every frame.
 */
#include "game/round/GameManager.h"

#include "engine/core/GameObject.h"
#include "engine/core/Reflect.h"
#include "engine/core/SceneManager.h"
#include "engine/core/StringFormat.h"
#include "framework/utility/UtilityDebug.h"
#include "game/progress/GameDataManager.h"
#include "game/round/Collectible.h"
#include "game/sound/SoundManager.h"
#include "sdk/VK.h"
#include "sdk/services/analytics/DataAnalytics.h"

VESKO_REGISTER(GameManager);

namespace {
// Held by the runtime rather than in a plain static, so the reference belongs to the runtime that
// is current.
struct Current {
    engine::Ref<GameManager> live;
};

Current& current() {
    return engine::Runtime::Current().Singleton<Current>();
}

const char* kItemTag = "weapons";

void Click() {
    if (Mardel::SoundManager* sound = Mardel::SoundManager::Instance()) sound->PlayButtonSound(sound->button);
}
}  // namespace

void GameManager::Reflect(engine::TypeBuilder<GameManager>& t) {
    t.Field("count", &GameManager::count)
        .Field("totalAmmo", &GameManager::totalAmmo)
        .Field("iSGameStarted", &GameManager::iSGameStarted)
        .Field("powerUpManager", &GameManager::powerUpManager)
        .Field("totalDamage", &GameManager::totalDamage)
        .Field("isGameEnd", &GameManager::isGameEnd)
        .Method("GameEnd", &GameManager::GameEnd)
        .Method("Restart", &GameManager::Restart)
        .Method("Menu", &GameManager::Menu)
        .Method("PlayButton", &GameManager::PlayButton);
}

// Gives null without a runtime or before a controller has woken, so callers must check the result.
GameManager* GameManager::instance() {
    engine::Runtime* rt = engine::Runtime::CurrentOrNull();
    if (!rt) return nullptr;
    Current* c = rt->FindSingleton<Current>();
    return c ? c->live.get() : nullptr;
}

void GameManager::Awake() {
    current().live = engine::Ref<GameManager>(this);
    // The round's music starts with the level: its samples are read while the scene wakes.
    if (Mardel::SoundManager* sound = Mardel::SoundManager::Instance())
        engine::AudioClip::LoadAudioDataAhead(sound->GameMusic.clip);
}

void GameManager::OnDestroy() {
    // Cleared only while it still points here: if another controller has woken in the meantime,
    // its reference stays.
    if (instance() == this) current().live.reset();
}

void GameManager::Start() {
    isGameEnd = false;
    powerUpManager = engine::Ref<AmmoManager>(AmmoManager::instance());
    // A flag raised before this point is lost, so play has to be started after Start has run.
    iSGameStarted = false;
    if (Mardel::SoundManager* sound = Mardel::SoundManager::Instance())
        sound->PlayMusic(sound->GameMusic, true);
    StartCoroutine(SumDamageLater());
}

engine::Routine GameManager::SumDamageLater() {
    // LevelLoader places the items in its own Start, which may run after this one; the wait lets
    // them be in place before their damage is summed. Damages of 10, 20 and 30 give a total of 60
    // and a boss health of 48.
    co_await engine::WaitForSeconds(0.5f);
    float total = 0;
    for (engine::GameObject* go : engine::GameObject::FindGameObjectsWithTag(kItemTag))
        if (auto* item = go->GetComponent<Collectible>()) total += static_cast<float>(item->damage);
    totalDamage = total;
    VeskoFramework::Utility::Debug::Log("Total Power " + engine::ToText(totalDamage));
    VeskoFramework::Utility::Debug::Log("Boss Health " + engine::ToText(totalDamage * 0.8f));
}

void GameManager::Update() {
    count = static_cast<int>(engine::GameObject::FindGameObjectsWithTag(kItemTag).size());
    // The level loader places the items during the first frame's starts, which may come
    // after this one's: the first update is the earliest moment they are all in place.
    if (!itemsCounted_) {
        totalAmmo = count;
        itemsCounted_ = true;
    }
    // Play begins when the start control (or the bot) raises the flag, not at the load:
    // the level waits behind the home overlay until then.
    if (iSGameStarted && !startReported_) {
        startReported_ = true;
        GameDataManager* store = GameDataManager::instance();
        // The stored level counts from 0 and the reported one from 1: a stored 4 is sent as 5, and
        // without a store 1 is sent.
        VeskoSDK::VK::Analytics().GameStart((store ? store->GetCurrentLevel() : 0) + 1, kLevelMode);
    }
    if (count == 0) GameEnd();
}

void GameManager::GameEnd() {
    // Update calls this again on each frame with no items left; without this return every call
    // would replay the sound and start another load.
    if (isGameEnd) return;
    AmmoManager* ammo = powerUpManager.get();
    // Looks the ammunition store up again if the reference taken in Start no longer resolves.
    if (!ammo) ammo = AmmoManager::instance();
    int small = ammo ? ammo->GetAmmo("SmallBullet") : 0;
    int big = ammo ? ammo->GetAmmo("BigBullet") : 0;
    VeskoFramework::Utility::Debug::Log(engine::ToText(small) + " Small Bullet " + engine::ToText(big) +
                                        " Big Bullet");
    // A big bullet weighs as two small ones in this log line: 4 small and 3 big give 10.
    VeskoFramework::Utility::Debug::Log(engine::ToText(small + 2 * big));
    if (GameDataManager* store = GameDataManager::instance()) store->SetBossHealth(totalDamage * 0.8f);
    if (Mardel::SoundManager* sound = Mardel::SoundManager::Instance()) sound->PlaySound(sound->Finsih);
    StartCoroutine(LoadBattleLater());
    isGameEnd = true;
}

engine::Routine GameManager::LoadBattleLater() {
    co_await engine::WaitForSeconds(1);
    engine::SceneManager::LoadScene("Attack");
}

void GameManager::Restart() {
    Click();
    engine::SceneManager::LoadScene(engine::SceneManager::GetActiveScene().name);
}

void GameManager::Menu() {
    Click();
    engine::SceneManager::LoadScene("Menu");
}

// Only plays the click; iSGameStarted is left as it is, so this alone does not begin play.
void GameManager::PlayButton() {
    Click();
}

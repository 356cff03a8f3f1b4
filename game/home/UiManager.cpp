/*
 * Takes the scene from the home overlay into play and gives other code access to the live
 * instance. Awake publishes the instance in a per-runtime singleton and OnDestroy withdraws it.
 * StartGame runs once per instance, guarded by gameStarted, and ends by hiding the overlay.
 */
#include "game/home/UiManager.h"

#include "engine/core/Reflect.h"
#include "engine/core/Runtime.h"
#include "engine/ui/UITransition.h"
#include "game/round/GameManager.h"

VESKO_REGISTER(UiManager);

namespace {
struct Current {
    engine::Ref<UiManager> live;
};
}  // namespace

void UiManager::Reflect(engine::TypeBuilder<UiManager>& t) {
    t.Field("gameStarted", &UiManager::gameStarted)
        .Field("BottomBanner", &UiManager::BottomBanner)
        .Field("Shopbutton", &UiManager::Shopbutton)
        .Field("magnetbutton", &UiManager::magnetbutton)
        .Field("timerbutton", &UiManager::timerbutton)
        .Field("RewardButton", &UiManager::RewardButton)
        .Field("menuManager", &UiManager::menuManager)
        .Field("play", &UiManager::play)
        .Method("StartGame", &UiManager::StartGame)
        .Method("HideUi", &UiManager::HideUi);
}

UiManager* UiManager::instane() {
    engine::Runtime* rt = engine::Runtime::CurrentOrNull();
    if (!rt) return nullptr;
    // Checked for null, so asking before any UiManager has woken gives null, as does asking with
    // no runtime.
    Current* c = rt->FindSingleton<Current>();
    return c ? c->live.get() : nullptr;
}

void UiManager::Awake() {
    engine::Runtime::Current().Singleton<Current>().live = engine::Ref<UiManager>(this);
}

void UiManager::OnDestroy() {
    // Clears the entry only if it still points here; a successor that woke before this one was
    // destroyed stays registered.
    if (instane() == this) engine::Runtime::Current().Singleton<Current>().live.reset();
}

void UiManager::StartGame() {
    // A second press would otherwise repeat the whole start, including the scale reading and the
    // transitions.
    if (gameStarted) return;
    PlayerControl::isMove() = true;
    // Sets the menu's isSet to false, which makes the corner button act as pause from now on.
    if (MenuManager* menu = menuManager.get()) menu->SetAndPauseCut(1);
    gameStarted = true;
    // The level controller starts the countdown and its own clock from this flag.
    if (GameManager* level = GameManager::instance()) level->iSGameStarted = true;
    if (PlayerControl* player = play.get()) player->GetOriginalScale();
    HideUi();
}

void UiManager::HideUi() {
    // Pointers to the members are listed, so no Ref is copied; empty ones are skipped.
    for (engine::Ref<engine::GameObject>* part :
         {&BottomBanner, &Shopbutton, &RewardButton, &magnetbutton, &timerbutton}) {
        engine::GameObject* go = part->get();
        if (!go) continue;
        // A part without a transition simply goes: the overlay must never stay over the level.
        if (auto* transition = go->GetComponent<engine::UITransition>())
            transition->TransitionOut();
        else
            go->SetActive(false);
    }
}

/*
 * Enters the game's component classes in the engine's type registry, after those of the SDK layer.
 * The game's entries sit in a lambda that initialises a function-local static, so they are made
 * once however often RegisterTypes is called. The list is written by hand: a component takes an
 * include above and a Register line in the lambda, and both are needed for the entry to compile.
 */
#include "game/RegisterTypes.h"

#include "engine/core/TypeInfo.h"
#include "game/ads/Adcontrol.h"
#include "game/battle/AmmoManager.h"
#include "game/battle/BossDestroy.h"
#include "game/battle/BossManager.h"
#include "game/battle/FireControl.h"
#include "game/battle/Projectile.h"
#include "game/battle/Turret.h"
#include "game/bot/AutoPlay.h"
#include "game/home/MenuManager.h"
#include "game/home/MenuScene.h"
#include "game/home/PanelSwitch.h"
#include "game/home/PrivacyBanner.h"
#include "game/home/SetInteriorButton.h"
#include "game/home/UiManager.h"
#include "game/meta/daily/DailyReward.h"
#include "game/meta/shop/CharacterButton.h"
#include "game/meta/shop/ShopManager.h"
#include "game/meta/upgrades/PowerUpManager.h"
#include "game/meta/wheel/FortuneWheelManager.h"
#include "game/meta/wheel/LotteryExplain.h"
#include "game/progress/GameDataManager.h"
#include "game/round/CameraColorChange.h"
#include "game/round/Collectible.h"
#include "game/round/CollectibleDestroy.h"
#include "game/round/CollectibleManager.h"
#include "game/round/GameManager.h"
#include "game/round/LayerSwitch.h"
#include "game/round/LevelCheck.h"
#include "game/round/LevelLoader.h"
#include "game/round/PlayerControl.h"
#include "game/round/Timer.h"
#include "game/round/Tutorial.h"
#include "game/round/VirtualCameraSwitcher.h"
#include "game/sound/SoundManager.h"
#include "game/sound/VibrationManager.h"
#include "sdk/RegisterTypes.h"

// The leaderboard panel.
#include "game/home/LeaderboardPanel.h"
#include "game/home/LeaderboardRow.h"
// The round's arena, and the feedback of the round and the battle.
#include "game/battle/BattleFeedback.h"
#include "game/round/ArenaBounds.h"
#include "game/round/RoundFeedback.h"

namespace game {

void RegisterTypes() {
    // Stands outside the static below, so it runs on each call and has to cope with repeats by
    // itself. Coming first, it has the lower layer's types in place before the game's are added.
    VeskoSDK::RegisterTypes();
    // Once per process: the registry keeps them for its life.
    static const bool registered = [] {
        // The language runs this initialiser under a guard: a second thread calling in meanwhile
        // waits until the list is complete. Should an entry throw, the static stays uninitialised
        // and the next call starts again from this line. Nothing registered here may call
        // RegisterTypes itself, since re-entering the initialiser is undefined.
        engine::TypeRegistry::Register(Adcontrol::StaticType());
        engine::TypeRegistry::Register(AmmoManager::StaticType());
        engine::TypeRegistry::Register(ShopManager::StaticType());
        engine::TypeRegistry::Register(MenuScene::StaticType());
        engine::TypeRegistry::Register(LotteryExplain::StaticType());
        engine::TypeRegistry::Register(FortuneWheelManager::StaticType());
        engine::TypeRegistry::Register(DailyReward::StaticType());
        engine::TypeRegistry::Register(CharacterButton::StaticType());
        // AutoPlay::Install adds this component in code, but it is registered like the rest, with
        // its two reflected fields. A bot that a scene already holds is found by Install's
        // handler, which then creates no second one.
        engine::TypeRegistry::Register(AutoPlay::StaticType());
        engine::TypeRegistry::Register(BossDestroy::StaticType());
        engine::TypeRegistry::Register(BossManager::StaticType());
        engine::TypeRegistry::Register(CameraColorChange::StaticType());
        engine::TypeRegistry::Register(Collectible::StaticType());
        engine::TypeRegistry::Register(CollectibleDestroy::StaticType());
        engine::TypeRegistry::Register(CollectibleManager::StaticType());
        engine::TypeRegistry::Register(FireControl::StaticType());
        engine::TypeRegistry::Register(GameDataManager::StaticType());
        engine::TypeRegistry::Register(GameManager::StaticType());
        engine::TypeRegistry::Register(LayerSwitch::StaticType());
        engine::TypeRegistry::Register(LevelCheck::StaticType());
        engine::TypeRegistry::Register(LevelLoader::StaticType());
        engine::TypeRegistry::Register(MenuManager::StaticType());
        engine::TypeRegistry::Register(PanelSwitch::StaticType());
        engine::TypeRegistry::Register(PlayerControl::StaticType());
        engine::TypeRegistry::Register(PowerUpManager::StaticType());
        engine::TypeRegistry::Register(Projectile::StaticType());
        engine::TypeRegistry::Register(SetInteriorButton::StaticType());
        // The one entry here that needs a qualifier: its class is in Mardel, while the others are
        // found by plain lookup from inside namespace game.
        engine::TypeRegistry::Register(Mardel::SoundManager::StaticType());
        engine::TypeRegistry::Register(Timer::StaticType());
        engine::TypeRegistry::Register(Turret::StaticType());
        engine::TypeRegistry::Register(Tutorial::StaticType());
        engine::TypeRegistry::Register(UiManager::StaticType());
        engine::TypeRegistry::Register(VibrationManager::StaticType());
        engine::TypeRegistry::Register(VirtualCameraSwitcher::StaticType());
        // The leaderboard panel.
        engine::TypeRegistry::Register(LeaderboardPanel::StaticType());
        // An entry covers only the class it names, so the row needs its own beside the panel.
        engine::TypeRegistry::Register(LeaderboardRow::StaticType());
        // The round's arena, and the feedback of the round and the battle.
        engine::TypeRegistry::Register(ArenaBounds::StaticType());
        engine::TypeRegistry::Register(RoundFeedback::StaticType());
        engine::TypeRegistry::Register(BattleFeedback::StaticType());
        // The title screen's privacy banner.
        engine::TypeRegistry::Register(PrivacyBanner::StaticType());
        // The value carries no meaning; the static just needs something to be initialised with,
        // and the cast to void after it keeps the unused variable from raising a warning.
        return true;
    }();
    (void)registered;
}

}  // namespace game

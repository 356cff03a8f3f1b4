/*
 * Fills the engine's type registry at startup: first the sdk layer's types, then the game's own
 * components. The game part sits in the initializer of a function-local static, so the language
 * runs it on the first call and skips it afterwards, while the sdk call is repeated on every call.
 * It has to run before scene or template data that names one of these components is read.
 */
#include "game/RegisterTypes.h"

#include "engine/core/TypeInfo.h"
#include "game/AmmoManager.h"
#include "game/AutoPlay.h"
#include "game/BossDestroy.h"
#include "game/BossManager.h"
#include "game/CameraColorChange.h"
#include "game/CharacterButton.h"
#include "game/Collectible.h"
#include "game/CollectibleDestroy.h"
#include "game/CollectibleManager.h"
#include "game/DailyReward.h"
#include "game/FireControl.h"
#include "game/FortuneWheelManager.h"
#include "game/GameDataManager.h"
#include "game/GameManager.h"
#include "game/LayerSwitch.h"
#include "game/LevelCheck.h"
#include "game/LevelLoader.h"
#include "game/LotteryExplain.h"
#include "game/MenuManager.h"
#include "game/MenuScene.h"
#include "game/PanelSwitch.h"
#include "game/PlayerControl.h"
#include "game/PowerUpManager.h"
#include "game/Projectile.h"
#include "game/SetInteriorButton.h"
#include "game/ShopManager.h"
#include "game/SoundManager.h"
#include "game/Timer.h"
#include "game/Turret.h"
#include "game/Tutorial.h"
#include "game/UiManager.h"
#include "game/VibrationManager.h"
#include "game/VirtualCameraSwitcher.h"
#include "sdk/RegisterTypes.h"

namespace game {

// Takes no arguments and reports nothing back; an exception from a registration would leave the
// static uninitialized, and the next call would run the whole list again from its first line.
void RegisterTypes() {
    // Stands outside the once-only block, so this call is made each time and repeats are left to
    // the sdk's own function to handle.
    VeskoSDK::RegisterTypes();
    // Once per process: the registry keeps them for its life.
    static const bool registered = [] {
        // The lambda exists only to run these statements as an initializer; its result carries no
        // information, and the cast to void after it keeps the flag from being reported as unused.
        // If two threads arrive together, one runs the list and the other waits until it has
        // finished. A new component needs both its include above and a line here.
        engine::TypeRegistry::Register(AmmoManager::StaticType());
        engine::TypeRegistry::Register(ShopManager::StaticType());
        engine::TypeRegistry::Register(MenuScene::StaticType());
        engine::TypeRegistry::Register(LotteryExplain::StaticType());
        engine::TypeRegistry::Register(FortuneWheelManager::StaticType());
        engine::TypeRegistry::Register(DailyReward::StaticType());
        engine::TypeRegistry::Register(CharacterButton::StaticType());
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
        // Qualified because this class lives in namespace Mardel; the other names in the list are
        // found without a prefix from inside namespace game.
        engine::TypeRegistry::Register(Mardel::SoundManager::StaticType());
        engine::TypeRegistry::Register(Timer::StaticType());
        engine::TypeRegistry::Register(Turret::StaticType());
        engine::TypeRegistry::Register(Tutorial::StaticType());
        engine::TypeRegistry::Register(UiManager::StaticType());
        engine::TypeRegistry::Register(VibrationManager::StaticType());
        engine::TypeRegistry::Register(VirtualCameraSwitcher::StaticType());
        return true;
    }();
    (void)registered;
}

}  // namespace game

/*
 * Answers the rules panel's close button: it plays the click, has the wheel show its hidden
 * controls again, then switches the panel off.
 */
#include "game/meta/wheel/LotteryExplain.h"

#include "engine/core/GameObject.h"
#include "engine/core/Reflect.h"
#include "game/sound/SoundManager.h"

VESKO_REGISTER(LotteryExplain);

void LotteryExplain::Reflect(engine::TypeBuilder<LotteryExplain>& t) {
    t.Field("fortuneWheelManager", &LotteryExplain::fortuneWheelManager)
        .Method("CloseButton", &LotteryExplain::CloseButton);
}

void LotteryExplain::CloseButton() {
    if (Mardel::SoundManager* sound = Mardel::SoundManager::Instance()) sound->PlayButtonSound(sound->button);
    // Without a wheel only this step is skipped; the panel still closes.
    if (FortuneWheelManager* wheel = fortuneWheelManager.get()) wheel->RecoverButton();
    gameObject()->SetActive(false);
}

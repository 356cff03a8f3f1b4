/*
 * Reads the game's settings from a JSON text asset into a GameInfo, matching keys to members by
 * the names Reflect lists. A missing or unreadable asset is logged and yields a default GameInfo,
 * so callers see empty settings rather than an exception.
 */
#include "game/ads/GameInfo.h"

#include <exception>

#include "engine/core/JsonUtility.h"
#include "engine/core/Log.h"
#include "engine/core/Resources.h"

void GameInfo::Reflect(engine::TypeBuilder<GameInfo>& t) {
    // These strings are the keys looked for in the data, odd spellings included; changing one cuts
    // its member off from assets written with the old name.
    t.Field("Icon", &GameInfo::Icon)
        .Field("appName", &GameInfo::appName)
        .Field("appVersion", &GameInfo::appVersion)
        .Field("moreGamesUrl", &GameInfo::moreGamesUrl)
        .Field("rateUsUrl", &GameInfo::rateUsUrl)
        .Field("PrivacyPolicy", &GameInfo::PrivacyPolicy)
        .Field("TernAndCondition", &GameInfo::TernAndCondition)
        .Field("DailyRewardInterval", &GameInfo::DailyRewardInterval)
        .Field("DailyRewardCoins", &GameInfo::DailyRewardCoins)
        .Field("AdmobAppID", &GameInfo::AdmobAppID)
        .Field("AdmobBanner", &GameInfo::AdmobBanner)
        .Field("AdmobInterstitial", &GameInfo::AdmobInterstitial)
        .Field("AdmobReward", &GameInfo::AdmobReward);
}

GameInfo GameInfo::Load() {
    try {
        auto text = engine::Resources::Load<engine::TextAsset>("GameInfo");
        if (!text) {
            engine::Debug::LogError("GameInfo: the settings asset is missing");
            return {};
        }
        return engine::JsonUtility::FromJson<GameInfo>(text->text());
    } catch (const std::exception& e) {
        engine::Debug::LogError(std::string("GameInfo: the settings asset cannot be read: ") + e.what());
        return {};
    }
}

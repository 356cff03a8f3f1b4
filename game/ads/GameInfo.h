#pragma once
// The game's settings asset (the text resource "GameInfo", edited outside the code): app
// identity, store links, daily reward settings and the advert unit identifiers of the
// advertising SDK. Only the three unit identifiers are read by code.

#include <string>

#include "engine/core/Reflect.h"

struct GameInfo {
    VESKO_RECORD(GameInfo)
    std::string Icon;  // resource path of the app icon
    std::string appName;
    std::string appVersion;
    std::string moreGamesUrl;
    std::string rateUsUrl;
    std::string PrivacyPolicy;
    std::string TernAndCondition;
    std::string DailyRewardInterval;
    std::string DailyRewardCoins;
    std::string AdmobAppID;
    std::string AdmobBanner;
    std::string AdmobInterstitial;
    std::string AdmobReward;
    static void Reflect(engine::TypeBuilder<GameInfo>& t);

    // The asset "GameInfo"; the defaults when it is missing or unreadable (logged).
    static GameInfo Load();
};

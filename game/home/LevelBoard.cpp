/*
 * Reads the level reached from the progress store and sends a level to the SDK's ranking service,
 * logging either outcome.
 */
#include "game/home/LevelBoard.h"

#include <string>

#include "framework/utility/UtilityDebug.h"
#include "game/progress/GameDataManager.h"
#include "sdk/VK.h"
#include "sdk/services/rank/RankManager.h"

namespace LevelBoard {

int32_t LevelReached() {
    GameDataManager* store = GameDataManager::instance();
    // With currentLevel 4 this gives 5.
    return store ? store->currentLevel + 1 : VeskoSDK::RankManager::kNoSelfValue;
}

void Upload(int32_t level) {
    using VeskoFramework::Utility::Debug::Log;
    using VeskoFramework::Utility::Debug::LogWarning;
    // Made before the call and captured by value, so both callbacks own their copy after Upload
    // has returned.
    const std::string text = std::to_string(level);
    VeskoSDK::VK::Rank().SetRank(
        kScoreKey, int64_t{level}, [text] { Log("LevelBoard.Upload level " + text); },
        [text](const std::string& message) {
            LogWarning("LevelBoard.Upload level " + text + " failed: " + message);
        });
}

}  // namespace LevelBoard

#pragma once
// The game's one leaderboard: the highest level each player has reached, on the SDK's
// board 1 (the server ranks the score "score" there). The level reached is the number the
// home overlay shows: one more than the levels won.

#include <cstdint>

namespace LevelBoard {

inline constexpr int32_t kParamId = 1;
inline constexpr const char* kScoreKey = "score";

// The level the player has reached, from the progress store; RankManager::kNoSelfValue
// when there is no store.
int32_t LevelReached();
// Sends `level` as the player's score. The server keeps each player's best, so a send
// lost offline is made good by the next win; the outcome is logged.
void Upload(int32_t level);

}  // namespace LevelBoard

#pragma once
// The home overlay's leaderboard: the highest levels reached, with the player's own level
// merged in on the device (so a win shows before the board is read again), the first rows
// of the board and the player's own rank beneath them. While the board loads, and when it
// cannot be read, the panel says so instead of showing an empty list.

#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/core/GameObject.h"
#include "engine/core/Ref.h"
#include "engine/core/TemplateRef.h"
#include "engine/ui/Text.h"

namespace VeskoSDK {
struct RankData;
}

class LeaderboardRow;

class LeaderboardPanel : public engine::Behaviour {
    VESKO_TYPE(LeaderboardPanel, engine::Behaviour)
public:
    static void Reflect(engine::TypeBuilder<LeaderboardPanel>& t);

    engine::TemplateRef rowTemplate;
    engine::Ref<engine::GameObject> list;
    engine::Ref<engine::Text> status;
    engine::Ref<engine::GameObject> retryButton;
    engine::Ref<engine::GameObject> selfBar;
    engine::Ref<LeaderboardRow> selfRow;
    int32_t maxRows = 10;

    static constexpr const char* kLoadingText = "正在加载排行榜…";
    static constexpr const char* kOfflineText = "网络连接失败\n暂时无法查看排行榜";
    static constexpr const char* kEmptyText = "还没有玩家上榜\n快去闯关吧！";

    // Shows the panel and reads the board.
    void Open();
    void Close();
    // Reads the board again after a failure.
    void Retry();

    enum class State { Closed, Loading, Shown, Offline };
    State state() const { return state_; }
    // The rows on show, in order.
    const std::vector<engine::Ref<LeaderboardRow>>& rows() const { return rows_; }

    // What a row calls a player: the name the board has, else a short tag of the open id.
    static std::string DisplayName(const std::string& userName, const std::string& openId);

private:
    void Request();
    void Show(const VeskoSDK::RankData& board);
    void ShowStatus(const char* text, bool retry);
    void ClearRows();

    State state_ = State::Closed;
    // Answers to an earlier opening are dropped.
    int request_ = 0;
    std::vector<engine::Ref<LeaderboardRow>> rows_;
};

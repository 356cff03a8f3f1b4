/*
 * Fills a ranking list from the rank service and switches between loading, filled, empty and
 * offline displays. Open and Retry both lead to Request, which clears the old rows, shows the
 * loading text and asks for the board. The answer comes back through a callback, ending either in
 * Show or in the offline text with the retry button. The counter request_ ties these together:
 * Request and Close both raise it, and an answer carrying an older number is dropped.
 */
#include "game/home/LeaderboardPanel.h"

#include <algorithm>

#include "engine/core/GameObject.h"
#include "engine/core/Reflect.h"
#include "engine/core/StringFormat.h"
#include "engine/core/Transform.h"
#include "game/home/LeaderboardRow.h"
#include "game/home/LevelBoard.h"
#include "sdk/VK.h"
#include "sdk/services/rank/RankManager.h"

VESKO_REGISTER(LeaderboardPanel);

namespace {

std::string LevelLabel(const std::string& value) {
    return "第 " + value + " 关";
}

// The first `count` characters of UTF-8 text, with an ellipsis when there were more.
std::string Shortened(const std::string& text, size_t count) {
    size_t chars = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        // Bytes of the form 10xxxxxx continue a character, so only lead bytes are counted and the
        // cut below never splits one.
        if ((static_cast<unsigned char>(text[i]) & 0xC0) == 0x80) continue;
        // With count 2, "abc" is cut at the third lead byte to "ab…", while "ab" runs out first
        // and is returned whole.
        if (chars++ == count) return text.substr(0, i) + "…";
    }
    return text;
}

}  // namespace

void LeaderboardPanel::Reflect(engine::TypeBuilder<LeaderboardPanel>& t) {
    t.Field("rowTemplate", &LeaderboardPanel::rowTemplate)
        .Field("list", &LeaderboardPanel::list)
        .Field("status", &LeaderboardPanel::status)
        .Field("retryButton", &LeaderboardPanel::retryButton)
        .Field("selfBar", &LeaderboardPanel::selfBar)
        .Field("selfRow", &LeaderboardPanel::selfRow)
        .Field("maxRows", &LeaderboardPanel::maxRows)
        .Method("Open", &LeaderboardPanel::Open)
        .Method("Close", &LeaderboardPanel::Close)
        .Method("Retry", &LeaderboardPanel::Retry);
}

std::string LeaderboardPanel::DisplayName(const std::string& userName, const std::string& openId) {
    if (!userName.empty()) return Shortened(userName, 8);
    // Without a user name the last four bytes of the id tell players apart: "user9f3a" gives the
    // tag "9F3A". A shorter id is used whole.
    std::string tag = openId.size() > 4 ? openId.substr(openId.size() - 4) : openId;
    for (char& c : tag)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return "玩家" + tag;
}

void LeaderboardPanel::Open() {
    gameObject()->SetActive(true);
    Request();
}

void LeaderboardPanel::Close() {
    // Makes a pending answer stale, so it cannot fill the panel or change its state after closing.
    ++request_;
    state_ = State::Closed;
    gameObject()->SetActive(false);
}

void LeaderboardPanel::Retry() {
    Request();
}

void LeaderboardPanel::Request() {
    const int request = ++request_;
    ClearRows();
    if (engine::GameObject* bar = selfBar.get()) bar->SetActive(false);
    ShowStatus(kLoadingText, false);
    state_ = State::Loading;
    // The callbacks hold a Ref and test it, since the panel may be gone when the answer comes.
    // Status and state are set before the call because an answer given at once would otherwise be
    // overwritten by Loading.
    engine::Ref<LeaderboardPanel> self(this);
    // A board read before is answered at once, with the level reached since merged in.
    VeskoSDK::VK::Rank().GetRank(
        LevelBoard::kParamId, LevelBoard::LevelReached(),
        [self, request](const VeskoSDK::RankData& board) {
            if (LeaderboardPanel* panel = self.get(); panel && panel->request_ == request) panel->Show(board);
        },
        [self, request](const std::string&) {
            if (LeaderboardPanel* panel = self.get(); panel && panel->request_ == request) {
                panel->ShowStatus(kOfflineText, true);
                panel->state_ = State::Offline;
            }
        });
}

void LeaderboardPanel::Show(const VeskoSDK::RankData& board) {
    state_ = State::Shown;
    ShowStatus(board.rankList.empty() ? kEmptyText : nullptr, false);
    const std::string& me = board.userInfo.openId;
    engine::GameObject* original = rowTemplate.get();
    engine::GameObject* parent = list.get();
    // A negative maxRows is raised to 0 before the cast, which would otherwise turn it into a huge
    // limit.
    const size_t shown = std::min(board.rankList.size(), static_cast<size_t>(std::max(maxRows, 0)));
    for (size_t i = 0; i < shown && original; ++i) {
        const VeskoSDK::RankInfos& r = board.rankList[i];
        engine::GameObject* copy = engine::Instantiate(original, parent ? parent->transform() : nullptr);
        LeaderboardRow* row = copy ? copy->GetComponent<LeaderboardRow>() : nullptr;
        if (!row) continue;
        // Without the check for an empty own id, entries that lack an id would be marked as the
        // player's.
        const bool own = !me.empty() && r.openId == me;
        row->Set(r.rank, own ? "我" : DisplayName(r.userName, r.openId), LevelLabel(r.value), own);
        rows_.emplace_back(row);
    }
    if (engine::GameObject* bar = selfBar.get()) bar->SetActive(true);
    if (LeaderboardRow* row = selfRow.get()) {
        const int rank = board.userInfo.rank;
        // A rank of zero or below counts as unranked, as does the service's off-board value.
        const bool ranked = rank > 0 && rank != VeskoSDK::RankManager::kOffBoardRank;
        row->Set(rank, "我", LevelLabel(board.userInfo.value.empty() ? "1" : board.userInfo.value), true);
        // Written after Set so that this label is the text that stays.
        if (!ranked)
            if (engine::Text* t = row->rankText.get()) t->text = "未上榜";
    }
}

// A null text hides the status line and leaves its old wording in place.
void LeaderboardPanel::ShowStatus(const char* text, bool retry) {
    if (engine::Text* t = status.get()) {
        t->gameObject()->SetActive(text != nullptr);
        if (text) t->text = text;
    }
    if (engine::GameObject* b = retryButton.get()) b->SetActive(retry);
}

void LeaderboardPanel::ClearRows() {
    // A row may already have been destroyed elsewhere, so each Ref is tested before use.
    for (const auto& row : rows_)
        if (LeaderboardRow* r = row.get()) {
            // Out of the layout now; gone at the end of the frame.
            r->gameObject()->SetActive(false);
            engine::Destroy(r->gameObject());
        }
    rows_.clear();
}

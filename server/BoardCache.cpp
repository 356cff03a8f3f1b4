/*
 * Keeps score boards in memory and answers ranks, top lists and province totals from them. A
 * board's first read loads every row from the store through Put, and later saves reach it through
 * Apply, which uses Put too. Put keeps the ranking, the rows and the province totals in step, so
 * they change only together, under the board's exclusive lock. The map of boards has its own
 * mutex, held just long enough to find a board except in Forget, which takes each board's lock
 * inside it.
 */
#include "server/BoardCache.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>

#include <nlohmann/json.hpp>

namespace vesko::server {

namespace {

std::string NumberText(double v) {
    char buf[64];
    if (std::floor(v) == v && std::fabs(v) < 1e15)
        std::snprintf(buf, sizeof buf, "%lld", (long long)v);
    else
        std::snprintf(buf, sizeof buf, "%.15g", v);
    return buf;
}

nlohmann::ordered_json RowJson(const ScoreRow& r, int rank) {
    nlohmann::ordered_json j;
    j["value"] = NumberText(r.value);
    j["openId"] = r.openId;
    j["userName"] = r.userName;
    j["avatar"] = r.avatar;
    j["extendField"] = r.extendField;
    j["rank"] = rank;
    j["city"] = r.city;
    j["province"] = r.province;
    j["provinceUserCount"] = 0;
    j["provinceValue"] = 0;
    return j;
}

// Invalid UTF-8 in a player's text becomes the replacement character; the default handler would
// throw and lose the whole answer.
std::string Dump(const nlohmann::ordered_json& j) {
    return j.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

}  // namespace

std::string BoardCache::RowText(const ScoreRow& r, int rank) {
    return Dump(RowJson(r, rank));
}

// Ranks come from position alone, so the rows must already be in board order.
std::string BoardCache::ListText(const std::vector<ScoreRow>& rows) {
    auto list = nlohmann::ordered_json::array();
    for (std::size_t i = 0; i < rows.size(); ++i) list.push_back(RowJson(rows[i], (int)i + 1));
    return Dump(list);
}

BoardCache::Board& BoardCache::Loaded(const std::string& umid, const std::string& key) {
    Board* b;
    {
        std::lock_guard lock(boardsMutex_);
        auto& slot = boards_[{umid, key}];
        if (!slot) slot = std::make_unique<Board>();
        // The pointer outlives the lock because boards are held by unique_ptr and never erased
        // from the map.
        b = slot.get();
    }
    {
        std::shared_lock lock(b->mutex);
        if (b->loaded) return *b;
    }
    std::unique_lock lock(b->mutex);
    // Another thread may have loaded the board between the two locks, so the flag is checked
    // again.
    if (!b->loaded) {
        // Takes all rows, not just the listed ones: ranks and province totals cover every player.
        for (const auto& row : store_.TopScores(umid, key, std::numeric_limits<int>::max())) Put(*b, row);
        RebuildList(*b);
        b->loaded = true;
    }
    return *b;
}

void BoardCache::Put(Board& b, const ScoreRow& row) {
    auto it = b.rows.find(row.playerId);
    ScoreRow next = row;
    if (it != b.rows.end()) {
        const ScoreRow& old = it->second;
        // Saves of one player may finish out of order: the best value never goes down.
        if (old.value > row.value) next.value = old.value, next.updatedMs = old.updatedMs;
        // The tree finds an entry by its full key, so this needs the old value and time, before
        // the row is overwritten. With 500 stored and 300 arriving, 500 and its time stay while
        // the other fields are the new ones.
        b.ranking.erase(Order{old.value, old.updatedMs, old.playerId});
        if (!old.province.empty()) {
            Totals& t = b.provinces[old.province];
            t.sum -= old.value;
            if (--t.count == 0) b.provinces.erase(old.province);
        }
    }
    b.ranking.insert(Order{next.value, next.updatedMs, next.playerId});
    if (!next.province.empty()) {
        Totals& t = b.provinces[next.province];
        t.sum += next.value;
        ++t.count;
    }
    b.rows[next.playerId] = std::move(next);
}

void BoardCache::RebuildList(Board& b) {
    std::vector<ScoreRow> top;
    for (auto it = b.ranking.begin(); it != b.ranking.end() && (int)top.size() < size_; ++it)
        top.push_back(b.rows.at(it->playerId));
    // Makes a new string, so readers still holding the earlier list are undisturbed.
    b.list = std::make_shared<const std::string>(ListText(top));
}

void BoardCache::Apply(const std::string& umid, const std::string& key, const ScoreRow& row) {
    Board* b;
    {
        std::lock_guard lock(boardsMutex_);
        auto it = boards_.find({umid, key});
        if (it == boards_.end()) return;
        b = it->second.get();
    }
    std::unique_lock lock(b->mutex);
    if (!b->loaded) return;
    auto old = b->rows.find(row.playerId);
    // Must be worked out before Put, which overwrites the row. order_of_key counts the entries
    // ahead: with size_ 100, rank 100 gives 99 and is still listed.
    bool wasTop =
        old != b->rows.end() &&
        (int)b->ranking.order_of_key(Order{old->second.value, old->second.updatedMs, row.playerId}) < size_;
    Put(*b, row);
    const ScoreRow& now = b->rows.at(row.playerId);
    bool isTop = (int)b->ranking.order_of_key(Order{now.value, now.updatedMs, row.playerId}) < size_;
    if (wasTop || isTop) RebuildList(*b);
}

void BoardCache::Forget() {
    std::lock_guard lock(boardsMutex_);
    for (auto& [k, b] : boards_) {
        std::unique_lock bl(b->mutex);
        // The board is emptied, not deleted, since other threads may hold a pointer to it.
        b->loaded = false;
        b->ranking.clear();
        b->rows.clear();
        b->provinces.clear();
    }
}

bool BoardCache::InMemory(const std::string& umid, const std::string& key) {
    Board* b;
    {
        std::lock_guard lock(boardsMutex_);
        auto it = boards_.find({umid, key});
        if (it == boards_.end() || !it->second) return false;
        b = it->second.get();
    }
    std::shared_lock lock(b->mutex);
    return b->loaded;
}

BoardCache::View BoardCache::Read(const std::string& umid, const std::string& key, std::int64_t playerId) {
    Board& b = Loaded(umid, key);
    std::shared_lock lock(b.mutex);
    View v;
    v.list = b.list;
    if (auto it = b.rows.find(playerId); it != b.rows.end()) {
        const ScoreRow& r = it->second;
        // Two players ahead give rank 3; the rank is exact even for players below the listed rows.
        v.self = std::make_pair(r, (int)b.ranking.order_of_key(Order{r.value, r.updatedMs, r.playerId}) + 1);
    }
    return v;
}

std::vector<ProvinceTotal> BoardCache::Provinces(const std::string& umid, const std::string& key) {
    Board& b = Loaded(umid, key);
    std::vector<ProvinceTotal> out;
    {
        std::shared_lock lock(b.mutex);
        for (const auto& [name, t] : b.provinces)
            out.push_back({name, (std::int64_t)std::llround(t.sum), t.count});
    }
    // Sorts the copy after the lock is released; equal sums go by name, so the order is stable
    // between calls.
    std::sort(out.begin(), out.end(), [](const ProvinceTotal& a, const ProvinceTotal& c) {
        return a.sum != c.sum ? a.sum > c.sum : a.province < c.province;
    });
    return out;
}

}  // namespace vesko::server

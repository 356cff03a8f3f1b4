#pragma once
// The boards of a store no other process writes, held in memory: each board is read from
// the store once, then kept up to date by the scores this process saves, so a board read
// is a lookup and never waits on the store. The rank list's JSON text is rebuilt when a
// change reaches it, not on every read.

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <shared_mutex>
#include <string>
#include <unordered_map>
#include <vector>

#include <ext/pb_ds/assoc_container.hpp>
#include <ext/pb_ds/tree_policy.hpp>

#include "server/Store.h"

namespace vesko::server {

class BoardCache {
public:
    BoardCache(Store& store, int size) : store_(store), size_(size) {}

    struct View {
        std::shared_ptr<const std::string> list;       // the JSON array of the top rows
        std::optional<std::pair<ScoreRow, int>> self;  // the player's row and 1-based rank
    };
    View Read(const std::string& umid, const std::string& key, std::int64_t playerId);
    std::vector<ProvinceTotal> Provinces(const std::string& umid, const std::string& key);
    // A row as the store holds it after a save; boards not read yet are left to their first read.
    void Apply(const std::string& umid, const std::string& key, const ScoreRow& row);
    // Every board is read from the store again at its next read.
    void Forget();
    // Whether a read of the board would be answered from memory alone (it was read once and
    // not forgotten since).
    bool InMemory(const std::string& umid, const std::string& key);

    // One row of a board's answer.
    static std::string RowText(const ScoreRow& r, int rank);
    static std::string ListText(const std::vector<ScoreRow>& rows);

private:
    struct Order {
        double value;
        std::int64_t updatedMs, playerId;
    };
    struct Before {
        bool operator()(const Order& a, const Order& b) const {
            if (a.value != b.value) return a.value > b.value;
            if (a.updatedMs != b.updatedMs) return a.updatedMs < b.updatedMs;
            return a.playerId < b.playerId;
        }
    };
    using Ranking = __gnu_pbds::tree<Order, __gnu_pbds::null_type, Before, __gnu_pbds::rb_tree_tag,
                                     __gnu_pbds::tree_order_statistics_node_update>;
    struct Totals {
        double sum = 0;
        int count = 0;
    };
    struct Board {
        std::shared_mutex mutex;
        bool loaded = false;
        Ranking ranking;
        std::unordered_map<std::int64_t, ScoreRow> rows;
        std::map<std::string, Totals> provinces;
        std::shared_ptr<const std::string> list;
    };

    Board& Loaded(const std::string& umid, const std::string& key);
    void Put(Board& b, const ScoreRow& row);
    void RebuildList(Board& b);

    Store& store_;
    int size_;
    std::mutex boardsMutex_;
    std::map<std::pair<std::string, std::string>, std::unique_ptr<Board>> boards_;
};

}  // namespace vesko::server

/*
 * Holds the JSON configuration as an immutable snapshot and refreshes it when the file's time or
 * size changes. The constructor creates the file if needed and loads it, so `current_` is set
 * before Current() can be called. Current() compares time and size under the mutex and calls
 * Read(), which parses, checks against the schema and builds a new snapshot. Callers hold a
 * shared_ptr, so a reload swaps the pointer without disturbing texts still in use.
 */
#include "server/GameConfigFile.h"

#include <cstdio>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include <nlohmann/json.hpp>

#include "server/GameConfigSchema.h"

namespace vesko::server {

const char* GameConfigFile::DefaultText() {
    return gameconfig::kShippedText;
}

GameConfigFile::GameConfigFile(std::filesystem::path file) : file_(std::move(file)) {
    if (!std::filesystem::exists(file_)) {
        if (file_.has_parent_path()) std::filesystem::create_directories(file_.parent_path());
        std::ofstream out(file_, std::ios::binary);
        out << DefaultText();
        if (!out) throw std::runtime_error("cannot write the game configuration " + file_.string());
    }
    // Stamped before reading, so an edit that lands in between shows up as a change at the next
    // check.
    std::error_code ec;
    stamp_ = std::filesystem::last_write_time(file_, ec);
    size_ = std::filesystem::file_size(file_, ec);
    current_ = Read();
    nextCheck_ = std::chrono::steady_clock::now() + std::chrono::seconds(1);
}

std::shared_ptr<const GameConfigFile::Snapshot> GameConfigFile::Read() const {
    std::ifstream in(file_, std::ios::binary);
    if (!in) throw std::runtime_error("cannot read the game configuration " + file_.string());
    std::stringstream text;
    text << in.rdbuf();
    nlohmann::ordered_json j;
    try {
        j = nlohmann::ordered_json::parse(text.str());
    } catch (const std::exception& e) {
        throw std::runtime_error("game configuration " + file_.string() + ": " + e.what());
    }
    if (auto problem = gameconfig::CheckFile(j))
        throw std::runtime_error("game configuration " + file_.string() + ": " + *problem);
    auto s = std::make_shared<Snapshot>();
    s->gameConfig = j["gameConfig"].dump();
    s->adConfig = j.contains("adConfig") ? j["adConfig"].dump() : "{}";
    return s;
}

std::shared_ptr<const GameConfigFile::Snapshot> GameConfigFile::Current() {
    std::lock_guard lock(mutex_);
    auto now = std::chrono::steady_clock::now();
    if (now < nextCheck_) return current_;
    nextCheck_ = now + std::chrono::seconds(1);
    std::error_code ec;
    auto stamp = std::filesystem::last_write_time(file_, ec);
    auto size = ec ? 0 : std::filesystem::file_size(file_, ec);
    if (ec || (stamp == stamp_ && size == size_)) return current_;
    // Recorded even when Read() then throws: a broken edit is parsed and logged once, not at each
    // check, until the file changes again.
    stamp_ = stamp;
    size_ = size;
    try {
        current_ = Read();
        std::fprintf(stderr, "vesko-server: game configuration reloaded from %s\n", file_.c_str());
    } catch (const std::exception& e) {
        std::fprintf(stderr, "vesko-server: keeping the previous game configuration: %s\n", e.what());
    }
    return current_;
}

}  // namespace vesko::server

/*
 * Keeps the game configuration in memory as ready-to-send JSON texts and picks up edits to its
 * file while the server runs. The constructor creates the file if it is missing and loads it,
 * throwing if it is unusable. After that, Current() compares the file's time and size at most once
 * a second and calls Read() when either has changed. A failed reload leaves the last good snapshot
 * in place. The mutex in Current() guards the snapshot, the recorded stamp and size, and the next
 * check time.
 */
#include "server/GameConfigFile.h"

#include <cstdio>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include <nlohmann/json.hpp>

namespace vesko::server {

// What a studio ships: banners and interstitials on, interstitials paced by a 30-second
// interval, the privacy consent required, real-name verification off.
const char* GameConfigFile::DefaultText() {
    // The constructor writes this text out and then parses it through Read(), so a mistake in the
    // literal makes the first start throw.
    return R"({
  "gameConfig": {
    "serverVersoin": "1.0.9",
    "isOpenVideo": "1",
    "trackNum": "100",
    "isbn": "国新出审[2026]0417号 ISBN 978-7-498-12873-5",
    "spots": "wxv,wxicon,spot",
    "ad_track_log": false,
    "isprotocol": 0,
    "ad_offer": 1,
    "ad_icon": 1,
    "otherspot": 1,
    "isVerified": false,
    "ad_interval": {
      "interval": 30,
      "pause": 4,
      "rate": 5,
      "result": 2,
      "resume": 30,
      "rates": [
        {"rate": 3, "name": "pause", "index": 2},
        {"rate": 2, "name": "finish", "index": 2}
      ]
    },
    "ascribeto": {"ckcount": 0, "isopen": 0, "lvcount": 0, "adcount": 0, "isOpenGravity": 0, "isOpenTenjin": 0},
    "gameCustom": {},
    "videoErrorEvent": {"isopen": 1, "count": 3, "time": 60},
    "gameStartSpot": {"newOpen": 0, "oldOpen": 1, "newTime": 60, "oldTime": 15},
    "opSpotNew": {"addTempSpotNum": 0, "tempADScale": 1.0, "typeDelTime": 0, "isGamePage": 0, "autoShowTime": 0, "tempADTop": 0},
    "isGameData": "1",
    "onFileIntervalTime": 300,
    "spot_Interval": "30",
    "AgeAppropriate": 1,
    "isAgeApp": 1,
    "vesko_reportFlag": 1,
    "refreshBannerTime": 30,
    "startGameADTime": "0",
    "startGameADTime_new": {"spot": 0, "banner": 0, "grid": 0, "more": 0, "reward": 0},
    "isvideo_openAD": 0,
    "user_ad_rule": {"new_user_ad": 0, "old_user_ad": 1, "new_user_ad_type": 3, "new_user_ad_time": 24, "old_user_ad_type": 3}
  },
  "adConfig": {
    "bid": [], "spoid": [], "awardid": [], "nativeid": [], "nativeBannerid": [], "nativeplay": [],
    "nativeall": [], "spsid": [], "template": [], "boxBanner": [], "boxPort": [], "boxDrawer": [],
    "wxVideoId": ""
  }
}
)";
}

GameConfigFile::GameConfigFile(std::filesystem::path file) : file_(std::move(file)) {
    // An existing file is never overwritten, so local edits survive a restart.
    if (!std::filesystem::exists(file_)) {
        // A bare file name has no parent folder to create.
        if (file_.has_parent_path()) std::filesystem::create_directories(file_.parent_path());
        std::ofstream out(file_, std::ios::binary);
        out << DefaultText();
        if (!out) throw std::runtime_error("cannot write the game configuration " + file_.string());
    }
    std::error_code ec;
    // Time and size are taken before reading. If an edit lands in between, the recorded stamp is
    // the older one and the next check reads the file again; the other order could miss that edit.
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
    // The ordered variant keeps the keys in the order of the file when they are dumped again.
    nlohmann::ordered_json j;
    try {
        j = nlohmann::ordered_json::parse(text.str());
    } catch (const std::exception& e) {
        throw std::runtime_error("game configuration " + file_.string() + ": " + e.what());
    }
    if (!j.is_object() || !j.contains("gameConfig") || !j["gameConfig"].is_object())
        throw std::runtime_error("game configuration " + file_.string() + ": needs a \"gameConfig\" object");
    if (j.contains("adConfig") && !j["adConfig"].is_object())
        throw std::runtime_error("game configuration " + file_.string() + ": \"adConfig\" must be an object");
    // Each load builds a new snapshot instead of changing the old one, so a caller still holding
    // the previous pointer keeps a consistent pair of texts.
    auto s = std::make_shared<Snapshot>();
    s->gameConfig = j["gameConfig"].dump();
    // "adConfig" may be left out and then becomes an empty object, while "gameConfig" is required.
    s->adConfig = j.contains("adConfig") ? j["adConfig"].dump() : "{}";
    return s;
}

std::shared_ptr<const GameConfigFile::Snapshot> GameConfigFile::Current() {
    std::lock_guard lock(mutex_);
    auto now = std::chrono::steady_clock::now();
    // After a check at second 10, calls before second 11 return the cached snapshot without
    // touching the disk. The steady clock keeps this pace even when the system time is changed.
    if (now < nextCheck_) return current_;
    nextCheck_ = now + std::chrono::seconds(1);
    std::error_code ec;
    auto stamp = std::filesystem::last_write_time(file_, ec);
    // Skipping file_size after an error matters because a successful call would clear ec and hide
    // the first failure.
    auto size = ec ? 0 : std::filesystem::file_size(file_, ec);
    // A file that cannot be examined, for instance while an editor is replacing it, counts as
    // unchanged.
    if (ec || (stamp == stamp_ && size == size_)) return current_;
    // Recorded before Read(), so a broken file is parsed and reported once, not every second,
    // until it changes again.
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

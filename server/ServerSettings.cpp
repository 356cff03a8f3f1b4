/*
 * Turns an operator's JSON settings file and a listen address into the fields of ServerSettings.
 * LoadFile overwrites just the settings that the file names, passing "listen" through SetListen,
 * and then range-checks several numbers as they stand after the merge. Resolve fills in whatever
 * paths and database address are still empty, so it belongs after everything that may set them.
 * Bad input is reported by exception.
 */
#include "server/ServerSettings.h"

#include <cstdlib>
#include <fstream>
#include <stdexcept>

namespace vesko::server {

// Splits at the last colon, so "[::1]:8600" gives host "::1" and port 8600. Both fields are
// assigned at the very end, so a throw leaves the previous address in place.
void ServerSettings::SetListen(const std::string& text) {
    auto colon = text.rfind(':');
    // A colon at position 0, as in ":8600", means an empty host and is refused too.
    if (colon == std::string::npos || colon == 0)
        throw std::invalid_argument("listen address must be HOST:PORT");
    std::string host = text.substr(0, colon);
    // The size test leaves a bare "[]" as it is instead of turning it into an empty host.
    if (host.size() > 2 && host.front() == '[' && host.back() == ']') host = host.substr(1, host.size() - 2);
    int port = -1;
    try {
        std::size_t used = 0;
        port = std::stoi(text.substr(colon + 1), &used);
        // stoi stops at the first character that is not a digit: for "80x" it uses 2 of 3
        // characters, so the port is refused. An empty or overflowing number throws, and the port
        // stays at -1 for the range check below.
        if (used != text.size() - colon - 1) port = -1;
    } catch (const std::exception&) {
    }
    if (port < 0 || port > 65535) throw std::invalid_argument("bad port in listen address \"" + text + "\"");
    listenHost = host;
    listenPort = port;
}

// Applies keys one by one as they are read, so when a key fails, the ones applied before it stay
// changed.
void ServerSettings::LoadFile(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) throw std::runtime_error("cannot read settings file " + file.string());
    nlohmann::json j;
    try {
        j = nlohmann::json::parse(in);
    } catch (const std::exception& e) {
        throw std::runtime_error("settings file " + file.string() + ": " + e.what());
    }
    // items() would also walk an array, with indexes as keys, so other JSON types are stopped here
    // with a clearer message.
    if (!j.is_object()) throw std::runtime_error("settings file " + file.string() + ": not a JSON object");
    // Declared outside the try block so that the handler can name the key being applied when
    // something throws.
    std::string key;
    try {
        auto base = file.parent_path();
        // Relative paths count from the settings file's folder, not the working directory: "data"
        // in /etc/vesko/s.json becomes /etc/vesko/data. The db and accessLog strings do not pass
        // through here and are kept as written.
        auto path = [&](const char* k) {
            std::filesystem::path p = j[k].get<std::string>();
            return p.is_relative() ? base / p : p;
        };
        for (auto& [k, v] : j.items()) {
            key = k;
            if (k == "listen")
                SetListen(v.get<std::string>());
            else if (k == "db")
                db = v.get<std::string>();
            else if (k == "dataRoot")
                dataRoot = path("dataRoot");
            else if (k == "gameConfigFile")
                gameConfigFile = path("gameConfigFile");
            else if (k == "cdnRoot")
                cdnRoot = path("cdnRoot");
            else if (k == "accessLog")
                accessLog = v.get<std::string>();
            else if (k == "threads")
                threads = v.get<int>();
            else if (k == "dbConnections")
                dbConnections = v.get<int>();
            else if (k == "maxBodyBytes")
                maxBodyBytes = v.get<std::size_t>();
            else if (k == "maxArchiveBytes")
                maxArchiveBytes = v.get<std::size_t>();
            else if (k == "ioThreads")
                ioThreads = v.get<int>();
            else if (k == "requestTimeoutMs")
                requestTimeoutMs = v.get<int>();
            else if (k == "maxHeaderBytes")
                maxHeaderBytes = v.get<std::size_t>();
            else if (k == "maxHeaderCount")
                maxHeaderCount = v.get<std::size_t>();
            else if (k == "maxConnections")
                maxConnections = v.get<std::size_t>();
            else if (k == "maxMergedArchiveBytes")
                maxMergedArchiveBytes = v.get<std::size_t>();
            else if (k == "eventsPerMinute")
                eventsPerMinute = v.get<int>();
            else if (k == "biReplayWindowSeconds")
                biReplayWindowSeconds = v.get<int>();
            else if (k == "biApps")
                biKeys = v.get<std::map<std::string, std::string>>();
            else if (k == "idHashKey")
                idHashKey = v.get<std::string>();
            else if (k == "boardSize")
                boardSize = v.get<int>();
            else if (k == "locations")
                locations = v;
            else if (k == "boards") {
                // A "boards" list replaces the default boards entirely, while "provinceOffsets"
                // below adds to or overwrites single provinces.
                boards.clear();
                for (const auto& b : v) {
                    BoardSetting s;
                    s.paramId = b.at("paramId").get<int>();
                    s.key = b.at("key").get<std::string>();
                    // A board without a "kind" ranks players; any other spelling is an error
                    // rather than a silent default.
                    std::string kind = b.value("kind", "player");
                    if (kind != "player" && kind != "province")
                        throw std::invalid_argument("board kind must be \"player\" or \"province\"");
                    s.province = kind == "province";
                    boards.push_back(s);
                }
            } else if (k == "provinceOffsets") {
                for (auto& [p, o] : v.items())
                    provinceOffsets[p] = {o.value("virtualCount", 0), o.value("virtualSum", 0)};
            } else {
                // An unknown key stops the load, so a misspelt setting cannot pass unnoticed.
                throw std::invalid_argument("unknown setting");
            }
        }
    } catch (const std::exception& e) {
        throw std::runtime_error("settings file " + file.string() + ", \"" + key + "\": " + e.what());
    }
    // These checks see defaults and file values together and run after the key loop, so the order
    // of keys in the file does not matter.
    if (threads < 1 || dbConnections < 1 || boardSize < 1 || maxBodyBytes < 1024 || eventsPerMinute < 1 ||
        biReplayWindowSeconds < 1 || maxMergedArchiveBytes < 1024)
        throw std::runtime_error("settings file " + file.string() +
                                 ": threads, dbConnections, boardSize, maxBodyBytes, eventsPerMinute, "
                                 "biReplayWindowSeconds or maxMergedArchiveBytes too small");
    // Zero is accepted for ioThreads, unlike the thread count above.
    if (ioThreads < 0 || requestTimeoutMs < 100 || maxHeaderBytes < 1024 || maxHeaderCount < 16 ||
        maxConnections < 1)
        throw std::runtime_error("settings file " + file.string() +
                                 ": ioThreads, requestTimeoutMs, maxHeaderBytes, maxHeaderCount or "
                                 "maxConnections too small");
}

// A variable that is set but empty counts as unset. With neither variable, the folder is relative
// to the working directory.
std::string ServerSettings::DefaultDataRoot() const {
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg)
        return std::string(xdg) + "/vesko-server";
    if (const char* home = std::getenv("HOME"); home && *home)
        return std::string(home) + "/.local/share/vesko-server";
    return "vesko-server-data";
}

// The data root must be settled first, because the database and game config defaults are built
// from it: "/srv/v" gives "sqlite:/srv/v/vesko-server.sqlite". Values already set are kept, so a
// second call changes nothing.
void ServerSettings::Resolve(const std::filesystem::path& executableDir) {
    if (dataRoot.empty()) dataRoot = DefaultDataRoot();
    if (db.empty()) db = "sqlite:" + (dataRoot / "vesko-server.sqlite").string();
    if (gameConfigFile.empty()) gameConfigFile = dataRoot / "game-config.json";
    if (cdnRoot.empty()) cdnRoot = executableDir / "server-cdn";
}

}  // namespace vesko::server

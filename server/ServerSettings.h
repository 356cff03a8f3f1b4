#pragma once
// The server's settings: defaults, then the operator's settings file, then the command
// line. Secrets (BI signing keys, the identity-number hash key) live only here.

#include <cstddef>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace vesko::server {

struct BoardSetting {
    int paramId = 0;
    std::string key;        // score name inside "rankContents"
    bool province = false;  // a board of provinces instead of players
};

struct ProvinceOffset {
    int virtualCount = 0, virtualSum = 0;
};

struct ServerSettings {
    std::string listenHost = "127.0.0.1";
    int listenPort = 8600;
    std::string db;  // empty: a SQLite file in the data root
    std::filesystem::path dataRoot;
    std::filesystem::path gameConfigFile;  // empty: game-config.json in the data root
    std::filesystem::path cdnRoot;         // empty: server-cdn next to the executable
    std::string accessLog = "-";           // "-": standard output; "": off; otherwise a file
    int threads = 32;
    int dbConnections = 8;  // PostgreSQL connections per process
    std::size_t maxBodyBytes = 1 << 20;
    std::size_t maxArchiveBytes = 8 << 20;  // an inflated archive upload
    int ioThreads = 2;                      // threads that read and write sockets
    int requestTimeoutMs = 30000;           // a request must arrive whole within this
    std::size_t maxHeaderBytes = 16384;     // request line and header lines together
    std::size_t maxHeaderCount = 100;
    std::size_t maxConnections = 10000;  // open at once; more are answered 503
    // A player's merged archive, counted as its largest download answer: well below the
    // client's 64 MiB answer limit.
    std::size_t maxMergedArchiveBytes = 48 << 20;
    int eventsPerMinute = 3000;                 // event and BI requests per client address
    int biReplayWindowSeconds = 7 * 24 * 3600;  // how long a signed BI batch is remembered
    std::map<std::string, std::string> biKeys;  // BI app id -> signing key
    std::string idHashKey;                      // empty: a key file in the data root
    std::vector<BoardSetting> boards{{1, "score", false}, {2, "score", true}};
    int boardSize = 100;
    nlohmann::json locations = nlohmann::json::array();
    std::map<std::string, ProvinceOffset> provinceOffsets;

    // Applies a settings file; throws std::runtime_error naming the file and the key.
    void LoadFile(const std::filesystem::path& file);
    // "HOST:PORT" or "[v6]:PORT"; throws std::invalid_argument.
    void SetListen(const std::string& text);
    // Fills in the defaults that depend on the data root and the executable's folder.
    void Resolve(const std::filesystem::path& executableDir);
    std::string DefaultDataRoot() const;
};

}  // namespace vesko::server

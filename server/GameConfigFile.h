#pragma once
// The online game configuration that the login answer carries: a JSON file the operator
// edits ({"gameConfig": {...}, "adConfig": {...}}), picked up again when it changes,
// without a restart. A broken edit keeps the last good configuration.

#include <chrono>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>

namespace vesko::server {

class GameConfigFile {
public:
    struct Snapshot {
        std::string gameConfig;  // compact JSON object texts, ready to splice into answers
        std::string adConfig;
    };

    // Writes the shipped default when the file does not exist; throws when the file
    // exists but cannot be used at start-up.
    explicit GameConfigFile(std::filesystem::path file);
    // The current configuration; looks at the file at most once a second.
    std::shared_ptr<const Snapshot> Current();
    static const char* DefaultText();

private:
    std::shared_ptr<const Snapshot> Read() const;
    std::filesystem::path file_;
    std::mutex mutex_;
    std::shared_ptr<const Snapshot> current_;
    std::filesystem::file_time_type stamp_{};
    std::uintmax_t size_ = 0;
    std::chrono::steady_clock::time_point nextCheck_{};
};

}  // namespace vesko::server

#pragma once
// How a runtime opens the player's preferences store so that the game always starts:
// a damaged or unreadable store is kept aside under a dated name and a fresh one is
// started; a data folder that cannot be written runs on a copy in memory; each case is
// said once in the log.

#include <filesystem>
#include <memory>

namespace engine {

class Logger;
class PrefsStore;

class PrefsRecovery {
public:
    // Never throws for a bad store or folder; only a store that cannot even be made in
    // memory (out of memory) escapes.
    static std::unique_ptr<PrefsStore> Open(const std::filesystem::path& dataDir, Logger& log);

    // Renames the store file and its log and index to "<name>.damaged-YYYYMMDD-HHMMSS"
    // (a counter added when taken) and returns the new name of the store file; empty
    // when it cannot be moved.
    static std::filesystem::path KeepAside(const std::filesystem::path& file);
};

}  // namespace engine

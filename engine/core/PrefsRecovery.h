#pragma once
// How a runtime opens the player's preferences store so that the game always starts:
// a damaged store (not a database, damaged pages) is kept aside under a dated name and a
// fresh one is started; a store that cannot be opened (permissions, something in the way
// of its files), a data folder that cannot be written and a full disk leave the files
// alone and run on a copy in memory of what can be read; each case is said once in the
// log. The store it returns serves the session (see PrefsStore::ServeSession).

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

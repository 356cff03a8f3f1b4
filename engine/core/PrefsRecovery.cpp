/*
 * Opens the preferences store for a session and falls back to memory when the file cannot be used.
 * OpenStore tries the real file first and, on a PrefsError, lets the error's kind decide. A
 * damaged file is moved aside and replaced; the other kinds leave it in place and go on in memory,
 * with the saved values copied in where a read-only open may still work. Open then connects
 * whichever store came out to the log.
 */
#include "engine/core/PrefsRecovery.h"

#include <ctime>
#include <string>
#include <system_error>

#include "engine/core/Log.h"
#include "engine/core/PrefsStore.h"

namespace engine {

namespace {

std::string UtcStamp() {
    std::time_t now = std::time(nullptr);
    std::tm tm{};
    gmtime_r(&now, &tm);
    char text[32];
    std::strftime(text, sizeof text, "%Y%m%d-%H%M%S", &tm);
    return text;
}

// A store in memory holding what can still be read of `file`; `unread` says why nothing
// could be.
std::unique_ptr<PrefsStore> InMemoryCopy(const std::filesystem::path& file, std::string& unread) {
    auto memory = PrefsStore::InMemory(file);
    std::error_code ec;
    // On a first start there is nothing to copy, which is no error: the store stays empty, and so
    // does `unread`.
    if (!std::filesystem::exists(file, ec)) return memory;
    try {
        // Read-only, because an ordinary open has just failed and the file must stay as it is.
        PrefsStore source(file, PrefsStore::Mode::ReadOnly);
        memory->CopyFrom(source);
    } catch (const PrefsError& e) {
        unread = std::string("; the saved preferences cannot be read either: ") + e.what();
    }
    return memory;
}

std::unique_ptr<PrefsStore> OpenStore(const std::filesystem::path& dataDir, Logger& log) {
    const std::filesystem::path file = PrefsStore::PathIn(dataDir);
    const std::string inMemory = "preferences are kept in memory for this session and will not be saved";
    std::string unread;
    try {
        return std::make_unique<PrefsStore>(file);
    } catch (const PrefsError& e) {
        switch (e.kind()) {
            case PrefsError::Kind::Damaged: {
                // The failed constructor has closed its connection, so it no longer holds the file
                // while it is renamed.
                const auto aside = PrefsRecovery::KeepAside(file);
                if (!aside.empty()) {
                    log.Error(std::string(e.what()) + "; it was kept as " + aside.string() +
                              " and a fresh store was started");
                    try {
                        return std::make_unique<PrefsStore>(file);
                    } catch (const PrefsError& again) {
                        log.Warning(
                            "Preferences are kept in memory for this session and will not be saved: " +
                            std::string(again.what()));
                        // Empty rather than a copy: the old file was damaged and has been moved
                        // away.
                        return PrefsStore::InMemory(file);
                    }
                }
                log.Error(std::string(e.what()) + "; it cannot be moved aside, so " + inMemory);
                return PrefsStore::InMemory(file);
            }
            case PrefsError::Kind::Unreadable: {
                // A permission or a path in the way is no fault of the file: it is left as
                // it is for the next session, which may open it.
                auto memory = InMemoryCopy(file, unread);
                log.Warning("The preferences store " + file.string() +
                            " cannot be opened, so it is left as it is and " + inMemory + " (" + e.what() +
                            ")" + unread);
                return memory;
            }
            case PrefsError::Kind::ReadOnly: {
                auto memory = InMemoryCopy(file, unread);
                log.Warning("The data folder " + dataDir.string() + " cannot be written: " + inMemory + " (" +
                            e.what() + ")" + unread);
                return memory;
            }
            case PrefsError::Kind::Full: {
                auto memory = InMemoryCopy(file, unread);
                log.Warning("The disk is full: the preferences store " + file.string() +
                            " cannot be opened for writing, so " + inMemory +
                            ". Free some space and start again"
                            " to save them (" +
                            e.what() + ")" + unread);
                return memory;
            }
            case PrefsError::Kind::NewerLayout:
                // Left exactly as it is, for the newer version that wrote it.
                log.Warning(std::string(e.what()) +
                            "; it is left untouched and preferences are kept in memory for this session");
                // No copy is tried: a read-only open checks the layout too and would refuse this
                // file.
                return PrefsStore::InMemory(file);
            case PrefsError::Kind::Failed:
                // Causes without a case of their own, such as a locked database, end in the shared
                // message below and an empty store.
                break;
        }
        log.Error(std::string(e.what()) + "; preferences are kept in memory for this session");
        return PrefsStore::InMemory(file);
    }
}

}  // namespace

std::filesystem::path PrefsRecovery::KeepAside(const std::filesystem::path& file) {
    const std::string base = file.string() + ".damaged-" + UtcStamp();
    std::error_code ec;
    std::string target = base;
    // When the base name is taken, n = 2 tries it with "-2" added, then "-3", and so on; the
    // suffix does not go past "-999".
    for (int n = 2; std::filesystem::exists(target, ec) && n < 1000; ++n)
        target = base + "-" + std::to_string(n);
    std::filesystem::rename(file, target, ec);
    // Nothing has been moved yet, so the log and index stay with their file.
    if (ec) return {};
    // The log holds committed writes that belong to the file just moved; they go with it.
    for (const char* suffix : {"-wal", "-shm"}) {
        const std::filesystem::path part = file.string() + suffix;
        if (std::filesystem::exists(part, ec)) std::filesystem::rename(part, target + suffix, ec);
    }
    return target;
}

std::unique_ptr<PrefsStore> PrefsRecovery::Open(const std::filesystem::path& dataDir, Logger& log) {
    auto store = OpenStore(dataDir, log);
    // From here on, a write that the file refuses moves the session to memory instead of throwing,
    // and a malformed value is warned about once per key. The store keeps a pointer to `log`,
    // which must stay alive while the store is used.
    store->ServeSession(log);
    return store;
}

}  // namespace engine

/*
 * Opens the store a URL names, gives the base class's version of the two deferred writes, and
 * measures what an archive entry adds to a download answer. The deferred writes run the virtual
 * blocking call and pass its result or its exception to the callback, so a store that overrides
 * only the blocking calls still serves both forms.
 */
#include "server/Store.h"

#include <algorithm>
#include <chrono>
#include <stdexcept>

#include "server/PgStore.h"
#include "server/SqliteStore.h"

namespace vesko::server {

std::int64_t NowMs() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
}

namespace {
// Length of `s` once quoted as a JSON string's content (without the quotes): `once`, and
// that result quoted again: `twice`.
void QuotedLengths(const std::string& s, std::size_t& once, std::size_t& twice) {
    // Adds to both counters. A quote becomes \" and then \\\" (2, 4), a newline \n and then \\n
    // (2, 3).
    for (unsigned char c : s) {
        if (c == '"' || c == '\\') {
            once += 2, twice += 4;
        } else if (c == '\b' || c == '\f' || c == '\n' || c == '\r' || c == '\t') {
            once += 2, twice += 3;
        } else if (c < 0x20) {
            once += 6, twice += 7;
        } else {
            once += 1, twice += 1;
        }
    }
}
}  // namespace

std::size_t ArchiveEntryAnswerBytes(const std::string& key, const std::string& value) {
    std::size_t once = 6, twice = 10;  // "k":"v", and its quoted form
    QuotedLengths(key, once, twice);
    QuotedLengths(value, once, twice);
    // Base64 turns 3 bytes into 4, rounded up. Thirty plain characters give once 36 and twice 40,
    // so Base64 wins with 48.
    return std::max((once * 4 + 2) / 3, twice);
}

void Store::AppendEventLater(const EventRecord& e, EventDone done) {
    std::int64_t id = 0;
    std::exception_ptr error;
    try {
        id = AppendEvent(e);
    } catch (...) {
        error = std::current_exception();
    }
    // Outside the try, so an exception from the callback itself cannot make it run twice.
    done(id, error);
}

void Store::SaveArchiveLater(std::int64_t playerId, int sentVersion,
                             const std::map<std::string, std::string>& entries, std::size_t maxAnswerBytes,
                             SaveDone done) {
    std::optional<int> version;
    std::exception_ptr error;
    try {
        version = SaveArchive(playerId, sentVersion, entries, maxAnswerBytes);
    } catch (...) {
        error = std::current_exception();
    }
    done(version, error);
}

std::unique_ptr<Store> Store::Open(const std::string& url, int connections) {
    if (url.rfind("sqlite:", 0) == 0) {
        std::string file = url.substr(7);
        if (file.empty()) throw std::runtime_error("sqlite: no file named in \"sqlite:FILE\"");
        return std::make_unique<SqliteStore>(file);
    }
    if (url.rfind("postgresql://", 0) == 0 || url.rfind("postgres://", 0) == 0)
        return std::make_unique<PgStore>(url, connections);
    // Redacted because a mistyped URL may still hold a password.
    throw std::runtime_error("unknown database \"" + PgStore::Redact(url) +
                             "\": use sqlite:FILE or postgresql://USER@HOST:PORT/DB");
}

}  // namespace vesko::server

/*
 * Chooses the storage backend from the database URL's prefix and supplies the wall-clock
 * milliseconds that stored rows are stamped with.
 */
#include "server/Store.h"

#include <chrono>
#include <stdexcept>

#include "server/PgStore.h"
#include "server/SqliteStore.h"

namespace vesko::server {

std::int64_t NowMs() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
}

std::unique_ptr<Store> Store::Open(const std::string& url, int connections) {
    if (url.rfind("sqlite:", 0) == 0) {
        // Cuts the seven characters of the prefix: "sqlite:data/a.db" opens data/a.db.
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

/*
 * Gives each server test its own empty database, a running server on it and the means to talk to
 * that server. TestDatabase turns the environment's choice of store into a URL, and ServerFixture
 * passes that URL to a server process with a fresh data root. Tests then send a Device's headers
 * through the fixture's client and read answers with Body(). Teardown runs in the opposite order:
 * the server stops before its files and database are removed.
 */
#include "ServerTestSupport.h"

#include <libpq-fe.h>

#include <unistd.h>
#include <atomic>
#include <cstdlib>
#include <fstream>
#include <stdexcept>

#include "TestFiles.h"

namespace servertest {

namespace {

// An empty variable counts as unset, so both select sqlite.
std::string StoreKind() {
    const char* s = std::getenv("VESKO_TEST_STORE");
    return s && *s ? s : "sqlite";
}

// The throw-away cluster's URL, written by the suite's set-up step; its absence is a failure, never a skip.
std::string PgBaseUrl() {
    const char* file = std::getenv("VESKO_TEST_PG_FILE");
    if (!file) file = VESKO_TEST_PG_FILE_DEFAULT;
    std::ifstream in(file);
    std::string url;
    if (!(in >> url)) throw std::runtime_error(std::string("no PostgreSQL cluster URL in ") + file);
    return url;  // ends with "/"
}

void PgAdmin(const std::string& url, const std::string& sql) {
    PGconn* c = PQconnectdb(url.c_str());
    if (PQstatus(c) != CONNECTION_OK) {
        // The message belongs to the connection and must be copied before PQfinish() frees it.
        std::string msg = PQerrorMessage(c);
        PQfinish(c);
        throw std::runtime_error("cannot reach the test cluster: " + msg);
    }
    PGresult* r = PQexec(c, sql.c_str());
    // Only statements that return no rows pass; a SELECT would yield another status and throw.
    bool ok = PQresultStatus(r) == PGRES_COMMAND_OK;
    std::string msg = PQresultErrorMessage(r);
    PQclear(r);
    PQfinish(c);
    if (!ok) throw std::runtime_error(sql + ": " + msg);
}

}  // namespace

TestDatabase::TestDatabase() {
    if (StoreKind() == "sqlite") {
        dir_ = vesko::test::TempDir("vesko-server-db");
        url_ = "sqlite:" + (dir_ / "server.sqlite").string();
        return;
    }
    if (StoreKind() != "postgresql")
        throw std::runtime_error("VESKO_TEST_STORE must be sqlite or postgresql");
    static std::atomic<int> n{0};
    std::string base = PgBaseUrl();
    // The process id separates test programs running at once, and the counter separates databases
    // within one, as in vesko_test_4711_0 and vesko_test_4711_1.
    name_ = "vesko_test_" + std::to_string(getpid()) + "_" + std::to_string(n++);
    // PostgreSQL cannot create or drop a database from a connection to that same database, so the
    // administrative statements go through "postgres".
    adminUrl_ = base + "postgres";
    // A run that was killed may have left a database of this name behind if its process id has
    // come round again.
    PgAdmin(adminUrl_, "DROP DATABASE IF EXISTS " + name_);
    PgAdmin(adminUrl_, "CREATE DATABASE " + name_);
    url_ = base + name_;
}

TestDatabase::~TestDatabase() {
    if (!dir_.empty()) {
        std::error_code ec;
        std::filesystem::remove_all(dir_, ec);
    }
    if (!name_.empty()) {
        try {
            // FORCE ends connections that are still open, which would otherwise make the drop
            // fail. Errors are swallowed because a destructor must not throw.
            PgAdmin(adminUrl_, "DROP DATABASE IF EXISTS " + name_ + " WITH (FORCE)");
        } catch (const std::exception&) {
        }
    }
}

std::unique_ptr<vesko::server::Store> TestDatabase::Open() const {
    return vesko::server::Store::Open(url_, 2);
}

httplib::Headers Device::Headers() const {
    return {{"Content-Type", "application/json"},
            {"channel", channel},
            {"platform", platform},
            {"umid", umid},
            {"uuid", uuid},
            {"device", ""},
            {"openid", openid},
            {"userTag", ""}};
}

ServerFixture::ServerFixture(const std::string& settingsJson) {
    dir = vesko::test::TempDir("vesko-server-fixture");
    vesko::test::ServerProcess::Options o;
    o.db = db.url();
    o.dataRoot = dir / "data";
    if (!settingsJson.empty()) {
        o.config = dir / "settings.json";
        vesko::test::WriteFile(o.config, settingsJson);
    }
    // Returns only once the server answers /healthz, so a test can send requests at once. A failed
    // start throws from here.
    server_ = std::make_unique<vesko::test::ServerProcess>(o);
}

ServerFixture::~ServerFixture() {
    // The process must end before its data root is deleted; db, being a member, is destroyed after
    // this body and so also outlives the server.
    server_.reset();
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
}

httplib::Client ServerFixture::Client() const {
    httplib::Client c("127.0.0.1", server_->port());
    c.set_read_timeout(10);
    return c;
}

nlohmann::json Body(const httplib::Result& r) {
    // Only a missing answer throws here; the HTTP status is ignored, and a body that is not JSON
    // throws from parse.
    if (!r) throw std::runtime_error("no answer");
    return nlohmann::json::parse(r->body);
}

}  // namespace servertest

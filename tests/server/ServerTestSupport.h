#pragma once
// Shared pieces of the server suite: the store under test (VESKO_TEST_STORE), a running
// server on it, and a client that sends the SDK's identity headers.

#include <httplib.h>

#include <memory>
#include <string>

#include <nlohmann/json.hpp>

#include "ServerProcess.h"
#include "server/Store.h"

namespace servertest {

// The database URL for a fresh, empty database of the store under test.
class TestDatabase {
public:
    TestDatabase();
    ~TestDatabase();
    const std::string& url() const { return url_; }
    std::unique_ptr<vesko::server::Store> Open() const;

private:
    std::string url_, name_, adminUrl_;
    std::filesystem::path dir_;
};

struct Device {
    std::string umid = "0123456789abcdef01234567", channel = "wx", platform = "1",
                uuid = "Dev0123456789abcdefABCDEFGHIJKLM", openid = "oTest0000000000000000000000a";
    httplib::Headers Headers() const;
};

// One server with a fresh database and data root.
class ServerFixture {
public:
    explicit ServerFixture(const std::string& settingsJson = {});
    ~ServerFixture();
    vesko::test::ServerProcess& server() { return *server_; }
    httplib::Client Client() const;
    TestDatabase db;
    std::filesystem::path dir;

private:
    std::unique_ptr<vesko::test::ServerProcess> server_;
};

nlohmann::json Body(const httplib::Result& r);

}  // namespace servertest

#pragma once
// A small HTTP server on 127.0.0.1 at a free port, served on its own thread for the
// length of a test, for answers a healthy vesko-server never gives (stalls, garbage,
// scripted failures) and for looking at requests byte by byte. Handlers are added to
// http() before Start().

#include <httplib.h>

#include <string>
#include <thread>

namespace vesko::test {

class LocalHttpServer {
public:
    LocalHttpServer() = default;
    ~LocalHttpServer();
    LocalHttpServer(const LocalHttpServer&) = delete;
    LocalHttpServer& operator=(const LocalHttpServer&) = delete;

    httplib::Server& http() { return server_; }
    // Binds and starts serving; returns the port. Throws std::runtime_error when it cannot bind.
    int Start();
    // "http://127.0.0.1:PORT/".
    std::string BaseUrl() const;

    // "http://127.0.0.1:PORT/" where nothing listens: a loopback port bound once and closed
    // (the kernel does not hand it out again at once), the same for the whole test run.
    static std::string ClosedUrl();

private:
    httplib::Server server_;
    std::thread thread_;
    int port_ = -1;
};

}  // namespace vesko::test

#pragma once
// An HTTP server on 127.0.0.1 at a free port, run on its own thread for the length of
// a test; handlers are added before Start().

#include <httplib.h>

#include <string>
#include <thread>

namespace nettest {

class LoopbackServer {
public:
    LoopbackServer();
    ~LoopbackServer();
    LoopbackServer(const LoopbackServer&) = delete;
    LoopbackServer& operator=(const LoopbackServer&) = delete;

    httplib::Server& http() { return server_; }
    // Binds and starts serving; returns the port.
    int Start();
    int port() const { return port_; }
    std::string Url(const std::string& path) const;

private:
    httplib::Server server_;
    std::thread thread_;
    int port_ = -1;
    int listenFd_ = -1;
};

// A port on loopback that nothing listens on (bound once, then closed).
int ClosedPort();

}  // namespace nettest

#include "LocalHttpServer.h"

#include <stdexcept>

namespace vesko::test {

LocalHttpServer::~LocalHttpServer() {
    server_.stop();
    if (thread_.joinable()) thread_.join();
}

int LocalHttpServer::Start() {
    port_ = server_.bind_to_any_port("127.0.0.1");
    if (port_ <= 0) throw std::runtime_error("LocalHttpServer: cannot bind a loopback port");
    // The socket listens from the bind on: connections wait in its queue until the loop runs.
    thread_ = std::thread([this] { server_.listen_after_bind(); });
    return port_;
}

std::string LocalHttpServer::BaseUrl() const {
    return "http://127.0.0.1:" + std::to_string(port_) + "/";
}

}  // namespace vesko::test

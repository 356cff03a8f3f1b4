#include "LocalHttpServer.h"

#include <chrono>
#include <stdexcept>
#include <thread>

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
    // A stop that comes before the loop runs is not seen by it: the loop would never end.
    for (int i = 0; i < 5000 && !server_.is_running(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    return port_;
}

std::string LocalHttpServer::BaseUrl() const {
    return "http://127.0.0.1:" + std::to_string(port_) + "/";
}

}  // namespace vesko::test

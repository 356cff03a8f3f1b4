#include "LoopbackServer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <stdexcept>

namespace nettest {

LoopbackServer::LoopbackServer() {
    // More workers than the client opens connections, so no kept-alive connection
    // waits for a worker.
    server_.new_task_queue = [] { return new httplib::ThreadPool(48); };
    // Answers go out in two writes (head, body); without this the second waits for a
    // delayed ACK.
    server_.set_tcp_nodelay(true);
    server_.set_socket_options([this](socket_t sock) {
        httplib::default_socket_options(sock);
        listenFd_ = sock;
    });
}

LoopbackServer::~LoopbackServer() {
    server_.stop();
    if (thread_.joinable()) thread_.join();
}

int LoopbackServer::Start() {
    port_ = server_.bind_to_any_port("127.0.0.1");
    if (port_ <= 0) throw std::runtime_error("cannot bind a loopback port");
    // The library listens with a backlog of 5; a burst of connections beyond it has its
    // handshakes dropped and retried a second later. Listening again sets a deeper one.
    if (listenFd_ >= 0) ::listen(listenFd_, 256);
    // The socket already listens; connections made before the accept loop runs wait
    // in the backlog.
    thread_ = std::thread([this] { server_.listen_after_bind(); });
    // stop() is a no-op until the accept loop runs, so an early stop would leave it
    // running for ever.
    while (!server_.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    return port_;
}

std::string LoopbackServer::Url(const std::string& path) const {
    return "http://127.0.0.1:" + std::to_string(port_) + path;
}

int ClosedPort() {
    int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    addr.sin_port = 0;
    if (fd < 0 || bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0)
        throw std::runtime_error("cannot bind a loopback port");
    socklen_t len = sizeof addr;
    getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len);
    close(fd);
    return ntohs(addr.sin_port);
}

}  // namespace nettest

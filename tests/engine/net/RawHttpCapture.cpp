/*
 * Listens on a loopback port and handles one connection on a thread of its own: the constructor
 * opens the socket and starts Serve(), which stores the request head in head_ and sends a fixed
 * reply. head() joins that thread before it reads head_, so the string needs no lock, and
 * HeaderNames() splits what head() returns. Both block until a request has come.
 */
#include "RawHttpCapture.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <stdexcept>

namespace nettest {

RawHttpCapture::RawHttpCapture() {
    listenFd_ = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (listenFd_ < 0 || bind(listenFd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 ||
        listen(listenFd_, 4) != 0)
        throw std::runtime_error("cannot listen on loopback");
    // sin_port was left 0, which lets the kernel pick a free port; getsockname() tells which one.
    socklen_t len = sizeof addr;
    getsockname(listenFd_, reinterpret_cast<sockaddr*>(&addr), &len);
    port_ = ntohs(addr.sin_port);
    thread_ = std::thread([this] { Serve(); });
}

RawHttpCapture::~RawHttpCapture() {
    shutdown(listenFd_, SHUT_RDWR);  // wakes accept() if no request came
    if (thread_.joinable()) thread_.join();
    // Closed only after the join, since Serve() may still be using the descriptor in accept().
    close(listenFd_);
}

void RawHttpCapture::Serve() {
    int fd = accept(listenFd_, nullptr, nullptr);
    if (fd < 0) return;
    std::string head;
    char buf[4096];
    // Searches the whole head after each read, because the blank line can be split between two
    // recv() calls.
    while (head.find("\r\n\r\n") == std::string::npos) {
        ssize_t n = recv(fd, buf, sizeof buf, 0);
        if (n <= 0) break;
        head.append(buf, static_cast<size_t>(n));
    }
    // If the peer closed early, find() gives npos and everything received is kept.
    head_ = head.substr(0, head.find("\r\n\r\n"));
    const char reply[] = "HTTP/1.1 200 OK\r\nContent-Length: 2\r\nConnection: close\r\n\r\nok";
    // The - 1 leaves out the literal's terminating zero, so the body is the two bytes that
    // Content-Length announces.
    send(fd, reply, sizeof reply - 1, MSG_NOSIGNAL);
    close(fd);
}

std::string RawHttpCapture::Url(const std::string& path) const {
    return "http://127.0.0.1:" + std::to_string(port_) + path;
}

std::string RawHttpCapture::head() {
    if (thread_.joinable()) thread_.join();
    return head_;
}

std::vector<std::string> RawHttpCapture::HeaderNames() {
    std::string h = head();
    std::vector<std::string> names;
    // Each pass starts at the line break before a header and moves to the next one. head_ has no
    // closing blank line, so the last header finds npos, takes the rest of the string and ends the
    // loop.
    size_t pos = h.find("\r\n");  // past the request line
    while (pos != std::string::npos && pos + 2 < h.size()) {
        size_t start = pos + 2;
        size_t end = h.find("\r\n", start);
        std::string line = h.substr(start, end == std::string::npos ? std::string::npos : end - start);
        names.push_back(line.substr(0, line.find(':')));
        pos = end;
    }
    return names;
}

}  // namespace nettest

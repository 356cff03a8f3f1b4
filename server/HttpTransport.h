#pragma once
// The server's HTTP/1.1 transport: event-driven sockets on a few I/O threads, handlers on a
// worker pool. A connection costs a socket and a little memory until its request is whole;
// only a complete request reaches a worker, so an idle or slow client never holds one.
// Requests over a limit are answered here (413, 431, 408, 503 or 400) and their connection
// is closed. The HTTP library stays inside HttpTransport.cpp.

#include <chrono>
#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace vesko::server {

// One request as it arrived: nothing is percent-decoded except what the query accessors return.
struct HttpRequest {
    std::string method;
    std::string path;                                          // the target up to '?'
    std::string query;                                         // the target after '?', without it
    std::vector<std::pair<std::string, std::string>> headers;  // names and values as sent, in order
    std::string body;
    std::string remote_addr;

    // The first header of that name (names compare without case); "" when there is none.
    std::string get_header_value(std::string_view name) const;
    bool has_header(std::string_view name) const;
    // Query parameters: '&'-separated NAME=VALUE pairs, percent- and '+'-decoded.
    bool has_param(std::string_view name) const;
    std::string get_param_value(std::string_view name) const;
};

struct HttpResponse {
    int status = 200;
    std::vector<std::pair<std::string, std::string>> headers;  // besides Content-Length and Connection
    std::string body;
    // Text held for many answers (a board's cached list) goes out after `body` as it is, with
    // no copy, and `bodyEnd` after it; Content-Length counts all three.
    std::shared_ptr<const std::string> sharedBody;
    std::string bodyEnd;

    void set_content(std::string content, std::string contentType);
    std::size_t body_size() const {
        return body.size() + (sharedBody ? sharedBody->size() : 0) + bodyEnd.size();
    }
};

// Percent-decoding; '+' becomes a space when `plusIsSpace`. Malformed escapes stay as they are.
std::string PercentDecode(std::string_view text, bool plusIsSpace);

struct HttpLimits {
    int ioThreads = 0;  // 0: one per core, at most 4
    int workerThreads = 32;
    // From a request's first wait to its last byte; also bounds writing an answer and an idle keep-alive.
    std::chrono::milliseconds requestTime{30000};
    std::size_t maxHeaderBytes = 16384;  // request line and every header line together
    std::size_t maxHeaderCount = 100;
    std::size_t maxBodyBytes = 1 << 20;  // however the body is framed
    std::size_t maxConnections = 10000;
};

// Sends a request's answer: from any thread, at most once; a later call does nothing.
using HttpReply = std::function<void(HttpResponse)>;

class HttpTransport {
public:
    struct Service {
        // Runs with a complete request: on a worker thread, or on the I/O thread itself when
        // answersFromMemory says the handler will not wait on a store or the disk.
        std::function<void(const HttpRequest&, HttpResponse&)> handle;
        std::function<bool(const HttpRequest&)> answersFromMemory;
        // Optional, tried first on the I/O thread: takes the request (returns true) when it can
        // start it there without waiting, and answers it through the reply once it is done (a
        // durable write once it is synced). The request stays as it is until the reply.
        std::function<bool(const HttpRequest&, const HttpReply&)> handleLater;
        // Runs on an I/O thread for a request refused by the transport with `status`; the request
        // holds what had arrived. The connection is closed after the answer.
        std::function<void(int status, const HttpRequest&, HttpResponse&)> refuse;
    };

    HttpTransport(HttpLimits limits, Service service);
    ~HttpTransport();
    HttpTransport(const HttpTransport&) = delete;
    HttpTransport& operator=(const HttpTransport&) = delete;

    // Binds and listens (port 0: any free port); returns the port, or throws std::runtime_error.
    int Bind(const std::string& host, int port);
    // Serves until Stop(); returns once every request already handed to a handler has been answered.
    void Run();
    // Stops accepting, closes connections that wait for a request, lets the others finish. Any thread.
    void Stop();

    class Impl;

private:
    std::unique_ptr<Impl> impl_;
};

}  // namespace vesko::server

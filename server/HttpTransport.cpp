/*
 * Accepts HTTP connections with Boost.Asio, parses requests with Beast, passes them to the Service
 * callbacks and writes the answers back. The acceptor lives on the first I/O context and deals
 * sockets out to the contexts in turn; each context is run by one thread, which owns the state of
 * its connections, so they need no locks. Slow handlers run on a worker pool, and their answers
 * are posted back to the owning thread. Bind() comes before Run(), which blocks until Stop() has
 * let the connections finish. Limits on connections, header and body size and request time are
 * applied along the way.
 */
#include "server/HttpTransport.h"

#include <sys/resource.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <thread>
#include <unordered_set>

#include <boost/asio/executor_work_guard.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/thread_pool.hpp>
#include <boost/asio/write.hpp>
#include <boost/beast/core/flat_buffer.hpp>
#include <boost/beast/http/basic_parser.hpp>
#include <boost/beast/http/error.hpp>
#include <boost/beast/http/read.hpp>
#include <boost/beast/http/status.hpp>

namespace vesko::server {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = boost::beast::http;
using tcp = asio::ip::tcp;
using Clock = std::chrono::steady_clock;
using boost::system::error_code;

// ---- request and response ------------------------------------------------------------

namespace {

// Compares without regard to case. The sizes are compared first because string_views carry no
// terminator: strncasecmp then stays within both.
bool SameName(std::string_view a, std::string_view b) {
    return a.size() == b.size() && strncasecmp(a.data(), b.data(), a.size()) == 0;
}

int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Calls `fn(name, value)` for each query pair, both still encoded; stops when it returns true.
template <class Fn>
void ForEachParam(std::string_view query, Fn fn) {
    // For "a=1&&b" this yields ("a", "1") and ("b", ""): empty pairs are skipped and a name
    // without '=' gets an empty value. Just the first '=' splits, so "a=b=c" has the value "b=c".
    while (!query.empty()) {
        auto amp = query.find('&');
        std::string_view pair = query.substr(0, amp);
        query = amp == std::string_view::npos ? std::string_view() : query.substr(amp + 1);
        if (pair.empty()) continue;
        auto eq = pair.find('=');
        std::string_view name = pair.substr(0, eq);
        std::string_view value = eq == std::string_view::npos ? std::string_view() : pair.substr(eq + 1);
        if (fn(name, value)) return;
    }
}

}  // namespace

// Turns %XX into bytes and, when `plusIsSpace` is set, '+' into a space. A malformed escape is
// copied unchanged instead of failing: "%41%4" gives "A%4", because the second '%' has fewer than
// two characters after it. The result may hold any byte, including zero.
std::string PercentDecode(std::string_view text, bool plusIsSpace) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (c == '%' && i + 2 < text.size()) {
            int hi = HexDigit(text[i + 1]), lo = HexDigit(text[i + 2]);
            if (hi >= 0 && lo >= 0) {
                out += (char)(hi * 16 + lo);
                i += 2;
                continue;
            }
        }
        out += plusIsSpace && c == '+' ? ' ' : c;
    }
    return out;
}

// The first matching header wins. An absent header and an empty one both give "", and has_header()
// tells them apart.
std::string HttpRequest::get_header_value(std::string_view name) const {
    for (const auto& [k, v] : headers)
        if (SameName(k, name)) return v;
    return {};
}

bool HttpRequest::has_header(std::string_view name) const {
    for (const auto& [k, v] : headers)
        if (SameName(k, name)) return true;
    return false;
}

bool HttpRequest::has_param(std::string_view name) const {
    bool found = false;
    ForEachParam(query, [&](std::string_view k, std::string_view) {
        // The name is decoded before comparing, so "my%20key" and "my+key" both match "my key".
        found = PercentDecode(k, true) == name;
        return found;
    });
    return found;
}

std::string HttpRequest::get_param_value(std::string_view name) const {
    std::string value;
    ForEachParam(query, [&](std::string_view k, std::string_view v) {
        if (PercentDecode(k, true) != name) return false;
        value = PercentDecode(v, true);
        return true;
    });
    return value;
}

// Replaces an existing Content-Type in place, whatever its case, so that the answer does not carry
// two.
void HttpResponse::set_content(std::string content, std::string contentType) {
    body = std::move(content);
    for (auto& [k, v] : headers)
        if (SameName(k, "Content-Type")) {
            v = std::move(contentType);
            return;
        }
    headers.emplace_back("Content-Type", std::move(contentType));
}

// ---- parsing -------------------------------------------------------------------------

namespace {

// Fills an HttpRequest straight from the parser's callbacks; counts header lines, since the
// parser itself bounds only their total size.
class RequestParser final : public http::basic_parser<true> {
public:
    RequestParser(HttpRequest& req, const HttpLimits& limits)
        : req_(req), maxHeaders_(limits.maxHeaderCount) {
        // header_limit() takes 32 bits. Without the clamp a limit of 4294967296 would wrap to 0
        // and refuse every request.
        header_limit((std::uint32_t)std::min<std::size_t>(limits.maxHeaderBytes, UINT32_MAX));
        body_limit(limits.maxBodyBytes);
        eager(true);
    }
    bool TooManyHeaders() const { return tooManyHeaders_; }

private:
    void on_request_impl(http::verb, beast::string_view method, beast::string_view target, int,
                         error_code&) override {
        req_.method.assign(method.data(), method.size());
        // Splits at the first '?': "/a?x=1?y" gives path "/a" and query "x=1?y". Neither part is
        // decoded here; the parameter lookups decode names and values when asked.
        std::string_view t(target.data(), target.size());
        auto q = t.find('?');
        req_.path.assign(t.substr(0, q));
        if (q != std::string_view::npos) req_.query.assign(t.substr(q + 1));
    }
    // basic_parser<true> parses requests, so this is here to satisfy the pure virtual.
    void on_response_impl(int, beast::string_view, int, error_code& ec) override {
        ec = http::error::bad_method;
    }
    void on_field_impl(http::field, beast::string_view name, beast::string_view value,
                       error_code& ec) override {
        // Checked before appending, so `headers` never grows past the limit: with a limit of 100,
        // the 101st line fails. The error ends the read, and OnReadError answers it with 431.
        if (req_.headers.size() >= maxHeaders_) {
            tooManyHeaders_ = true;
            ec = http::error::header_limit;
            return;
        }
        req_.headers.emplace_back(std::string(name.data(), name.size()),
                                  std::string(value.data(), value.size()));
    }
    void on_header_impl(error_code&) override {}
    void on_body_init_impl(const boost::optional<std::uint64_t>& length, error_code&) override {
        if (length) req_.body.reserve((std::size_t)*length);  // already within the body limit
    }
    // The returned count tells the parser how much was consumed; a smaller one would leave bytes
    // to be offered again. Chunked bodies take the same route through on_chunk_body_impl, so
    // `body` ends up joined either way.
    std::size_t on_body_impl(beast::string_view s, error_code&) override {
        req_.body.append(s.data(), s.size());
        return s.size();
    }
    void on_chunk_header_impl(std::uint64_t, beast::string_view, error_code&) override {}
    std::size_t on_chunk_body_impl(std::uint64_t, beast::string_view s, error_code&) override {
        req_.body.append(s.data(), s.size());
        return s.size();
    }
    void on_finish_impl(error_code&) override {}

    HttpRequest& req_;
    std::size_t maxHeaders_;
    bool tooManyHeaders_ = false;
};

// The status line, the headers and `body` into `out`; the shared part and `bodyEnd` are sent after it.
void Serialize(const HttpResponse& res, bool withBody, bool close, std::string& out) {
    auto reason = http::obsolete_reason(http::int_to_status((unsigned)res.status));
    std::size_t size = 64 + (withBody ? res.body.size() : 0);
    for (const auto& [k, v] : res.headers) size += k.size() + v.size() + 4;
    out.clear();
    out.reserve(size);
    char number[24];
    out += "HTTP/1.1 ";
    out.append(number, (std::size_t)std::snprintf(number, sizeof number, "%d", res.status));
    out += ' ';
    out.append(reason.data(), reason.size());
    out += "\r\n";
    for (const auto& [k, v] : res.headers) {
        out += k;
        out += ": ";
        out += v;
        out += "\r\n";
    }
    // Written even when `withBody` is false: the answer to HEAD announces the length that GET
    // would have.
    out += "Content-Length: ";
    out.append(number, (std::size_t)std::snprintf(number, sizeof number, "%zu", res.body_size()));
    out += close ? "\r\nConnection: close\r\n\r\n" : "\r\n\r\n";
    if (withBody) out += res.body;
}

// After refusing a request the connection reads and drops what the client still sends, up to
// this much and for at most this long, so the refusal is not lost to a reset.
constexpr std::size_t kLingerBytes = 4 << 20;
constexpr auto kLingerTime = std::chrono::milliseconds(2000);
// Buffer capacity a connection may keep between requests; ReadRequest gives back anything larger.
constexpr std::size_t kKeptBuffer = 16384;

}  // namespace

// ---- transport -----------------------------------------------------------------------

class Connection;

// One event loop with the connections it serves. `guard` keeps run() from returning while the loop
// has nothing to do; once `stopping` is set, it is released when the last connection has gone, and
// the loop's thread can end.
struct IoContext {
    asio::io_context ioc{1};
    std::optional<asio::executor_work_guard<asio::io_context::executor_type>> guard;
    std::unordered_set<Connection*> connections;  // touched only on this context's thread
    bool stopping = false;
};

// Owns the loops, the worker pool and the acceptor. `contexts_` is declared before `acceptor_` and
// `retryTimer_`, so those two, which use the first context, are destroyed before it.
class HttpTransport::Impl {
public:
    Impl(HttpLimits limits, Service service)
        : limits_(limits),
          service_(std::move(service)),
          pool_((std::size_t)std::max(1, limits.workerThreads)) {
        // At least one context, whatever the limits say, because the acceptor, the retry timer and
        // Run() use contexts_[0].
        int n = std::max(1, limits_.ioThreads);
        for (int i = 0; i < n; ++i) {
            contexts_.push_back(std::make_unique<IoContext>());
            contexts_.back()->guard.emplace(contexts_.back()->ioc.get_executor());
        }
        acceptor_.emplace(contexts_[0]->ioc);
        retryTimer_.emplace(contexts_[0]->ioc);
    }

    int Bind(const std::string& host, int port) {
        error_code ec;
        auto address = asio::ip::make_address(host, ec);
        if (ec) {
            // A name rather than an address: the first address it resolves to.
            tcp::resolver resolver(contexts_[0]->ioc);
            auto found = resolver.resolve(host, std::to_string(port), ec);
            if (ec || found.empty()) throw std::runtime_error("cannot resolve " + host);
            address = found.begin()->endpoint().address();
        }
        tcp::endpoint at(address, (unsigned short)port);
        // Each step runs only if those before it left `ec` clear, so the first failure is the one
        // reported.
        acceptor_->open(at.protocol(), ec);
        if (!ec) acceptor_->set_option(tcp::acceptor::reuse_address(true), ec);
        if (!ec) acceptor_->bind(at, ec);
        // Bursts of connections wait in the kernel's queue rather than being dropped and retried.
        if (!ec) acceptor_->listen(asio::socket_base::max_listen_connections, ec);
        if (ec)
            throw std::runtime_error("cannot listen on " + host + ":" + std::to_string(port) + ": " +
                                     ec.message());
        // Each connection holds a descriptor: keep the cap below what the process may open.
        rlimit nofile{};
        if (getrlimit(RLIMIT_NOFILE, &nofile) == 0 && nofile.rlim_cur != RLIM_INFINITY) {
            // Leaves 128 descriptors for everything else: a limit of 1024 gives room for 896
            // connections. At 128 or less the subtraction would reach zero or wrap around, so 16
            // is used.
            std::size_t room = nofile.rlim_cur > 128 ? (std::size_t)nofile.rlim_cur - 128 : 16;
            if (limits_.maxConnections > room) {
                std::fprintf(stderr, "vesko-server: at most %zu connections (open-file limit %llu)\n", room,
                             (unsigned long long)nofile.rlim_cur);
                limits_.maxConnections = room;
            }
        }
        // Asked from the socket instead of returning `port`, because with port 0 the system picks
        // the number.
        return acceptor_->local_endpoint().port();
    }

    // Queues the first accept, then runs the first context on the calling thread and the others on
    // threads of their own. It returns once each loop has run out of work, which takes Stop():
    // until then the guards hold the loops open.
    void Run() {
        Accept();
        std::vector<std::thread> threads;
        for (std::size_t i = 1; i < contexts_.size(); ++i)
            threads.emplace_back([c = contexts_[i].get()] { c->ioc.run(); });
        contexts_[0]->ioc.run();
        for (auto& t : threads) t.join();
        pool_.join();
    }

    // Just posts the work and returns, so connections may still be open afterwards. The posts keep
    // the acceptor, the timer and the connection sets on the threads that own them.
    void Stop() {
        asio::post(contexts_[0]->ioc, [this] {
            error_code ignored;
            acceptor_->close(ignored);
            retryTimer_->cancel();
        });
        for (auto& c : contexts_) asio::post(c->ioc, [this, ctx = c.get()] { StopContext(*ctx); });
    }

    void StopContext(IoContext& ctx);
    void Accept();
    // The last step of Close(), on the context's thread. When stopping, the connection that
    // empties the set also releases the guard.
    void Forget(IoContext& ctx, Connection* c, bool counted) {
        ctx.connections.erase(c);
        if (counted) open_.fetch_sub(1, std::memory_order_relaxed);
        if (ctx.stopping && ctx.connections.empty()) ctx.guard.reset();
    }

    HttpLimits limits_;
    Service service_;
    asio::thread_pool pool_;
    std::vector<std::unique_ptr<IoContext>> contexts_;
    std::optional<tcp::acceptor> acceptor_;
    std::optional<asio::steady_timer> retryTimer_;
    std::size_t next_ = 0;
    // Relaxed ordering is enough for both counters: they are limits, and no other data is
    // published through them.
    std::atomic<std::size_t> open_{0};      // connections counted against the cap
    std::atomic<std::size_t> refusing_{0};  // connections being told the server is full
};

// One client connection, kept alive by the shared_ptr that each pending handler captures. It loops
// through ReadRequest, OnHeader, ReadBody if needed, Dispatch and Respond, then back to
// ReadRequest or on to Close. Its members belong to the context's thread, with one exception:
// during Handling a worker may use `req_`, which works because no read is pending then.
class Connection : public std::enable_shared_from_this<Connection> {
public:
    Connection(HttpTransport::Impl& t, IoContext& ctx, tcp::socket socket, bool counted)
        : t_(t), ctx_(ctx), socket_(std::move(socket)), timer_(ctx.ioc), counted_(counted) {}

    // Separate from the constructor because shared_from_this() works only once a shared_ptr owns
    // the object. Registering comes first, so that StopContext can find the connection and Close()
    // has an entry to remove.
    void Start() {
        ctx_.connections.insert(this);
        error_code ec;
        auto remote = socket_.remote_endpoint(ec);
        if (!ec) remote_ = remote.address().to_string();
        socket_.set_option(tcp::no_delay(true), ec);
        // Stop may have run between the accept and this posted call.
        if (ctx_.stopping) return Close();
        if (!counted_) return Refuse(503);
        ReadRequest();
    }

    // On stop: a connection waiting for a request goes now, one being answered after its answer.
    void StopIfWaiting() {
        if (phase_ == Phase::Reading) {
            error_code ignored;
            socket_.cancel(ignored);
        } else if (phase_ == Phase::Lingering) {
            Close();
        }
    }

private:
    enum class Phase { Reading, Handling, Writing, Lingering, Closed };

    // Keeps at most one wait pending. Say the timer is armed for second 10 and the deadline moves
    // to 25: at 10 OnTimer finds time left and waits again until 25, so a new deadline costs no
    // cancel.
    void SetDeadline(Clock::duration d) {
        deadline_ = Clock::now() + d;
        if (timerArmed_) return;  // it fires at an earlier deadline, sees this one and waits again
        timerArmed_ = true;
        timer_.expires_at(deadline_);
        timer_.async_wait([self = shared_from_this()](error_code ec) { self->OnTimer(ec); });
    }
    // Leaves the timer armed; OnTimer sees the maximum and lets it lapse. Handlers therefore run
    // without a time limit.
    void ClearDeadline() { deadline_ = Clock::time_point::max(); }

    void OnTimer(error_code ec) {
        timerArmed_ = false;
        if (ec || phase_ == Phase::Closed || deadline_ == Clock::time_point::max()) return;
        if (Clock::now() < deadline_) {
            timerArmed_ = true;
            timer_.expires_at(deadline_);
            timer_.async_wait([self = shared_from_this()](error_code e) { self->OnTimer(e); });
            return;
        }
        // While reading, the expiry goes through the cancelled read, so that OnReadError can
        // choose between a 408 and a silent close. In the other phases there is no answer left to
        // give.
        if (phase_ == Phase::Reading) {
            timedOut_ = true;
            error_code ignored;
            socket_.cancel(ignored);
        } else {
            Close();
        }
    }

    void ReadRequest() {
        phase_ = Phase::Reading;
        timedOut_ = false;
        // An idle keep-alive connection should cost little: give back what a large request or answer took.
        if (buffer_.size() == 0 && buffer_.capacity() > kKeptBuffer) buffer_.shrink_to_fit();
        if (out_.capacity() > kKeptBuffer) std::string().swap(out_);
        // A parser serves one message and writes into `req_` by reference, so both start afresh,
        // `req_` first.
        req_ = HttpRequest{};
        req_.remote_addr = remote_;
        parser_.emplace(req_, t_.limits_);
        // Set once for the idle wait, the header and the body together; a client that sends a byte
        // now and then does not extend it.
        SetDeadline(t_.limits_.requestTime);
        http::async_read_header(
            socket_, buffer_, *parser_,
            [self = shared_from_this()](error_code ec, std::size_t) { self->OnHeader(ec); });
    }

    void OnHeader(error_code ec) {
        if (ec) return OnReadError(ec);
        // True for a request without a body, such as a plain GET; there is nothing more to read.
        if (parser_->is_done()) return Dispatch();
        if (SameName(req_.get_header_value("Expect"), "100-continue")) {
            // The client holds its body back until it sees this line, so the write has to finish
            // before ReadBody starts. The array is static because the write outlives this call,
            // and the size drops the terminating zero.
            static const char kContinue[] = "HTTP/1.1 100 Continue\r\n\r\n";
            return asio::async_write(socket_, asio::buffer(kContinue, sizeof kContinue - 1),
                                     [self = shared_from_this()](error_code e, std::size_t) {
                                         if (e) return self->OnReadError(e);
                                         self->ReadBody();
                                     });
        }
        ReadBody();
    }

    void ReadBody() {
        http::async_read(socket_, buffer_, *parser_, [self = shared_from_this()](error_code ec, std::size_t) {
            if (ec) return self->OnReadError(ec);
            self->Dispatch();
        });
    }

    // Chooses between a refusal and a plain close. The time-out and the stop are tested first
    // because both arrive as a cancelled read and only the flags tell them apart.
    void OnReadError(error_code ec) {
        if (phase_ == Phase::Closed) return;
        bool started = parser_ && parser_->got_some();
        // An idle keep-alive connection that has sent nothing of a next request is closed
        // silently; one cut off in the middle gets a 408.
        if (timedOut_) return started ? Refuse(408) : Close();
        if (ctx_.stopping) return Close();
        if (ec == http::error::header_limit || ec == http::error::buffer_overflow) return Refuse(431);
        if (ec == http::error::body_limit) return Refuse(413);
        // Other parser errors mean malformed HTTP. end_of_stream and partial_message are excluded
        // because they mean the client closed, between requests or inside one.
        if (ec.category() == make_error_code(http::error::end_of_stream).category() &&
            ec != http::error::end_of_stream && ec != http::error::partial_message)
            return Refuse(400);
        Close();  // the client went away
    }

    // Offers the request in turn to `handleLater`, which may answer at any later time, to
    // `answersFromMemory`, which has it handled right here, and otherwise to the worker pool.
    // `keepAlive_` and `head_` are stored now for Respond.
    void Dispatch() {
        phase_ = Phase::Handling;
        ClearDeadline();
        keepAlive_ = parser_->keep_alive();
        head_ = req_.method == "HEAD";
        if (t_.service_.handleLater) {
            // Lets the first answer through and drops the rest, also across threads and copies of
            // the callback. If the service replies and then throws, the 500 below is ignored.
            auto once = std::make_shared<std::atomic<bool>>(false);
            HttpReply reply = [self = shared_from_this(), once](HttpResponse res) {
                if (once->exchange(true)) return;
                auto& ioc = self->ctx_.ioc;
                // Posted even when called on the right thread, so Respond never runs inside the
                // service's own call.
                asio::post(ioc, [self = std::move(self), res = std::move(res)]() mutable {
                    self->Respond(res, false);
                });
            };
            bool taken = false;
            try {
                taken = t_.service_.handleLater(req_, reply);
            } catch (const std::exception& e) {
                std::fprintf(stderr, "vesko-server: %s %s failed: %s\n", req_.method.c_str(),
                             req_.path.c_str(), e.what());
                HttpResponse res;
                res.status = 500;
                reply(std::move(res));
                return;
            }
            // When `handleLater` returns false the request goes on to the paths below, so the
            // service must not also use `reply`: `once` does not cover them.
            if (taken) return;
        }
        if (t_.service_.answersFromMemory && t_.service_.answersFromMemory(req_)) {
            HttpResponse res;
            // Runs on the I/O thread, so a handler that blocks here holds up the other connections
            // of this context.
            Handle(res);
            return Respond(res, false);
        }
        asio::post(t_.pool_, [self = shared_from_this()]() mutable {
            auto res = std::make_shared<HttpResponse>();
            self->Handle(*res);
            // The last reference goes back with the answer, so the connection ends on its own thread.
            auto& ioc = self->ctx_.ioc;
            // `ioc` is fetched beforehand because the capture empties `self`, and the order in
            // which call arguments are evaluated is not fixed.
            asio::post(ioc, [self = std::move(self), res = std::move(res)] { self->Respond(*res, false); });
        });
    }

    void Handle(HttpResponse& res) {
        try {
            t_.service_.handle(req_, res);
        } catch (const std::exception& e) {
            std::fprintf(stderr, "vesko-server: %s %s failed: %s\n", req_.method.c_str(), req_.path.c_str(),
                         e.what());
            // Starts over, so headers or body set before the exception do not leak into the 500.
            res = HttpResponse{};
            res.status = 500;
        }
    }

    void Respond(HttpResponse& res, bool refusal) {
        if (phase_ == Phase::Closed) return;
        bool close = refusal || !keepAlive_ || ctx_.stopping;
        // Comes before the moves below because it asks `res` for the length of the full body.
        Serialize(res, !head_, close, out_);
        // For HEAD both stay empty, as the previous write left them, and just the header block
        // goes out.
        if (!head_) {
            outShared_ = std::move(res.sharedBody);
            outEnd_ = std::move(res.bodyEnd);
        }
        phase_ = Phase::Writing;
        SetDeadline(t_.limits_.requestTime);
        // Sent in one gathered write, so the shared body is not copied. The buffers only point at
        // `out_`, `outShared_` and `outEnd_`, which must stay untouched until the write completes;
        // an unset middle piece sends nothing.
        std::array<asio::const_buffer, 3> pieces{asio::buffer(out_), asio::const_buffer(),
                                                 asio::buffer(outEnd_)};
        if (outShared_) pieces[1] = asio::buffer(*outShared_);
        asio::async_write(socket_, pieces,
                          [self = shared_from_this(), close, refusal](error_code ec, std::size_t) {
                              self->outShared_.reset();
                              self->outEnd_.clear();
                              if (ec || self->phase_ == Phase::Closed) return self->Close();
                              if (refusal) return self->Linger();
                              // `stopping` is asked again because Stop may have come while the
                              // answer was being written.
                              if (close || self->ctx_.stopping) return self->Close();
                              self->ReadRequest();
                          });
    }

    void Refuse(int status) {
        HttpResponse res;
        res.status = status;
        // If the service fails to fill in the refusal, the answer still goes out with whatever has
        // been set.
        try {
            t_.service_.refuse(status, req_, res);
        } catch (const std::exception&) {
        }
        // The refused request never reached Dispatch, so `head_` may be left over from an earlier
        // HEAD on this connection and would suppress the body.
        head_ = false;
        Respond(res, true);
    }

    void Linger() {
        phase_ = Phase::Lingering;
        error_code ignored;
        // Ends the sending side only: the client sees the end of the answer, while its remaining
        // bytes can still be read.
        socket_.shutdown(tcp::socket::shutdown_send, ignored);
        SetDeadline(std::min<Clock::duration>(kLingerTime, t_.limits_.requestTime));
        // Allocated here so that connections that are never refused do not carry these 16 KiB.
        if (!scratch_) scratch_ = std::make_unique<std::array<char, 16384>>();
        DrainSome();
    }

    void DrainSome() {
        socket_.async_read_some(
            asio::buffer(*scratch_), [self = shared_from_this()](error_code ec, std::size_t n) {
                self->drained_ += n;
                // Ends when the client closes, when the connection was closed meanwhile, or once
                // more than 4 MiB have been dropped.
                if (ec || self->phase_ != Phase::Lingering || self->drained_ > kLingerBytes)
                    return self->Close();
                self->DrainSome();
            });
    }

    // Runs its body once, so the counters drop once. Closing the socket makes pending operations
    // complete; their handlers still hold the object and find the phase Closed. An uncounted
    // connection gives back the `refusing_` slot that Accept took, a counted one its `open_` slot
    // through Forget.
    void Close() {
        if (phase_ == Phase::Closed) return;
        phase_ = Phase::Closed;
        error_code ignored;
        socket_.close(ignored);
        timer_.cancel();
        if (!counted_) t_.refusing_.fetch_sub(1, std::memory_order_relaxed);
        t_.Forget(ctx_, this, counted_);
    }

    HttpTransport::Impl& t_;
    IoContext& ctx_;
    tcp::socket socket_;
    asio::steady_timer timer_;
    bool counted_;
    std::string remote_;
    beast::flat_buffer buffer_;
    HttpRequest req_;
    std::optional<RequestParser> parser_;
    std::string out_;
    std::shared_ptr<const std::string> outShared_;
    std::string outEnd_;
    std::unique_ptr<std::array<char, 16384>> scratch_;
    std::size_t drained_ = 0;
    Phase phase_ = Phase::Reading;
    Clock::time_point deadline_ = Clock::time_point::max();
    bool timerArmed_ = false;
    bool timedOut_ = false;
    bool keepAlive_ = true;
    bool head_ = false;
};

void HttpTransport::Impl::StopContext(IoContext& ctx) {
    ctx.stopping = true;
    // Copied because StopIfWaiting may close a connection, which erases it from the set during the
    // loop.
    std::vector<Connection*> waiting(ctx.connections.begin(), ctx.connections.end());
    for (Connection* c : waiting) c->StopIfWaiting();
    if (ctx.connections.empty()) ctx.guard.reset();
}

// Takes one connection and queues the next accept, so one accept is pending at a time. The context
// is picked beforehand, in turn (0, 1, 2, 0 with three), because the new socket is created on it.
// The callback runs on the first context's thread, and a closed acceptor ends the chain.
void HttpTransport::Impl::Accept() {
    IoContext& target = *contexts_[next_];
    next_ = (next_ + 1) % contexts_.size();
    acceptor_->async_accept(target.ioc, [this, &target](error_code ec, tcp::socket socket) {
        if (ec == asio::error::operation_aborted || !acceptor_->is_open()) return;
        if (ec) {
            // Out of descriptors or a connection reset before it was taken: try again shortly.
            retryTimer_->expires_after(std::chrono::milliseconds(50));
            retryTimer_->async_wait([this](error_code e) {
                if (!e && acceptor_->is_open()) Accept();
            });
            return;
        }
        // fetch_add returns the count before this connection: with a cap of 100, a previous 99 is
        // admitted as the hundredth, while a previous 100 is not and the addition is taken back.
        bool counted = open_.fetch_add(1, std::memory_order_relaxed) < limits_.maxConnections;
        if (!counted) {
            open_.fetch_sub(1, std::memory_order_relaxed);
            // Tell a bounded number of them why; beyond that, just close.
            if (refusing_.fetch_add(1, std::memory_order_relaxed) >= 256) {
                // Returning destroys `socket`, which closes it without an answer.
                refusing_.fetch_sub(1, std::memory_order_relaxed);
                Accept();
                return;
            }
        }
        auto c = std::make_shared<Connection>(*this, target, std::move(socket), counted);
        // Posted because the set of connections may be touched only on the target's thread; the
        // captured pointer keeps the connection alive until then.
        asio::post(target.ioc, [c] { c->Start(); });
        Accept();
    });
}

HttpTransport::HttpTransport(HttpLimits limits, Service service)
    : impl_(std::make_unique<Impl>(limits, std::move(service))) {}

// Defined here, where Impl is complete, as deleting it through a unique_ptr requires.
HttpTransport::~HttpTransport() = default;

int HttpTransport::Bind(const std::string& host, int port) {
    return impl_->Bind(host, port);
}

void HttpTransport::Run() {
    impl_->Run();
}

void HttpTransport::Stop() {
    impl_->Stop();
}

}  // namespace vesko::server

// Clients that send too much, too slowly or all at once: each is refused with its own
// status, costs nothing it did not ask for, and never keeps other players from being served.

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <thread>

#include "ServerTestSupport.h"
#include "server/Codec.h"

using namespace servertest;
using nlohmann::json;
using namespace std::chrono_literals;

namespace {

const char* kLogin = "/mini/login/login?dataVersion=0&gameVersion=1&newArchiveVersion=1";

// A plain TCP connection to the server on loopback, for requests no HTTP client would send.
class RawConnection {
public:
    explicit RawConnection(int port, bool blocking = true) {
        fd_ = ::socket(AF_INET, SOCK_STREAM | (blocking ? 0 : SOCK_NONBLOCK), 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_port = htons((uint16_t)port);
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        int r = ::connect(fd_, (sockaddr*)&a, sizeof a);
        if (r != 0 && !(errno == EINPROGRESS && !blocking)) throw std::runtime_error("cannot connect");
    }
    ~RawConnection() {
        if (fd_ >= 0) ::close(fd_);
    }
    RawConnection(const RawConnection&) = delete;
    RawConnection& operator=(const RawConnection&) = delete;
    int fd() const { return fd_; }

    // False once the server no longer takes bytes.
    bool Send(std::string_view data) {
        while (!data.empty()) {
            ssize_t n = ::send(fd_, data.data(), data.size(), MSG_NOSIGNAL);
            if (n <= 0) return false;
            data.remove_prefix((std::size_t)n);
        }
        return true;
    }
    bool Readable(std::chrono::milliseconds wait) {
        pollfd p{fd_, POLLIN, 0};
        return ::poll(&p, 1, (int)wait.count()) > 0;
    }
    // What the server has sent until it closed, or until `quiet` passed without a byte.
    std::string ReadToClose(std::chrono::milliseconds quiet = 3000ms) {
        std::string got;
        char buf[16384];
        while (Readable(quiet)) {
            ssize_t n = ::recv(fd_, buf, sizeof buf, 0);
            if (n <= 0) break;
            got.append(buf, (std::size_t)n);
        }
        return got;
    }
    // Neither closed by the server nor answered: it is still waiting for the rest of the request.
    bool StillWaiting() {
        char c;
        return !Readable(0ms) || ::recv(fd_, &c, 1, MSG_PEEK | MSG_DONTWAIT) < 0;
    }

private:
    int fd_ = -1;
};

int StatusOf(const std::string& answer) {
    if (answer.rfind("HTTP/1.1 ", 0) != 0 || answer.size() < 12) return 0;
    return std::stoi(answer.substr(9, 3));
}

json EnvelopeOf(const std::string& answer) {
    auto at = answer.find("\r\n\r\n");
    return at == std::string::npos ? json() : json::parse(answer.substr(at + 4), nullptr, false);
}

std::string IdentityLines(const Device& d) {
    return "umid: " + d.umid + "\r\nuuid: " + d.uuid + "\r\nopenid: " + d.openid +
           "\r\nchannel: " + d.channel + "\r\nplatform: " + d.platform + "\r\n";
}

}  // namespace

TEST(ServerHostileTransport, ChunkedBodiesAreHeldToTheBodyLimitAndNotStored) {
    ServerFixture f(R"({"maxBodyBytes": 65536})");
    Device d;
    struct Case {
        const char* name;
        std::size_t padding;
        int status;
    } cases[] = {{"small", 1000, 200}, {"over the limit", 8 << 20, 413}};
    for (const auto& k : cases) {
        RawConnection c(f.server().port());
        ASSERT_TRUE(c.Send(
            "POST /app/events/customEventsPro HTTP/1.1\r\nHost: 127.0.0.1\r\n" + IdentityLines(d) +
            "Content-Type: application/json\r\nTransfer-Encoding: chunked\r\nConnection: close\r\n\r\n"));
        auto chunk = [](const std::string& s) {
            char size[32];
            std::snprintf(size, sizeof size, "%zx\r\n", s.size());
            return size + s + "\r\n";
        };
        bool sending = c.Send(chunk(R"({"eventCode":"big","pad":")"));
        const std::string piece(16384, 'x');
        // Stops as soon as the server answers, as a client would once it is refused.
        for (std::size_t sent = 0; sending && sent < k.padding && !c.Readable(0ms); sent += piece.size())
            sending = c.Send(chunk(piece.substr(0, std::min(piece.size(), k.padding - sent))));
        if (sending && !c.Readable(0ms)) c.Send(chunk("\"}") + "0\r\n\r\n");
        std::string answer = c.ReadToClose();
        EXPECT_EQ(StatusOf(answer), k.status) << k.name << ": " << answer.substr(0, 200);
        EXPECT_EQ(EnvelopeOf(answer)["code"], k.status) << k.name;
    }
    EXPECT_EQ(Body(f.Client().Get(kLogin, d.Headers()))["code"], 200);
    f.server().Stop();
    auto stored = f.db.Open()->Events("app/events/customEventsPro", 10);
    ASSERT_EQ(stored.size(), 1u);  // only the small one
    EXPECT_LT(stored[0].body.size(), 2000u);
}

TEST(ServerHostileTransport, TooManyOrTooLargeHeadersGet431) {
    ServerFixture f;
    Device d;
    std::string many, some;
    for (int i = 0; i < 10000; ++i) many += "X-Pad-" + std::to_string(i) + ": 1\r\n";
    for (int i = 0; i < 150; ++i) some += "X-Pad-" + std::to_string(i) + ": 1\r\n";
    struct Case {
        const char* name;
        std::string lines;
    } cases[] = {
        {"10 000 headers", many},
        {"150 short headers", some},
        {"one header of 64 KiB", "X-Pad: " + std::string(65536, 'p') + "\r\n"},
    };
    for (const auto& k : cases) {
        RawConnection c(f.server().port());
        c.Send("GET " + std::string(kLogin) + " HTTP/1.1\r\nHost: 127.0.0.1\r\n" + IdentityLines(d) +
               k.lines + "\r\n");
        std::string answer = c.ReadToClose();
        EXPECT_EQ(StatusOf(answer), 431) << k.name << ": " << answer.substr(0, 200);
        EXPECT_EQ(EnvelopeOf(answer)["code"], 431) << k.name;
    }
    EXPECT_EQ(Body(f.Client().Get(kLogin, d.Headers()))["code"], 200);
}

TEST(ServerHostileTransport, SlowClientsHoldNoWorkerAndAreCutOffWith408) {
    // Fewer workers than slow clients, and a short bound on the time a request may take.
    ServerFixture f(R"({"threads": 4, "requestTimeoutMs": 1500})");
    Device d;
    RawConnection idle(f.server().port());
    std::vector<std::unique_ptr<RawConnection>> slowHeaders, slowBodies;
    for (int i = 0; i < 12; ++i) {
        slowHeaders.push_back(std::make_unique<RawConnection>(f.server().port()));
        ASSERT_TRUE(slowHeaders.back()->Send("GET " + std::string(kLogin) + " HTTP/1.1\r\n"));
    }
    for (int i = 0; i < 4; ++i) {
        slowBodies.push_back(std::make_unique<RawConnection>(f.server().port()));
        ASSERT_TRUE(slowBodies.back()->Send(
            "POST /mini/events/adRecord HTTP/1.1\r\nHost: 127.0.0.1\r\n" + IdentityLines(d) +
            "Content-Type: application/json\r\nContent-Length: 100000\r\n\r\n{"));
    }
    // Each slow client sends a little more now and then, as a drip-feeding attacker does.
    std::atomic<bool> dripping{true};
    std::thread drip([&] {
        for (int n = 0; dripping && n < 40; ++n) {
            for (auto& c : slowHeaders) c->Send("X-Drip-" + std::to_string(n) + ": 1\r\n");
            for (auto& c : slowBodies) c->Send(" ");
            std::this_thread::sleep_for(200ms);
        }
    });
    std::this_thread::sleep_for(300ms);

    auto c = f.Client();
    c.set_read_timeout(3);
    auto login = c.Get(kLogin, d.Headers());
    // Answered while every slow client is still connected and unanswered.
    bool allWaiting = true;
    for (auto& s : slowHeaders) allWaiting = allWaiting && s->StillWaiting();
    for (auto& s : slowBodies) allWaiting = allWaiting && s->StillWaiting();
    ASSERT_TRUE(login);
    EXPECT_EQ(Body(login)["code"], 200);
    EXPECT_TRUE(allWaiting);

    for (auto* group : {&slowHeaders, &slowBodies})
        for (auto& s : *group) {
            std::string answer = s->ReadToClose(4000ms);
            EXPECT_EQ(StatusOf(answer), 408) << answer.substr(0, 200);
            EXPECT_EQ(EnvelopeOf(answer)["code"], 408);
        }
    // A connection that never sent a byte is let go at the same bound, without an answer.
    EXPECT_TRUE(idle.Readable(4000ms));
    EXPECT_EQ(idle.ReadToClose(), "");
    dripping = false;
    drip.join();
}

TEST(ServerHostileTransport, ABurstOfConnectionsIsAllAnswered) {
    ServerFixture f;
    constexpr int kConnections = 600;
    std::vector<std::unique_ptr<RawConnection>> burst;
    for (int i = 0; i < kConnections; ++i)
        burst.push_back(std::make_unique<RawConnection>(f.server().port(), false));
    const std::string request = "GET /healthz HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n\r\n";
    std::vector<bool> sent(kConnections, false);
    std::vector<std::string> answers(kConnections);
    std::vector<bool> done(kConnections, false);
    int finished = 0;
    // A client that waits for a dropped connection attempt to be retried gives up here.
    auto giveUp = std::chrono::steady_clock::now() + 2500ms;
    while (finished < kConnections && std::chrono::steady_clock::now() < giveUp) {
        std::vector<pollfd> fds;
        std::vector<int> which;
        for (int i = 0; i < kConnections; ++i)
            if (!done[i]) {
                fds.push_back({burst[i]->fd(), (short)(sent[i] ? POLLIN : POLLOUT), 0});
                which.push_back(i);
            }
        if (::poll(fds.data(), fds.size(), 50) <= 0) continue;
        for (std::size_t k = 0; k < fds.size(); ++k) {
            int i = which[k];
            if (fds[k].revents & (POLLERR | POLLHUP) && !(fds[k].revents & POLLIN)) {
                done[i] = true;
                ++finished;
            } else if (!sent[i] && (fds[k].revents & POLLOUT)) {
                sent[i] = burst[i]->Send(request);
            } else if (sent[i] && (fds[k].revents & POLLIN)) {
                char buf[4096];
                ssize_t n = ::recv(burst[i]->fd(), buf, sizeof buf, 0);
                if (n > 0) {
                    answers[i].append(buf, (std::size_t)n);
                } else {
                    done[i] = true;
                    ++finished;
                }
            }
        }
    }
    int ok = 0;
    for (const auto& a : answers) ok += StatusOf(a) == 200 && EnvelopeOf(a)["code"] == 200;
    EXPECT_EQ(ok, kConnections);
}

TEST(ServerHostileTransport, ConnectionsBeyondTheCapGet503UntilOneCloses) {
    ServerFixture f(R"({"maxConnections": 4})");
    Device d;
    std::vector<std::unique_ptr<RawConnection>> idle;
    for (int i = 0; i < 4; ++i) idle.push_back(std::make_unique<RawConnection>(f.server().port()));
    RawConnection extra(f.server().port());
    extra.Send("GET /healthz HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n");
    std::string answer = extra.ReadToClose();
    EXPECT_EQ(StatusOf(answer), 503) << answer.substr(0, 200);
    EXPECT_EQ(EnvelopeOf(answer)["code"], 503);
    for (auto& c : idle) EXPECT_TRUE(c->StillWaiting());

    idle.pop_back();
    // The server notices the close shortly; until then a new client may still be turned away.
    int code = 0;
    for (int attempt = 0; attempt < 50 && code != 200; ++attempt) {
        auto r = f.Client().Get(kLogin, d.Headers());
        if (r && r->status == 200) code = json::parse(r->body)["code"];
        if (code != 200) std::this_thread::sleep_for(20ms);
    }
    EXPECT_EQ(code, 200);
}

// Requests sent back to back on one connection: answers from memory (a board's list goes out
// as the cached text itself), a HEAD of the same, and a durable write answered after its
// sync each keep their own frame, in order.
TEST(ServerHostileTransport, BackToBackAnswersKeepTheirFramesAndOrder) {
    ServerFixture f;
    Device d;
    auto c = f.Client();
    json rank = {{"rankContents", vesko::server::Codec::Base64Encode(json{{"score", 40}}.dump())},
                 {"userName", "Amy"}};
    ASSERT_EQ(
        Body(c.Post("/mini/archives/saveRankArchive", d.Headers(), rank.dump(), "application/json"))["code"],
        200);
    const std::string board = "/mini/archives/getRankArchive?openId=x&paramId=1";
    ASSERT_EQ(Body(c.Get(board, d.Headers()))["code"], 200);  // the board is in memory from now on

    RawConnection raw(f.server().port());
    const std::string event = R"({"action":"show","advertId":"a","type":"reward"})";
    std::string head = "Host: 127.0.0.1\r\n" + IdentityLines(d);
    ASSERT_TRUE(raw.Send("GET " + board + " HTTP/1.1\r\n" + head + "\r\n" + "HEAD " + board +
                         " HTTP/1.1\r\n" + head + "\r\n" + "POST /mini/events/adRecord HTTP/1.1\r\n" + head +
                         "Content-Type: application/json\r\nContent-Length: " + std::to_string(event.size()) +
                         "\r\n\r\n" + event + "GET " + board + " HTTP/1.1\r\n" + head +
                         "Connection: close\r\n\r\n"));
    std::string stream = raw.ReadToClose();
    struct Expected {
        bool withBody;
        bool board;
    } expected[] = {{true, true}, {false, true}, {true, false}, {true, true}};
    std::size_t at = 0;
    std::string firstBody;
    for (const auto& e : expected) {
        auto end = stream.find("\r\n\r\n", at);
        ASSERT_NE(end, std::string::npos) << stream.substr(at);
        std::string headers = stream.substr(at, end - at);
        EXPECT_EQ(StatusOf(headers), 200) << headers;
        auto cl = headers.find("Content-Length: ");
        ASSERT_NE(cl, std::string::npos) << headers;
        std::size_t length = std::stoul(headers.substr(cl + 16));
        at = end + 4;
        if (!e.withBody) {
            EXPECT_EQ(length, firstBody.size());  // a HEAD tells the length it would send
            continue;
        }
        ASSERT_LE(at + length, stream.size());
        json body = json::parse(stream.substr(at, length), nullptr, false);
        ASSERT_FALSE(body.is_discarded()) << stream.substr(at, length);
        EXPECT_EQ(body["code"], 200);
        if (e.board) {
            EXPECT_EQ(body["data"]["rankList"].size(), 1u);
            EXPECT_EQ(body["data"]["rankList"][0]["userName"], "Amy");
            if (firstBody.empty()) firstBody = stream.substr(at, length);
        }
        at += length;
    }
    EXPECT_EQ(at, stream.size());
    EXPECT_EQ(f.db.Open()->Events("mini/events/adRecord", 10).size(), 1u);
}

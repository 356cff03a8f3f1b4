/*
 * Answers the game's HTTP API: it checks each request, calls the store and wraps most results in a
 * JSON envelope {code, msg, data}. The transport hands a request to Dispatch, which catches
 * failures and logs, and Route, which finds the handler by exact path. Handlers check identity
 * headers first where they need a player, then the input, and only then call PlayerOf and the
 * store. AfterWrite lets a slow write answer from the store's thread instead of the I/O thread.
 * Thread-local variables carry the envelope code, start time and deferred state between these
 * steps, so each must be set on the thread that reads it.
 */
#include "server/ApiServer.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <fstream>
#include <functional>
#include <future>
#include <sstream>

#include <nlohmann/json.hpp>

#include "server/Codec.h"
#include "server/IdentityNumber.h"

namespace vesko::server {

namespace {

using json = nlohmann::json;
using ojson = nlohmann::ordered_json;

// The envelope code of the answer being written on this thread, and when its request
// was routed, for the access log.
thread_local int tlsCode = 0;
thread_local std::chrono::steady_clock::time_point tlsStart;

// Set while a request taken on the I/O thread runs: its durable write answers through `reply`
// once the write is synced, rather than holding the thread until then.
struct LaterAnswer {
    // Refers to the caller's reply and is valid only while HandleLater runs, so AfterWrite takes a
    // copy before it hands the answer to another thread.
    const HttpReply& reply;
    // Set by AfterWrite once the store's callback owns the answer. From then on Dispatch must not
    // log and HandleLater must not reply, or one request would be logged or answered twice.
    bool deferred = false;
};
// Null whenever no HandleLater call is running on this thread, which is how AfterWrite knows that
// it may block.
thread_local LaterAnswer* tlsLater = nullptr;

// Turns text into a quoted JSON string. Bytes that are not valid UTF-8 become the replacement
// character; with the default handler dump would throw, and a bad byte in a client's text would
// turn a refusal into a 500.
std::string Quote(const std::string& s) {
    return json(s).dump(-1, ' ', false, json::error_handler_t::replace);
}

// Builds the envelope by joining text, so `dataJson` must already be valid JSON: plain text has to
// pass through Quote first. Empty `dataJson` leaves the data member out. The code is also kept in
// tlsCode, where Log picks it up on the same thread.
void Answer(HttpResponse& res, int code, const std::string& msg, const std::string& dataJson = {},
            int httpStatus = 200) {
    std::string body = "{\"code\":" + std::to_string(code) + ",\"msg\":" + Quote(msg);
    if (!dataJson.empty()) body += ",\"data\":" + dataJson;
    body += "}";
    res.status = httpStatus;
    res.set_content(body, "application/json; charset=utf-8");
    tlsCode = code;
}

// The envelope code for success is 200, the same number as the HTTP status but a separate field: a
// refusal through Refuse keeps HTTP status 200 and changes only the code.
void Ok(HttpResponse& res, const std::string& dataJson = {}) {
    Answer(res, 200, "success", dataJson);
}

// A refusal the client will read from the body: HTTP 200, a non-200 code and a message.
void Refuse(HttpResponse& res, int code, const std::string& msg) {
    Answer(res, code, msg);
}

// For answers the client does not read as an envelope (binary downloads, the BI endpoint): a 4xx status too.
void RefuseHttp(HttpResponse& res, int status, const std::string& msg) {
    // The status serves as the envelope code too, so the access log shows the same number in both
    // places.
    Answer(res, status, msg, {}, status);
}

// Malformed text gives nullopt instead of an exception, which Dispatch would answer with a 500.
// The text `null` is valid JSON and gives a value, so callers still have to test the kind they
// need.
std::optional<json> ParseJson(const std::string& text) {
    json j = json::parse(text, nullptr, false);
    if (j.is_discarded()) return std::nullopt;
    return j;
}

// An integer given as a JSON number or as decimal text.
std::optional<long long> AsInteger(const json& v) {
    if (v.is_number_integer()) return v.get<long long>();
    if (v.is_string()) {
        const std::string& s = v.get_ref<const std::string&>();
        // Eighteen characters hold at most 18 digits, which stay below the 64-bit limit of about
        // 9.2e18, so std::stoll below cannot overflow.
        if (s.empty() || s.size() > 18) return std::nullopt;
        std::size_t i = s[0] == '-' ? 1 : 0;
        // A lone "-" is refused here. The digit test that follows also refuses "+5", " 5" and
        // "5.0", while "-12" and "007" pass as -12 and 7.
        if (i == s.size()) return std::nullopt;
        for (std::size_t k = i; k < s.size(); ++k)
            if (s[k] < '0' || s[k] > '9') return std::nullopt;
        return std::stoll(s);
    }
    return std::nullopt;
}

// For headers and query parameters: wrapping the text as a JSON string applies the same length and
// digit rules as for body fields. An absent header read as empty text gives nullopt.
std::optional<long long> AsInteger(const std::string& s) {
    return AsInteger(json(s));
}

std::optional<double> AsNumber(const json& v) {
    if (v.is_number()) return v.get<double>();
    if (v.is_string()) {
        const std::string& s = v.get_ref<const std::string&>();
        if (s.empty() || s.size() > 32) return std::nullopt;
        char* end = nullptr;
        double d = std::strtod(s.c_str(), &end);
        // The whole text must be used up, so "12abc" is refused, and so is text with a NUL inside,
        // where strtod stops early. "1e999" overflows to infinity and fails the finite test.
        if (end != s.c_str() + s.size() || !std::isfinite(d)) return std::nullopt;
        return d;
    }
    return std::nullopt;
}

// The local calendar day as one integer, year * 10000 + month * 100 + day, so that later days
// compare greater. tm_year counts from 1900 and tm_mon from 0: March is tm_mon 2 and adds 300.
int TodayYmd() {
    std::time_t t = std::time(nullptr);
    std::tm tm{};
    localtime_r(&t, &tm);
    return (tm.tm_year + 1900) * 10000 + (tm.tm_mon + 1) * 100 + tm.tm_mday;
}

// Used on text bound for the store or for a file path. PostgreSQL text cannot hold a NUL, and C
// file calls end a name at one, so callers refuse it with a clear message beforehand.
bool HoldsNul(const std::string& s) {
    return s.find('\0') != std::string::npos;
}

// At most `maxBytes` of `s`, never ending inside a UTF-8 character.
std::string CutUtf8(const std::string& s, std::size_t maxBytes) {
    if (s.size() <= maxBytes) return s;
    // s[n] is the first byte to be dropped. While it is a continuation byte (10xxxxxx), the cut
    // would split a character, so n steps back to that character's first byte. With bytes 61 C3 A9
    // and maxBytes 2, s[2] is A9, n becomes 1, s[1] is C3 and the loop stops, leaving just 61.
    std::size_t n = maxBytes;
    while (n > 0 && ((unsigned char)s[n] & 0xC0) == 0x80) --n;
    return s.substr(0, n);
}

// The envelope code of an archive entry whose value is not of the kind its type names.
constexpr int kArchiveKindMismatch = 422;

struct ArchiveProblem {
    int code;
    std::string msg;
};

// What an entry of type `t` needs its value to be, or null when `v` is that: a string
// for 0, a 32-bit integer for 1, a number within float range for 2. Other types name no
// kind and are kept as they come.
const char* KindMismatch(long long t, const json& v) {
    // The unsigned test in case 1 comes first because is_number_integer is also true for unsigned
    // values, and a huge one would not survive the conversion to long long. 2147483647 and
    // -2147483648 pass, 2147483648 does not, and 1.0 is refused because JSON parses it as a
    // floating-point number. The bound in case 2 is the largest finite float.
    switch (t) {
        case 0:
            return v.is_string() ? nullptr : "a string";
        case 1:
            if (v.is_number_unsigned())
                return v.get<unsigned long long>() <= 2147483647ull ? nullptr : "a 32-bit integer";
            if (v.is_number_integer()) {
                long long i = v.get<long long>();
                return i >= -2147483648ll && i <= 2147483647ll ? nullptr : "a 32-bit integer";
            }
            return "a 32-bit integer";
        case 2:
            return v.is_number() && std::fabs(v.get<double>()) <= 3.4028234663852886e38 ? nullptr
                                                                                        : "a number";
        default:
            return nullptr;
    }
}

// Checks the archive content: an object whose members are the JSON texts of entries
// {"t": 0|1|2, "k": .., "v": ..}, each value of the kind its type names. One bad entry
// refuses the whole upload, so a batch is stored whole or not at all.
std::optional<ArchiveProblem> CheckArchiveContent(const json& content,
                                                  std::map<std::string, std::string>& out) {
    // Each member's value is JSON text inside a string, so it is parsed a second time below. A
    // problem can be found after some entries were already copied to `out`; callers must not use
    // `out` unless nullopt comes back.
    if (!content.is_object()) return ArchiveProblem{400, "archive content must be a JSON object"};
    for (auto& [k, v] : content.items()) {
        if (k.empty() || k.size() > 256)
            return ArchiveProblem{400, "archive key \"" + CutUtf8(k, 64) + "\" is empty or too long"};
        if (HoldsNul(k)) return ArchiveProblem{400, "an archive key holds a NUL character"};
        if (!v.is_string())
            return ArchiveProblem{400, "archive entry \"" + k + "\" must be the JSON text of an entry"};
        auto entry = ParseJson(v.get<std::string>());
        if (!entry || !entry->is_object() || !entry->contains("t") || !(*entry)["t"].is_number_integer() ||
            !entry->contains("v"))
            return ArchiveProblem{400, "archive entry \"" + k + "\" is not an entry {t, k, v}"};
        const json& t = (*entry)["t"];
        // Any type past 2 names no kind; a huge unsigned one must not wrap into 0..2.
        const long long type = t.is_number_unsigned() ? (long long)std::min(t.get<unsigned long long>(), 3ull)
                                                      : t.get<long long>();
        // An unsigned type above 2 was clamped to 3, which KindMismatch accepts with any value, so
        // the clamped number never shows up in this message.
        if (const char* needed = KindMismatch(type, (*entry)["v"]))
            return ArchiveProblem{kArchiveKindMismatch, "archive entry \"" + k + "\" has t " +
                                                            std::to_string(type) + ", whose value must be " +
                                                            needed};
        // Keeps the entry's text exactly as the client sent it, not a re-serialised form, so
        // members other than t and v survive the round trip unread.
        out[k] = v.get<std::string>();
    }
    return std::nullopt;
}

// The request's headers as a JSON object for the stored event. Credentials and the connection's
// address fields are left out, compared in lower case so that "Cookie" and "cookie" are both
// dropped; the others keep their own spelling as member names. The event record carries the remote
// address in its own field.
std::string HeadersJson(const HttpRequest& req) {
    json h = json::object();
    for (const auto& [k, v] : req.headers) {
        std::string lower = k;
        for (auto& c : lower) c = (char)std::tolower((unsigned char)c);
        if (lower == "authorization" || lower == "cookie" || lower == "remote_addr" ||
            lower == "remote_port" || lower == "local_addr" || lower == "local_port")
            continue;
        h[k] = v;
    }
    return h.dump(-1, ' ', false, json::error_handler_t::replace);
}

// Returns the key that RealName's hashes depend on. A lost or changed key gives different hashes
// for the same number, so later results no longer match the ones already saved. An existing file
// is read up to the first white space, which drops the final newline written below.
std::string LoadOrCreateKey(const std::filesystem::path& file) {
    std::ifstream in(file);
    std::string key;
    if (in >> key && !key.empty()) return key;
    std::filesystem::create_directories(file.parent_path());
    key = Codec::RandomHex(32);
    // O_EXCL makes creation succeed for only one process, so two servers starting together cannot
    // each keep a key of their own. Mode 0600 limits the file to its owner. An empty file that
    // already exists also fails here and ends in the exception; it is not filled in.
    int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0600);
    if (fd < 0) {
        // Another process made it first: use theirs.
        std::ifstream again(file);
        if (again >> key && !key.empty()) return key;
        throw std::runtime_error("cannot create the identity hash key file " + file.string());
    }
    std::string line = key + "\n";
    // A short write counts as failure, and the fsync comes before the key is used, so that hashes
    // are not saved under a key that a power loss could take away.
    bool ok = ::write(fd, line.data(), line.size()) == (ssize_t)line.size() && ::fsync(fd) == 0;
    ::close(fd);
    if (!ok) throw std::runtime_error("cannot write the identity hash key file " + file.string());
    return key;
}

// Routes registers a POST path for each of these, and Event recovers the family from that path. A
// family added here gets Event's default rules: both umid and uuid are required and the body must
// be a JSON object.
const char* kEventFamilies[] = {
    "mini/events/levelRecord",
    "app/events/consumeOutputEvents",
    "app/events/customEventsPro",
    "mini/events/shareEvents",
    "mini/events/saveInviteeData",
    "mini/events/adRecord",
    "app/events/batchOutputConsumeRecord",
};

const std::string kTrackPrefix = "/v1/track/";

// The separator 0x1F keeps field borders apart: umid "ab" with channel "c" and umid "a" with
// channel "bc" give different keys. IdentityProblem refuses control characters, so no identity
// that reaches PlayerOf through IdentityOf can contain the separator. The I/O thread's lookups
// build keys before that check, but use them only to choose where a request runs.
std::string PlayerKey(const Identity& who) {
    return who.umid + '\x1f' + who.channel + '\x1f' + who.platform + '\x1f' + who.uuid + '\x1f' + who.openid;
}

std::string ContentTypeOf(const std::filesystem::path& file) {
    static const std::unordered_map<std::string, std::string> kTypes = {
        {".txt", "text/plain; charset=utf-8"},
        {".html", "text/html"},
        {".htm", "text/html"},
        {".json", "application/json"},
        {".css", "text/css"},
        {".js", "text/javascript"},
        {".jpg", "image/jpeg"},
        {".jpeg", "image/jpeg"},
        {".png", "image/png"},
        {".gif", "image/gif"},
        {".svg", "image/svg+xml"},
        {".webp", "image/webp"},
        {".ico", "image/x-icon"},
        {".mp3", "audio/mp3"},
        {".wav", "audio/wave"},
        {".zip", "application/zip"},
        {".gz", "application/gzip"},
        {".pdf", "application/pdf"},
    };
    // Only the last extension counts, in lower case: "a.tar.GZ" is looked up as ".gz". A name
    // without an extension, or with one not listed, is sent as plain bytes.
    std::string ext = file.extension().string();
    for (auto& c : ext) c = (char)std::tolower((unsigned char)c);
    auto it = kTypes.find(ext);
    return it != kTypes.end() ? it->second : "application/octet-stream";
}

}  // namespace

ApiServer::ApiServer(ServerSettings settings, std::unique_ptr<Store> store)
    : settings_(std::move(settings)),
      store_(std::move(store)),
      gameConfig_(settings_.gameConfigFile),
      accessLog_(settings_.accessLog) {
    locations_.Load(settings_.locations);
    // A key given in the settings wins, and then no key file is read or created.
    idHashKey_ = !settings_.idHashKey.empty() ? settings_.idHashKey
                                              : LoadOrCreateKey(settings_.dataRoot / "id-hash.key");
    if (!std::filesystem::is_directory(settings_.cdnRoot))
        throw std::runtime_error("the CDN folder " + settings_.cdnRoot.string() + " does not exist");
    // The boards must exist before WatchScores is called, as both of its callbacks use boards_.
    boards_ = std::make_unique<BoardCache>(*store_, settings_.boardSize);
    // Scores other processes save reach the boards through the store.
    if (store_->Shared())
        store_->WatchScores({[this](const std::string& umid, const std::string& key, const ScoreRow& row) {
                                 boards_->Apply(umid, key, row);
                             },
                             [this] { boards_->Forget(); }});
    // Runs last because it creates the transport, whose callbacks reach into the members set up
    // above. Bind, Run and Stop rely on http_ existing once construction is done.
    Routes();
}

ApiServer::~ApiServer() = default;

int ApiServer::Bind() {
    return http_->Bind(settings_.listenHost, settings_.listenPort);
}

void ApiServer::Run() {
    http_->Run();
    // Reached once the transport's Run has returned, so that the lines logged during serving are
    // flushed before the caller goes on.
    accessLog_.Flush();
}

void ApiServer::Stop() {
    http_->Stop();
}

void ApiServer::Routes() {
    HttpLimits limits;
    limits.ioThreads = settings_.ioThreads;
    limits.workerThreads = settings_.threads;
    limits.requestTime = std::chrono::milliseconds(settings_.requestTimeoutMs);
    limits.maxHeaderBytes = settings_.maxHeaderBytes;
    limits.maxHeaderCount = settings_.maxHeaderCount;
    limits.maxBodyBytes = settings_.maxBodyBytes;
    limits.maxConnections = settings_.maxConnections;
    HttpTransport::Service service;
    service.handle = [this](const HttpRequest& req, HttpResponse& res) { Dispatch(req, res); };
    service.answersFromMemory = [this](const HttpRequest& req) { return AnswersFromMemory(req); };
    // Set only when the store can finish writes on its own after the call returns. Without it,
    // writes go through AfterWrite's waiting branch.
    if (store_->WritesRunAhead())
        service.handleLater = [this](const HttpRequest& req, const HttpReply& reply) {
            return HandleLater(req, reply);
        };
    service.refuse = [this](int status, const HttpRequest& req, HttpResponse& res) {
        RefuseRequest(status, req, res);
    };
    http_ = std::make_unique<HttpTransport>(limits, std::move(service));

    gets_["/healthz"] = &ApiServer::Health;
    gets_["/mini/login/login"] = &ApiServer::Login;
    gets_["/tool/time"] = &ApiServer::Time;
    posts_["/mini/archives/saveArchives"] = &ApiServer::SaveArchivesJson;
    posts_["/mini/archives/mongoSaveArchives"] = &ApiServer::SaveArchivesGzip;
    gets_["/mini/archives/getArchivesCategory"] = &ApiServer::GetArchivesJson;
    gets_["/mini/archives/mongoGetArchives"] = &ApiServer::GetArchivesGzip;
    posts_["/mini/archives/saveRankArchive"] = &ApiServer::SaveRank;
    gets_["/mini/archives/getRankArchive"] = &ApiServer::GetRank;
    gets_["/mini/archives/getProvinceByIp"] = &ApiServer::Province;
    for (const char* family : kEventFamilies) posts_[std::string("/") + family] = &ApiServer::Event;
    posts_["/app/antiAddiction/authenticationCheck"] = &ApiServer::RealName;
    posts_["/mini/subscribe/subscribeMessage"] = &ApiServer::Subscribe;
    posts_["/mini/subscribe/cancelSubscribe"] = &ApiServer::CancelSubscribe;
}

void ApiServer::Route(const HttpRequest& req, HttpResponse& res) {
    // A decoded NUL would end a file name early: "a.txt%00.jpg" would serve a.txt as an image.
    if (HoldsNul(PercentDecode(req.path, false)))
        return Answer(res, 400, "the path holds a NUL character", {}, 400);
    // HEAD shares the GET table. Any other method also lands on gets_ here but skips the block
    // below and gets the 404.
    const auto& table = req.method == "POST" ? posts_ : gets_;
    if (req.method == "POST" || req.method == "GET" || req.method == "HEAD") {
        // Lookup uses the path as it arrived, not the decoded one, so a route spelled with percent
        // escapes is not found.
        if (auto it = table.find(req.path); it != table.end()) return (this->*it->second)(req, res);
        // Accepts exactly one segment after the prefix: "/v1/track/abc" goes to Track, while
        // "/v1/track/abc/d" falls through to the 404.
        if (req.method == "POST" && req.path.rfind(kTrackPrefix, 0) == 0 &&
            req.path.find('/', kTrackPrefix.size()) == std::string::npos)
            return Track(req, res);
        if (req.method != "POST" && req.path.rfind("/cdn/", 0) == 0) return CdnFile(req, res);
    }
    RefuseHttp(res, 404, "no such endpoint or file");
}

// Requests whose handler needs neither the store nor the disk are answered on the I/O thread:
// a hand-off to a worker would cost more than the answer.
bool ApiServer::AnswersFromMemory(const HttpRequest& req) {
    // Methods other than GET, HEAD and POST get Route's fixed refusals, which need no store, so
    // they may stay on the I/O thread. A POST is never answered by this path.
    if (req.method != "GET" && req.method != "HEAD") return req.method != "POST";
    if (req.path == "/healthz" || req.path == "/tool/time" || req.path == "/mini/archives/getProvinceByIp")
        return true;
    if (req.path == "/mini/login/login") {
        Identity who{req.get_header_value("umid"), req.get_header_value("channel"),
                     req.get_header_value("platform"), req.get_header_value("uuid"),
                     req.get_header_value("openid")};
        std::shared_lock lock(playersMutex_);
        auto it = players_.find(PlayerKey(who));
        // A player not yet cached makes Login go to the store through PlayerOf, so that request
        // needs a worker.
        if (it == players_.end()) return false;
        // A shared store's archive version comes from the database unless the store knows it.
        return !store_->Shared() || store_->KnownArchiveVersion(it->second->id).has_value();
    }
    if (req.path == "/mini/archives/getRankArchive") {
        // A known player reading a board already held in memory: no store, no disk.
        if (!boards_ || !req.has_param("paramId")) return false;
        auto paramId = AsInteger(req.get_param_value("paramId"));
        const BoardSetting* board = nullptr;
        for (const auto& b : settings_.boards)
            if (paramId && b.paramId == *paramId) board = &b;
        if (!board) return false;
        Identity who{req.get_header_value("umid"), req.get_header_value("channel"),
                     req.get_header_value("platform"), req.get_header_value("uuid"),
                     req.get_header_value("openid")};
        {
            // Held just for this lookup and released before the board cache is asked.
            std::shared_lock lock(playersMutex_);
            if (players_.count(PlayerKey(who)) == 0) return false;
        }
        return boards_->InMemory(who.umid, board->key);
    }
    return req.path.rfind("/cdn/", 0) != 0 && gets_.count(req.path) == 0;  // an unknown path: a 404
}

// Event uploads and archive saves of a known player are started on the I/O thread: their
// write is queued for the next sync there, and the answer leaves when the sync ends. No worker
// waits for the disk, and the sync's end wakes one thread per batch, not one per request.
bool ApiServer::HandleLater(const HttpRequest& req, const HttpReply& reply) {
    // Returning false declines the request without having touched `reply`. Event needs no player
    // lookup, so it passes without the cache test that archive saves go through.
    if (req.method != "POST") return false;
    auto route = posts_.find(req.path);
    if (route == posts_.end()) return false;
    if (route->second == &ApiServer::SaveArchivesJson || route->second == &ApiServer::SaveArchivesGzip) {
        Identity who{req.get_header_value("umid"), req.get_header_value("channel"),
                     req.get_header_value("platform"), req.get_header_value("uuid"),
                     req.get_header_value("openid")};
        // The lock ends with this block, before Dispatch runs. The save handlers call PlayerOf,
        // which locks the same mutex again, and a thread must not do that while it still holds it.
        std::shared_lock lock(playersMutex_);
        if (players_.count(PlayerKey(who)) == 0) return false;  // the first sight writes the player
    } else if (route->second != &ApiServer::Event) {
        return false;
    }
    // Lives on this stack frame, so tlsLater has to be cleared before the function returns: the
    // thread goes on to serve other requests, and a stale pointer would make AfterWrite defer
    // through a dead reply.
    LaterAnswer later{reply};
    tlsLater = &later;
    HttpResponse res;
    Dispatch(req, res);
    tlsLater = nullptr;
    // Not deferred means that the answer is already complete in `res`, for example a refused body
    // or an exception before the write was handed over. Otherwise the store's callback replies and
    // this `res` is dropped.
    if (!later.deferred) reply(std::move(res));
    return true;
}

void ApiServer::Dispatch(const HttpRequest& req, HttpResponse& res) {
    // Threads are reused, so the previous request's code must go. An answer that bypasses Answer,
    // such as the gzip download, is then logged with code 0.
    tlsCode = 0;
    tlsStart = std::chrono::steady_clock::now();
    try {
        Route(req, res);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "vesko-server: %s %s failed: %s\n", req.method.c_str(), req.path.c_str(),
                     e.what());
        // Throws away whatever the handler had set before it failed, including a shared body, so
        // that the error is not mixed with a half-built answer. The exception's text goes to
        // standard error only, and the client gets a general message.
        res = HttpResponse{};
        Answer(res, 500, "internal server error", {}, 500);
    }
    if (tlsLater && tlsLater->deferred) return;  // logged with its answer
    Log(LogLine(req), res, tlsStart);
}

// Copies what the log needs from the request, because a deferred answer is logged when the request
// may no longer exist. With the log off it skips the copies.
AccessLog::Line ApiServer::LogLine(const HttpRequest& req) {
    AccessLog::Line l;
    if (!accessLog_.Enabled()) return l;
    l.remote = req.remote_addr;
    l.method = req.method;
    l.path = req.path;
    return l;
}

void ApiServer::Log(AccessLog::Line l, const HttpResponse& res, std::chrono::steady_clock::time_point start) {
    if (!accessLog_.Enabled()) return;
    l.status = res.status;
    // Reads the thread-local code, so Log has to run on the thread that built the answer. Both
    // callers do: Dispatch for direct answers and the store's callback for deferred ones.
    l.code = tlsCode;
    l.bytes = res.body_size();
    l.ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    accessLog_.Write(l);
}

// Writes the success answer with `answer` once the durable write `start` begins is durable,
// or a 500 when it failed: later, from the store's thread, for a request taken on the I/O
// thread; on a worker, before returning.
void ApiServer::AfterWrite(const HttpRequest& req, HttpResponse& res,
                           const std::function<void(std::function<void(std::exception_ptr)>)>& start,
                           std::function<void(HttpResponse&)> answer) {
    if (!tlsLater) {  // on a worker: it waits for the write
        // Shared because std::function needs a copyable callable and a promise can only be moved.
        // The error travels as a plain value, and null means success. Rethrowing it sends a failed
        // write to Dispatch's handler, which answers with the 500.
        auto outcome = std::make_shared<std::promise<std::exception_ptr>>();
        auto durable = outcome->get_future();
        start([outcome](std::exception_ptr e) { outcome->set_value(e); });
        if (auto error = durable.get()) std::rethrow_exception(error);
        return answer(res);
    }
    HttpReply reply = tlsLater->reply;
    // `start` itself runs before AfterWrite returns, so it may capture the handler's locals by
    // reference. This callback may run after the handler is gone, so it owns copies of the reply,
    // the log line, the start time and the names used for the error message. The `answer` passed
    // in must likewise not refer to the handler's locals.
    start([this, reply = std::move(reply), answer = std::move(answer), line = LogLine(req), at = tlsStart,
           method = req.method, path = req.path](std::exception_ptr error) mutable {
        HttpResponse res;
        tlsCode = 0;
        if (error) {
            try {
                std::rethrow_exception(error);
            } catch (const std::exception& e) {
                std::fprintf(stderr, "vesko-server: %s %s failed: %s\n", method.c_str(), path.c_str(),
                             e.what());
            } catch (...) {
            }
            // No exception handler of Dispatch surrounds this callback, so the failure is turned
            // into the 500 here, with the same text as there.
            Answer(res, 500, "internal server error", {}, 500);
        } else {
            answer(res);
        }
        // Logging comes before the reply because the reply moves the response away, and the log
        // needs its status and size. The time logged runs from routing until the write has ended.
        Log(std::move(line), res, at);
        reply(std::move(res));
    });
    // Set after `start` returns: if `start` throws, the flag stays false, and Dispatch's 500 goes
    // out as an ordinary direct answer.
    tlsLater->deferred = true;
}

// Answers requests that the transport turns away before they reach Dispatch, so it writes its own
// log line, in which the duration stays 0. A status not named here gets the general "malformed
// request" text.
void ApiServer::RefuseRequest(int status, const HttpRequest& req, HttpResponse& res) {
    std::string msg = status == 413   ? "request body too large"
                      : status == 431 ? "request headers too large"
                      : status == 408 ? "request took too long to arrive"
                      : status == 503 ? "too many connections, try again later"
                                      : "malformed request";
    Answer(res, status, msg, {}, status);
    AccessLog::Line l;
    l.remote = req.remote_addr;
    l.method = req.method;
    l.path = req.path;
    l.status = status;
    l.code = status;
    l.bytes = res.body.size();
    accessLog_.Write(l);
}

// AnswersFromMemory lets this run on the I/O thread, so it must stay free of anything that waits;
// the same goes for Time and Province.
void ApiServer::Health(const HttpRequest&, HttpResponse& res) {
    auto w = store_->Writes();
    Ok(res, "{\"store\":" + Quote(store_->Shared() ? "postgresql" : "sqlite") +
                ",\"commits\":" + std::to_string(w.commits) + ",\"syncs\":" + std::to_string(w.syncs) + "}");
}

// The data server's files: GET below /cdn/ from the CDN folder, never above it.
void ApiServer::CdnFile(const HttpRequest& req, HttpResponse& res) {
    std::string rel = PercentDecode(std::string_view(req.path).substr(5), false);
    bool bad = rel.empty() || rel.find('\0') != std::string::npos || rel.find('\\') != std::string::npos;
    for (std::size_t at = 0; !bad && at <= rel.size();) {
        auto slash = rel.find('/', at);
        std::string_view part =
            std::string_view(rel).substr(at, slash == std::string::npos ? slash : slash - at);
        if (part == ".." || part == ".") bad = true;
        at = slash == std::string::npos ? rel.size() + 1 : slash + 1;
    }
    if (bad) return RefuseHttp(res, 404, "no such endpoint or file");
    std::filesystem::path file = settings_.cdnRoot / rel;
    std::error_code ec;
    // The error_code form reports trouble such as a missing permission as "not a regular file".
    // The client then gets a 404, where the throwing form would lead to a 500. Folders get the 404
    // as well.
    if (!std::filesystem::is_regular_file(file, ec)) return RefuseHttp(res, 404, "no such endpoint or file");
    std::ifstream in(file, std::ios::binary);
    std::ostringstream content;
    content << in.rdbuf();
    // Tests the input stream, not `content`: copying an empty file sets the fail bit on `content`
    // only, so an empty file is still served, with an empty body.
    if (!in) return RefuseHttp(res, 404, "no such endpoint or file");
    res.status = 200;
    res.set_content(content.str(), ContentTypeOf(file));
}

// ---- players -------------------------------------------------------------------------

namespace {

// The one rule every endpoint applies to the identity headers: the code and message of
// the refusal, or nullopt when `who` may be served.
// `withoutUuid`: the invitee upload, whose headers are the game's own map, needs only the umid.
std::optional<std::pair<int, std::string>> IdentityProblem(const Identity& who, bool withoutUuid = false) {
    // umid is tested first, so a request lacking both headers is told about umid. A missing header
    // is code 401, while one that is too long or holds control characters is 400. channel,
    // platform and openid may be empty.
    const char* missing = who.umid.empty() ? "umid" : who.uuid.empty() && !withoutUuid ? "uuid" : nullptr;
    if (missing) return std::pair{401, std::string("missing identity header \"") + missing + "\""};
    for (const std::string* s : {&who.umid, &who.channel, &who.platform, &who.uuid, &who.openid}) {
        if (s->size() > 128) return std::pair{400, std::string("identity header too long")};
        for (unsigned char c : *s)
            if (c < 0x20 || c == 0x7F)
                return std::pair{400, std::string("identity header holds a control character")};
    }
    return std::nullopt;
}

// The request's identity, or nullopt after answering the refusal: in the envelope, or with
// an HTTP status too for answers the client does not read as an envelope.
std::optional<Identity> IdentityOf(const HttpRequest& req, HttpResponse& res, bool httpLevel = false,
                                   bool withoutUuid = false) {
    // Callers run this before PlayerOf, so a refused identity never creates a player. When nullopt
    // comes back the answer is already written, and the caller must return without writing
    // another.
    Identity who{req.get_header_value("umid"), req.get_header_value("channel"),
                 req.get_header_value("platform"), req.get_header_value("uuid"),
                 req.get_header_value("openid")};
    if (auto problem = IdentityProblem(who, withoutUuid)) {
        if (httpLevel)
            RefuseHttp(res, problem->first, problem->second);
        else
            Refuse(res, problem->first, problem->second);
        return std::nullopt;
    }
    return who;
}

// A new player's tag: the day of the first login and an A/B group.
std::string NewUserTag(const Identity& who) {
    std::time_t t = std::time(nullptr);
    std::tm tm{};
    localtime_r(&t, &tm);
    char buf[32];
    // The lowest bit of the hash picks the group, so the same uuid and openid fall into the same
    // group within one run. std::hash promises no equal results between library implementations,
    // and PlayerOf uses the tag that the store returns, not the one made here.
    std::size_t h = std::hash<std::string>{}(who.uuid + "\x1f" + who.openid);
    std::snprintf(buf, sizeof buf, "%04d%02d%02d-%c", tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday,
                  (h & 1) ? 'B' : 'A');
    return buf;
}

}  // namespace

// Returns the cached player, fetching it from the store at first sight. The map holds each player
// behind a pointer, so the reference stays good when the map grows. SaveArchive keeps such a
// reference until its write has ended, so code that removes entries from players_ would have to
// deal with that.
ApiServer::CachedPlayer& ApiServer::PlayerOf(const Identity& who) {
    std::string key = PlayerKey(who);
    {
        std::shared_lock lock(playersMutex_);
        auto it = players_.find(key);
        if (it != players_.end()) return *it->second;
    }
    // Runs without the lock, so a slow store does not block lookups of other players. Two threads
    // may both get here for one new player; try_emplace below keeps the first entry and both
    // return that one.
    Player p = store_->LoginPlayer(who, NewUserTag(who));
    auto cached = std::make_unique<CachedPlayer>();
    cached->id = p.id;
    cached->userTag = p.userTag;
    // Only a store used by this process alone may have its version cached here. With a shared
    // store another process could raise it, so Login asks the store each time.
    if (!store_->Shared()) cached->archivesVersion = store_->ArchiveVersion(p.id);
    std::unique_lock lock(playersMutex_);
    auto [it, inserted] = players_.try_emplace(key, std::move(cached));
    return *it->second;
}

void ApiServer::Login(const HttpRequest& req, HttpResponse& res) {
    auto who = IdentityOf(req, res);
    if (!who) return;
    // gameVersion is required and the other two are optional, but any of them that is present must
    // be an integer. The values are checked and not used further.
    for (const char* name : {"gameVersion", "dataVersion", "newArchiveVersion"}) {
        if (!req.has_param(name)) {
            if (std::string(name) == "gameVersion")
                return Refuse(res, 400, "missing query parameter gameVersion");
            continue;
        }
        if (!AsInteger(req.get_param_value(name)))
            return Refuse(res, 400, std::string("query parameter ") + name + " must be an integer");
    }
    CachedPlayer& p = PlayerOf(*who);
    int version = store_->Shared() ? store_->ArchiveVersion(p.id) : p.archivesVersion.load();
    auto config = gameConfig_.Current();
    std::string data;
    // 96 covers the rest of the text: 57 bytes of fixed names and punctuation, up to 11 for an int
    // and 12 for a quoted tag of NewUserTag's form make 80, so the string need not grow while it
    // is built.
    data.reserve(config->gameConfig.size() + config->adConfig.size() + 96);
    data += "{\"archivesVersion\":";
    data += std::to_string(version);
    data += ",\"gameConfig\":";
    // Inserted as it stands, so the configuration's two texts must already be valid JSON.
    data += config->gameConfig;
    data += ",\"adConfig\":";
    data += config->adConfig;
    data += ",\"userTag\":";
    data += Quote(p.userTag);
    data += "}";
    Ok(res, data);
}

void ApiServer::Time(const HttpRequest&, HttpResponse& res) {
    Ok(res, std::to_string(NowMs()));
}

// ---- archives ------------------------------------------------------------------------

void ApiServer::SaveArchive(const HttpRequest& req, CachedPlayer& p, int sentVersion,
                            const std::map<std::string, std::string>& entries, HttpResponse& res) {
    // Shared by the write callback, which fills it, and the answer, which reads it. The callback
    // stores the version before it calls `written`, since that call releases or runs the answer.
    // Empty without an error means that the merged archive passed the size limit.
    auto version = std::make_shared<std::optional<int>>();
    AfterWrite(
        req, res,
        [&](std::function<void(std::exception_ptr)> written) {
            store_->SaveArchiveLater(
                p.id, sentVersion, entries, settings_.maxMergedArchiveBytes,
                [version, written = std::move(written)](std::optional<int> v, std::exception_ptr error) {
                    *version = v;
                    written(error);
                });
        },
        [this, version, &p](HttpResponse& res) {
            const auto& v = *version;
            // Past the cap the player could never download the archive again: keep the stored one.
            if (!v)
                return Refuse(res, 413,
                              "the merged archive would pass " +
                                  std::to_string(settings_.maxMergedArchiveBytes) +
                                  " bytes; the stored archive is kept");
            // Keeps the cached version that Login reports in step with the store. With a shared
            // store the cache is not read, so it is not updated either.
            if (!store_->Shared()) p.archivesVersion = *v;
            Ok(res, "{\"archivesVersion\":" + std::to_string(*v) + "}");
        });
}

void ApiServer::SaveArchivesJson(const HttpRequest& req, HttpResponse& res) {
    auto who = IdentityOf(req, res);
    if (!who) return;
    auto body = ParseJson(req.body);
    if (!body || !body->is_object()) return Refuse(res, 400, "body must be a JSON object");
    auto version = body->contains("archivesVersion") ? AsInteger((*body)["archivesVersion"]) : std::nullopt;
    // The upper bound keeps the value inside an int, so the cast passed to SaveArchive loses
    // nothing.
    if (!version || *version < 0 || *version > 1000000000)
        return Refuse(res, 400, "archivesVersion must be a non-negative integer");
    if (!body->contains("archivesContent") || !(*body)["archivesContent"].is_string())
        return Refuse(res, 400, "archivesContent must be Base64 text");
    auto decoded = Codec::Base64Decode((*body)["archivesContent"].get<std::string>());
    if (!decoded) return Refuse(res, 400, "archivesContent is not Base64");
    // The content is packed in layers: the body's string is Base64, which decodes to a JSON
    // object, whose values are again JSON text. Each layer has its own refusal message, so the
    // client can tell which one is broken.
    auto content = ParseJson(*decoded);
    if (!content) return Refuse(res, 400, "archivesContent is not JSON");
    std::map<std::string, std::string> entries;
    if (auto problem = CheckArchiveContent(*content, entries))
        return Refuse(res, problem->code, problem->msg);
    // PlayerOf comes after all checks, so a malformed upload creates no player. On the I/O thread
    // HandleLater has already found the player in the cache, so this call does not go to the
    // store.
    SaveArchive(req, PlayerOf(*who), (int)*version, entries, res);
}

void ApiServer::SaveArchivesGzip(const HttpRequest& req, HttpResponse& res) {
    auto who = IdentityOf(req, res);
    if (!who) return;
    auto version = AsInteger(req.get_header_value("archivesVersion"));
    if (!version || *version < 0 || *version > 1000000000)
        return Refuse(res, 400, "header archivesVersion must be a non-negative integer");
    bool tooLarge = false;
    // The limit applies to the inflated size, because a small gzip body can expand to a very large
    // text. The size flag is tested before the missing text, so that an oversized archive gets 413
    // and not the "not gzip" message.
    auto text = Codec::Gunzip(req.body, settings_.maxArchiveBytes, &tooLarge);
    if (tooLarge) return RefuseHttp(res, 413, "archive too large once inflated");
    if (!text) return Refuse(res, 400, "body is not gzip data");
    auto content = ParseJson(*text);
    if (!content) return Refuse(res, 400, "archive content is not JSON");
    std::map<std::string, std::string> entries;
    if (auto problem = CheckArchiveContent(*content, entries))
        return Refuse(res, problem->code, problem->msg);
    SaveArchive(req, PlayerOf(*who), (int)*version, entries, res);
}

namespace {
// Builds the form that CheckArchiveContent accepts: an object whose values are strings of JSON
// text. What a client downloads can therefore be uploaded again unchanged.
std::string ContentText(const ArchiveSnapshot& a) {
    json content = json::object();
    for (const auto& [k, v] : a.entries) content[k] = v;
    return content.dump(-1, ' ', false, json::error_handler_t::replace);
}
}  // namespace

void ApiServer::GetArchivesJson(const HttpRequest& req, HttpResponse& res) {
    auto who = IdentityOf(req, res);
    if (!who) return;
    ArchiveSnapshot a = store_->LoadArchive(PlayerOf(*who).id);
    Ok(res, "{\"archivesVersion\":" + std::to_string(a.version) +
                ",\"archivesContent\":" + Quote(Codec::Base64Encode(ContentText(a))) + "}");
}

void ApiServer::GetArchivesGzip(const HttpRequest& req, HttpResponse& res) {
    // The client inflates this answer as it stands, so a refusal must fail at the HTTP level.
    auto who = IdentityOf(req, res, true);
    if (!who) return;
    ArchiveSnapshot a = store_->LoadArchive(PlayerOf(*who).id);
    // The ordered type keeps archivesVersion ahead of the content. This answer has no envelope
    // around it, and the content is a JSON string inside the object, without the Base64 layer that
    // GetArchivesJson adds.
    ojson data;
    data["archivesVersion"] = a.version;
    data["archivesContent"] = ContentText(a);
    res.set_content(Codec::Gzip(data.dump(-1, ' ', false, json::error_handler_t::replace)),
                    "application/octet-stream");
}

// ---- boards --------------------------------------------------------------------------

void ApiServer::SaveRank(const HttpRequest& req, HttpResponse& res) {
    auto who = IdentityOf(req, res);
    if (!who) return;
    auto body = ParseJson(req.body);
    if (!body || !body->is_object()) return Refuse(res, 400, "body must be a JSON object");
    if (!body->contains("rankContents") || !(*body)["rankContents"].is_string())
        return Refuse(res, 400, "rankContents must be Base64 text");
    auto decoded = Codec::Base64Decode((*body)["rankContents"].get<std::string>());
    auto scores = decoded ? ParseJson(*decoded) : std::nullopt;
    if (!scores || !scores->is_object() || scores->empty())
        return Refuse(res, 400, "rankContents must be the Base64 of a JSON object of scores");
    if (scores->size() > 32) return Refuse(res, 400, "too many scores in one upload");
    // Gives nullopt for a field that is absent or not a string, so that the store can tell it from
    // an empty one. Longer text is cut to at most 512 bytes without splitting a character and is
    // not refused.
    auto text = [&](const char* k) -> std::optional<std::string> {
        if (!body->contains(k) || !(*body)[k].is_string()) return std::nullopt;
        return CutUtf8((*body)[k].get<std::string>(), 512);
    };
    for (const char* k : {"userName", "avatar", "extendField", "province", "city"})
        if (auto t = text(k); t && HoldsNul(*t))
            return Refuse(res, 400, std::string(k) + " holds a NUL character");
    std::optional<std::string> province = text("province"), city = text("city");
    // A province sent by the client wins. Only when it is absent or empty is the address looked
    // up, and only then is a missing city filled in too: a client that sends a province without a
    // city is saved without a city.
    if (!province || province->empty()) {
        if (auto where = locations_.Lookup(req.remote_addr)) {
            province = where->province;
            if (!city || city->empty()) city = where->city;
        }
    }
    std::vector<ScoreUpdate> updates;
    for (auto& [k, v] : scores->items()) {
        auto value = AsNumber(v);
        if (!value) return Refuse(res, 400, "score \"" + k + "\" is not a number");
        if (k.empty() || k.size() > 128) return Refuse(res, 400, "score name empty or too long");
        if (HoldsNul(k)) return Refuse(res, 400, "a score name holds a NUL character");
        updates.push_back({k, *value, text("userName"), text("avatar"), text("extendField"), province, city});
    }
    // Reached once all scores have passed, so one bad score refuses the whole upload. The store is
    // written before the boards, so a save that throws leaves the boards in memory unchanged.
    auto rows = store_->SaveScores(PlayerOf(*who).id, updates);
    if (boards_)  // one row per score sent, in order
        for (std::size_t i = 0; i < rows.size() && i < updates.size(); ++i)
            boards_->Apply(who->umid, updates[i].key, rows[i]);
    Ok(res);
}

void ApiServer::GetRank(const HttpRequest& req, HttpResponse& res) {
    auto who = IdentityOf(req, res);
    if (!who) return;
    auto paramId = req.has_param("paramId") ? AsInteger(req.get_param_value("paramId")) : std::nullopt;
    if (!paramId) return Refuse(res, 400, "query parameter paramId must be an integer");
    const BoardSetting* board = nullptr;
    for (const auto& b : settings_.boards)
        if (b.paramId == *paramId) board = &b;
    if (!board) return Refuse(res, 404, "no board with paramId " + std::to_string(*paramId));
    CachedPlayer& p = PlayerOf(*who);

    if (board->province) {
        auto totals = boards_ ? boards_->Provinces(who->umid, board->key)
                              : store_->ProvinceTotals(who->umid, board->key);
        ojson data = ojson::object();
        auto add = [&](const std::string& name, std::int64_t sum, int count) {
            // Configured offsets are added only to the two sort fields, with the parts shown
            // beside them. A sum of 500 from 3 players with virtualSum 1000 and virtualCount 10
            // gives sortSum 1500 and sortCount 13.
            ProvinceOffset off;
            if (auto it = settings_.provinceOffsets.find(name); it != settings_.provinceOffsets.end())
                off = it->second;
            ojson d;
            d["virtualSum"] = off.virtualSum;
            d["count"] = count;
            d["sum"] = sum;
            d["list"] = ojson::array();
            d["virtualCount"] = off.virtualCount;
            d["sortCount"] = count + off.virtualCount;
            d["sortSum"] = sum + off.virtualSum;
            data[name] = d;
        };
        for (const auto& t : totals) add(t.province, t.sum, t.count);
        // Provinces that have an offset but no scores are listed as well, with zero totals. The
        // test for an existing name keeps this pass from replacing real totals with zeros.
        for (const auto& [name, off] : settings_.provinceOffsets)
            if (!data.contains(name)) add(name, 0, 0);
        return Ok(res, data.dump(-1, ' ', false, json::error_handler_t::replace));
    }

    std::optional<std::pair<ScoreRow, int>> mine;
    std::shared_ptr<const std::string> list;
    if (boards_) {
        auto view = boards_->Read(who->umid, board->key, p.id);
        mine = std::move(view.self);
        list = std::move(view.list);
    } else {
        list = std::make_shared<const std::string>(
            BoardCache::ListText(store_->TopScores(who->umid, board->key, settings_.boardSize)));
        mine = store_->PlayerScore(p.id, who->umid, board->key);
    }
    std::string self;
    if (mine) {
        self = BoardCache::RowText(mine->first, mine->second);
    } else {
        // A player without a score still gets a userInfo row, made of their openid and rank 0, so
        // the answer has the same shape for everyone.
        ScoreRow none;
        none.openId = who->openid;
        self = BoardCache::RowText(none, 0);
    }
    // The rank list is the board's cached text itself: it goes out after the player's row uncopied.
    std::string head = "{\"code\":200,\"msg\":\"success\",\"data\":{\"userInfo\":";
    head += self;
    head += ",\"rankList\":";
    res.status = 200;
    res.set_content(std::move(head), "application/json; charset=utf-8");
    res.sharedBody = std::move(list);
    res.bodyEnd = "}}";
    // Answer was bypassed, so the code for the access log has to be set here.
    tlsCode = 200;
}

void ApiServer::Province(const HttpRequest& req, HttpResponse& res) {
    auto where = locations_.Lookup(req.remote_addr);
    if (!where) return Refuse(res, 404, "no location known for this address");
    // The data is one JSON string that looks like a list, "[country,province,city]", and not a
    // JSON array. A client has to split it itself.
    Ok(res, Quote("[" + where->country + "," + where->province + "," + where->city + "]"));
}

// ---- events --------------------------------------------------------------------------

bool ApiServer::WithinBudget(const std::string& address) {
    using namespace std::chrono;
    // Each address has a bucket of tokens that refills steadily. With 60 events per minute it
    // holds at most 60 and gains one per second: an emptied bucket has 2.5 tokens after 2.5
    // seconds, lets two events through and refuses the next with 0.5 left. A setting below 1
    // refuses everything.
    const double capacity = settings_.eventsPerMinute, perSecond = capacity / 60.0;
    auto now = steady_clock::now();
    std::lock_guard lock(budgetMutex_);
    // A bucket that has refilled completely behaves like a new one, so dropping it changes no
    // decision. Buckets still refilling are kept, so the map can stay above this size for a while,
    // and the whole map is walked on each call until it shrinks.
    if (budgets_.size() > 100000) {  // forget the addresses whose budget is whole again
        for (auto it = budgets_.begin(); it != budgets_.end();)
            if (it->second.tokens + duration<double>(now - it->second.at).count() * perSecond >= capacity)
                it = budgets_.erase(it);
            else
                ++it;
    }
    auto [it, fresh] = budgets_.try_emplace(address, Budget{capacity, now});
    Budget& b = it->second;
    // Refill and time stamp are updated together, also for a refused event, so part of a token is
    // carried over and repeated attempts neither lose nor gain any. The minimum stops a long quiet
    // spell from saving up more than one minute's worth.
    b.tokens = std::min(capacity, b.tokens + duration<double>(now - b.at).count() * perSecond);
    b.at = now;
    if (b.tokens < 1) return false;
    b.tokens -= 1;
    return true;
}

void ApiServer::Event(const HttpRequest& req, HttpResponse& res) {
    // Drops the leading slash that Routes put in front of the family, so the names below match
    // kEventFamilies.
    std::string family = req.path.substr(1);
    auto who = IdentityOf(req, res, false, family == "mini/events/saveInviteeData");
    if (!who) return;
    // Comes after the identity check, so a request refused there costs no token. A body refused
    // below has already spent one.
    if (!WithinBudget(req.remote_addr))
        return Refuse(res, 429, "too many events from this address; try again later");
    // For these two families the body is not checked at all, but it is still stored with the
    // event.
    bool headersOnly = family == "mini/events/shareEvents" || family == "mini/events/saveInviteeData";
    if (!headersOnly) {
        auto body = ParseJson(req.body);
        if (family == "app/events/batchOutputConsumeRecord") {
            if (!body || !body->is_array()) return Refuse(res, 400, "body must be a JSON array of events");
            for (const auto& e : *body)
                if (!e.is_object()) return Refuse(res, 400, "every event of the batch must be a JSON object");
        } else if (!body || !body->is_object()) {
            return Refuse(res, 400, "body must be a JSON object");
        }
    }
    EventRecord e;
    e.family = family;
    e.remote = req.remote_addr;
    e.headersJson = HeadersJson(req);
    // Stored as received; the parsed form above serves only for the check.
    e.body = req.body;
    AfterWrite(
        req, res,
        [&](std::function<void(std::exception_ptr)> written) {
            // `e` is a local captured by reference, which works because AfterWrite calls this
            // function before it returns. The event's number is ignored, as the client is told
            // only that the event was saved.
            store_->AppendEventLater(e, [written = std::move(written)](
                                            std::int64_t, std::exception_ptr error) { written(error); });
        },
        [](HttpResponse& res) { Ok(res); });
}

// ---- real name -----------------------------------------------------------------------

void ApiServer::RealName(const HttpRequest& req, HttpResponse& res) {
    auto who = IdentityOf(req, res);
    if (!who) return;
    auto body = ParseJson(req.body);
    if (!body || !body->is_object()) return Refuse(res, 400, "请求格式错误");
    auto field = [&](const char* k) {
        return body->contains(k) && (*body)[k].is_string() ? (*body)[k].get<std::string>() : std::string();
    };
    std::string name = field("realName"), number = field("idNum"), uuid = field("uuid");
    // The uuid in the body is optional, but when present it must equal the one in the headers, so
    // a form filled in for one device is not recorded for another.
    if (!uuid.empty() && uuid != who->uuid) return Refuse(res, 403, "设备信息不一致，请重新打开游戏后再试");
    if (name.empty()) return Refuse(res, 400, "请输入真实姓名");
    if (!IdentityNumber::PlausibleName(name)) return Refuse(res, 400, "姓名格式不正确");
    // Read once, so that the birth date check and the age below use the same day even if midnight
    // passes between them.
    int today = TodayYmd();
    auto checked = IdentityNumber::Check(number, today);
    switch (checked.problem) {
        case IdentityNumber::Problem::None:
            break;
        case IdentityNumber::Problem::Length:
            return Refuse(res, 400, "身份证号码应为15位或18位");
        case IdentityNumber::Problem::Characters:
            return Refuse(res, 400, "身份证号码格式不正确");
        case IdentityNumber::Problem::CheckDigit:
            return Refuse(res, 400, "身份证号码校验位不正确");
        case IdentityNumber::Problem::BirthDate:
            return Refuse(res, 400, "身份证号码中的出生日期不正确");
    }
    Verification v;
    v.playerId = PlayerOf(*who).id;
    // Both values are keyed hashes of the canonical number. The different prefixes make idHash and
    // pi unrelated for the same number, so knowing the pi sent to the client does not reveal the
    // stored idHash. Neither the name nor the number itself is copied into the record.
    v.idHash = Codec::HmacSha256Hex(idHashKey_, "idnum:" + checked.canonical);
    v.adult = IdentityNumber::AgeOn(checked, today) >= 18;
    // The first 32 hex digits, which is 128 bits of the hash. The same number gives the same pi as
    // long as the key stays the same.
    v.pi = Codec::HmacSha256Hex(idHashKey_, "pi:" + checked.canonical).substr(0, 32);
    store_->SaveVerification(v);
    ojson data;
    data["authenticationStatus"] = 0;
    data["isAdult"] = v.adult ? 1 : 0;
    data["pi"] = v.pi;
    Ok(res, data.dump());
}

// ---- subscriptions -------------------------------------------------------------------

void ApiServer::Subscribe(const HttpRequest& req, HttpResponse& res) {
    auto who = IdentityOf(req, res);
    if (!who) return;
    auto body = ParseJson(req.body);
    if (!body || !body->is_object()) return Refuse(res, 400, "body must be a JSON object");
    Subscription s;
    s.templateId = body->value("template_id", "");
    if (s.templateId.empty() || s.templateId.size() > 128) return Refuse(res, 400, "template_id is missing");
    if (HoldsNul(s.templateId)) return Refuse(res, 400, "template_id holds a NUL character");
    std::string data =
        body->contains("data") && (*body)["data"].is_string() ? (*body)["data"].get<std::string>() : "";
    // Parsed only to make sure that it is an object; the original text is what gets stored. A
    // `data` member that is missing or not a string fails this parse and gets the same refusal.
    auto parsed = ParseJson(data);
    if (!parsed || !parsed->is_object()) return Refuse(res, 400, "data must be the JSON text of an object");
    auto expire = body->contains("expire") ? AsInteger((*body)["expire"]) : std::nullopt;
    if (!expire || *expire < 0 || *expire > 100000000)
        return Refuse(res, 400, "expire must be a non-negative integer");
    s.dataJson = data;
    // Fits an int because of the limit of 100000000 tested above.
    s.expire = (int)*expire;
    s.messageType = body->value("messageType", "1");
    if (HoldsNul(s.messageType) || s.messageType.size() > 128)
        return Refuse(res, 400, "messageType is too long or holds a NUL character");
    s.playerId = PlayerOf(*who).id;
    auto id = store_->Subscribe(s);
    Ok(res, "{\"id\":" + std::to_string(id) + "}");
}

void ApiServer::CancelSubscribe(const HttpRequest& req, HttpResponse& res) {
    auto who = IdentityOf(req, res);
    if (!who) return;
    auto body = ParseJson(req.body);
    if (!body || !body->is_object()) return Refuse(res, 400, "body must be a JSON object");
    std::string templateId = body->value("template_id", "");
    if (templateId.empty()) return Refuse(res, 400, "template_id is missing");
    if (HoldsNul(templateId)) return Refuse(res, 400, "template_id holds a NUL character");
    // PlayerOf registers an identity it has not seen before, even here, so a first request that
    // cancels something creates the player and then gets the 404.
    int n = store_->CancelSubscriptions(PlayerOf(*who).id, templateId);
    if (n == 0) return Refuse(res, 404, "no active subscription to " + templateId);
    Ok(res, "{\"cancelled\":" + std::to_string(n) + "}");
}

// ---- BI tracking ---------------------------------------------------------------------

void ApiServer::Track(const HttpRequest& req, HttpResponse& res) {
    // The budget comes first, so batches with a wrong signature or an unknown app id use up tokens
    // as well. It is the same per-address budget that Event draws on.
    if (!WithinBudget(req.remote_addr)) return RefuseHttp(res, 429, "too many batches from this address");
    std::string appId = PercentDecode(std::string_view(req.path).substr(kTrackPrefix.size()), false);
    auto key = settings_.biKeys.find(appId);
    if (key == settings_.biKeys.end()) return RefuseHttp(res, 404, "unknown app id");
    std::string sign = req.get_header_value("sign");
    for (auto& c : sign) c = (char)std::tolower((unsigned char)c);
    if (sign.empty()) return RefuseHttp(res, 401, "missing sign");
    // The expected signature is the MD5 hex of the raw body followed by the app's key, so the body
    // must be hashed exactly as received, before any parsing. Lowering the header's case above
    // lets clients send the hex digits in either case.
    if (!Codec::SafeEquals(sign, Codec::Md5Hex(req.body + key->second)))
        return RefuseHttp(res, 401, "bad sign");
    auto body = ParseJson(req.body);
    if (!body || !body->is_object() || !body->contains("$events") || !(*body)["$events"].is_array())
        return RefuseHttp(res, 400, "body must be a batch with \"$events\"");
    EventRecord e;
    // The app id in the family also becomes part of the duplicate key below, so equal signatures
    // under two app ids are kept apart.
    e.family = "bi/" + appId;
    e.remote = req.remote_addr;
    e.headersJson = HeadersJson(req);
    e.body = req.body;
    // The client retries a batch it heard no answer for, and anyone can replay a signed
    // one: a batch is stored once, and its repeats are told it arrived.
    store_->AppendEventOnce(e, e.family + ":" + sign, settings_.biReplayWindowSeconds * 1000LL);
    // The count comes from the batch just received, so a repeat gets the same answer as the first
    // upload.
    Ok(res, "{\"accepted\":" + std::to_string((*body)["$events"].size()) + "}");
}

}  // namespace vesko::server

/*
 * Turns each finished request into one line of JSON and appends it to a stream shared by the
 * server's threads. The line is built on the caller's stack, and the mutex covers just the write
 * and the flush.
 */
#include "server/AccessLog.h"

#include <sys/time.h>
#include <cmath>
#include <ctime>
#include <stdexcept>

#include <nlohmann/json.hpp>

namespace vesko::server {

AccessLog::AccessLog(const std::string& target) {
    if (target.empty()) return;
    if (target == "-") {
        out_ = stdout;
        return;
    }
    out_ = std::fopen(target.c_str(), "a");
    if (!out_) throw std::runtime_error("cannot open the access log " + target);
    own_ = true;
}

AccessLog::~AccessLog() {
    Flush();
    // Standard output belongs to the process, so only a stream opened here is closed.
    if (own_) std::fclose(out_);
}

void AccessLog::Write(const Line& l) {
    if (!out_) return;
    timeval tv{};
    gettimeofday(&tv, nullptr);
    std::tm tm{};
    gmtime_r(&tv.tv_sec, &tm);
    char stamp[96];
    std::snprintf(stamp, sizeof stamp, "%04d-%02d-%02dT%02d:%02d:%02d.%03dZ", tm.tm_year + 1900,
                  tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec, (int)(tv.tv_usec / 1000));
    nlohmann::ordered_json j;
    j["time"] = stamp;
    j["remote"] = l.remote;
    j["method"] = l.method;
    j["path"] = l.path;
    j["status"] = l.status;
    if (l.code) j["code"] = l.code;
    j["bytes"] = l.bytes;
    // Rounds to thousandths: 1.23456 is logged as 1.235.
    j["ms"] = std::round(l.ms * 1000) / 1000;
    // Without the replace handler, a path with invalid UTF-8 would make dump throw.
    std::string text = j.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) + "\n";
    std::lock_guard lock(mutex_);
    // One write under the lock keeps the lines of different threads from mixing.
    std::fwrite(text.data(), 1, text.size(), out_);
    std::fflush(out_);
}

void AccessLog::Flush() {
    std::lock_guard lock(mutex_);
    if (out_) std::fflush(out_);
}

}  // namespace vesko::server

#pragma once
// The structured access log: one JSON line per request with who asked, what, the answer
// and how long it took. Paths are logged without their query and no header or body
// text is ever written, so no secret or identity number can reach the log.

#include <cstdio>
#include <mutex>
#include <string>

namespace vesko::server {

class AccessLog {
public:
    // "-": standard output; "": off; otherwise appends to that file.
    explicit AccessLog(const std::string& target);
    ~AccessLog();
    AccessLog(const AccessLog&) = delete;
    AccessLog& operator=(const AccessLog&) = delete;

    struct Line {
        std::string remote, method, path;
        int status = 0;
        int code = 0;  // the envelope's code, 0 when the answer is no envelope
        std::size_t bytes = 0;
        double ms = 0;
    };
    void Write(const Line& line);
    bool Enabled() const { return out_ != nullptr; }
    void Flush();

private:
    std::FILE* out_ = nullptr;
    bool own_ = false;
    std::mutex mutex_;
};

}  // namespace vesko::server

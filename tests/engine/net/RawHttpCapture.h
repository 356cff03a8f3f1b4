#pragma once
// A one-shot listener on 127.0.0.1 that keeps the request head exactly as the bytes
// arrived (header order included, which an HTTP library's header map loses) and
// answers "200 ok".

#include <string>
#include <thread>
#include <vector>

namespace nettest {

class RawHttpCapture {
public:
    RawHttpCapture();
    ~RawHttpCapture();
    RawHttpCapture(const RawHttpCapture&) = delete;
    RawHttpCapture& operator=(const RawHttpCapture&) = delete;

    std::string Url(const std::string& path) const;
    // The header names of the captured request, in the order they arrived. Call after
    // the request completed.
    std::vector<std::string> HeaderNames();
    std::string head();

private:
    void Serve();
    int listenFd_ = -1;
    int port_ = 0;
    std::thread thread_;
    std::string head_;
};

}  // namespace nettest

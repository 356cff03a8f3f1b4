#pragma once
// A file:// request, read by the engine itself rather than by libcurl, which would read
// the whole file inside one frame, follow a FIFO into a wait that never ends and take
// /dev/zero until memory runs out. Only regular files are read, a bounded slice per
// frame, under the request's time-out and body limit, and only inside the game's
// packaged data folder (the resources) and its persistent data folder: a path that
// leads elsewhere, by "..", escapes or symbolic links, ends as a ProtocolError unread.

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

namespace engine {

class WebRequest;

class FileTransfer {
public:
    // Bytes read per transfer per frame: a large file costs a frame no more than this.
    static constexpr std::size_t kSliceBytes = 4u << 20;

    explicit FileTransfer(std::shared_ptr<WebRequest> request);
    ~FileTransfer();
    FileTransfer(const FileTransfer&) = delete;
    FileTransfer& operator=(const FileTransfer&) = delete;

    WebRequest& request() const { return *request_; }
    const std::shared_ptr<WebRequest>& requestPtr() const { return request_; }

    // Opens the file on the first call, then reads one slice. Returns true once the
    // request is finished (its completion has run); false while there is more to read.
    bool Step();

private:
    // Finishes the request; an empty error is success.
    bool Done(std::string error, bool dataProblem = false);
    std::string Open();

    std::shared_ptr<WebRequest> request_;
    int fd_ = -1;
    std::uint64_t size_ = 0;
    std::uint64_t read_ = 0;
    std::string path_;
    bool refused_ = false;  // the path leads outside the readable folders
};

}  // namespace engine

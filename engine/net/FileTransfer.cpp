#include "engine/net/FileTransfer.h"

#include <curl/curl.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <vector>

#include "engine/core/Application.h"
#include "engine/core/Resources.h"
#include "engine/core/Runtime.h"
#include "engine/net/WebRequest.h"

namespace engine {

namespace {
namespace fs = std::filesystem;

// A path with links, "." and ".." resolved; what of it does not exist is normalised as
// written. Empty when it cannot be resolved.
fs::path Resolved(const fs::path& p) {
    std::error_code ec;
    fs::path r = fs::weakly_canonical(fs::absolute(p, ec), ec);
    if (ec) return {};
    r = r.lexically_normal();
    if (!r.has_filename() && r.has_parent_path() && r != r.root_path()) r = r.parent_path();
    return r;
}

// The folders a file URL may read: the game's packaged data and its persistent data.
std::vector<fs::path> ReadableRoots() {
    std::vector<fs::path> roots;
    Runtime* rt = Runtime::CurrentOrNull();
    if (!rt) return roots;
    for (const fs::path& p : {rt->resources().root(), rt->application().persistentDataPath}) {
        if (p.empty()) continue;
        if (fs::path r = Resolved(p); !r.empty()) roots.push_back(std::move(r));
    }
    return roots;
}

bool Within(const fs::path& p, const std::vector<fs::path>& roots) {
    return std::any_of(roots.begin(), roots.end(), [&](const fs::path& root) {
        return std::mismatch(root.begin(), root.end(), p.begin(), p.end()).first == root.end();
    });
}

std::string Refusal(const std::string& path, const fs::path& real, const std::vector<fs::path>& roots) {
    std::string out = "Refused to read " + path;
    if (!real.empty() && real != fs::path(path)) out += " (" + real.string() + ")";
    out += ": file URLs read only the game's data folders";
    for (size_t i = 0; i < roots.size(); ++i) out += (i ? ", " : " (") + roots[i].string();
    if (!roots.empty()) out += ")";
    return out;
}

// The local path of a file URL ("file:///a/b%20c" -> "/a/b c"), or an error text.
bool PathOf(const std::string& url, std::string& path, std::string& error) {
    CURLU* u = curl_url();
    if (!u) {
        error = "Out of memory";
        return false;
    }
    char* host = nullptr;
    char* decoded = nullptr;
    bool ok = curl_url_set(u, CURLUPART_URL, url.c_str(), 0) == CURLUE_OK &&
              curl_url_get(u, CURLUPART_PATH, &decoded, CURLU_URLDECODE) == CURLUE_OK;
    // No host, an empty host and "localhost" mean this machine; another host that the URL parser
    // lets through is refused here.
    if (ok && curl_url_get(u, CURLUPART_HOST, &host, 0) == CURLUE_OK && host && *host &&
        std::strcmp(host, "localhost") != 0) {
        error = "A file URL names a file of this machine, not of \"" + std::string(host) + "\": " + url;
        ok = false;
    } else if (!ok) {
        error = "Malformed file URL: " + url;
    } else {
        path = decoded;
        if (path.find('\0') != std::string::npos || path.empty()) {
            error = "Malformed file URL: " + url;
            ok = false;
        }
    }
    // Reached on success and failure alike once the handle exists; curl_free accepts the pointers
    // that are still null. The error text has already copied the host.
    curl_free(host);
    curl_free(decoded);
    curl_url_cleanup(u);
    return ok;
}

}  // namespace

FileTransfer::FileTransfer(std::shared_ptr<WebRequest> request) : request_(std::move(request)) {}

FileTransfer::~FileTransfer() {
    // Covers a transfer dropped before Done has closed the file.
    if (fd_ >= 0) ::close(fd_);
}

std::string FileTransfer::Open() {
    std::string error;
    if (!PathOf(request_->url(), path_, error)) return error;
    // A URL is outside input: it may climb out with "..", escaped dots or a link, so the
    // path is resolved (after the unescaping) and must lie in the game's own folders.
    const std::vector<fs::path> roots = ReadableRoots();
    const fs::path real = Resolved(path_);
    if (real.empty() || !Within(real, roots)) {
        refused_ = true;
        return Refusal(path_, real, roots);
    }
    // Non-blocking, so that opening a FIFO does not wait for a writer; the type is then
    // checked on the open descriptor, so the file cannot be swapped in between.
    fd_ = ::open(real.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd_ < 0) return "Cannot open the file " + path_ + ": " + std::strerror(errno);
    // A link put in place of a folder between the check and the open: what was opened
    // decides, before anything of it is read.
    std::error_code ec;
    const fs::path opened = fs::read_symlink("/proc/self/fd/" + std::to_string(fd_), ec);
    if (ec || !Within(opened.lexically_normal(), roots)) {
        refused_ = true;
        return Refusal(path_, ec ? real : opened, roots);
    }
    struct stat st {};
    if (::fstat(fd_, &st) != 0) return "Cannot read the file " + path_ + ": " + std::strerror(errno);
    if (!S_ISREG(st.st_mode)) return "Cannot read " + path_ + ": not a regular file";
    size_ = static_cast<std::uint64_t>(st.st_size);
    return {};
}

bool FileTransfer::Done(std::string error, bool dataProblem) {
    if (fd_ >= 0) {
        ::close(fd_);
        fd_ = -1;
    }
    request_->FinishFile(std::move(error), refused_      ? WebRequest::Result::ProtocolError
                                           : dataProblem ? WebRequest::Result::DataProcessingError
                                                         : WebRequest::Result::ConnectionError);
    return true;
}

bool FileTransfer::Step() {
    WebRequest& r = *request_;
    auto tooLong = [&] {
        return Done("The file " + path_ + " is longer than the limit of " +
                        std::to_string(r.maxResponseBytes) + " bytes",
                    true);
    };
    if (fd_ < 0) {
        if (std::string error = Open(); !error.empty()) return Done(std::move(error));
        // Refuses a file already known to be too long before reserving memory or reading a byte.
        if (size_ > r.maxResponseBytes) return tooLong();
        try {
            r.download_.bytes_.reserve(static_cast<std::size_t>(size_));
        } catch (const std::bad_alloc&) {
            return Done("Out of memory while reading " + path_, true);
        }
    }
    // A timeout of 0 or less means no limit. The clock is checked once per Step, not between the
    // reads of a slice.
    if (r.timeout > 0 && std::chrono::steady_clock::now() - r.sentAt_ >= std::chrono::seconds(r.timeout))
        return Done("Timeout was reached (reading " + path_ + " took longer than " +
                    std::to_string(r.timeout) + " s)");

    auto& bytes = r.download_.bytes_;
    std::size_t budget = kSliceBytes;
    while (budget > 0) {
        // One byte past the limit is enough to know the file is too long.
        const std::uint64_t room = r.maxResponseBytes - bytes.size() + 1;
        // Limits a single read to 1 MiB. With a limit of 100 bytes and 90 held, room is 11, so the
        // read can reveal the excess.
        const std::size_t want = static_cast<std::size_t>(std::min<std::uint64_t>({budget, room, 1u << 20}));
        const std::size_t at = bytes.size();
        try {
            bytes.resize(at + want);
        } catch (const std::bad_alloc&) {
            return Done("Out of memory while reading " + path_, true);
        }
        const ssize_t n = ::read(fd_, bytes.data() + at, want);
        if (n < 0) {
            // Drops the space added for this read, so neither a retry after EINTR nor an error
            // leaves zero bytes behind the data.
            bytes.resize(at);
            if (errno == EINTR) continue;
            return Done("Cannot read the file " + path_ + ": " + std::strerror(errno));
        }
        bytes.resize(at + static_cast<std::size_t>(n));
        if (bytes.size() > r.maxResponseBytes) return tooLong();
        // Zero bytes means the end of the file, the one successful way out. A file of exactly
        // kSliceBytes uses up the budget first and finishes in the next Step.
        if (n == 0) {
            bytes.shrink_to_fit();
            return Done({});
        }
        read_ += static_cast<std::uint64_t>(n);
        budget -= static_cast<std::size_t>(n);
    }
    r.downloadedBytes_ = read_;
    // A file that grew after opening can push read_ past size_, hence the cap at 1. A reported
    // size of 0 keeps progress at 0 and avoids dividing by it.
    r.downloadProgress_ =
        size_ > 0 ? std::min(1.f, static_cast<float>(static_cast<double>(read_) / static_cast<double>(size_)))
                  : 0.f;
    r.SetProgress(r.downloadProgress_);
    return false;
}

}  // namespace engine

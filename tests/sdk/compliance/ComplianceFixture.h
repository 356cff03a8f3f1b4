#pragma once
// What the compliance suites share: a vesko-server whose game configuration asks for the
// privacy consent and the real name, a device (a runtime on a data folder that outlives
// it) pointed at that server, taps and typing through the engine's input, and the
// dialogs as they show.

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "ServerProcess.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Runtime.h"

namespace compliancetest {

// A valid 18-character number (its check character is 9) of an adult, and its name.
inline const std::string kName = "张伟";
inline const std::string kNumber = "110105199003071239";

// A server on its own data root, with `isprotocol` and `isVerified` set in its game configuration.
class ComplianceServer {
public:
    ComplianceServer(int isprotocol = 0, bool isVerified = true, int ageAppropriate = 1);
    vesko::test::ServerProcess& process() { return *server_; }
    std::string BaseUrl() const { return server_->BaseUrl(); }
    const std::filesystem::path& dataRoot() const { return root_; }
    // The access log lines so far that name `path`.
    int Requests(const std::string& path) const;

private:
    std::filesystem::path root_;
    std::unique_ptr<vesko::test::ServerProcess> server_;
};

struct Device {
    // A runtime on `dataDir` with the packaged resources, its log captured, the framework
    // started and an event system for the pointer; the SDK's addresses point at `baseUrl`.
    Device(const std::filesystem::path& dataDir, const std::string& baseUrl, bool portrait = true);
    ~Device();

    // Frames of 1/60 s, with a short real pause each (loopback answers), until `done`
    // holds; false after `realSeconds`.
    bool StepUntil(const std::function<bool()>& done, double realSeconds = 8);
    void Frames(int n);
    // A press and a release on the middle of the UI object at `path` below `root` (a
    // frame each), then a few frames for the dialogs' animations.
    void Tap(engine::GameObject* root, const std::string& path);
    void Type(const std::string& text);
    std::vector<std::string> Lines(const std::string& prefix = "") const;

    std::unique_ptr<engine::Runtime> rt;
    std::unique_ptr<engine::LogCapture> log;
};

// The object of the first live, open dialog of type T; null when none is showing.
template <class T>
engine::GameObject* Shown() {
    T* d = engine::FindObjectOfType<T>();
    return d && !d->closed() && d->gameObject()->activeInHierarchy() ? d->gameObject() : nullptr;
}

std::string ReadFile(const std::filesystem::path& file);
// Every file below `root`, read whole, with its path.
std::vector<std::pair<std::filesystem::path, std::string>> Files(const std::filesystem::path& root);

}  // namespace compliancetest

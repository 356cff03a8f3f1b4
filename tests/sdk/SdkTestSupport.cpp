#include "SdkTestSupport.h"

#include <unistd.h>
#include <atomic>
#include <fstream>

namespace sdktest {

Process::Process(const std::filesystem::path& dataDir, const engine::DateTime& utcNow,
                 const std::filesystem::path& resources)
    : now(utcNow) {
    engine::RuntimeOptions o;
    o.console = false;
    o.dataDir = dataDir;
    o.resourcesDir = resources.empty() ? std::filesystem::path(VESKO_SOURCE_DIR "/resources") : resources;
    rt = std::make_unique<engine::Runtime>(o);
    log = std::make_unique<engine::LogCapture>(rt->log());
    engine::DateTime::UtcClock() = [this] { return now; };
}

Process::~Process() {
    log.reset();
    rt.reset();
}

std::vector<std::string> Process::Lines(const std::string& prefix) const {
    std::vector<std::string> out;
    for (auto& m : log->Messages())
        if (m.rfind(prefix, 0) == 0) out.push_back(m);
    return out;
}

}  // namespace sdktest

/*
 * Stages one start of the game inside a test: a runtime on a chosen data folder, a log capture
 * attached to it, and process-wide settings for clock, server addresses, Java bridge host and
 * album folder. StepUntil drives frames and Lines reads back what was logged. The settings are
 * global and the constructor overwrites them, so a test changes them after it has built its
 * Process.
 */
#include "SdkTestSupport.h"
#include "TestRuntime.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <fstream>
#include <stdexcept>
#include <thread>

#include "LocalHttpServer.h"
#include "framework/bootstrap/FrameworkConfig.h"
#include "hosts/desktop/DesktopHost.h"
#include "sdk/AndroidConfig.h"

namespace sdktest {

std::string ClosedBaseUrl() {
    return vesko::test::LocalHttpServer::ClosedUrl();
}

Process::Process(const std::filesystem::path& dataDir, const engine::DateTime& utcNow,
                 const std::filesystem::path& resources)
    : now(utcNow) {
    engine::RuntimeOptions o;
    o.console = false;
    o.dataDir = dataDir;
    o.resourcesDir = resources.empty() ? std::filesystem::path(VESKO_SOURCE_DIR "/resources") : resources;
    rt = std::make_unique<engine::Runtime>(o);
    log = std::make_unique<engine::LogCapture>(rt->log());
    // Reads `now` at every call, so assigning to it moves the clock mid-test.
    engine::DateTime::UtcClock() = [this] { return now; };
    VeskoFramework::FrameworkConfig::BaseUrl = ClosedBaseUrl();
    VeskoFramework::FrameworkConfig::DataUrl = ClosedBaseUrl() + "cdn/";
    // The Android platform's host, as in the game on a desktop: it logs in to the SDK's server.
    hosts::DesktopHost::Settings host;
    host.dataDir = dataDir;
    VeskoSDK::JavaBridge::Use(std::make_shared<hosts::DesktopHost>(host));
    VeskoSDK::AndroidConfig::AlbumDirectory = (dataDir / "DCIM" / "Camera").string();
}

bool Process::StepUntil(const std::function<bool()>& done, double realSeconds) {
    return vesko::test::StepUntil(*rt, done, realSeconds);
}

Process::~Process() {
    // The capture was built on the runtime's log, so it goes first.
    log.reset();
    rt.reset();
}

std::vector<std::string> Process::Lines(const std::string& prefix) const {
    std::vector<std::string> out;
    // rfind from position 0 can match only at the start, which makes this a prefix test.
    for (auto& m : log->Messages())
        if (m.rfind(prefix, 0) == 0) out.push_back(m);
    return out;
}

}  // namespace sdktest

/*
 * Sets up both ends of a compliance test: a server process started on an edited game
 * configuration, and an engine runtime whose SDK addresses and Android host point at that server.
 * The server comes first, because a Device needs its base URL. Input is fed as events and takes
 * effect on the frames a test steps, so nothing on the device moves by itself. What happened is
 * then read back from the server's output, the captured log and the files under a data folder.
 */
#include "ComplianceFixture.h"
#include "TestRuntime.h"

#include "hosts/desktop/DesktopHost.h"
#include "sdk/AndroidConfig.h"
#include "sdk/android/JavaBridge.h"

#include <chrono>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <stdexcept>
#include <thread>

#include "TestFiles.h"
#include "engine/core/Input.h"
#include "engine/core/Transform.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/RectTransform.h"
#include "framework/bootstrap/FrameworkConfig.h"
#include "framework/bootstrap/GI.h"
#include "game/RegisterTypes.h"

namespace compliancetest {

// Binary mode keeps the bytes as they are on disk. A file that can't be opened gives an empty
// string, not an error.
std::string ReadFile(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

ComplianceServer::ComplianceServer(int isprotocol, bool isVerified, int ageAppropriate)
    : root_(vesko::test::TempDir("compliance-server")) {
    // The first start writes the shipped configuration; the second runs on the edited one.
    vesko::test::ServerProcess::Options options;
    // Both starts share this data root, which is how the second one finds the file edited in
    // between.
    options.dataRoot = root_;
    { vesko::test::ServerProcess first(options); }
    const auto file = root_ / "game-config.json";
    // The ordered variant keeps the members in the order the server wrote them; plain json would
    // sort them by name.
    nlohmann::ordered_json config = nlohmann::ordered_json::parse(ReadFile(file));
    config["gameConfig"]["isprotocol"] = isprotocol;
    config["gameConfig"]["isVerified"] = isVerified;
    config["gameConfig"]["AgeAppropriate"] = ageAppropriate;
    // The Android platform's own age classes: 1 is 8+, 2 is 12+, 100 none.
    config["gameConfig"]["isAgeApp"] = ageAppropriate == 0 ? 100 : ageAppropriate;
    // Written while no server is running, since the first one ended with its scope above; the
    // start below then reads the new values.
    vesko::test::WriteFile(file, config.dump(1));
    server_ = std::make_unique<vesko::test::ServerProcess>(options);
}

// Scans the whole output again on every call and counts lines, not occurrences. The closing quote
// is part of the search, so a request for "a/bc" is not counted for "a/b".
int ComplianceServer::Requests(const std::string& path) const {
    std::istringstream in(server_->Output());
    int n = 0;
    for (std::string line; std::getline(in, line);)
        if (line.find("\"path\":\"" + path + "\"") != std::string::npos) ++n;
    return n;
}

Device::Device(const std::filesystem::path& dataDir, const std::string& baseUrl, bool portrait) {
    game::RegisterTypes();
    engine::RuntimeOptions o;
    o.console = false;
    o.dataDir = dataDir;
    o.resourcesDir = VESKO_SOURCE_DIR "/resources";
    // The portrait screen is exactly half the 1080x1920 reference set below, on both sides, so the
    // layout keeps its proportions.
    o.screenWidth = portrait ? 540 : 960;
    o.screenHeight = portrait ? 960 : 540;
    rt = std::make_unique<engine::Runtime>(o);
    log = std::make_unique<engine::LogCapture>(rt->log());
    VeskoFramework::FrameworkConfig::BaseUrl = baseUrl;
    VeskoFramework::FrameworkConfig::DataUrl = baseUrl + "cdn/";
    if (portrait) VeskoFramework::FrameworkConfig::ReferenceResolution() = {1080, 1920};
    engine::GameObject::Create("EventSystem")->AddComponent<engine::EventSystem>();
    // The game's build: on Android the SDK's own dialogs ask for the consent and the real
    // name, and the platform reaches the desktop stand-in of the host.
    VeskoSDK::AndroidConfig::IsPrivacy = true;
    // Like the addresses above, this is a static setting: it outlasts the Device, and the next one
    // sets it again.
    VeskoSDK::AndroidConfig::IsRealName = true;
    hosts::DesktopHost::Settings host;
    host.serverUrl = baseUrl;
    host.dataDir = dataDir;
    VeskoSDK::JavaBridge::Use(std::make_shared<hosts::DesktopHost>(host));
}

Device::~Device() {
    // The capture was built on the runtime's log, so it goes before the runtime does.
    log.reset();
    rt.reset();
}

bool Device::StepUntil(const std::function<bool()>& done, double realSeconds) {
    return vesko::test::StepUntil(*rt, done, realSeconds);
}

// Advances n/60 s of game time with no real pause between frames; to wait for a server's answer
// use StepUntil.
void Device::Frames(int n) {
    for (int i = 0; i < n; ++i) rt->Step(1.0 / 60);
}

// Throws for a null root, an unknown path or an object without a RectTransform, so a missing
// dialog ends the test with a message instead of a null access.
void Device::Tap(engine::GameObject* root, const std::string& path) {
    if (!root) throw std::runtime_error("no dialog to tap " + path + " on");
    engine::Transform* t = root->transform()->Find(path);
    auto* rect = t ? dynamic_cast<engine::RectTransform*>(t) : nullptr;
    if (!rect) throw std::runtime_error(root->name + " has no part " + path + " to tap");
    // Taken once before the press, so the release lands on the same point even if the press moves
    // or scales the object.
    const engine::Vector2 at = rect->WorldRect().center();
    for (auto type : {engine::InputEvent::Type::PointerDown, engine::InputEvent::Type::PointerUp}) {
        engine::InputEvent e;
        e.type = type;
        e.position = at;
        rt->input().Feed(e);
        // The press gets a frame of its own before the release is fed. A tap therefore advances
        // two frames in all; a caller that waits for more steps them itself.
        Frames(1);
    }
}

void Device::Type(const std::string& text) {
    engine::InputEvent e;
    // The whole text travels in a single event, not one event per character.
    e.type = engine::InputEvent::Type::Text;
    e.key = text;
    rt->input().Feed(e);
    Frames(1);
}

std::vector<std::string> Device::Lines(const std::string& prefix) const {
    std::vector<std::string> out;
    for (auto& m : log->Messages())
        if (m.rfind(prefix, 0) == 0) out.push_back(m);
    return out;
}

std::vector<std::pair<std::filesystem::path, std::string>> Files(const std::filesystem::path& root) {
    std::vector<std::pair<std::filesystem::path, std::string>> out;
    // The iteration order is unspecified, so callers should not rely on the order of the result. A
    // root that doesn't exist throws.
    for (auto& e : std::filesystem::recursive_directory_iterator(root))
        if (e.is_regular_file()) out.emplace_back(e.path(), ReadFile(e.path()));
    return out;
}

}  // namespace compliancetest

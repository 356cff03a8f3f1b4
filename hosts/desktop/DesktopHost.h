#pragma once
// The desktop stand-in of the Android host application, in the game's process: it answers
// the bridge's calls to "com.util.JsUtil" and "com.util.JniUtil" as the host does (its
// channel, its identity header, the login it makes against the studio's server, adverts
// answered later through the receiver, vibration), shows adverts through a
// HostAdvertDisplay, and sends the same receiver messages as the Java host.
//
//   auto host = std::make_shared<hosts::DesktopHost>(settings);
//   host->SetAdvertDisplay(std::make_shared<MyOverlayDisplay>());
//   VeskoSDK::JavaBridge::Use(host);

#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "hosts/desktop/HostAdvertDisplay.h"
#include "sdk/android/JavaBridge.h"

namespace hosts {

class DesktopHost : public VeskoSDK::JavaBridge {
public:
    struct Settings {
        // The studio's SDK HTTP API that the host logs in to ("http://127.0.0.1:8600/");
        // empty: the game's own (FrameworkConfig::BaseUrl at the moment of the login).
        std::string serverUrl;
        // Where the host keeps its device identifier; empty keeps it in memory only.
        std::filesystem::path dataDir;
        std::string channel = "vesko";
        // The host's app identifier and platform number (headers "umid", "platform").
        std::string umid = "5f3a9c21e8d47b06a1c2e390";
        std::string platform = "2";
        int32_t gameVersion = 1;
    };

    explicit DesktopHost(Settings settings);

    // Replaces the display of adverts (a DelayedAdvertDisplay until then).
    void SetAdvertDisplay(std::shared_ptr<HostAdvertDisplay> display);
    HostAdvertDisplay& AdvertDisplay() const { return *display_; }

    VeskoSDK::JavaValue CallStatic(std::string_view className, std::string_view method,
                                   std::string_view signature,
                                   const std::vector<VeskoSDK::JavaValue>& args) override;
    VeskoSDK::JavaValue GetStaticField(std::string_view className, std::string_view field,
                                       std::string_view signature) override;
    VeskoSDK::JavaValue Call(const VeskoSDK::JavaRef& target, std::string_view method,
                             std::string_view signature,
                             const std::vector<VeskoSDK::JavaValue>& args) override;
    std::string Kind() const override { return "desktop"; }

    // What the host was asked, one line a call ("Vibrate 50", "callPay 2200", ...), as
    // HostSettings.takeRecord() answers it; taking it empties it.
    std::vector<std::string> TakeRecord();

    struct LoginRequest {
        std::string url;
        std::vector<std::string> headers;
    };

private:
    class Activity;
    class Vibrator;

    VeskoSDK::JavaValue JsUtil(std::string_view method, std::string_view signature,
                               const std::vector<VeskoSDK::JavaValue>& args);
    VeskoSDK::JavaValue JniUtil(std::string_view method, std::string_view signature,
                                const std::vector<VeskoSDK::JavaValue>& args);
    void Record(std::string line);
    std::string Setting(const std::string& key) const;
    std::string DeviceId();
    std::string HeaderJson();
    std::string ServerUrl() const;
    LoginRequest MakeLogin();
    // The login answer of the studio's server, or empty text when it cannot be had.
    std::string Login();

    Settings settings_;
    std::shared_ptr<HostAdvertDisplay> display_;
    std::shared_ptr<Activity> activity_;
    std::map<std::string, std::string> choices_;
    std::string deviceId_;
    static constexpr size_t kRecordLimit = 1000;
    mutable std::mutex recordMutex_;
    std::vector<std::string> record_;
};

}  // namespace hosts

/*
 * Keeps the SDK layer's settings in one Settings record that belongs to the current engine
 * runtime, and hands out a mutable reference to each field. Reads and writes share the same
 * accessor: a caller assigns through the reference and the next caller sees the new value. Nothing
 * is checked, saved or announced on a write, so a change reaches only code that reads the setting
 * afterwards.
 */
#include "sdk/SDKConfig.h"

#include "engine/core/Runtime.h"

namespace VeskoSDK {
namespace {
// The initialisers are the defaults in force until something assigns over them.
struct Settings {
    std::string version = "1.0.9";
    std::string gameName;
    bool isFreeReward = false;
    bool enableBanner = true;
    bool enableInterAd = true;
    std::string agePanel;
    std::string realNamePanel;
    std::string privacyPanel;
    std::string privacyConfirmPanel;
    std::string privacyDetailPanel;
    std::string termsDetailPanel;
    std::string companyName = "vesko";
    bool canFreeGetRewardRemoveAd = false;
    bool addEditorComponent = false;
    bool isLog = true;
    bool isAbroad = false;
    bool useServerTime = true;
    int32_t archivesMaxTime = 300;
    bool archivesAddPrefix = false;
    int32_t archivesChannel = 2;
    bool setRankWithLocation = false;
    std::string customPrivacy;
};
// Asks Runtime::Current() on every call instead of keeping a static, so the values follow the
// runtime. Don't hold a returned reference across a change of runtime.
Settings& S() {
    return engine::Runtime::Current().Singleton<Settings>();
}
}  // namespace

std::string& SDKConfig::Version() {
    return S().version;
}
std::string& SDKConfig::GameName() {
    return S().gameName;
}
bool& SDKConfig::IsFreeReward() {
    return S().isFreeReward;
}
bool& SDKConfig::EnableBanner() {
    return S().enableBanner;
}
bool& SDKConfig::EnableInterAd() {
    return S().enableInterAd;
}
std::string& SDKConfig::AgePanel() {
    return S().agePanel;
}
std::string& SDKConfig::RealNamePanel() {
    return S().realNamePanel;
}
std::string& SDKConfig::PrivacyPanel() {
    return S().privacyPanel;
}
std::string& SDKConfig::PrivacyConfirmPanel() {
    return S().privacyConfirmPanel;
}
std::string& SDKConfig::PrivacyDetailPanel() {
    return S().privacyDetailPanel;
}
std::string& SDKConfig::TermsDetailPanel() {
    return S().termsDetailPanel;
}
std::string& SDKConfig::CompanyName() {
    return S().companyName;
}
bool& SDKConfig::CanFreeGetRewardRemoveAd() {
    return S().canFreeGetRewardRemoveAd;
}
// Splash::InitializeSDK assigns false through this reference just before VKSDKManager::Init, which
// overwrites a value set earlier.
bool& SDKConfig::AddEditorComponent() {
    return S().addEditorComponent;
}
bool& SDKConfig::IsLog() {
    return S().isLog;
}
bool& SDKConfig::IsAbroad() {
    return S().isAbroad;
}
bool& SDKConfig::UseServerTime() {
    return S().useServerTime;
}
int32_t& SDKConfig::ArchivesMaxTime() {
    return S().archivesMaxTime;
}
bool& SDKConfig::ArchivesAddPrefix() {
    return S().archivesAddPrefix;
}
int32_t& SDKConfig::ArchivesChannel() {
    return S().archivesChannel;
}
bool& SDKConfig::SetRankWithLocation() {
    return S().setRankWithLocation;
}
std::string& SDKConfig::CustomPrivacy() {
    return S().customPrivacy;
}

}  // namespace VeskoSDK

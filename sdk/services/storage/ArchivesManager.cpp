/*
 * Accepts writes without keeping them and answers a download with failure inside the call itself,
 * so the callback has already run when GetOnlineData returns.
 */
#include "sdk/services/storage/ArchivesManager.h"

#include "engine/core/Runtime.h"
#include "framework/utility/UtilityDebug.h"

namespace VeskoSDK {

ArchivesManager& ArchivesManager::Instance() {
    return engine::Runtime::Current().Singleton<ArchivesManager>();
}

void ArchivesManager::Init() {}

void ArchivesManager::SetString(const std::string&, const std::string&) {}

void ArchivesManager::SetInt(const std::string&, int32_t) {}

void ArchivesManager::SetFloat(const std::string&, float) {}

void ArchivesManager::DeleteKey(const std::string&) {}

void ArchivesManager::GetOnlineData(GetOnlineDataCallback callback) {
    const std::string message = "cloud archives are not available in this build";
    VeskoFramework::Utility::Debug::LogSDK("ArchivesManager.GetOnlineData.fail " + message);
    // Calling an empty std::function throws, so the test lets a caller pass no callback.
    if (callback) callback(VeskoSDKGetArchivesStatue::FAIL, message);
}

void ArchivesManager::Flash() {}

}  // namespace VeskoSDK

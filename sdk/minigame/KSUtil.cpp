/*
 * Turns down each request for a host feature: the success callback is dropped unnamed, and the
 * failure path runs through Refuse before the call returns.
 */
#include "sdk/minigame/KSUtil.h"

#include "engine/core/Runtime.h"
#include "framework/utility/UtilityDebug.h"

namespace VeskoSDK {

namespace {
void Refuse(const char* operation, const KSUtil::Fail& fail) {
    VeskoFramework::Utility::Debug::LogSDK(operation);
    // Runs inside the caller's own call, with code 0; the test is needed because calling an empty
    // std::function throws.
    if (fail) fail(0, KSUtil::kNotKuaishou);
}
}  // namespace

KSUtil& KSUtil::Instance() {
    return engine::Runtime::Current().Singleton<KSUtil>();
}

void KSUtil::CheckCommonUse(std::function<void(bool)>, Fail fail) {
    Refuse("KSUtil.CheckCommonUse", fail);
}

void KSUtil::AddCommonUse(std::function<void()>, Fail fail) {
    Refuse("KSUtil.AddCommonUse", fail);
}

void KSUtil::AddShortcut(std::function<void()>, Fail fail) {
    Refuse("KSUtil.AddShortcut", fail);
}

void KSUtil::CheckShortcut(std::function<void(bool)>, Fail fail) {
    Refuse("KSUtil.CheckShortcut", fail);
}

}  // namespace VeskoSDK

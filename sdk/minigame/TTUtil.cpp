/*
 * Answers launch queries with empty texts and scene requests with a log line. Both launch tests
 * compare the text from GetLaunchFrom, so they follow whatever it returns.
 */
#include "sdk/minigame/TTUtil.h"

#include "engine/core/Runtime.h"
#include "framework/utility/UtilityDebug.h"

namespace VeskoSDK {

TTUtil& TTUtil::instance() {
    return engine::Runtime::Current().Singleton<TTUtil>();
}

std::string TTUtil::GetLaunchFrom() {
    return {};
}

std::string TTUtil::GetLocation() {
    return {};
}

bool TTUtil::IsLaunchFrom() {
    // An exact, case-sensitive match: the empty text makes this false, and IsSidebarCard likewise.
    return GetLaunchFrom() == "homepage";
}

bool TTUtil::IsSidebarCard() {
    return GetLaunchFrom() == "sidebar_card";
}

void TTUtil::CheckScene(std::function<void(bool)>, std::function<void(int, const std::string&)>,
                        std::function<void()>) {
    VeskoFramework::Utility::Debug::LogFM("check scene error,do not support");
}

void TTUtil::NavigateToScene(std::function<void()>, std::function<void(int, const std::string&)>,
                             std::function<void()>) {
    VeskoFramework::Utility::Debug::LogFM("navigate to scene error,do not support");
}

}  // namespace VeskoSDK

/*
 * Each accessor runs EnsureServices before it returns its singleton, so game code may start with
 * whichever member it likes. BrindleBI and Rank are not in that common set; their accessors fetch
 * them right after it.
 */
#include "sdk/VK.h"

#include "sdk/VKSDKManager.h"
#include "sdk/services/analytics/DataAnalytics.h"
#include "sdk/services/bi/TarnBrindleBI.h"
#include "sdk/services/rank/RankManager.h"
#include "sdk/services/storage/ArchivesManager.h"
#include "sdk/services/storage/StoragerManager.h"

namespace VeskoSDK {

// Runs on each facade call, not only the first, so it relies on Instance() being cheap to repeat.
// The manager is fetched first, then the store, the archives and analytics.
void VK::EnsureServices() {
    VKSDKManager::Instance();
    StoragerManager::Instance();
    ArchivesManager::Instance();
    // Up from the start, so that its pause and quit handlers send what is waiting.
    DataAnalytics::Instance();
}

void VK::Init() {
    EnsureServices();
    VKSDKManager::Instance().Init();
}

VKSDKManager& VK::API() {
    EnsureServices();
    return VKSDKManager::Instance();
}

VKSDKBase* VK::SDK() {
    EnsureServices();
    return VKSDKManager::Instance().GetSDK();
}

VKFileBase* VK::File() {
    EnsureServices();
    return VKSDKManager::Instance().GetFile();
}

StoragerManager& VK::Storager() {
    EnsureServices();
    return StoragerManager::Instance();
}

ArchivesManager& VK::Archives() {
    EnsureServices();
    return ArchivesManager::Instance();
}

DataAnalytics& VK::Analytics() {
    EnsureServices();
    return DataAnalytics::Instance();
}

TarnBrindleBI& VK::BrindleBI() {
    EnsureServices();
    return TarnBrindleBI::Instance();
}

RankManager& VK::Rank() {
    EnsureServices();
    return RankManager::GetInstance();
}

}  // namespace VeskoSDK

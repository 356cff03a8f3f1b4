#include "sdk/VK.h"

#include "sdk/VKSDKManager.h"
#include "sdk/services/rank/RankManager.h"
#include "sdk/services/storage/ArchivesManager.h"
#include "sdk/services/storage/StoragerManager.h"

namespace VeskoSDK {

void VK::EnsureServices() {
    VKSDKManager::Instance();
    StoragerManager::Instance();
    ArchivesManager::Instance();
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

RankManager& VK::Rank() {
    EnsureServices();
    return RankManager::GetInstance();
}

}  // namespace VeskoSDK

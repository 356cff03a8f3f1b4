#pragma once
// The SDK's facade for game code: each member forwards to one of the SDK's singletons.
// Its first use makes sure the manager, the local store and the archive service exist.

namespace VeskoSDK {

class VKSDKManager;
class VKSDKBase;
class VKFileBase;
class StoragerManager;
class ArchivesManager;
class DataAnalytics;
class TarnBrindleBI;
class RankManager;

class VK {
public:
    VK() = delete;

    // VKSDKManager::Instance().Init().
    static void Init();
    static VKSDKManager& API();
    // The active platform implementation; null before start-up.
    static VKSDKBase* SDK();
    static VKFileBase* File();
    static StoragerManager& Storager();
    static ArchivesManager& Archives();
    // Event analytics and the BI tracker, offered to game code.
    static DataAnalytics& Analytics();
    static TarnBrindleBI& BrindleBI();
    // Leaderboards: RankManager::GetInstance().
    static RankManager& Rank();

private:
    static void EnsureServices();
};

}  // namespace VeskoSDK

// The SDK start-up against a real vesko-server on a free loopback port with a fresh
// SQLite file (or, with VESKO_TEST_STORE=postgresql, a fresh database of the throw-away
// PostgreSQL cluster that the test run starts): the first start-up logs in, keeps the device identifier and
// the user tag, takes the game configuration and follows the server's clock; a second start-up is the same
// player; a server that has gone lets the game in without online data.

#include <gtest/gtest.h>

#include <libpq-fe.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <regex>
#include <stdexcept>
#include <string>

#include "SdkTestSupport.h"
#include "ServerProcess.h"
#include "engine/core/PlayerPrefs.h"
#include "framework/bootstrap/FrameworkConfig.h"
#include "framework/utility/UtilityDateTime.h"
#include "sdk/AndroidConfig.h"
#include "sdk/SDKEvent.h"
#include "sdk/VK.h"
#include "sdk/VKSDKBase.h"
#include "sdk/VKSDKManager.h"
#include "sdk/compliance/PrivacyPanel.h"

using namespace VeskoSDK;
using engine::PlayerPrefs;
using sdktest::Process;
using sdktest::TempDir;
using Chain = VKSDKManager::ChainState;

namespace {

// A new empty database on the cluster whose URL (ending with "/") the run's set-up wrote.
std::string FreshPostgresql() {
    const char* file = std::getenv("VESKO_TEST_PG_FILE");
    std::ifstream in(file ? file : VESKO_TEST_PG_FILE_DEFAULT);
    std::string base;
    if (!(in >> base))
        throw std::runtime_error("no PostgreSQL cluster URL: the run's cluster set-up did not run");
    static std::atomic<int> n{0};
    const std::string name = "vesko_sdk_" + std::to_string(getpid()) + "_" + std::to_string(n++);
    PGconn* c = PQconnectdb((base + "postgres").c_str());
    const bool connected = PQstatus(c) == CONNECTION_OK;
    PGresult* r = connected ? PQexec(c, ("CREATE DATABASE " + name).c_str()) : nullptr;
    const bool created = r && PQresultStatus(r) == PGRES_COMMAND_OK;
    const std::string error = PQerrorMessage(c);
    if (r) PQclear(r);
    PQfinish(c);
    if (!created) throw std::runtime_error("cannot create a test database: " + error);
    return base + name;
}

vesko::test::ServerProcess::Options FreshStore(const std::filesystem::path& root) {
    vesko::test::ServerProcess::Options o;
    o.dataRoot = root;
    const char* store = std::getenv("VESKO_TEST_STORE");
    o.db = store && std::string(store) == "postgresql" ? FreshPostgresql()
                                                       : "sqlite:" + (root / "server.sqlite").string();
    return o;
}

struct StartUpResult {
    int onlineEvents = 0;
    bool ended = false;
    bool consentAsked = false;
};

StartUpResult StartUp(Process& p, const std::string& baseUrl) {
    VeskoFramework::FrameworkConfig::BaseUrl = baseUrl;
    VeskoFramework::FrameworkConfig::DataUrl = baseUrl + "cdn/";
    StartUpResult r;
    SDKEvent::GetOnlineDataSuc().Add([&r](const DataStruct::LoginData&) { ++r.onlineEvents; });
    // A build whose host leaves the privacy step to the SDK.
    AndroidConfig::IsPrivacy() = true;
    // The Android platform reads the login its host made against the same server.
    VK::Init();
    // The shipped configuration asks for the privacy consent: the player accepts it.
    r.ended = p.StepUntil([&r] {
        if (auto* consent = engine::FindObjectOfType<PrivacyPanel>(); consent && !r.consentAsked) {
            r.consentAsked = true;
            consent->OnOKBtnClick();
        }
        return VKSDKManager::Instance().GetChainState() == Chain::Ended;
    });
    SDKEvent::GetOnlineDataSuc().Clear();
    return r;
}

// Seconds between the SDK's clock and the real time (the test's device clock stands still in 2024).
double OffsetFromRealTime() {
    const int64_t sdkMs = VeskoFramework::Utility::DateTime::GetTimeStamp(VKSDKManager::Instance().Now());
    const int64_t realMs = std::chrono::duration_cast<std::chrono::milliseconds>(
                               std::chrono::system_clock::now().time_since_epoch())
                               .count();
    return std::abs(static_cast<double>(sdkMs - realMs)) / 1000.0;
}

}  // namespace

TEST(ServerIntegration, FirstStartUpLogsInKeepsTheIdentityAndFollowsTheServerClock) {
    const auto root = TempDir("sdk-server");
    vesko::test::ServerProcess server(FreshStore(root));
    const auto device = TempDir("sdk-server-device");
    std::string uuid, tag;
    {
        Process p(device);
        StartUpResult r = StartUp(p, server.BaseUrl());
        ASSERT_TRUE(r.ended) << server.Output();
        EXPECT_EQ(r.onlineEvents, 1);
        EXPECT_EQ(p.log->Count("VKSDK.SDK.GetOnLineDataSuc"), 1);
        EXPECT_TRUE(p.log->Contains("VKSDK.VKSDKManager.InitEnd.times 0"));

        uuid = PlayerPrefs::GetString("vesko_sdk_openid_uuid");
        EXPECT_TRUE(std::regex_match(uuid, std::regex("[0-9A-Za-z]{32}")));
        EXPECT_TRUE(VKSDKManager::Instance().IsNewUserUUID());
        ASSERT_NE(VK::SDK()->GetLoginData(), nullptr);
        tag = VK::SDK()->GetLoginData()->userTag.value_or("");
        EXPECT_FALSE(tag.empty()) << "the server assigns a tag at the first login";
        EXPECT_EQ(PlayerPrefs::GetString("vk_userTag"), "") << "the host's login keeps no tag here";

        const DataStruct::GameConfig* config = VK::SDK()->GetGameConfig();
        ASSERT_NE(config, nullptr);
        ASSERT_TRUE(config->isbn);
        EXPECT_FALSE(config->isbn->empty());
        EXPECT_EQ(config->ad_offer, 1) << "banners on as shipped";
        EXPECT_EQ(config->ad_icon, 1) << "interstitials on as shipped";
        EXPECT_EQ(config->isprotocol, 0) << "privacy required as shipped";
        EXPECT_FALSE(VK::SDK()->IsPrivacy()) << "and given now";
        EXPECT_FALSE(VK::SDK()->IsRealName()) << "real name off as shipped";
        EXPECT_TRUE(r.consentAsked) << "so the privacy stage ran";

        ASSERT_TRUE(p.StepUntil([&] { return p.log->Contains("VKFM.DataAnalytics.RequestTime.suc:"); }));
        EXPECT_LT(OffsetFromRealTime(), 5.0) << "the clock follows the server, not the device's 2024";
    }
    {
        Process p(device, Process::DefaultNow().AddHours(1));
        StartUpResult r = StartUp(p, server.BaseUrl());
        ASSERT_TRUE(r.ended);
        EXPECT_FALSE(r.consentAsked) << "asked once";
        EXPECT_EQ(PlayerPrefs::GetString("vesko_sdk_openid_uuid"), uuid);
        EXPECT_FALSE(VKSDKManager::Instance().IsNewUserUUID());
        ASSERT_NE(VK::SDK()->GetLoginData(), nullptr);
        EXPECT_EQ(VK::SDK()->GetLoginData()->userTag, tag) << "the server knows the player again";
        EXPECT_EQ(PlayerPrefs::GetInt("vk_login_times"), 2);
    }
    {
        // The server has gone: the game goes on without online data.
        server.Stop();
        Process p(device);
        StartUpResult r = StartUp(p, server.BaseUrl());
        ASSERT_TRUE(r.ended);
        EXPECT_EQ(r.onlineEvents, 0);
        EXPECT_EQ(VK::SDK()->GetLoginData(), nullptr);
        EXPECT_FALSE(VK::SDK()->IsPrivacy());
        EXPECT_EQ(VK::SDK()->GetAge(), 16);
        EXPECT_EQ(VKSDKManager::Instance().Now().Year(), engine::DateTime::Now().Year())
            << "no server, the device clock";
    }
}

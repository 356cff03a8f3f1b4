// The compliance dialogs on a device against vesko-server: the privacy consent and its
// second chance deciding the start-up chain, the policy text and the terms pages from the
// data server, the real-name form's checks and the server's verdict, the age badge and
// notice. Every answer goes through the pointer, as a finger's would.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "ComplianceFixture.h"
#include "LocalHttpServer.h"
#include "TestFiles.h"
#include "engine/core/Resources.h"
#include "engine/core/SceneSystem.h"
#include "engine/graphics/Sprite.h"
#include "engine/graphics/Texture2D.h"
#include "engine/ui/Image.h"
#include "engine/ui/InputField.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/Text.h"
#include "framework/alert/Alert.h"
#include "framework/alert/AlertLoading.h"
#include "framework/alert/AlertManager.h"
#include "framework/bootstrap/FrameworkConfig.h"
#include "framework/dialog/DialogManager.h"
#include "framework/language/LanguageManager.h"
#include "sdk/SDKConfig.h"
#include "sdk/VK.h"
#include "sdk/VKSDKBase.h"
#include "sdk/VKSDKManager.h"
#include "sdk/compliance/AgePanel.h"
#include "sdk/compliance/PrivacyConfirmPPanel.h"
#include "sdk/compliance/PrivacyDetailPPanel.h"
#include "sdk/compliance/PrivacyPanel.h"
#include "sdk/compliance/RealNamePanel.h"
#include "sdk/compliance/TermsDetailPanel.h"
#include "sdk/services/storage/StoragerManager.h"

using namespace VeskoSDK;
using namespace compliancetest;
using Chain = VKSDKManager::ChainState;
using vesko::test::TempDir;

namespace {

constexpr int kShowFrames = 30;  // the dialogs grow in over 0.4 s
constexpr const char* kCheckPath = "/app/antiAddiction/authenticationCheck";

// Starts the SDK and runs until a dialog of type T shows and has grown in.
template <class T>
engine::GameObject* StartUntil(Device& d) {
    // On a timeout the device's log is printed and null returned, so callers must assert the
    // result before tapping. The dialog is looked up again after the extra frames, so the pointer
    // belongs to what shows then.
    VK::Init();
    if (!d.StepUntil([] { return Shown<T>() != nullptr; })) {
        for (auto& l : d.Lines()) fprintf(stderr, "LOG %s\n", l.c_str());
        return nullptr;
    }
    d.Frames(kShowFrames);
    return Shown<T>();
}

// The same wait without starting the SDK, for dialogs that a tap or a direct call opens later. It
// must follow the action that opens the dialog, as it does nothing but step and look.
template <class T>
engine::GameObject* WaitFor(Device& d) {
    if (!d.StepUntil([] { return Shown<T>() != nullptr; })) return nullptr;
    d.Frames(kShowFrames);
    return Shown<T>();
}

// A missing key reads as 0, so a 0 here means "not granted" and doesn't tell an absent value from
// a stored zero.
int Stored(const std::string& key) {
    return StoragerManager::Instance().GetInt(key, 0);
}

// Collects the texts of the alerts that exist at this moment, skipping those without a text
// component. A toast from an earlier step may still be among them, so a match alone doesn't prove
// that the latest action raised it.
std::vector<std::string> Toasts() {
    std::vector<std::string> out;
    for (auto* alert : engine::FindObjectsOfType<VeskoFramework::Alert>())
        if (engine::Text* t = alert->messageText()) out.push_back(t->text);
    return out;
}

bool Toasted(const std::string& text) {
    auto t = Toasts();
    return std::find(t.begin(), t.end(), text) != t.end();
}

std::string Lan(const std::string& key) {
    return VeskoFramework::LanguageManager::Instance().GetText(key);
}

// Returns null for a null root, for a path that isn't found and for a transform that isn't a
// RectTransform. The page lookups below use the result unchecked and so rely on the prefab having
// children named 0, 1 and 2.
engine::RectTransform* Rect(engine::GameObject* root, const std::string& path) {
    engine::Transform* t = root ? root->transform()->Find(path) : nullptr;
    return t ? dynamic_cast<engine::RectTransform*>(t) : nullptr;
}

}  // namespace

TEST(PrivacyConsent, AnswersDecideTheChainAndConsentIsAskedOnce) {
    ComplianceServer server(0, false);
    struct Case {
        const char* name;
        const char* consent;  // the consent dialog's button
        const char* confirm;  // the confirmation's button, null when it must not show
        int stored;
        bool quits;
    } cases[] = {
        {"accepted", "OKBtn", nullptr, 1, false},
        {"refused, accepted on the second chance", "CancelBtn", "OKBtn", 1, false},
        {"refused twice", "CancelBtn", "CancelBtn", 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The folder is new for each case but shared by both devices within it: what the first run
        // stores is what the second start-up reads.
        const auto dir = TempDir("privacy-consent");
        {
            // The inner scope destroys this device before the second one is built on the same
            // folder, so the two follow each other like a quit and a restart.
            Device d(dir, server.BaseUrl());
            engine::GameObject* consent = StartUntil<PrivacyPanel>(d);
            ASSERT_NE(consent, nullptr);
            EXPECT_EQ(VKSDKManager::Instance().GetChainState(), Chain::Privacy);
            d.Tap(consent, c.consent);
            if (c.confirm) {
                engine::GameObject* confirm = WaitFor<PrivacyConfirmPPanel>(d);
                ASSERT_NE(confirm, nullptr);
                d.Tap(confirm, c.confirm);
            } else {
                // Giving the confirmation the time it would need to appear makes its absence
                // meaningful; checked right after the tap, it would be missing in any case.
                d.Frames(kShowFrames);
                EXPECT_EQ(Shown<PrivacyConfirmPPanel>(), nullptr);
            }
            // Either ending stops the wait, so a case that ends the wrong way fails in the
            // comparisons below, with the values shown, and not as a timeout.
            ASSERT_TRUE(d.StepUntil([&] {
                return d.rt->quitRequested() || VKSDKManager::Instance().GetChainState() == Chain::Ended;
            }));
            EXPECT_EQ(Stored("vk_isPrivacy"), c.stored);
            EXPECT_EQ(d.rt->quitRequested(), c.quits);
            // Refusing twice leaves the chain standing at the privacy step: the quit is requested
            // from there and the later steps aren't reached.
            EXPECT_EQ(VKSDKManager::Instance().GetChainState(), c.quits ? Chain::Privacy : Chain::Ended);
            EXPECT_EQ(Shown<PrivacyPanel>(), nullptr);
        }
        if (c.quits) continue;
        // Given once: the next start-up does not ask, the menu's control still shows the terms.
        Device again(dir, server.BaseUrl());
        VK::Init();
        ASSERT_TRUE(again.StepUntil([] { return VKSDKManager::Instance().GetChainState() == Chain::Ended; }));
        EXPECT_EQ(Shown<PrivacyPanel>(), nullptr);
        // Starts as false, so the final check passes only if the callback ran and was given true.
        // The two frames after the dialog has gone leave time for the callback before the value is
        // read.
        bool answer = false;
        VKSDKManager::Instance().ShowPrivacy([&](bool accepted) { answer = accepted; });
        engine::GameObject* shown = WaitFor<PrivacyPanel>(again);
        ASSERT_NE(shown, nullptr);
        again.Tap(shown, "OKBtn");
        ASSERT_TRUE(again.StepUntil([] { return Shown<PrivacyPanel>() == nullptr; }));
        again.Frames(2);
        EXPECT_TRUE(answer);
    }
}

TEST(PrivacyConsent, SettingsPanelsPrivacyControlOpensTheConsent) {
    // Consent given before: the chain does not ask, the control still shows the terms.
    ComplianceServer server(0, false);
    const auto dir = TempDir("privacy-menu");
    Device d(dir, server.BaseUrl());
    // The consent has to be stored after the device is set up and before VK::Init starts the
    // chain; written later, the chain could already have asked.
    StoragerManager::Instance().SetInt("vk_isPrivacy", 1);
    VK::Init();
    d.rt->scenes().Request("Game", engine::LoadSceneMode::Single, false);
    ASSERT_TRUE(d.StepUntil([] { return VKSDKManager::Instance().GetChainState() == Chain::Ended; }));
    d.Frames(3);
    EXPECT_EQ(Shown<PrivacyPanel>(), nullptr);
    engine::GameObject* home = engine::GameObject::Find("HomeCanvas");
    d.Tap(home, "CornerButton");
    // The settings panel gets its frames to open before the control inside it is tapped by its
    // path under the canvas.
    d.Frames(kShowFrames);
    d.Tap(home, "SettingsPanel/Card/Privacy");
    engine::GameObject* consent = WaitFor<PrivacyPanel>(d);
    ASSERT_NE(consent, nullptr);
    d.Tap(consent, "OKBtn");
    EXPECT_TRUE(d.StepUntil([] { return Shown<PrivacyPanel>() == nullptr; }));
}

TEST(PrivacyConsent, PolicyTextAndTermsPagesComeFromTheDataServer) {
    ComplianceServer server(0, false);
    Device d(TempDir("privacy-readers"), server.BaseUrl());
    engine::GameObject* consent = StartUntil<PrivacyPanel>(d);
    ASSERT_NE(consent, nullptr);

    d.Tap(consent, "PrivacyBtn");
    engine::GameObject* policy = WaitFor<PrivacyDetailPPanel>(d);
    ASSERT_NE(policy, nullptr);
    auto* reader = policy->GetComponent<PrivacyDetailPPanel>();
    const std::string expected = compliancetest::ReadFile(
        VESKO_SOURCE_DIR "/server/cdn/comm/company/vesko/app/src/main/assets/privacypolicy.txt");
    // The text arrives by download after the dialog shows, so the test waits for it to equal the
    // file on disk in full. The frames that follow let the layout take up the new text before its
    // height is measured.
    ASSERT_TRUE(d.StepUntil([&] { return reader->_contentText->text == expected; }));
    d.Frames(10);
    engine::RectTransform* content = reader->_scrollRect->content.get();
    // The scrolled area is the text's preferred height plus a margin of 20, so a text 1500 high
    // needs a content 1520 high.
    EXPECT_FLOAT_EQ(content->sizeDelta().y, reader->_contentText->preferredHeight() + 20);
    EXPECT_GT(content->sizeDelta().y, reader->_scrollRect->viewport->rect().height)
        << "the whole text scrolls";
    d.Tap(policy, "OKBtn");
    ASSERT_TRUE(d.StepUntil([] { return Shown<PrivacyDetailPPanel>() == nullptr; }));
    EXPECT_EQ(Shown<PrivacyPanel>(), consent) << "the consent stays open below the readers";

    d.Tap(consent, "TermsBtn");
    engine::GameObject* terms = WaitFor<TermsDetailPanel>(d);
    ASSERT_NE(terms, nullptr);
    auto* pages = terms->GetComponent<TermsDetailPanel>();
    engine::RectTransform* pageContent = pages->_scrollRect->content.get();
    auto page = [&](int i) { return Rect(pageContent->gameObject(), std::to_string(i)); };
    auto arrived = [&](int i) {
        return page(i)->gameObject()->GetComponent<engine::Image>()->sprite != nullptr;
    };
    // The positions depend on the heights of the pages above, so the layout is measured once the
    // three pictures are in place.
    ASSERT_TRUE(d.StepUntil([&] { return arrived(0) && arrived(1) && arrived(2); }));
    float top = 0;
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        auto texture = page(i)->gameObject()->GetComponent<engine::Image>()->sprite->texture();
        EXPECT_EQ(page(i)->sizeDelta(), engine::Vector2(texture->width(), texture->height()));
        // A page starts where the previous ones end, at minus the sum of their heights. With
        // heights of 1000, 800 and 900, the pages would sit at 0, -1000 and -1800, and the content
        // would be 2700 high.
        EXPECT_FLOAT_EQ(page(i)->anchoredPosition().y, -top) << "pages stack in their order";
        top += static_cast<float>(texture->height());
    }
    EXPECT_FLOAT_EQ(pages->contentHeight(), top);
    EXPECT_FLOAT_EQ(pageContent->sizeDelta().y, top);
    d.Tap(terms, "OKBtn");
    ASSERT_TRUE(d.StepUntil([] { return Shown<TermsDetailPanel>() == nullptr; }));

    // A policy of the game's own replaces the company's text.
    const int companyText = server.Requests("/cdn/comm/company/vesko/app/src/main/assets/privacypolicy.txt");
    SDKConfig::CustomPrivacy() = server.BaseUrl() + "healthz";
    d.Tap(consent, "PrivacyBtn");
    policy = WaitFor<PrivacyDetailPPanel>(d);
    ASSERT_NE(policy, nullptr);
    // Opening the policy again gives a new wait and a new lookup of the component; the reader from
    // the first opening belongs to a dialog that has been closed.
    reader = policy->GetComponent<PrivacyDetailPPanel>();
    ASSERT_TRUE(d.StepUntil([&] { return reader->_contentText->text.rfind("{\"code\":200", 0) == 0; }));
    EXPECT_EQ(server.Requests("/cdn/comm/company/vesko/app/src/main/assets/privacypolicy.txt"), companyText);
}

TEST(PrivacyConsent, ClosingTheTextBeforeItArrivesWritesNothing) {
    // Nothing answers at this address: the download is still under way when the reader closes.
    vesko::test::LocalHttpServer silent;
    // The handler holds its answer back for a second, which keeps the download pending while the
    // reader opens and is closed.
    silent.http().Get("/slow", [](const httplib::Request&, httplib::Response& res) {
        std::this_thread::sleep_for(std::chrono::seconds(1));
        res.set_content("late", "text/plain");
    });
    silent.Start();
    ComplianceServer server(0, false);
    Device d(TempDir("privacy-early-close"), server.BaseUrl());
    engine::GameObject* consent = StartUntil<PrivacyPanel>(d);
    ASSERT_NE(consent, nullptr);
    // Set once the consent shows, and before the tap, because the reader takes its address when it
    // is opened.
    SDKConfig::CustomPrivacy() = silent.BaseUrl() + "slow";
    d.Tap(consent, "PrivacyBtn");
    engine::GameObject* policy = WaitFor<PrivacyDetailPPanel>(d);
    ASSERT_NE(policy, nullptr);
    auto* reader = policy->GetComponent<PrivacyDetailPPanel>();
    ASSERT_TRUE(reader->_coroutine.IsRunning());
    // A copy of the handle is kept because the reader goes away with its dialog; asking the
    // reader's own field after the close would touch a destroyed component.
    engine::Coroutine download = reader->_coroutine;
    d.Tap(policy, "OKBtn");
    ASSERT_TRUE(d.StepUntil([] { return Shown<PrivacyDetailPPanel>() == nullptr; }));
    d.Frames(2);
    EXPECT_FALSE(download.IsRunning()) << "the request stops with its dialog";
}

TEST(RealName, WrongFormsStayOnTheDeviceAndThePassIsStored) {
    // With 1 as the first argument the chain reaches the real-name form without asking for the
    // consent, as the wait below goes straight to the form. The tests that expect the consent pass
    // 0.
    ComplianceServer server(1, true);
    const auto dir = TempDir("real-name");
    Device d(dir, server.BaseUrl());
    engine::GameObject* form = StartUntil<RealNamePanel>(d);
    ASSERT_NE(form, nullptr);
    EXPECT_EQ(VKSDKManager::Instance().GetChainState(), Chain::RealName);
    auto* panel = form->GetComponent<RealNamePanel>();
    // Four of the five cases share one hint and one log line. The last two have the full 18
    // characters, so a length check alone would let them through: one fails on its final
    // character, the other on the A in fifteenth place.
    struct Case {
        const char* name;
        std::string person, number, hint, log;
    } wrong[] = {
        {"no name", "", kNumber, "sdk_name_cant_null", "VKSDK.RealNamePanel.OnConfirmBtnClick.name is null"},
        {"no number", kName, "", "sdk_idcard_cant_null",
         "VKSDK.RealNamePanel.OnConfirmBtnClick.id is invalid"},
        {"17 characters", kName, kNumber.substr(0, 17), "sdk_idcard_cant_null",
         "VKSDK.RealNamePanel.OnConfirmBtnClick.id is invalid"},
        {"wrong check character", kName, kNumber.substr(0, 17) + "8", "sdk_idcard_cant_null",
         "VKSDK.RealNamePanel.OnConfirmBtnClick.id is invalid"},
        {"letters in the digits", kName, "11010519900307A239", "sdk_idcard_cant_null",
         "VKSDK.RealNamePanel.OnConfirmBtnClick.id is invalid"},
    };
    for (const Case& c : wrong) {
        SCOPED_TRACE(c.name);
        panel->_nameInput->SetText(c.person);
        panel->_idCardInput->SetText(c.number);
        // Counting the log lines before the tap ties the result to this case. The toast may be
        // left over from the case before, but one more line can come only from this attempt.
        const size_t logged = d.Lines(c.log).size();
        d.Tap(form, "ConfirmBtn");
        EXPECT_TRUE(Toasted(Lan(c.hint)));
        EXPECT_EQ(d.Lines(c.log).size(), logged + 1);
        EXPECT_NE(Shown<RealNamePanel>(), nullptr);
    }
    // Nothing of the above left the device.
    d.StepUntil([] { return false; }, 0.3);
    EXPECT_EQ(server.Requests(kCheckPath), 0);

    // The server's own refusal (a birth date to come, with its right check character) is shown as it says.
    panel->_nameInput->SetText(kName);
    // Digits 7 to 14 give the birth date 2099-12-31. The weighted sum of the first 17 digits is
    // 188, which leaves 1 when divided by 11 and so calls for the check character 0. The form's
    // own checks pass and the server has to decide.
    panel->_idCardInput->SetText("110105209912310010");
    d.Tap(form, "ConfirmBtn");
    ASSERT_TRUE(d.StepUntil([] { return Toasted("身份证号码中的出生日期不正确"); }));
    EXPECT_NE(Shown<RealNamePanel>(), nullptr);
    EXPECT_EQ(Stored("vk_isVerified"), 0);

    // Typed as a player types: a tap on each field, then the text.
    panel->_nameInput->SetText("");
    panel->_idCardInput->SetText("");
    d.Tap(form, "NameInput");
    d.Type(kName);
    d.Tap(form, "IDCardInput");
    d.Type(kNumber);
    EXPECT_EQ(panel->_nameInput->text(), kName);
    EXPECT_EQ(panel->_idCardInput->text(), kNumber);
    d.Tap(form, "ConfirmBtn");
    ASSERT_TRUE(d.StepUntil([] { return Shown<RealNamePanel>() == nullptr; }));
    EXPECT_EQ(Stored("vk_isVerified"), 1);
    EXPECT_TRUE(Toasted(Lan("sdk_auth_suc")));
    // Two requests in total: the refused birth date and the accepted number. The five wrong forms
    // add nothing to the count.
    EXPECT_EQ(server.Requests(kCheckPath), 2);
    ASSERT_TRUE(d.StepUntil([] { return VKSDKManager::Instance().GetChainState() == Chain::Ended; }));
    // Runs at the end so that it covers the log of the whole test, including the lines for the
    // rejected forms and for the successful check.
    for (const std::string& line : d.Lines()) EXPECT_EQ(line.find(kNumber), std::string::npos) << line;
}

TEST(PrivacyConsent, TermsPagesLandOnTheirOwnChildWhateverOrderTheyArriveIn) {
    const std::string pages = VESKO_SOURCE_DIR "/server/cdn/comm/company/vesko/app/src/main/assets/";
    struct Case {
        const char* name;
        // The delays are listed by page: page 3 answers at once, page 1 after 150 ms and page 2
        // after 300 ms, which gives the order 3, 1, 2 when the pages are requested together.
        int delayMs[3];
        bool fails[3];
    } cases[] = {
        {"arriving 3, 1, 2", {150, 300, 0}, {false, false, false}},
        {"page 2 missing", {0, 0, 0}, {false, true, false}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        vesko::test::LocalHttpServer cdn;
        for (int n = 1; n <= 3; ++n) {
            const std::string file = "agreement_" + std::to_string(n) + ".jpg";
            // The delay, the failure flag and the file name are copied into the handler, because
            // these locals end with each turn of the loop while the requests come much later.
            const int delay = c.delayMs[n - 1];
            const bool fails = c.fails[n - 1];
            cdn.http().Get("/comm/company/vesko/app/src/main/assets/" + file,
                           [=](const httplib::Request&, httplib::Response& res) {
                               std::this_thread::sleep_for(std::chrono::milliseconds(delay));
                               if (fails) {
                                   res.status = 404;
                                   return;
                               }
                               res.set_content(compliancetest::ReadFile(pages + file), "image/jpeg");
                           });
        }
        cdn.Start();
        Device d(TempDir("terms-order"), "http://127.0.0.1:9/");
        VK::Init();
        // The data address is replaced after VK::Init and before the dialog is created, so that
        // the pages are requested from the local server. Creating the dialog directly also avoids
        // going through the consent.
        VeskoFramework::FrameworkConfig::DataUrl = cdn.BaseUrl();
        VeskoFramework::DialogManager::Instance().Create(PrivacyPanel::TermsDetailPath(), nullptr);
        engine::GameObject* terms = WaitFor<TermsDetailPanel>(d);
        ASSERT_NE(terms, nullptr);
        auto* panel = terms->GetComponent<TermsDetailPanel>();
        engine::RectTransform* content = panel->_scrollRect->content.get();
        auto image = [&](int i) {
            return Rect(content->gameObject(), std::to_string(i))
                ->gameObject()
                ->GetComponent<engine::Image>();
        };
        const int expected = c.fails[1] ? 2 : 3;
        auto arrived = [&] {
            return (image(0)->sprite ? 1 : 0) + (image(1)->sprite ? 1 : 0) + (image(2)->sprite ? 1 : 0);
        };
        ASSERT_TRUE(d.StepUntil([&] { return arrived() == expected; }));
        // Keeps the device running for 0.4 seconds after the expected count is reached, so that a
        // picture set late, such as one for the missing page, would still be noticed.
        d.StepUntil([] { return false; }, 0.4);  // nothing more comes
        EXPECT_EQ(arrived(), expected);
        float sum = 0;
        for (int i = 0; i < 3; ++i) {
            if (c.fails[i]) {
                EXPECT_EQ(image(i)->sprite, nullptr) << "a missing page leaves its child as it was";
                continue;
            }
            auto texture = image(i)->sprite->texture();
            // Each page is its own picture: page n's file, whatever came first.
            engine::Texture2D own;
            // The file is decoded again here and compared pixel by pixel. Counting the pictures
            // would not reveal two pages that had changed places.
            ASSERT_TRUE(own.LoadImage(
                compliancetest::ReadFile(pages + "agreement_" + std::to_string(i + 1) + ".jpg")));
            EXPECT_TRUE(texture->pixels() == own.pixels()) << "page " << i + 1 << " on child " << i;
            sum += static_cast<float>(texture->height());
        }
        // A missing page adds no height: with page 2 absent, the content is as high as pages 1 and
        // 3 together.
        EXPECT_FLOAT_EQ(panel->contentHeight(), sum);
        EXPECT_FLOAT_EQ(content->sizeDelta().y, sum);
    }
}

TEST(RealName, AnswersWithoutAPassLeaveTheFormOpen) {
    // A verdict needs more than a status of 200 or a code of 200: the first case has both but no
    // data, and must still leave the player unverified. Where the toast is empty, the answer
    // offers no message to show, and the general error text is expected.
    struct Case {
        const char* name;
        int status;
        std::string body;
        std::string toast;  // empty: the language text of sdk_unknown_error
        bool hidesLoading;
    } cases[] = {
        {"a pass without its data", 200, R"({"code":200,"msg":"认证信息不完整"})", "认证信息不完整", true},
        {"a refusal", 200, R"({"code":400,"msg":"姓名格式不正确"})", "姓名格式不正确", true},
        {"not JSON", 200, "<html>gateway</html>", "", true},
        {"a failed request", 502, "bad gateway", "", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        vesko::test::LocalHttpServer api;
        std::string received;
        // The handler keeps the request body by reference. It is compared after the toast has
        // appeared, when the answer has already come back.
        api.http().Post("/app/antiAddiction/authenticationCheck",
                        [&](const httplib::Request& req, httplib::Response& res) {
                            received = req.body;
                            res.status = c.status;
                            res.set_content(c.body, "application/json");
                        });
        api.Start();
        Device d(TempDir("real-name-answers"), api.BaseUrl());
        VK::Init();
        d.Frames(2);
        VeskoFramework::DialogManager::Instance().Create(RealNamePanel::Path(), nullptr);
        engine::GameObject* form = WaitFor<RealNamePanel>(d);
        ASSERT_NE(form, nullptr);
        auto* panel = form->GetComponent<RealNamePanel>();
        panel->_nameInput->SetText(kName);
        panel->_idCardInput->SetText(kNumber);
        d.Tap(form, "ConfirmBtn");
        const std::string toast = c.toast.empty() ? Lan("sdk_unknown_error") : c.toast;
        ASSERT_TRUE(d.StepUntil([&] { return Toasted(toast); }));
        // The body is compared as a whole string, so the order of the keys (idNum, realName, uuid)
        // and the absence of spaces are part of what is checked.
        EXPECT_EQ(received, R"({"idNum":")" + kNumber + R"(","realName":")" + kName + R"(","uuid":")" +
                                VK::SDK()->GetUUID() + "\"}");
        EXPECT_NE(Shown<RealNamePanel>(), nullptr);
        EXPECT_EQ(panel->_idCardInput->text(), kNumber) << "the entered data stays";
        EXPECT_EQ(Stored("vk_isVerified"), 0);
        auto* loading = VeskoFramework::AlertManager::Instance().loadingPanel();
        ASSERT_NE(loading, nullptr);
        // After the failed request with status 502 the loading panel is expected to be still
        // active, whereas an answer that arrives with status 200, even one that isn't JSON, hides
        // it.
        EXPECT_EQ(loading->gameObject()->activeSelf(), !c.hidesLoading);
    }
}

TEST(AgeRating, BadgeShowsTheOnlineAgeAndOpensItsNotice) {
    // The setting isn't the age itself: 2 stands for the age of 12, and 0 means that no badge is
    // shown.
    struct Case {
        int ageAppropriate;
        int age;  // 0: the badge hides
    } cases[] = {{2, 12}, {0, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.age);
        ComplianceServer server(1, false, c.ageAppropriate);
        Device d(TempDir("age-badge"), server.BaseUrl());
        VK::Init();
        d.rt->scenes().Request("Game", engine::LoadSceneMode::Single, false);
        ASSERT_TRUE(d.StepUntil([] { return VKSDKManager::Instance().GetChainState() == Chain::Ended; }));
        d.Frames(3);
        engine::GameObject* home = engine::GameObject::Find("HomeCanvas/HomeOnly");
        ASSERT_NE(home, nullptr);
        engine::Transform* badgeAt = home->transform()->Find("AgeBadge");
        ASSERT_NE(badgeAt, nullptr);
        engine::GameObject* badge = badgeAt->gameObject();
        // With the badge hidden there is no notice to open, so the case ends here.
        if (c.age == 0) {
            EXPECT_FALSE(badge->activeSelf());
            continue;
        }
        ASSERT_TRUE(badge->activeSelf());
        const std::string language = VeskoFramework::LanguageManager::LanguageName(
            VeskoFramework::LanguageManager::Instance().CurLanguage());
        auto expected =
            engine::Resources::Load<engine::Sprite>("SDKTextures/Language/" + language + "/age12");
        ASSERT_NE(expected, nullptr);
        // The expected sprite is loaded from the folder of the current language, so this checks
        // both the age and the language of the badge, by comparing the textures behind the two
        // sprites.
        EXPECT_EQ(badge->GetComponent<engine::Image>()->sprite->texture(), expected->texture());

        d.Tap(home, "AgeBadge");
        engine::GameObject* notice = WaitFor<AgePanel>(d);
        ASSERT_NE(notice, nullptr);
        auto* panel = notice->GetComponent<AgePanel>();
        const std::string& text = panel->_contentText->text;
        // The notice's text carries a placeholder for the age. It must be gone and the number
        // present, since either check alone would pass on a text that was only half filled in.
        EXPECT_EQ(text.find("##AGE##"), std::string::npos);
        EXPECT_NE(text.find("12"), std::string::npos);
        EXPECT_FLOAT_EQ(panel->_scrollRect->content->sizeDelta().y,
                        panel->_contentText->preferredHeight() + 20);
        d.Tap(notice, "CloseBtn");
        EXPECT_TRUE(d.StepUntil([] { return Shown<AgePanel>() == nullptr; }));
    }
}

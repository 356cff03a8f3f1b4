// The title screen's own privacy banner: shown until the player agrees, closed on its
// first frame (with its two sounds) once they have.

#include <gtest/gtest.h>

#include <set>
#include <string>

#include "ComplianceFixture.h"
#include "TestFiles.h"
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioMixer.h"
#include "engine/core/PlayerPrefs.h"
#include "engine/core/SceneSystem.h"

using namespace compliancetest;

namespace {

// The clips heard since the scene loaded.
std::set<std::string> Heard(Device& d) {
    // A set, because the test asks only whether a clip was heard, not how often or in what order.
    // Voices without a clip are skipped.
    std::set<std::string> names;
    for (auto& v : d.rt->Singleton<engine::AudioMixer>().Voices())
        if (v.clip) names.insert(v.clip->name);
    return names;
}

// Goes through the canvas to its child so that a closed dialog is still returned: the test reads
// activeSelf() as false on it. Null means the canvas or the dialog isn't in the scene at all.
engine::GameObject* Dialog() {
    engine::GameObject* canvas = engine::GameObject::Find("MenuCanvas");
    engine::Transform* t = canvas ? canvas->transform()->Find("PolicyDialog") : nullptr;
    return t ? t->gameObject() : nullptr;
}

}  // namespace

TEST(PrivacyBanner, ShownUntilAgreedThenClosedOnItsFirstFrame) {
    const auto dir = vesko::test::TempDir("privacy-banner");
    {
        // The inner scope ends this runtime before the next one opens the same folder, so the
        // agreement can reach the second run only through what was saved there.
        Device d(dir, "http://127.0.0.1:9/");
        d.rt->scenes().Request("Menu", engine::LoadSceneMode::Single, false);
        d.Frames(3);
        ASSERT_NE(Dialog(), nullptr);
        EXPECT_TRUE(Dialog()->activeSelf()) << "not agreed yet";
        d.Tap(Dialog(), "Card/Agree");
        d.Frames(2);
        EXPECT_FALSE(Dialog()->activeSelf());
        // The saved value is checked as well as the hidden dialog, since the second run depends on
        // it.
        EXPECT_EQ(engine::PlayerPrefs::GetInt("privacyPolicyAgreed", 0), 1);
    }
    Device again(dir, "http://127.0.0.1:9/");
    again.rt->scenes().Request("Menu", engine::LoadSceneMode::Single, false);
    again.Frames(3);
    ASSERT_NE(Dialog(), nullptr);
    EXPECT_FALSE(Dialog()->activeSelf()) << "agreed before";
    const auto heard = Heard(again);
    EXPECT_TRUE(heard.count("button") && heard.count("woosh")) << "its sounds play as it closes";
}

// The game's sounds where a player hears them: every clip of the catalogue has its moment in
// a level and its battle, quick catches raise the chime, and no clip rides an offset.

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <memory>
#include <set>
#include <string>

#include "TestFiles.h"
#include "TestRuntime.h"
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioMixer.h"
#include "engine/core/GameObject.h"
#include "engine/core/Runtime.h"
#include "engine/core/SceneManager.h"
#include "engine/core/Time.h"
#include "game/bot/AutoPlay.h"
#include "game/sound/SoundManager.h"

namespace {

constexpr double kFrame = 1.0 / 60;

// The clips sounding now, by their catalogue names.
std::set<std::string> Sounding(engine::Runtime& rt, Mardel::SoundManager& sound) {
    std::set<std::string> names;
    auto* mixer = rt.FindSingleton<engine::AudioMixer>();
    if (!mixer) return names;
    // The two bullet clips share one name, so either of them sounding counts as the moment
    // "Bulitt". The names are the ones the first test lists at its end, so a change here has to be
    // made there too.
    const std::pair<const char*, Mardel::SoundManager::Sound*> catalogue[] = {
        {"GameMusic", &sound.GameMusic}, {"Collect", &sound.Collect},
        {"CarDrop", &sound.CarDrop},     {"PlayLargen", &sound.PlayLargen},
        {"Finsih", &sound.Finsih},       {"BossBgm", &sound.BossBgm},
        {"Bulitt", &sound.Bulitt1},      {"Bulitt", &sound.Bulitt2},
        {"BossHit", &sound.BossHit},     {"GameWinMusic", &sound.GameWinMusic},
    };
    // A voice is matched by the clip it plays, not by a name. An entry that has no clip is passed
    // over first, or a voice without a clip would match it and report a sound nobody hears.
    for (const auto& v : mixer->Voices())
        for (const auto& [name, entry] : catalogue)
            if (entry->clip && v.clip == entry->clip) names.insert(name);
    return names;
}

}  // namespace

TEST(Sound, ALevelAndItsWonBattleSoundEveryMomentInTurn) {
    const auto dir = vesko::test::TempDir("sound-moments");
    engine::RuntimeOptions o = vesko::test::QuietOptions(dir);
    engine::Runtime rt(o);
    AutoPlay::Install(false, true);
    engine::SceneManager::LoadScene("Game");
    rt.Step(kFrame);
    auto* bot = engine::FindObjectOfType<AutoPlay>();
    ASSERT_NE(bot, nullptr);
    std::set<std::string> heard;
    // At most 2400 frames, 40 seconds of game time. If they run out the report is still empty, and
    // the prefix check after the loop fails with the bot's last report in its message.
    for (int i = 0; i < 60 * 40 && bot->lastBattleReport().empty(); ++i) {
        rt.Step(kFrame);
        // The voices are sampled after each frame, because a short clip may be gone long before
        // the battle ends. The set keeps one of each name, however many frames it lasts.
        if (auto* sound = Mardel::SoundManager::Instance()) heard.merge(Sounding(rt, *sound));
    }
    // Searching backwards from position 0 can match only at the very start, so this is a prefix
    // test. An empty report gives npos and fails.
    ASSERT_EQ(bot->lastBattleReport().rfind("autoplay: battle 1 won", 0), 0u)
        << "[" << bot->lastBattleReport() << "] " << bot->lastReport() << " t=" << engine::Time::time();
    // Half a second more, so that a sound which starts only once the battle is reported still gets
    // heard.
    for (int i = 0; i < 30; ++i) {
        rt.Step(kFrame);
        if (auto* sound = Mardel::SoundManager::Instance()) heard.merge(Sounding(rt, *sound));
    }
    for (const char* moment : {"GameMusic", "Collect", "CarDrop", "PlayLargen", "Finsih", "BossBgm", "Bulitt",
                               "BossHit", "GameWinMusic"})
        EXPECT_TRUE(heard.count(moment)) << moment << " never sounded";
}

TEST(Sound, QuickCatchesRaiseTheChimeASemitoneEachAndAPauseResetsIt) {
    const auto dir = vesko::test::TempDir("sound-streak");
    engine::Runtime rt(vesko::test::QuietOptions(dir));
    engine::SceneManager::LoadScene("Game");
    for (int i = 0; i < 3; ++i) rt.Step(kFrame);
    Mardel::SoundManager* sound = Mardel::SoundManager::Instance();
    ASSERT_NE(sound, nullptr);
    // The last matching voice in the mixer's list is taken. With no chime sounding the answer is
    // 0, which cannot pass for a pitch, as the lowest one expected is 1.
    auto newestChimePitch = [&] {
        float pitch = 0;
        for (const auto& v : rt.FindSingleton<engine::AudioMixer>()->Voices())
            if (v.clip == sound->Collect.clip) pitch = v.pitch;
        return pitch;
    };
    // The expected pitches are 1, then 2^(1/12) = 1.0595, then 2^(2/12) = 1.1225. The step is read
    // after the wait, so 0.2 s alone must not reset it.
    for (int step = 0; step < 3; ++step) {
        sound->PlayCatch(false);
        for (int i = 0; i < 12; ++i) rt.Step(kFrame);  // 0.2 s apart: one streak
        EXPECT_EQ(sound->catchStep(), step);
        EXPECT_NEAR(newestChimePitch(), std::pow(2.f, step / 12.f), 1e-4f);
    }
    // With the 12 frames that followed the last catch this makes 72 frames, or 1.2 s without one.
    for (int i = 0; i < 60; ++i) rt.Step(kFrame);
    sound->PlayCatch(false);
    EXPECT_EQ(sound->catchStep(), 0) << "a pause starts a new streak";
    // These catches are one frame apart and go on from step 0, so without a top step the count
    // would reach 20.
    for (int i = 0; i < 20; ++i) {
        sound->PlayCatch(false);
        rt.Step(kFrame);
    }
    EXPECT_EQ(sound->catchStep(), Mardel::SoundManager::kStreakTopStep) << "an octave at most";
}

// A clip that rides an offset thumps where it starts and stops, and pushes every mix off centre.
TEST(Sound, NoClipOfTheCatalogueCarriesAnOffset) {
    const auto audio = std::filesystem::path(VESKO_SOURCE_DIR) / "resources" / "Audio";
    engine::Runtime rt(vesko::test::QuietOptions(vesko::test::TempDir("sound-dc")));
    int clips = 0;
    for (const auto& entry : std::filesystem::directory_iterator(audio)) {
        if (entry.path().extension() != ".wav") continue;
        ++clips;
        auto clip = engine::AudioClip::LoadWav(entry.path());
        ASSERT_TRUE(clip && clip->LoadAudioData()) << entry.path();
        const auto& data = clip->data();
        // Summed in double, as a clip can hold a great many samples and the limit on their mean is
        // small.
        double sum = 0;
        for (float v : data) sum += v;
        // The mean of a centred wave is close to zero, since its halves cancel. A clip with no
        // samples gives 0/0, and that NaN fails the comparison as well.
        EXPECT_LT(std::fabs(sum / static_cast<double>(data.size())), 0.002) << entry.path().filename();
    }
    // Without this an empty folder would pass, having had nothing to check.
    EXPECT_GT(clips, 0);
}

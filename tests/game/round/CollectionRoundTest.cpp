// The collection round through its components on a real runtime: the drag, growth,
// countdown and level end, the sound service's limits and switches, the long-lived
// stores, the level choice, and the built game playing the first level with its bot.

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <array>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>

#include "TestCommand.h"
#include "TestFiles.h"
#include "TestRuntime.h"
#include "engine/audio/AudioMixer.h"
#include "engine/core/GameObject.h"
#include "engine/core/Input.h"
#include "engine/core/Log.h"
#include "engine/core/PlayerPrefs.h"
#include "engine/core/ProjectSettings.h"
#include "engine/core/Runtime.h"
#include "engine/core/Transform.h"
#include "engine/fx/TextMesh.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/CapsuleCollider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/tween/Tweens.h"
#include "engine/ui/Button.h"
#include "game/battle/AmmoManager.h"
#include "game/home/SetInteriorButton.h"
#include "game/progress/GameDataManager.h"
#include "game/round/Collectible.h"
#include "game/round/CollectibleDestroy.h"
#include "game/round/GameManager.h"
#include "game/round/LayerSwitch.h"
#include "game/round/LevelLoader.h"
#include "game/round/PlayerControl.h"
#include "game/round/Timer.h"
#include "game/sound/SoundManager.h"
#include "game/sound/VibrationManager.h"
#include "tests/game/support/GameLaunch.h"

namespace {

// Checks the collection round's rules by building small sets of components by hand and advancing
// simulated time in fixed steps of 1/60 s, so 60 frames are one second and the expected numbers
// can be computed exactly. The fixture owns the runtime and its log capture; its helpers feed
// pointer events, build a player or a sound service, and read back sounding voices and log lines.
// In the fixture's tests time passes only through frame steps, so an effect is read after enough
// frames for it to happen. Separate tests cover the shipped scene, the level choice as a plain
// function, and the built program through its printed output and stored values.
constexpr double kFrame = 1.0 / 60;

// The 1080 x 1920 screen is fixed because the drag tests turn pixels into shares of the width and
// height. The first step runs before any test body, so each test adds its objects to a runtime
// that is already going.
struct Round : ::testing::Test {
    Round() {
        engine::RuntimeOptions o = vesko::test::QuietOptions();
        o.screenWidth = 1080;
        o.screenHeight = 1920;
        rt = std::make_unique<engine::Runtime>(o);
        log = std::make_unique<engine::LogCapture>(rt->log());
        rt->Step(kFrame);
    }
    void Frames(int n) {
        for (int i = 0; i < n; ++i) rt->Step(kFrame);
    }
    // Only hands the event to the input. A test steps a frame after each call, so that a press, a
    // move and a release land in different frames as they would from a real finger.
    void Pointer(engine::InputEvent::Type type, float x, float y) {
        engine::InputEvent e;
        e.type = type;
        e.position = {x, y};
        rt->input().Feed(e);
    }
    // With a move speed of 1 the expected distances are plain shares of the screen width per
    // second. The move switch is static, not part of the component, so it is set here rather than
    // relying on what an earlier test left.
    PlayerControl* Player() {
        auto* go = engine::GameObject::Create("Player");
        auto* p = go->AddComponent<PlayerControl>();
        p->movespeed = 1;
        p->screenPositionFollowThreshold = 0.1f;  // 192 px on a 1920 px tall screen
        PlayerControl::isMove() = true;
        return p;
    }
    // Builds the service on a source that stays quiet on waking, so the voices heard later come
    // from the test's own calls. The clip's length in seconds decides how long a voice sounds: 0.2
    // s makes 8820 samples at 44100 Hz.
    Mardel::SoundManager* Sound(float clipSeconds = 1) {
        auto* go = engine::GameObject::Create("SoundManager");
        go->AddComponent<engine::AudioSource>()->playOnAwake = false;
        auto* s = go->AddComponent<Mardel::SoundManager>();
        auto clip =
            engine::AudioClip::Create("beep", static_cast<int>(44100 * clipSeconds), 1, 44100,
                                      std::vector<float>(static_cast<size_t>(44100 * clipSeconds), 0.f));
        // The four sounds share one clip of zero samples, as the tests read voices, volumes and
        // counters and not the waveform. The frame after it lets the component start before a test
        // uses it.
        for (auto* e : {&s->Collect, &s->Bulitt1, &s->Bulitt2, &s->Countdown}) e->clip = clip;
        Frames(1);
        return s;
    }
    // Effective volumes of the one-shot voices, in the mixer's order. Voices that are not
    // one-shots, such as looping music, are left out so that they cannot upset the counts.
    std::vector<float> Volumes() {
        std::vector<float> out;
        for (auto& v : rt->Singleton<engine::AudioMixer>().SoundingVoices())
            if (v.oneShot) out.push_back(v.effectiveVolume);
        return out;
    }
    // Counts entries that contain the text, so a caller may give just the telling part of a
    // message. An entry holding it twice still counts once.
    int LogCount(const std::string& text) {
        int n = 0;
        for (auto& e : log->Entries())
            if (e.message.find(text) != std::string::npos) ++n;
        return n;
    }
    // Members are destroyed in reverse order, so the capture goes before the runtime whose log it
    // was built on. Swapping these two declarations would break that.
    std::unique_ptr<engine::Runtime> rt;
    std::unique_ptr<engine::LogCapture> log;
};

TEST_F(Round, DragTrailsItsAnchorWithACappedSpeedScaledByScreenWidth) {
    PlayerControl* p = Player();
    engine::Transform* t = p->transform();
    using T = engine::InputEvent::Type;

    // A press and release without movement moves nothing.
    Pointer(T::PointerDown, 540, 960);
    Frames(1);
    Pointer(T::PointerUp, 540, 960);
    Frames(5);
    EXPECT_EQ(t->position(), (engine::Vector3{0, 0, 0}));

    // 108 px right for one frame: x moves 108/1080 per second of drag.
    Pointer(T::PointerDown, 540, 960);
    Frames(1);
    Pointer(T::PointerMove, 648, 960);
    Frames(1);
    // 0.1 units a second for one frame is about 0.00167 units, hence the tight tolerance.
    EXPECT_NEAR(t->position().x, 0.1 * kFrame, 1e-5);
    // The same distance upward moves z as fast: both axes divide by the width.
    engine::Vector3 before = t->position();
    // The anchor is still at (540, 960), as 108 px is under the 192 px limit. This point is
    // therefore straight above it, and z alone should change.
    Pointer(T::PointerMove, 540, 1068);
    Frames(1);
    EXPECT_NEAR(t->position().z - before.z, 0.1 * kFrame, 1e-5);

    // 500 px is capped at 192 px, and the anchor is pulled along behind the finger.
    Pointer(T::PointerMove, 1040, 960);
    before = t->position();
    Frames(1);
    // The cap gives 192 / 1080, about 0.178 units a second, where the full 500 px would give
    // 0.463.
    EXPECT_NEAR(t->position().x - before.x, 192.0 / 1080 * kFrame, 1e-5);
    EXPECT_NEAR(p->clickedScreenPosition.x, 1040 - 192, 1e-3);
    // Moving back by 50 px reverses at once.
    Pointer(T::PointerMove, 790, 960);
    // The anchor now stands at 848, so 790 is 58 px to its left and the drag points the other way.
    // Had the anchor stayed at 540, the finger would still be 250 px to its right and the player
    // would go on moving right.
    before = t->position();
    Frames(1);
    EXPECT_LT(t->position().x, before.x);
}

TEST_F(Round, ThirtiethItemGrowsThePlayerAndTheTwentyNinthDoesNot) {
    PlayerControl* p = Player();
    // Catches are made by calling the zone's method directly, so no items or colliders are needed,
    // but the zone must be given its player by hand.
    auto* zone = engine::GameObject::Create("CatchZone")->AddComponent<CollectibleDestroy>();
    zone->Player = engine::Ref<engine::GameObject>(p->gameObject());
    Frames(1);
    for (int i = 0; i < 29; ++i) {
        zone->ProgressBarCirlce(30);
        Frames(2);  // caught in quick succession: pulses overlap
    }
    // Half a second lets the last pulse finish; read sooner, the scale could be the pulse's and
    // not the rest scale.
    Frames(30);
    EXPECT_NEAR(p->transform()->localScale().x, 1, 1e-4);
    zone->ProgressBarCirlce(30);
    Frames(60);
    EXPECT_NEAR(p->transform()->localScale().x, 1.1f, 1e-4) << "the growth outlives the pulse it interrupted";
    // The stored rest scale has to grow along with the visible one, because later pulses settle
    // back to it and would otherwise undo the growth.
    EXPECT_NEAR(p->originalScale.x, 1.1f, 1e-4);
}

// The rest scale is taken again a second after the player appears; a catch's pulse that
// is playing at that moment must not become the rest scale, or every later pulse settles
// about 5 % bigger. Pulses starting just before, around and just after that second.
TEST_F(Round, APulsePlayingWhenTheRestScaleIsRetakenLeavesTheRestScale) {
    // At 60 frames a second these start the pulse about 0.83, 0.9 and 0.97 s after the player
    // appears, so it is at a different phase each time the rest scale is taken.
    for (int startFrame : {50, 54, 58}) {
        SCOPED_TRACE(startFrame);
        PlayerControl* p = Player();
        Frames(startFrame);
        p->PlayAnimation();
        Frames(60);
        EXPECT_NEAR(p->originalScale.x, 1, 1e-4);
        EXPECT_NEAR(p->transform()->localScale().x, 1, 1e-4);
        p->PlayAnimation();
        Frames(30);
        EXPECT_NEAR(p->transform()->localScale().x, 1, 1e-4) << "a later pulse settles at the rest scale";
        // The player is removed and a frame stepped, so the next start time is tried with a fresh
        // player alone in the runtime.
        engine::Destroy(p->gameObject());
        Frames(1);
    }
}

TEST_F(Round, CountdownShowsMinutesAndSecondsSoundsTheAlarmOnceAndEndsTheLevelOnce) {
    auto* store = engine::GameObject::Create("GameDataManager")->AddComponent<GameDataManager>();
    auto* ammo = engine::GameObject::Create("AmmoManager")->AddComponent<AmmoManager>();
    // A 0.2 s alarm is long enough to be heard at the check just after it starts and short enough
    // to have released its play count by the end of the countdown.
    Mardel::SoundManager* sound = Sound(0.2f);
    auto* level = engine::GameObject::Create("GameManager")->AddComponent<GameManager>();
    auto* pulse = engine::GameObject::Create("TimerPulse");
    auto* text = engine::GameObject::Create("TimerText");
    // The text hangs under a separate object because the alarm's tween is looked for on the
    // parent, not on the text itself.
    text->transform()->SetParent(pulse->transform(), false);
    auto* mesh = text->AddComponent<engine::TextMesh>();
    auto* timer = engine::GameObject::Create("UiManager")->AddComponent<Timer>();
    engine::GameObject::Create("Item")->SetTag("weapons");  // one item left: only the countdown ends it
    timer->timerTextMesh = engine::Ref<engine::TextMesh>(mesh);
    Frames(1);
    ASSERT_EQ(GameManager::instance(), level);
    ASSERT_NE(store, nullptr);
    // Gives the level's end a recognisable summary line, one small round and no big one, which is
    // counted below.
    ammo->AddAmmo("SmallBullet");

    // The fraction is dropped and not rounded: 63.7 s shows as 01:03. Exactly 60 s must roll over
    // to a full minute and not show 00:60.
    timer->UpdateTimerText(63.7f);
    EXPECT_EQ(mesh->text, "01:03");
    timer->UpdateTimerText(60);
    EXPECT_EQ(mesh->text, "01:00");

    timer->totalTime = 5;
    // These frames must not use up any of the 5 s, since the frame counts below start from the
    // full time.
    Frames(5);
    EXPECT_FALSE(timer->isTimerRunning) << "idle until the level starts";
    level->iSGameStarted = true;
    Frames(55);  // 4.08 s left
    EXPECT_FALSE(timer->isPlayTimeSound);
    // Ten more frames bring the time from 4.08 s to about 3.92 s, so the alarm has to start
    // between those two moments, and its 0.2 s clip is still sounding at the check.
    Frames(10);
    EXPECT_TRUE(timer->isPlayTimeSound);
    EXPECT_TRUE(engine::Tweens::IsTweening(pulse));
    EXPECT_EQ(Volumes().size(), 1u) << "the alarm sounds";
    // 240 frames are a little more than the 235 or so that remain, so the countdown passes zero
    // and the text must hold there.
    Frames(60 * 4);
    EXPECT_EQ(mesh->text, "00:00");
    EXPECT_TRUE(level->isGameEnd);
    level->GameEnd();  // the empty level would call it too
    // The summary is logged by the level's end, so a single entry proves that the second call did
    // nothing.
    EXPECT_EQ(LogCount("1 Small Bullet 0 Big Bullet"), 1);
    EXPECT_EQ(sound->Countdown.simultaneousPlayCount, 0);
    EXPECT_EQ(store->GetBossHealth(), 0.f) << "no item, no damage";
}

// On the shipped scene the level loader places the items during the first frame, maybe
// after the controller's start: the controller counts them once they are there, and that
// count stays what the level started with while items go.
TEST(RoundScene, TheControllerCountsThePlacedLevelOnce) {
    const std::filesystem::path dir = vesko::test::TempDir("round-scene");
    {
        // The inner scope closes the game before its data folder is deleted.
        vesko::test::GameLaunch g(dir);
        GameManager* level = GameManager::instance();
        ASSERT_NE(level, nullptr);
        const auto items = engine::GameObject::FindGameObjectsWithTag("weapons");
        const int placed = static_cast<int>(items.size());
        ASSERT_GT(placed, 0);
        EXPECT_EQ(level->totalAmmo, placed);
        // The live count must follow the loss while the starting total stays. Two frames are
        // stepped so that the removal has taken effect and been counted.
        engine::Destroy(items[0]);
        g.Frames(2);
        EXPECT_EQ(level->count, placed - 1);
        EXPECT_EQ(level->totalAmmo, placed);
    }
    std::filesystem::remove_all(dir);
}

TEST_F(Round, EightRapidPlaysOfOneSoundPlaySevenAtSharedVolumes) {
    Mardel::SoundManager* s = Sound();
    for (int i = 0; i < 8; ++i) s->PlaySound(s->Collect);
    Frames(1);
    std::vector<float> v = Volumes();
    ASSERT_EQ(v.size(), 7u);
    // Each further voice is quieter by its place in the row: 1, 1/2, 1/3 and so on to 1/7, about
    // 0.14. The eighth play gets no voice at all.
    for (int i = 0; i < 7; ++i) EXPECT_FLOAT_EQ(v[i], 1.f / static_cast<float>(i + 1));
    Frames(45);  // 0.75 s: past 70 % of the clip, the count is free again
    EXPECT_EQ(s->Collect.simultaneousPlayCount, 0);
}

TEST_F(Round, BulletSoundsAreThinnedAndSwitchedOffSoundIsDropped) {
    Mardel::SoundManager* s = Sound();
    // Both bullet sounds share one counter: of these four calls only every second one is heard,
    // whichever of the two sounds it asks for.
    s->PlaySound(s->Bulitt1);
    s->PlaySound(s->Bulitt2);
    s->PlaySound(s->Bulitt1);
    s->PlaySound(s->Bulitt2);
    Frames(1);
    ASSERT_EQ(Volumes().size(), 2u) << "the second and the fourth";
    EXPECT_EQ(s->Frequency, 4);

    // In these switches 0 means on and 1 means off. The default of -1 tells a stored 0 from a key
    // that was never written.
    EXPECT_EQ(engine::PlayerPrefs::GetInt("Sound", -1), 0) << "created on when absent";
    EXPECT_EQ(engine::PlayerPrefs::GetInt("Music", -1), 0);
    EXPECT_EQ(engine::PlayerPrefs::GetInt("Vibrator", -1), 0);
    engine::PlayerPrefs::SetInt("Sound", 1);
    s->ToggleSound();
    EXPECT_TRUE(s->audioSource->mute);
    // The two bullet sounds last a second and may still be sounding, so the dropped play is shown
    // by an unchanged count and not by an empty list.
    size_t before = Volumes().size();
    s->PlaySound(s->Collect);
    Frames(1);
    EXPECT_EQ(Volumes().size(), before);

    auto* vibration = engine::GameObject::Create("VibrationManager")->AddComponent<VibrationManager>();
    vibration->ShortVibrate();
    EXPECT_EQ(LogCount("VibrationManager.AndroidVibrate 100"), 1);
    engine::PlayerPrefs::SetInt("Vibrator", 1);
    // With the switch off the call logs nothing more, so the count stays at the one entry from
    // before.
    vibration->ShortVibrate();
    EXPECT_EQ(LogCount("VibrationManager.AndroidVibrate 100"), 1);
}

TEST_F(Round, ASecondStoreObjectRemovesItselfAndLeavesTheFirstUntouched) {
    auto* first = engine::GameObject::Create("GameDataManager")->AddComponent<GameDataManager>();
    auto* ammo = engine::GameObject::Create("AmmoManager")->AddComponent<AmmoManager>();
    Frames(1);
    EXPECT_EQ(first->coins, 0);
    EXPECT_EQ(first->currentLevel, 0);
    EXPECT_EQ(first->sizeUp, 1);
    first->AddCoins(15);
    ammo->AddAmmo("BigBullet");

    // A second store that took over or reloaded the first would show as 99 coins in place of 15.
    engine::PlayerPrefs::SetInt("Coins", 99);  // what a second store would load
    auto* secondGo = engine::GameObject::Create("GameDataManager");
    secondGo->AddComponent<GameDataManager>();
    engine::GameObject::Create("AmmoManager")->AddComponent<AmmoManager>();
    Frames(2);
    EXPECT_EQ(GameDataManager::instance(), first);
    EXPECT_EQ(AmmoManager::instance(), ammo);
    EXPECT_EQ(first->coins, 15);
    EXPECT_EQ(ammo->GetAmmo("BigBullet"), 1) << "the rounds stay";
    EXPECT_EQ(engine::FindObjectsOfType<GameDataManager>().size(), 1u);
}

TEST_F(Round, SettingTogglesFlipTheirSwitchOnceAndTellTheSoundService) {
    Mardel::SoundManager* s = Sound();
    auto* music = engine::GameObject::Create("MusicSource")->AddComponent<engine::AudioSource>();
    music->playOnAwake = false;
    s->bgmSource = engine::Ref<engine::AudioSource>(music);
    // The sound helper gives no clip to the music entry, so it borrows the shared one.
    s->GameMusic.clip = s->Collect.clip;
    s->PlayMusic(s->GameMusic, true);
    ASSERT_EQ(s->musicState, Mardel::SoundManager::PlayingState::Playing);

    auto* panel = engine::GameObject::Create("Settings");
    auto* on = engine::GameObject::Create("On");
    auto* off = engine::GameObject::Create("Off");
    auto* toggleGo = engine::GameObject::Create("MusicToggle");
    toggleGo->transform()->SetParent(panel->transform(), false);
    toggleGo->SetActive(false);  // wired up before it is first enabled, as scene data is
    auto* button = toggleGo->AddComponent<engine::Button>();
    auto* toggle = toggleGo->AddComponent<SetInteriorButton>();
    toggle->settingButtonType = SettingButtonType::Music;
    toggle->settingButtonName = "Music";
    toggle->button = engine::Ref<engine::Button>(button);
    toggle->settingButton_on = engine::Ref<engine::GameObject>(on);
    toggle->settingButton_off = engine::Ref<engine::GameObject>(off);
    // Activation comes last, after the references are set, and the checks follow without a frame
    // step: the toggle must read its switch and show the right object as it is enabled.
    toggleGo->SetActive(true);
    EXPECT_TRUE(toggle->buttonIsOn);
    EXPECT_TRUE(on->activeSelf());
    EXPECT_FALSE(off->activeSelf());

    // Closing and opening the panel must not register the click twice.
    panel->SetActive(false);
    // If reopening added a second listener, one press would flip the switch off and on again, and
    // the checks below would find it still on.
    panel->SetActive(true);
    button->Press();
    EXPECT_FALSE(toggle->buttonIsOn);
    EXPECT_EQ(engine::PlayerPrefs::GetInt("Music", -1), 1);
    EXPECT_TRUE(off->activeSelf());
    // The music has to be paused and not stopped, so that the next press can carry on with the
    // same clip.
    EXPECT_EQ(s->musicState, Mardel::SoundManager::PlayingState::Paused);
    button->Press();
    EXPECT_EQ(engine::PlayerPrefs::GetInt("Music", -1), 0);
    EXPECT_EQ(s->musicState, Mardel::SoundManager::PlayingState::Playing) << "the paused clip resumes";
    EXPECT_EQ(music->clip, s->GameMusic.clip);
}

TEST_F(Round, AnItemUnderTheZoneFallsThroughTheGroundAndOneLeftBehindStopsFalling) {
    const auto& settings = rt->settings();
    auto* ground = engine::GameObject::Create("Ground");
    ground->SetLayer(settings.NameToLayer("Ground"));
    // Centred at -0.1 and 0.2 thick, the ground has its top at y = 0.
    ground->transform()->SetPosition({0, -0.1f, 0});
    ground->transform()->SetLocalScale({20, 0.2f, 20});
    ground->AddComponent<engine::BoxCollider>();

    auto makeItem = [&](float x) {
        auto* go = engine::GameObject::Create("Crate");
        go->SetTag("weapons");
        go->SetLayer(settings.NameToLayer("Collectible"));
        // A 0.4 cube at this height starts 0.01 above the ground and comes to rest with its centre
        // at 0.2.
        go->transform()->SetPosition({x, 0.21f, 0});
        go->transform()->SetLocalScale({0.4f, 0.4f, 0.4f});
        go->AddComponent<engine::BoxCollider>();
        go->AddComponent<engine::Rigidbody>();
        auto* item = go->AddComponent<Collectible>();
        item->WeaponName = "SmallBullet";
        item->damage = 1;
        return item;
    };
    Collectible* caught = makeItem(0);
    Collectible* left = makeItem(3);

    auto* holder = engine::GameObject::Create("Player");
    // The zone starts well away from both items, so they settle before anything touches them.
    holder->transform()->SetPosition({-6, 0, 0});
    auto* body = holder->AddComponent<engine::Rigidbody>();
    // A kinematic body without gravity stays where the test puts it, so the zone moves only
    // through the position set on its holder.
    body->isKinematic = true;
    body->useGravity = false;
    auto* zone = engine::GameObject::Create("FallZone");
    zone->SetLayer(settings.NameToLayer("Zone"));
    zone->transform()->SetParent(holder->transform(), false);
    auto* capsule = zone->AddComponent<engine::CapsuleCollider>();
    capsule->SetIsTrigger(true);
    // A radius of 0.6 reaches one item at a time, as they stand 3 apart. The height of 6 extends
    // far below the ground, so an item stays inside the zone while it sinks.
    capsule->SetRadius(0.6f);
    capsule->SetHeight(6);
    auto* sw = zone->AddComponent<LayerSwitch>();
    sw->BeginLayer = "Collectible";
    sw->EndLayer = "Falling";
    Frames(30);
    ASSERT_NEAR(caught->transform()->position().y, 0.2f, 0.02f) << "resting on the ground";

    holder->transform()->SetPosition({0, 0, 0});
    Frames(20);
    EXPECT_EQ(caught->gameObject()->layer(), settings.NameToLayer("Falling"));
    EXPECT_TRUE(caught->isFalling);
    EXPECT_LT(caught->transform()->position().y, -0.3f) << "through the ground";

    // Only two frames over the second item: enough to switch it to falling, too short for it to
    // drop away before the zone leaves.
    holder->transform()->SetPosition({3, 0, 0});
    Frames(2);
    EXPECT_TRUE(left->isFalling);
    // The zone's edge is now at 7.4, clear of the item at 3, and leaving must undo both the
    // falling mark and the layer.
    holder->transform()->SetPosition({8, 0, 0});
    Frames(2);
    EXPECT_FALSE(left->isFalling);
    EXPECT_EQ(left->gameObject()->layer(), settings.NameToLayer("Collectible"));
}

TEST(LevelChoice, LevelsBeyondFiftyReplayOneOfTheFirstFifty) {
    EXPECT_EQ(LevelLoader::TemplateIndex(0, 50), 0);
    EXPECT_EQ(LevelLoader::TemplateIndex(49, 50), 49);
    std::array<int, 50> seen{};
    for (int i = 0; i < 2000; ++i) {
        // Only seven different levels, 50 to 56, are asked for, so reaching all 50 templates
        // requires the choice to vary between calls for the same level. 2000 draws average 40 for
        // each template.
        int r = LevelLoader::TemplateIndex(50 + i % 7, 50);
        // The range is asserted before the value is used as an index, so a bad result ends the
        // test instead of writing outside the array.
        ASSERT_GE(r, 0);
        ASSERT_LT(r, 50);
        ++seen[r];
    }
    for (int count : seen) EXPECT_GT(count, 0) << "every one of the first 50 can come up";
}

// The built game on a fresh data folder: the bot plays the first level through the
// pointer, catches everything, the battle starts from what the level left, the bot wins
// it through the fire control and comes back to the next level.
TEST(GameBinaryRound, BotClearsTheFirstLevelWinsItsBattleAndComesBack) {
    vesko::test::GameBinary bin;
    std::string out = vesko::test::RunCommand(bin.Game("--start-level --autoplay --seconds 120"));
    ASSERT_NE(out.find("autoplay: level 1 caught 40 of 40 items in "), std::string::npos) << out;
    EXPECT_NE(out.find("VK.Total Power 62\n"), std::string::npos);
    // The text is matched exactly: 49.600002 is 49.6 as a float prints it, four fifths of the
    // power of 62.
    EXPECT_NE(out.find("VK.Boss Health 49.600002\n"), std::string::npos);
    EXPECT_NE(out.find(" Small Bullet "), std::string::npos);
    ASSERT_NE(out.find("autoplay: battle 1 won in "), std::string::npos) << out;
    EXPECT_NE(out.find(" s, reward 40\n"), std::string::npos) << "one coin per round held";
    ASSERT_NE(out.find("autoplay: level 2 caught "), std::string::npos) << "back to the next level";

    // Every won battle advanced the level once; the coins are the catches (5 each) and
    // the rewards of the rounds reported, plus whatever the unfinished last level caught.
    int won = 0, lost = 0, paid = 0;
    // Searching again from one character further on moves past the report just read, so each one
    // is visited once.
    for (size_t at = out.find("autoplay: "); at != std::string::npos; at = out.find("autoplay: ", at + 1)) {
        int level, caught, items, reward;
        double seconds;
        // Seven characters and the terminating zero; the %7s below keeps a longer word from
        // overrunning it.
        char outcome[8];
        const char* line = out.c_str() + at;
        if (std::sscanf(line, "autoplay: level %d caught %d of %d items", &level, &caught, &items) == 3)
            paid += 5 * caught;
        else if (std::sscanf(line, "autoplay: battle %d %7s in %lf s, reward %d", &level, outcome, &seconds,
                             &reward) == 4) {
            (std::string(outcome) == "won" ? won : lost) += 1;
            // The reward is added whichever way the battle went. A first level with 40 catches and
            // a battle paying 40 brings the sum to 5 * 40 + 40 = 240.
            paid += reward;
        }
    }
    // The data folder starts empty, so the stored level begins at 0 and must equal the number of
    // battles won.
    EXPECT_GE(won, 1);
    EXPECT_EQ(bin.StoredInt("CurrentLevel"), won);
    const int coins = bin.StoredInt("Coins");
    EXPECT_GE(coins, paid);
    EXPECT_LT(coins, paid + 5 * 250) << "no more than one unfinished level's catches on top";
}

}  // namespace

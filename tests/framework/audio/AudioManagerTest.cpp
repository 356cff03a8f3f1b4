/*
 * The audio manager runs in a hand-stepped runtime, and its behaviour is read from the stored
 * preferences, its two audio sources, the mixer's voices and the log. Preferences that the manager
 * should find must be written before Started(), which runs the bootstrap and one frame; the
 * setters and playback are tried after that. Both switches are stored inverted, 0 for on and 1 for
 * off, and a missing switch key means on.
 */
#include "TestRuntime.h"
// The framework's audio manager on the persistent "AudioManager" object: its first frame
// on a fresh and on a used device, its setters and what they store, and its music and
// effect playback against the packaged clips.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioMixer.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/PlayerPrefs.h"
#include "engine/core/Runtime.h"
#include "framework/audio/AudioManager.h"
#include "framework/bootstrap/GI.h"

using engine::PlayerPrefs;
using VeskoFramework::AudioManager;

namespace {

class Audio : public ::testing::Test {
protected:
    // Makes the runtime but not the manager, which leaves a test room to prepare the stored
    // settings first.
    Audio() {
        rt = std::make_unique<engine::Runtime>(vesko::test::QuietOptions());
        log = std::make_unique<engine::LogCapture>(rt->log());
    }
    ~Audio() override {
        log.reset();
        rt.reset();
    }

    // The bootstrap's object and component, past their first frame.
    AudioManager& Started() {
        VeskoFramework::GI::Init();
        rt->Step(1.0 / 60);
        AudioManager* audio = AudioManager::Instance();
        EXPECT_NE(audio, nullptr);
        return *audio;
    }

    // The voices of one source that are sounding now.
    int Sounding(const engine::AudioSource* source) {
        int n = 0;
        for (const auto& v : rt->Singleton<engine::AudioMixer>().SoundingVoices())
            n += v.source.get() == source;
        return n;
    }

    std::unique_ptr<engine::Runtime> rt;
    std::unique_ptr<engine::LogCapture> log;
};

}  // namespace

TEST_F(Audio, FirstFrameOnAFreshDeviceWritesTheDefaultsAndTurnsBothOn) {
    AudioManager& audio = Started();
    EXPECT_EQ(audio.gameObject(), engine::GameObject::Find("AudioManager"));
    EXPECT_EQ(PlayerPrefs::GetInt("AudioManagerFirstLauch", 0), 1);
    // The fallback of -1 lies outside the volume range of 0 to 1, so a key that was never written
    // cannot pass for a stored value.
    EXPECT_FLOAT_EQ(PlayerPrefs::GetFloat("vk_bgmVolumeKey", -1), 0.8f);
    EXPECT_FLOAT_EQ(PlayerPrefs::GetFloat("vk_effectVolumeKey", -1), 0.8f);
    EXPECT_TRUE(audio.SwitchBGMAudio());
    EXPECT_TRUE(audio.SwitchEffectAudio());
    ASSERT_NE(audio._audioBackground.get(), nullptr);
    ASSERT_NE(audio._audioDialog.get(), nullptr);
    EXPECT_NE(audio._audioBackground.get(), audio._audioDialog.get());
    EXPECT_TRUE(audio._audioBackground->enabled());
    EXPECT_FLOAT_EQ(audio._audioBackground->volume, 0.8f);
    EXPECT_FALSE(audio._audioDialog->playOnAwake);

    // A second manager, on another object, stays inert.
    auto* extra = engine::GameObject::Create("Another")->AddComponent<AudioManager>();
    // The extra manager gets a frame of its own, so the checks below cover its start-up and not
    // just its creation.
    rt->Step(1.0 / 60);
    EXPECT_EQ(AudioManager::Instance(), &audio);
    EXPECT_EQ(extra->GetComponent<engine::AudioSource>(), nullptr);
}

TEST_F(Audio, FirstFrameOnAUsedDeviceTakesTheStoredSettingsClamped) {
    // Marks the device as used; otherwise the first frame would write the defaults over the values
    // set below.
    PlayerPrefs::SetInt("AudioManagerFirstLauch", 1);
    PlayerPrefs::SetFloat("vk_bgmVolumeKey", 1.7f);
    PlayerPrefs::SetFloat("vk_effectVolumeKey", 0.3f);
    // A stored 1 means off. The effect switch is left unset on purpose, for the last check.
    PlayerPrefs::SetInt("vk_switchBGMKey", 1);
    AudioManager& audio = Started();
    EXPECT_FLOAT_EQ(audio.VolumeBGM(), 1);
    EXPECT_FLOAT_EQ(PlayerPrefs::GetFloat("vk_bgmVolumeKey", -1), 1) << "written back clamped";
    EXPECT_FLOAT_EQ(audio.VolumeEffect(), 0.3f);
    EXPECT_FALSE(audio.SwitchBGMAudio());
    EXPECT_FALSE(audio._audioBackground->enabled());
    EXPECT_TRUE(audio.SwitchEffectAudio()) << "an absent switch counts as on";
}

TEST_F(Audio, SettersClampApplyAndStore) {
    AudioManager& audio = Started();
    struct Case {
        float set, stored;
    };
    // One value above the range, one below and one inside: 1.7 becomes 1, -0.2 becomes 0, and 0.45
    // is kept.
    for (Case c : {Case{1.7f, 1}, Case{-0.2f, 0}, Case{0.45f, 0.45f}}) {
        audio.SetVolumeBGM(c.set);
        EXPECT_FLOAT_EQ(PlayerPrefs::GetFloat("vk_bgmVolumeKey", -1), c.stored) << c.set;
        EXPECT_FLOAT_EQ(audio._audioBackground->volume, c.stored) << c.set;
        audio.SetVolumeEffect(c.set);
        EXPECT_FLOAT_EQ(PlayerPrefs::GetFloat("vk_effectVolumeKey", -1), c.stored) << c.set;
    }
    audio.SetSwitchBGMAudio(false);
    EXPECT_EQ(PlayerPrefs::GetInt("vk_switchBGMKey", -1), 1);
    EXPECT_FALSE(audio._audioBackground->enabled());
    audio.SetSwitchBGMAudio(true);
    EXPECT_EQ(PlayerPrefs::GetInt("vk_switchBGMKey", -1), 0);
    EXPECT_TRUE(audio._audioBackground->enabled());
    audio.SetSwitchEffectAudio(false);
    EXPECT_EQ(PlayerPrefs::GetInt("vk_SwitchEffectAudioKey", -1), 1);
    audio.SetSwitchEffectAudio(true);
    EXPECT_EQ(PlayerPrefs::GetInt("vk_SwitchEffectAudioKey", -1), 0);
}

TEST_F(Audio, MusicByPathStartsOnceAndAMissingPathLogsOnce) {
    AudioManager& audio = Started();
    engine::AudioSource* music = audio._audioBackground.get();
    audio.PlayBGM("Audio/MenuMusic", true);
    ASSERT_TRUE(music->isPlaying());
    EXPECT_TRUE(music->loop);
    audio.StopBGM();
    // StopBGM does not forget the last path, so asking for the same music again does nothing;
    // RestartBGM is the way to bring it back.
    audio.PlayBGM("Audio/MenuMusic", true);
    EXPECT_FALSE(music->isPlaying()) << "a repeat of the last path is ignored";
    audio.RestartBGM();
    EXPECT_TRUE(music->isPlaying());

    audio.PlayBGM("Audio/NoSuchMusic", true);
    // The missing path was remembered as the last one, so this repeat is ignored before the lookup
    // and adds no second log line.
    audio.PlayBGM("Audio/NoSuchMusic", true);
    EXPECT_EQ(log->Count("音效[Audio/NoSuchMusic]未找到，请检测"), 1);
    EXPECT_EQ(audio.lastBGMPath, "Audio/NoSuchMusic");

    // With music off a new clip is only prepared, and a restart stays silent.
    audio.SetSwitchBGMAudio(false);
    // With the switch off, the clip is still looked up and set on the source, which is disabled.
    audio.PlayBGM("Audio/GameMusic", false);
    ASSERT_NE(music->clip, nullptr);
    EXPECT_NE(music->clip->name.find("GameMusic"), std::string::npos);
    audio.RestartBGM();
    EXPECT_FALSE(music->isPlaying());
}

TEST_F(Audio, EffectsPlayAtTheEffectVolumeAndNothingHappensWithEffectsOff) {
    AudioManager& audio = Started();
    engine::AudioSource* effects = audio._audioDialog.get();
    audio.SetVolumeEffect(0.5f);
    audio.Play("Audio/Collect");
    audio.PlayOneShot("Audio/PowerUp");
    rt->Step(1.0 / 60);
    EXPECT_EQ(Sounding(effects), 2) << "the one-shot goes over the effect";
    EXPECT_FLOAT_EQ(effects->volume, 0.5f);
    audio.Play("Audio/NoSuchEffect");
    // The typed null pointer selects the overload that takes a clip, not the one that takes a
    // path.
    audio.Play(std::shared_ptr<engine::AudioClip>());
    EXPECT_EQ(log->Count("音效[Audio/NoSuchEffect]未找到，请检测"), 1);
    EXPECT_EQ(log->Count("音效_clip为 null，请检测"), 1);

    audio.StopBGM();
    // Silences the voices from the first half, so that any voice counted below must come from the
    // calls made with effects off.
    effects->Stop();
    audio.SetSwitchEffectAudio(false);
    // Taken after the switch is set, so that a line logged by the setter itself would not count.
    const int lines = static_cast<int>(log->Messages().size());
    audio.Play("Audio/Collect");
    audio.PlayOneShot("Audio/Collect");
    audio.Play("Audio/NoSuchEffect");
    audio.PlayOneShot("Audio/NoSuchEffect");
    audio.Play(std::shared_ptr<engine::AudioClip>());
    rt->Step(1.0 / 60);
    EXPECT_EQ(Sounding(effects), 0);
    EXPECT_EQ(static_cast<int>(log->Messages().size()), lines) << "nothing is logged with effects off";
}

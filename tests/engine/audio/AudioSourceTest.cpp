// Audio sources on the mixer with the null backend: what sounds, where and how loud,
// across frames, pauses, mutes and loops; and what Mix renders from it.

#include <gtest/gtest.h>
#include "TestRuntime.h"

#include <unistd.h>
#include <atomic>
#include <filesystem>

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioListener.h"
#include "engine/audio/AudioMixer.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/core/Time.h"

using namespace engine;

namespace {

// A mono clip of `seconds` at 8 kHz whose samples all read `value`.
std::shared_ptr<AudioClip> Tone(const std::string& name, float seconds, float value = 0.5f) {
    int frames = static_cast<int>(seconds * 8000);
    return AudioClip::Create(name, frames, 1, 8000, std::vector<float>(static_cast<size_t>(frames), value));
}

class AudioSourceTest : public ::testing::Test {
protected:
    AudioSource* NewSource(const std::string& name, std::shared_ptr<AudioClip> clip = nullptr) {
        auto* go = GameObject::Create(name);
        go->SetActive(false);
        auto* s = go->AddComponent<AudioSource>();
        s->playOnAwake = false;
        s->clip = std::move(clip);
        go->SetActive(true);
        return s;
    }
    void Frames(int n, double dt) {
        for (int i = 0; i < n; ++i) rt.Step(dt);
    }
    std::vector<AudioMixer::VoiceInfo> Sounding() { return rt.Singleton<AudioMixer>().SoundingVoices(); }

    Runtime rt{vesko::test::QuietOptions()};
    std::shared_ptr<AudioClip> second = Tone("second", 1.f);
};

TEST_F(AudioSourceTest, OneShotsOverlapAtTheirOwnVolumes) {
    auto* src = NewSource("sfx", second);
    src->volume = 0.8f;
    AudioListener::volume() = 0.5f;
    auto shortClip = Tone("short", 0.5f);
    src->PlayOneShot(second, 1.f);
    Frames(1, 0.25);
    src->PlayOneShot(shortClip, 0.5f);
    src->Play();  // the source's own clip joins the one-shots and stops none of them

    auto v = Sounding();
    ASSERT_EQ(v.size(), 3u);
    EXPECT_EQ(v[0].clip, second);
    EXPECT_TRUE(v[0].oneShot);
    EXPECT_FLOAT_EQ(v[0].effectiveVolume, 0.4f);
    EXPECT_NEAR(v[0].time, 0.25, 1e-6);
    EXPECT_EQ(v[1].clip, shortClip);
    EXPECT_FLOAT_EQ(v[1].effectiveVolume, 0.2f);
    EXPECT_FALSE(v[2].oneShot);
    EXPECT_EQ(v[2].source.get(), src);

    Frames(1, 0.5);  // the short one-shot reaches its end, the others go on
    v = Sounding();
    ASSERT_EQ(v.size(), 2u);
    EXPECT_EQ(v[0].clip, second);
    EXPECT_NEAR(v[0].time, 0.75, 1e-6);
    EXPECT_NEAR(src->time(), 0.5, 1e-6);

    Frames(1, 0.375);  // the first one-shot passes its end
    v = Sounding();
    ASSERT_EQ(v.size(), 1u);
    EXPECT_FALSE(v[0].oneShot);
    EXPECT_TRUE(src->isPlaying());
    Frames(1, 0.5);
    EXPECT_TRUE(Sounding().empty());
    EXPECT_FALSE(src->isPlaying());
    EXPECT_FLOAT_EQ(src->time(), 0.f);

    LogCapture log(rt.log());
    src->PlayOneShot(nullptr);
    EXPECT_TRUE(log.Contains("null clip"));
}

TEST_F(AudioSourceTest, PauseAndResumeKeepThePlace) {
    auto* src = NewSource("music", second);
    src->Play();
    src->PlayOneShot(Tone("over", 1.f));
    Frames(3, 0.1);
    src->Pause();
    EXPECT_FALSE(src->isPlaying());
    Frames(5, 0.1);
    EXPECT_NEAR(src->time(), 0.3, 1e-5);
    EXPECT_TRUE(Sounding().empty());
    ASSERT_EQ(rt.Singleton<AudioMixer>().Voices().size(), 2u);

    src->UnPause();
    Frames(2, 0.1);
    EXPECT_NEAR(src->time(), 0.5, 1e-5);
    EXPECT_NEAR(rt.Singleton<AudioMixer>().Voices()[1].time, 0.5, 1e-5);
    src->Pause();
    src->Play();  // on a paused source: resumes rather than restarts
    Frames(1, 0.1);
    EXPECT_NEAR(src->time(), 0.6, 1e-5);

    // The listener's pause and the application's stop every voice and keep their places.
    AudioListener::pause() = true;
    Frames(2, 0.1);
    EXPECT_NEAR(src->time(), 0.6, 1e-5);
    EXPECT_TRUE(Sounding().empty());
    AudioListener::pause() = false;
    rt.SetPaused(true);
    Frames(2, 0.1);
    EXPECT_NEAR(src->time(), 0.6, 1e-5);
    rt.SetPaused(false);
    Frames(1, 0.1);
    EXPECT_NEAR(src->time(), 0.7, 1e-5);
    EXPECT_EQ(Sounding().size(), 2u);

    // Time goes in real time: the game's time scale does not reach the clip.
    Time::timeScale() = 0;
    Frames(1, 0.1);
    EXPECT_NEAR(src->time(), 0.8, 1e-5);
}

TEST_F(AudioSourceTest, MuteSilencesButTheClipGoesOn) {
    auto* src = NewSource("sfx", second);
    src->volume = 0.6f;
    src->Play();
    src->mute = true;
    Frames(1, 0.25);
    auto v = Sounding();
    ASSERT_EQ(v.size(), 1u);
    EXPECT_FLOAT_EQ(v[0].effectiveVolume, 0.f);
    EXPECT_NEAR(v[0].time, 0.25, 1e-6);
    EXPECT_TRUE(src->isPlaying());
    std::vector<float> out(8, 1.f);
    rt.Singleton<AudioMixer>().Mix(out.data(), 4, 8000);
    EXPECT_EQ(out, std::vector<float>(8, 0.f));

    src->mute = false;
    EXPECT_FLOAT_EQ(Sounding()[0].effectiveVolume, 0.6f);
    src->volume = 3.f;  // volumes stay within 0..1
    EXPECT_FLOAT_EQ(Sounding()[0].effectiveVolume, 1.f);
}

TEST_F(AudioSourceTest, LoopsWrapAndTimeSeeks) {
    auto* looped = NewSource("loop", second);
    looped->loop = true;
    auto* once = NewSource("once", second);
    auto* fast = NewSource("fast", second);
    fast->pitch = 2;
    looped->Play();
    once->Play();
    fast->Play();
    Frames(1, 0.3);
    EXPECT_NEAR(fast->time(), 0.6, 1e-5);
    Frames(3, 0.3);
    EXPECT_NEAR(looped->time(), 0.2, 1e-5);
    EXPECT_TRUE(looped->isPlaying());
    EXPECT_NEAR(once->time(), 0.0, 1e-5);
    EXPECT_FALSE(once->isPlaying());
    EXPECT_FALSE(fast->isPlaying());

    // A time set while stopped is where Play starts; while playing it moves the clip.
    once->SetTime(0.75f);
    once->Play();
    EXPECT_NEAR(once->time(), 0.75, 1e-5);
    once->SetTime(0.25f);
    Frames(1, 0.25);
    EXPECT_NEAR(once->time(), 0.5, 1e-5);
    EXPECT_EQ(once->timeSamples(), 4000);
    once->Stop();
    EXPECT_FALSE(once->isPlaying());
    EXPECT_EQ(once->timeSamples(), 0);
}

TEST_F(AudioSourceTest, PlayOnEnableAndDisabledSources) {
    auto* auto_ = NewSource("auto", second);
    auto_->playOnAwake = true;
    auto_->gameObject()->SetActive(false);
    auto_->gameObject()->SetActive(true);
    EXPECT_TRUE(auto_->isPlaying());
    auto_->SetEnabled(false);  // a disabled source falls silent
    EXPECT_FALSE(auto_->isPlaying());

    LogCapture log(rt.log());
    auto_->Play();
    EXPECT_FALSE(auto_->isPlaying());
    EXPECT_TRUE(log.Contains("disabled audio source"));

    // A destroyed source's voices go with it.
    auto* doomed = NewSource("doomed", second);
    auto* other = NewSource("other", second);
    doomed->Play();
    doomed->PlayOneShot(second);
    other->Play();
    Destroy(doomed->gameObject());
    Frames(1, 0.1);
    auto v = rt.Singleton<AudioMixer>().Voices();
    ASSERT_EQ(v.size(), 1u);
    EXPECT_EQ(v[0].source.get(), other);
}

TEST_F(AudioSourceTest, MixSumsTheVoicesAtTheirVolumes) {
    auto& mixer = rt.Singleton<AudioMixer>();
    auto* a = NewSource("a", Tone("mono", 1.f, 0.5f));
    a->volume = 0.5f;
    a->Play();
    auto* b = NewSource("b");
    b->PlayOneShot(
        AudioClip::Create("stereo", 4, 2, 8000, {0.25f, -0.5f, 0.25f, -0.5f, 0.25f, -0.5f, 0.25f, -0.5f}),
        0.8f);
    AudioListener::volume() = 0.5f;
    mixer.Sync();

    std::vector<float> out(12, 9.f);
    mixer.Mix(out.data(), 6, 8000);
    for (int i = 0; i < 4; ++i) {
        EXPECT_FLOAT_EQ(out[2 * i], 0.5f * (0.5f * 0.5f) + 0.5f * (0.8f * 0.25f)) << "frame " << i;
        EXPECT_FLOAT_EQ(out[2 * i + 1], 0.5f * (0.5f * 0.5f) + 0.5f * (0.8f * -0.5f)) << "frame " << i;
    }
    // The four-frame one-shot has ended; only the mono voice sounds on.
    EXPECT_FLOAT_EQ(out[8], 0.125f);
    EXPECT_FLOAT_EQ(out[9], 0.125f);
    EXPECT_EQ(mixer.Voices().size(), 1u);
    EXPECT_EQ(a->timeSamples(), 6);  // Mix moved the voice by what it rendered

    // Another rate and pitch: samples are interpolated along the clip.
    std::vector<float> ramp;
    for (int i = 0; i < 100; ++i) ramp.push_back(i / 100.f);
    a->Stop();
    a->volume = 1;
    AudioListener::volume() = 1;
    a->clip = AudioClip::Create("ramp", 100, 1, 8000, ramp);
    a->Play();
    mixer.Sync();
    std::vector<float> mono(4);
    mixer.Mix(mono.data(), 4, 16000, 1);
    EXPECT_NEAR(mono[0], 0.f, 1e-6);
    EXPECT_NEAR(mono[1], 0.005f, 1e-6);
    EXPECT_NEAR(mono[3], 0.015f, 1e-6);
    a->pitch = 4;
    mixer.Sync();
    mixer.Mix(mono.data(), 2, 16000, 1);
    EXPECT_NEAR(mono[0], 0.02f, 1e-6);
    EXPECT_NEAR(mono[1], 0.04f, 1e-6);

    // Loud voices add up to at most full scale.
    auto* c = NewSource("c", Tone("loud", 1.f, 0.9f));
    c->Play();
    c->PlayOneShot(c->clip);
    mixer.Sync();
    mixer.Mix(mono.data(), 1, 8000, 1);
    EXPECT_FLOAT_EQ(mono[0], 1.f);
}

}  // namespace

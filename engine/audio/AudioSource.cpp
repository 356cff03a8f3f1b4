/*
 * Component side of sound playback: it turns calls and enable or disable events into voices in the
 * runtime's AudioMixer, which holds the playing state. The source itself keeps only its settings
 * and startFrame_, the frame where the next Play begins. Position queries and seeks go to the
 * voice of the source's own clip first and fall back on startFrame_ when there is none.
 */
#include "engine/audio/AudioSource.h"

#include <algorithm>

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioMixer.h"
#include "engine/core/GameObject.h"
#include "engine/core/Reflect.h"
#include "engine/core/Runtime.h"

namespace engine {

VESKO_REGISTER(AudioSource);

void AudioSource::Reflect(TypeBuilder<AudioSource>& t) {
    t.Field("clip", &AudioSource::clip)
        .Field("volume", &AudioSource::volume)
        .Field("pitch", &AudioSource::pitch)
        .Field("loop", &AudioSource::loop)
        .Field("mute", &AudioSource::mute)
        .Field("playOnAwake", &AudioSource::playOnAwake)
        .Field("spatialBlend", &AudioSource::spatialBlend)
        .Method("Play", &AudioSource::Play)
        .Method("Pause", &AudioSource::Pause)
        .Method("UnPause", &AudioSource::UnPause)
        .Method("Stop", &AudioSource::Stop);
}

AudioSource::AudioSource() {
    if (Runtime* rt = Runtime::CurrentOrNull()) rt->Singleton<AudioMixer>();
}

AudioMixer& AudioSource::Mixer() {
    return Runtime::Current().Singleton<AudioMixer>();
}

void AudioSource::Play() {
    if (!isActiveAndEnabled()) {
        Runtime::Current().log().Warning("AudioSource.Play: cannot play the disabled audio source on '" +
                                         gameObject()->name + "'");
        return;
    }
    AudioMixer& m = Mixer();
    // A paused voice, one-shots included, makes Play resume rather than start again. Otherwise a
    // clip already playing is replaced and begins anew.
    if (m.HasPausedVoice(*this)) {
        m.SetPaused(*this, false);
        return;
    }
    if (!clip) return;
    m.Start(*this, clip, false, 1.f, startFrame_);
    // The stored start position serves one Play; the next begins at frame 0 unless it is set
    // again.
    startFrame_ = 0;
}

void AudioSource::Pause() {
    // Reaches the voices that exist now; a one-shot started afterwards begins unpaused.
    Mixer().SetPaused(*this, true);
}

void AudioSource::UnPause() {
    Mixer().SetPaused(*this, false);
}

void AudioSource::Stop() {
    startFrame_ = 0;
    if (auto* m = Runtime::Current().FindSingleton<AudioMixer>()) m->StopAll(*this);
}

void AudioSource::PlayOneShot(std::shared_ptr<AudioClip> oneShot, float volumeScale, float pitchScale) {
    if (!oneShot) {
        Runtime::Current().log().Error("AudioSource.PlayOneShot: called with a null clip on '" +
                                       gameObject()->name + "'");
        return;
    }
    if (!isActiveAndEnabled()) {
        Runtime::Current().log().Warning(
            "AudioSource.PlayOneShot: cannot play the disabled audio source on '" + gameObject()->name + "'");
        return;
    }
    // Starts at frame 0 and leaves startFrame_ and the source's other voices alone, so one-shots
    // can overlap.
    Mixer().Start(*this, std::move(oneShot), true, volumeScale, 0, pitchScale);
}

bool AudioSource::isPlaying() const {
    auto* m = Runtime::Current().FindSingleton<AudioMixer>();
    return m && m->IsPlaying(*this);
}

int AudioSource::timeSamples() const {
    auto* m = Runtime::Current().FindSingleton<AudioMixer>();
    double frame = m ? m->MainPosition(*this) : -1;
    // A negative frame means no voice; 0 is a valid position, hence >= 0.
    return static_cast<int>(frame >= 0 ? frame : startFrame_);
}

float AudioSource::time() const {
    if (!clip) return 0;
    auto* m = Runtime::Current().FindSingleton<AudioMixer>();
    double frame = m ? m->MainPosition(*this) : -1;
    return static_cast<float>((frame >= 0 ? frame : startFrame_) / clip->frequency());
}

void AudioSource::SetTimeSamples(int samples) {
    if (!clip) return;
    // The end itself is allowed: with 1000 samples, 5000 becomes 1000 and -5 becomes 0. At frame
    // 1000 a looping voice wraps to 0 and another ends.
    double frame = std::clamp(samples, 0, clip->samples());
    if (!Mixer().SeekMain(*this, frame)) startFrame_ = frame;
}

void AudioSource::SetTime(float seconds) {
    if (!clip) return;
    // Negative times count as 0, and fractions of a frame are cut off: 1.5 s at 44100 Hz is frame
    // 66150.
    SetTimeSamples(static_cast<int>(std::max(0.f, seconds) * clip->frequency()));
}

void AudioSource::OnEnable() {
    // Runs at every enable, not just the first.
    if (playOnAwake && clip) Play();
}

void AudioSource::OnDisable() {
    // Also clears startFrame_, so a source enabled again plays from the beginning.
    Stop();
}

void AudioSource::OnDestroy() {
    Stop();
}

}  // namespace engine

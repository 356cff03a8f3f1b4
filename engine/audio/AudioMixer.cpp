/*
 * Keeps the list of voices that sources start and turns them into audio for the backend. A
 * source's calls add, pause, seek or remove voices on the main thread, and Sync copies each
 * source's settings into them at the frame's start. Mix, called by the backend, works from those
 * copies, adds the voices up and moves them on; Advance moves them on without rendering. Both drop
 * a voice once Wrap says it has ended. One mutex guards the voices and the mix state, and it is
 * not recursive, so the private helpers that take a Voice leave locking to their callers.
 */
#include "engine/audio/AudioMixer.h"

#include <algorithm>
#include <cmath>

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/audio/NullAudioBackend.h"
#include "engine/core/Runtime.h"
#include "engine/core/Time.h"

namespace engine {

AudioMixer::AudioMixer() : runtime_(Runtime::Current()), backend_(std::make_unique<NullAudioBackend>()) {
    backend_->Open(*this);
    // Sync goes first so that the backend's update works with this frame's settings and pause
    // state.
    hook_ = runtime_.AddPhaseHook(FramePhase::FrameBegin, [this] {
        Sync();
        backend_->Update(*this, runtime_.time().unscaledDeltaTime);
    });
}

AudioMixer::~AudioMixer() {
    // The hook captures this mixer, so it has to go before the members it uses.
    runtime_.RemovePhaseHook(hook_);
    // The device thread stops calling Mix before the voices go.
    backend_->Close();
}

void AudioMixer::SetBackend(std::unique_ptr<AudioBackend> backend) {
    if (!backend) backend = std::make_unique<NullAudioBackend>();
    // The old backend is closed before the new one opens, so the two don't both move the voices
    // on. The voices themselves stay and carry on from their positions.
    backend_->Close();
    backend_ = std::move(backend);
    backend_->Open(*this);
}

void AudioMixer::CopySettings(Voice& v, const AudioSource& s) const {
    v.volume = std::clamp(s.volume, 0.f, 1.f);
    v.pitch = s.pitch * v.shotPitch;
    v.mute = s.mute;
    // A one-shot plays through once even when its source loops.
    v.loop = !v.oneShot && s.loop;
}

float AudioMixer::Gain(const Voice& v) const {
    return v.mute ? 0.f : v.volume * v.scale * mixVolume_;
}

// Tests the position against 0 <= position < samples and folds it back for a looping voice. With
// 100 samples, 103.5 becomes 3.5 and -2 becomes 98, because fmod keeps the sign and the length is
// then added. Without loop, either end finishes the voice, so a negative pitch ends it at the
// start.
bool AudioMixer::Wrap(Voice& v) {
    double n = v.clip->samples();
    if (n <= 0) return false;
    if (v.position >= 0 && v.position < n) return true;
    if (!v.loop) return false;
    v.position = std::fmod(v.position, n);
    if (v.position < 0) v.position += n;
    return true;
}

AudioMixer::VoiceInfo AudioMixer::Describe(const Voice& v) const {
    VoiceInfo info;
    info.source = v.source;
    info.clip = v.clip;
    info.oneShot = v.oneShot;
    info.sounding = !v.paused && !mixPaused_;
    info.effectiveVolume = Gain(v);
    info.time = v.position / v.clip->frequency();
    info.pitch = v.pitch;
    return info;
}

void AudioMixer::Sync() {
    std::lock_guard lock(mutex_);
    mixVolume_ = std::clamp(listenerVolume, 0.f, 1.f);
    mixPaused_ = listenerPause || runtime_.paused();
    std::erase_if(voices_, [&](Voice& v) {
        // The Ref gives null once the source is gone, and its voice goes with it.
        const AudioSource* s = v.source.get();
        if (!s) return true;
        CopySettings(v, *s);
        return false;
    });
}

std::vector<AudioMixer::VoiceInfo> AudioMixer::Voices() {
    // Sync takes the mutex itself, so it has to finish before the lock below.
    Sync();
    std::lock_guard lock(mutex_);
    std::vector<VoiceInfo> out;
    for (auto& v : voices_) out.push_back(Describe(v));
    return out;
}

std::vector<AudioMixer::VoiceInfo> AudioMixer::SoundingVoices() {
    auto all = Voices();
    std::erase_if(all, [](const VoiceInfo& v) { return !v.sounding; });
    return all;
}

void AudioMixer::Advance(double seconds) {
    std::lock_guard lock(mutex_);
    if (mixPaused_) return;
    std::erase_if(voices_, [&](Voice& v) {
        if (v.paused) return false;
        // Half a second of a 44100 Hz clip at pitch 2 moves the voice by 44100 frames.
        v.position += seconds * v.clip->frequency() * v.pitch;
        return !Wrap(v);
    });
}

void AudioMixer::Mix(float* out, int frames, int rate, int channels) {
    if (frames <= 0 || (channels != 1 && channels != 2)) return;
    const size_t count = static_cast<size_t>(frames) * channels;
    // Cleared before the pause check, so a paused mixer hands back silence rather than old buffer
    // contents.
    std::fill(out, out + count, 0.f);
    if (rate <= 0) return;
    std::lock_guard lock(mutex_);
    if (mixPaused_) return;
    std::erase_if(voices_, [&](Voice& v) {
        if (v.paused) return false;
        const AudioClip& clip = *v.clip;
        const float* d = clip.data().data();
        const long n = clip.samples();
        const int cc = clip.channels();
        // Clip frames per output frame: a 22050 Hz clip on a 44100 Hz device at pitch 1 steps by
        // 0.5, and position 10.5 blends frames 10 and 11 equally.
        const double step = static_cast<double>(clip.frequency()) / rate * v.pitch;
        const float gain = Gain(v);
        for (int i = 0; i < frames; ++i) {
            if (!Wrap(v)) return true;
            long i0 = static_cast<long>(v.position);
            float frac = static_cast<float>(v.position - static_cast<double>(i0));
            // The last frame blends into frame 0 when looping, and otherwise with itself, which
            // keeps the read inside the data.
            long i1 = i0 + 1 < n ? i0 + 1 : (v.loop ? 0 : i0);
            const float* a = d + i0 * cc;
            const float* b = d + i1 * cc;
            float left = a[0] + (b[0] - a[0]) * frac;
            float right = cc == 2 ? a[1] + (b[1] - a[1]) * frac : left;
            if (channels == 2) {
                out[2 * i] += left * gain;
                out[2 * i + 1] += right * gain;
            } else {
                // A mono clip has right equal to left, so the average leaves its level unchanged.
                out[i] += 0.5f * (left + right) * gain;
            }
            v.position += step;
        }
        // Drops a voice that ended exactly with this buffer now, so IsPlaying doesn't report it
        // until the next call.
        return !Wrap(v);
    });
    for (size_t i = 0; i < count; ++i) out[i] = std::clamp(out[i], -1.f, 1.f);
}

void AudioMixer::Start(AudioSource& source, std::shared_ptr<const AudioClip> clip, bool oneShot, float scale,
                       double startFrame, float shotPitch) {
    // A clip from a file reads its samples at its first play: here, on the main thread,
    // never in the device's callback. One whose file cannot be read does not play (and
    // said why, once).
    const bool playable = clip->LoadAudioData();
    std::lock_guard lock(mutex_);
    // A source has at most one voice for its own clip, which a new one replaces; its one-shots
    // play on. This precedes the playable check, so an unreadable clip still ends the old voice.
    if (!oneShot) std::erase_if(voices_, [&](const Voice& v) { return v.owner == &source && !v.oneShot; });
    if (!playable) return;
    Voice v;
    v.source = Ref<AudioSource>(&source);
    v.owner = &source;
    v.clip = std::move(clip);
    v.oneShot = oneShot;
    v.scale = scale;
    v.shotPitch = oneShot ? shotPitch : 1.f;
    v.position = startFrame;
    // Needs oneShot and shotPitch set above. Without it the voice would sound at default settings
    // until the next Sync.
    CopySettings(v, source);
    voices_.push_back(std::move(v));
}

void AudioMixer::StopAll(const AudioSource& source) {
    std::lock_guard lock(mutex_);
    // Matches by address without touching the component, and takes one-shots as well.
    std::erase_if(voices_, [&](const Voice& v) { return v.owner == &source; });
}

void AudioMixer::SetPaused(const AudioSource& source, bool paused) {
    std::lock_guard lock(mutex_);
    for (auto& v : voices_)
        if (v.owner == &source) v.paused = paused;
}

bool AudioMixer::IsPlaying(const AudioSource& source) {
    std::lock_guard lock(mutex_);
    return std::any_of(voices_.begin(), voices_.end(),
                       [&](const Voice& v) { return v.owner == &source && !v.paused; });
}

bool AudioMixer::HasPausedVoice(const AudioSource& source) {
    std::lock_guard lock(mutex_);
    return std::any_of(voices_.begin(), voices_.end(),
                       [&](const Voice& v) { return v.owner == &source && v.paused; });
}

double AudioMixer::MainPosition(const AudioSource& source) {
    std::lock_guard lock(mutex_);
    for (auto& v : voices_)
        if (v.owner == &source && !v.oneShot) return v.position;
    return -1;
}

bool AudioMixer::SeekMain(const AudioSource& source, double frame) {
    std::lock_guard lock(mutex_);
    for (auto& v : voices_)
        if (v.owner == &source && !v.oneShot) {
            v.position = frame;
            return true;
        }
    return false;
}

}  // namespace engine

#pragma once
// The runtime's mixer: every sounding voice (a source's clip, or one of its one-shots),
// moved on in real time × pitch and paused with the listener or the application. It
// renders the voices for a device backend (Mix) and answers tests and tools what is
// sounding and how loud. Settings of sources reach their voices once a frame, so the
// device thread never touches a component. Creating it adds the ".wav" resource kind.

#include <memory>
#include <mutex>
#include <vector>

#include "engine/core/Ref.h"

namespace engine {

class AudioBackend;
class AudioClip;
class AudioSource;
class Runtime;

class AudioMixer {
public:
    struct VoiceInfo {
        Ref<AudioSource> source;
        std::shared_ptr<const AudioClip> clip;
        bool oneShot = false;
        // Not paused by its source, the listener or the application.
        bool sounding = false;
        // Source volume × one-shot scale × listener volume; 0 while muted.
        float effectiveVolume = 0;
        double time = 0;  // seconds into the clip
        float pitch = 1;  // source pitch × one-shot pitch
    };

    AudioMixer();
    ~AudioMixer();
    AudioMixer(const AudioMixer&) = delete;
    AudioMixer& operator=(const AudioMixer&) = delete;

    // AudioListener's master volume (0..1) and pause.
    float listenerVolume = 1;
    bool listenerPause = false;

    // The null backend until a front end installs its own.
    void SetBackend(std::unique_ptr<AudioBackend> backend);
    AudioBackend& backend() { return *backend_; }

    // Main thread. Voices in the order they started.
    std::vector<VoiceInfo> Voices();
    std::vector<VoiceInfo> SoundingVoices();

    // Moves every sounding voice on by `seconds` × its pitch: voices past their clip's
    // end stop, looping ones wrap.
    void Advance(double seconds);
    // Any thread: writes `frames` interleaved frames of `channels` (1 or 2) at `rate` Hz
    // to `out`, the sum of the sounding voices at their volumes (clipped to -1..1), and
    // moves the voices on by what it rendered. Silence while paused.
    void Mix(float* out, int frames, int rate, int channels = 2);

    // Copies the sources' settings (volume, pitch, mute, loop) and the listener's into
    // the voices; drops voices whose source is gone. Runs at each frame's start.
    void Sync();

private:
    friend class AudioSource;
    struct Voice {
        Ref<AudioSource> source;             // main thread only
        const AudioSource* owner = nullptr;  // identity, never dereferenced
        std::shared_ptr<const AudioClip> clip;
        double position = 0;  // sample frames into the clip
        float scale = 1;      // one-shot volume scale
        float shotPitch = 1;  // one-shot pitch scale
        bool oneShot = false;
        bool paused = false;
        // Copied from the source by Sync.
        float volume = 1;
        float pitch = 1;
        bool mute = false;
        bool loop = false;
    };

    void Start(AudioSource& source, std::shared_ptr<const AudioClip> clip, bool oneShot, float scale,
               double startFrame, float shotPitch = 1);
    void StopAll(const AudioSource& source);
    void SetPaused(const AudioSource& source, bool paused);
    bool IsPlaying(const AudioSource& source);
    bool HasPausedVoice(const AudioSource& source);
    // The position of the source's own clip in sample frames; negative when it has none.
    double MainPosition(const AudioSource& source);
    bool SeekMain(const AudioSource& source, double frame);

    void CopySettings(Voice& v, const AudioSource& s) const;
    float Gain(const Voice& v) const;
    // False when the voice has ended.
    static bool Wrap(Voice& v);
    VoiceInfo Describe(const Voice& v) const;

    Runtime& runtime_;
    std::mutex mutex_;
    std::vector<Voice> voices_;
    // The listener and application state as of the last Sync, for the device thread.
    float mixVolume_ = 1;
    bool mixPaused_ = false;
    std::unique_ptr<AudioBackend> backend_;
    int hook_ = 0;
};

}  // namespace engine

#pragma once
// A component that plays a clip (volume, pitch, loop, mute, play on enable), pauses and
// resumes it, and lays one-shots over it. Settings changed on the fields reach what is
// sounding at the next frame's start.

#include <memory>

#include "engine/core/Behaviour.h"

namespace engine {

class AudioClip;
class AudioMixer;

class AudioSource : public Behaviour {
    VESKO_TYPE(AudioSource, Behaviour)
public:
    static void Reflect(TypeBuilder<AudioSource>& t);
    // Makes sure the runtime's mixer exists, and with it the ".wav" resource kind, before
    // scene data names this source's clip.
    AudioSource();

    std::shared_ptr<AudioClip> clip;
    float volume = 1;  // 0..1
    float pitch = 1;   // playback speed; negative plays backwards
    bool loop = false;
    bool mute = false;  // silent, but the clip goes on
    bool playOnAwake = true;
    float spatialBlend = 0;  // kept for scene data; sound is not positioned

    // Starts the clip from the beginning (or from a time set while stopped); resumes it
    // when paused. One-shots go on.
    void Play();
    // Pauses the clip and the one-shots, keeping their places.
    void Pause();
    void UnPause();
    // Ends the clip and the one-shots.
    void Stop();
    // Plays `oneShot` once over whatever sounds, at volume × volumeScale.
    // `pitchScale` multiplies the source's pitch for this one-shot alone.
    void PlayOneShot(std::shared_ptr<AudioClip> oneShot, float volumeScale = 1, float pitchScale = 1);

    // The clip or a one-shot is sounding (not paused).
    bool isPlaying() const;
    // Position in the clip: seconds and sample frames.
    float time() const;
    void SetTime(float seconds);
    int timeSamples() const;
    void SetTimeSamples(int samples);

    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

private:
    static AudioMixer& Mixer();
    double startFrame_ = 0;  // where the next Play starts
};

}  // namespace engine

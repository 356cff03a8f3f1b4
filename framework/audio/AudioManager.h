#pragma once
// The framework's player for background music and sound effects, on the persistent object
// "AudioManager": one source for the music and one for effects, each with a volume and an
// on/off switch that persist in the preferences under the SDK's key names. Its first frame
// loads the stored settings, writing the first-launch defaults when there are none.

#include <memory>
#include <string>

#include "engine/core/Behaviour.h"
#include "engine/core/Ref.h"

namespace engine {
class AudioClip;
class AudioSource;
}  // namespace engine

namespace VeskoFramework {

class AudioManager : public engine::Behaviour {
    VESKO_TYPE(AudioManager, engine::Behaviour)
public:
    // The stored settings, read and written straight against the preferences (no prefix,
    // no archive pooling).
    static constexpr const char* kFirstLaunchKey = "AudioManagerFirstLauch";
    static constexpr const char* bgmVolumeKey = "vk_bgmVolumeKey";
    static constexpr const char* effectVolumeKey = "vk_effectVolumeKey";
    // 0 is on, 1 is off; absent counts as on.
    static constexpr const char* switchBGMKey = "vk_switchBGMKey";
    static constexpr const char* switchEffectAudioKey = "vk_SwitchEffectAudioKey";
    // Both volumes on a device that has stored none.
    static constexpr float kFirstLaunchVolume = 0.8f;

    // The first AudioManager created in this process; null before one is.
    static AudioManager* Instance();

    engine::Ref<engine::AudioSource> _audioBackground;
    engine::Ref<engine::AudioSource> _audioDialog;
    std::string lastBGMPath;
    float volume_bg = 1;
    float volume_effect = 1;
    bool switchEffectAudio = false;
    bool switchBGM = false;

    // The first one claims Instance, survives scene loads and adds its two sources; any
    // later one stays inert.
    void Awake() override;
    // Loads the stored settings (or writes the defaults).
    void Start() override;

    float VolumeBGM() const { return volume_bg; }
    // Clamped to [0, 1], applied to the music at once, stored.
    void SetVolumeBGM(float value);
    float VolumeEffect() const { return volume_effect; }
    // Clamped to [0, 1] and stored; each effect takes it as it starts.
    void SetVolumeEffect(float value);
    bool SwitchBGMAudio() const { return switchBGM; }
    // Enables or disables the music source and stores the switch.
    void SetSwitchBGMAudio(bool on);
    bool SwitchEffectAudio() const { return switchEffectAudio; }
    // Stores the switch; later effects play or are skipped.
    void SetSwitchEffectAudio(bool on);

    // The effect from the resources, replacing the effect playing; nothing with effects off.
    void Play(const std::string& effectPath);
    void Play(std::shared_ptr<engine::AudioClip> clip);
    // The effect over whatever the effect source plays.
    void PlayOneShot(const std::string& effectPath);
    void PlayOneShot(std::shared_ptr<engine::AudioClip> clip);
    // Music by resource path; asking again for the last path asked for does nothing (even
    // when that path had no clip). With music off the clip is only prepared.
    void PlayBGM(const std::string& bgmPath, bool loop);
    void PlayBGM(std::shared_ptr<engine::AudioClip> clip, bool loop);
    void PauseBGM();
    void StopBGM();
    // Plays the music source again, if music is on.
    void RestartBGM();

private:
    // The clip at `path`, or null (logged) when the resources have none.
    static std::shared_ptr<engine::AudioClip> LoadClip(const std::string& path);
    void PlayEffect(const std::shared_ptr<engine::AudioClip>& clip, bool oneShot);

    bool inert_ = false;
};

}  // namespace VeskoFramework

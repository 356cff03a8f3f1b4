#pragma once
// The game's sound service: a catalogue of named sounds, three sources (effects, button
// clicks, music), a cap on overlapping plays of one sound with the volume shared out
// between them, the thinning of the bullet sounds, and the stored "Sound" and "Music"
// switches (0 on, 1 off). One service lives for the whole process.

#include <memory>
#include <nlohmann/json_fwd.hpp>
#include <string>

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Behaviour.h"
#include "engine/core/EnumNames.h"
#include "engine/core/Ref.h"
#include "engine/core/Routine.h"
#include "framework/bootstrap/MulticastDelegate.h"

namespace Mardel {

class SoundManager : public engine::Behaviour {
    VESKO_TYPE(SoundManager, engine::Behaviour)
public:
    static void Reflect(engine::TypeBuilder<SoundManager>& t);

    static constexpr const char* SOUND_PREF_KEY = "Sound";
    static constexpr const char* MUSIC_PREF_KEY = "Music";
    static constexpr const char* VIBRATOR_KEY = "Vibrator";
    static constexpr int SOUND_ON = 0, SOUND_OFF = 1;
    static constexpr int MUSIC_ON = 0, MUSIC_OFF = 1;
    static constexpr int VIBRATOR_ON = 0, VIBRATOR_OFF = 1;

    // One catalogue entry. A clip that cannot be loaded is logged and left empty, so
    // that a missing sound file never stops a scene from loading.
    struct Sound {
        VESKO_RECORD(Sound)
        std::shared_ptr<engine::AudioClip> clip;
        int simultaneousPlayCount = 0;

        static void Reflect(engine::TypeBuilder<Sound>& t);
        // {"resource": path} as scene data names it; null without a clip.
        nlohmann::ordered_json ClipData() const;
        void SetClipData(const nlohmann::ordered_json& data);

    private:
        std::string path_;
    };

    enum class PlayingState { Playing = 0, Paused = 1, Stopped = 2 };
    VESKO_NESTED_ENUM(PlayingState, Playing, Paused, Stopped)

    using OnMuteStatusChanged = VeskoFramework::MulticastDelegate<bool>;
    using OnMusicStatusChanged = VeskoFramework::MulticastDelegate<bool>;

    engine::Ref<engine::AudioSource> audioSource;
    engine::Ref<engine::AudioSource> audioSourceButton;
    engine::Ref<engine::AudioSource> bgmSource;
    int maxSimultaneousSounds = 7;
    PlayingState musicState = PlayingState::Stopped;
    int Frequency = 0;

    Sound button, MenuMusic, GameMusic, GameWinMusic, GameOverMusic, woosh, CharacterLock, CharacterUnlock,
        PowerUp, BoxRotate, Finsih, CarDrop, Collect, Bulitt1, Bulitt2, Countdown, BossBgm, BossHit,
        BossAttack, PlayLevelUp, PlayLargen;

    static SoundManager* Instance();
    static OnMuteStatusChanged& MuteStatusChanged();
    static OnMusicStatusChanged& MusicStatusChanged();

    void Awake() override;
    void Start() override;
    void OnDestroy() override;

    // Effects play only while this is true: despite its name it means "sound is on".
    bool IsSoundOff() const;
    // Music starts only while this is true ("music is on").
    bool IsMusicOff() const;

    void PlaySound(Sound& sound, bool autoScaleVolume = true, float maxVolumeScale = 1);
    // A swallowed item: the collect chime, a semitone higher for each catch that follows the
    // last within kStreakGapSeconds (up to an octave), back to its own pitch after a pause;
    // a big item adds the heavy drop under it.
    void PlayCatch(bool big);
    static constexpr float kStreakGapSeconds = 0.8f;
    static constexpr int kStreakTopStep = 12;
    // The semitone step of the last catch's chime (0 for a streak's first).
    int catchStep() const { return catchStep_; }
    void PlayButtonSound(Sound& sound, bool autoScaleVolume = true, float maxVolumeScale = 1);
    void PauseSound();
    void ResumeSound();
    void PlayMusic(Sound& music, bool loop);
    void PauseMusic();
    void ResumeMusic();
    void StopMusic();
    bool isMusicPause() const { return musicState == PlayingState::Paused; }
    // Apply the stored switch; they do not change it.
    void ToggleSound();
    void ToggleMusic();

private:
    void SetMute(bool isMuted);
    engine::Routine PlayRoutine(Sound* sound, engine::Ref<engine::AudioSource> source, bool autoScaleVolume,
                                float maxVolumeScale, float pitch = 1);
    int catchStep_ = 0;
    double lastCatchAt_ = -1e9;
};

}  // namespace Mardel

/*
 * Plays effects, button sounds and music through three separate sources, with the player's stored
 * switches checked before anything starts. The effect methods all end in the coroutine
 * PlayRoutine, which limits and softens overlapping plays by a count kept in each Sound. Music has
 * a single source, and musicState decides whether pausing and resuming do anything. Awake claims
 * the singleton and creates the switches; Start then picks the effects source and applies a stored
 * mute.
 */
#include "game/sound/SoundManager.h"

#include <algorithm>
#include <cmath>

#include "engine/core/PlayerPrefs.h"
#include "engine/core/Reflect.h"
#include "engine/core/Resources.h"
#include "engine/core/Time.h"
#include "framework/utility/UtilityDebug.h"
#include "game/GameSingleton.h"

namespace Mardel {

VESKO_REGISTER(SoundManager);

namespace {
// Held by the Runtime and not by the component, so listeners can subscribe without a SoundManager.
// The two flags run opposite ways: mute is invoked with true for silence, music with true for
// playing.
struct Events {
    SoundManager::OnMuteStatusChanged mute;
    SoundManager::OnMusicStatusChanged music;
};

Events& events() {
    return engine::Runtime::Current().Singleton<Events>();
}

// Written only when the key is absent, so the player's stored choice survives later launches.
void CreateSwitch(const char* key) {
    if (!engine::PlayerPrefs::HasKey(key)) engine::PlayerPrefs::SetInt(key, 0);
}
}  // namespace

void SoundManager::Sound::Reflect(engine::TypeBuilder<Sound>& t) {
    t.Property("clip", &Sound::ClipData, &Sound::SetClipData)
        .Field("simultaneousPlayCount", &Sound::simultaneousPlayCount);
}

// Gives back the stored path and not the loaded clip, so a path whose clip failed to load is still
// written out unchanged.
nlohmann::ordered_json SoundManager::Sound::ClipData() const {
    if (path_.empty()) return nullptr;
    return {{"resource", path_}};
}

// Accepts null, a plain path string, or an object whose single key is "resource"; anything else
// throws. A clip that cannot be loaded is only logged, and the Sound then stays without a clip.
void SoundManager::Sound::SetClipData(const nlohmann::ordered_json& data) {
    const nlohmann::ordered_json* path = &data;
    if (data.is_object() && data.size() == 1 && data.contains("resource")) path = &data["resource"];
    if (data.is_null()) {
        path_.clear();
        clip.reset();
        return;
    }
    if (!path->is_string()) throw std::invalid_argument("a clip is {\"resource\": path} or null");
    path_ = path->get<std::string>();
    // Dropped before loading, so a failure leaves no clip from the former path behind.
    clip.reset();
    try {
        clip = engine::Resources::Load<engine::AudioClip>(path_);
    } catch (const std::exception& e) {
        VeskoFramework::Utility::Debug::LogError("SoundManager.Sound clip '" + path_ +
                                                 "' failed to load: " + e.what());
        return;
    }
    if (!clip) VeskoFramework::Utility::Debug::LogError("SoundManager.Sound no clip '" + path_ + "'");
}

void SoundManager::Reflect(engine::TypeBuilder<SoundManager>& t) {
    t.Field("audioSource", &SoundManager::audioSource)
        .Field("audioSourceButton", &SoundManager::audioSourceButton)
        .Field("bgmSource", &SoundManager::bgmSource)
        .Field("maxSimultaneousSounds", &SoundManager::maxSimultaneousSounds)
        .Field("musicState", &SoundManager::musicState)
        .Field("Frequency", &SoundManager::Frequency)
        .Field("button", &SoundManager::button)
        .Field("MenuMusic", &SoundManager::MenuMusic)
        .Field("GameMusic", &SoundManager::GameMusic)
        .Field("GameWinMusic", &SoundManager::GameWinMusic)
        .Field("GameOverMusic", &SoundManager::GameOverMusic)
        .Field("woosh", &SoundManager::woosh)
        .Field("CharacterLock", &SoundManager::CharacterLock)
        .Field("CharacterUnlock", &SoundManager::CharacterUnlock)
        .Field("PowerUp", &SoundManager::PowerUp)
        .Field("BoxRotate", &SoundManager::BoxRotate)
        .Field("Finsih", &SoundManager::Finsih)
        .Field("CarDrop", &SoundManager::CarDrop)
        .Field("Collect", &SoundManager::Collect)
        .Field("Bulitt1", &SoundManager::Bulitt1)
        .Field("Bulitt2", &SoundManager::Bulitt2)
        .Field("Countdown", &SoundManager::Countdown)
        .Field("BossBgm", &SoundManager::BossBgm)
        .Field("BossHit", &SoundManager::BossHit)
        .Field("BossAttack", &SoundManager::BossAttack)
        .Field("PlayLevelUp", &SoundManager::PlayLevelUp)
        .Field("PlayLargen", &SoundManager::PlayLargen)
        .Method("PauseSound", &SoundManager::PauseSound)
        .Method("ResumeSound", &SoundManager::ResumeSound)
        .Method("PauseMusic", &SoundManager::PauseMusic)
        .Method("ResumeMusic", &SoundManager::ResumeMusic)
        .Method("StopMusic", &SoundManager::StopMusic)
        .Method("ToggleSound", &SoundManager::ToggleSound)
        .Method("ToggleMusic", &SoundManager::ToggleMusic);
}

SoundManager* SoundManager::Instance() {
    return GameSingleton<SoundManager>::Get();
}

SoundManager::OnMuteStatusChanged& SoundManager::MuteStatusChanged() {
    return events().mute;
}

SoundManager::OnMusicStatusChanged& SoundManager::MusicStatusChanged() {
    return events().music;
}

void SoundManager::Awake() {
    GameSingleton<SoundManager>::Claim(this);
    CreateSwitch(MUSIC_PREF_KEY);
    CreateSwitch(SOUND_PREF_KEY);
    CreateSwitch(VIBRATOR_KEY);
}

void SoundManager::Start() {
    // A second SoundManager that is not the registered instance sets nothing up.
    if (Instance() != this) return;
    // Replaces whatever audioSource was set to, and has to come before SetMute so that the mute
    // reaches the source in use.
    audioSource = engine::Ref<engine::AudioSource>(GetComponent<engine::AudioSource>());
    if (engine::PlayerPrefs::GetInt(SOUND_PREF_KEY, SOUND_ON) != SOUND_ON) SetMute(true);
}

void SoundManager::OnDestroy() {
    GameSingleton<SoundManager>::Release(this);
}

// Go by the comparison and not by the name: true means the stored value is SOUND_ON, and the play
// methods return early on false. A missing key reads as SOUND_ON.
bool SoundManager::IsSoundOff() const {
    return engine::PlayerPrefs::GetInt(SOUND_PREF_KEY, SOUND_ON) == SOUND_ON;
}

// Same sense as IsSoundOff: true when the stored value is MUSIC_ON, which is what lets PlayMusic
// go on.
bool SoundManager::IsMusicOff() const {
    return engine::PlayerPrefs::GetInt(MUSIC_PREF_KEY, MUSIC_ON) == MUSIC_ON;
}

void SoundManager::PlaySound(Sound& sound, bool autoScaleVolume, float maxVolumeScale) {
    if (&sound == &Bulitt1 || &sound == &Bulitt2) {
        // Shared by both bullet sounds: every second launch is heard.
        if (++Frequency % 2 != 0) return;
    }
    if (!IsSoundOff()) return;
    StartCoroutine(PlayRoutine(&sound, audioSource, autoScaleVolume, maxVolumeScale));
}

void SoundManager::PlayButtonSound(Sound& sound, bool autoScaleVolume, float maxVolumeScale) {
    if (!IsSoundOff()) return;
    StartCoroutine(PlayRoutine(&sound, audioSourceButton, autoScaleVolume, maxVolumeScale));
}

// Raises the pitch of the catch sound while catches follow one another closely. The gap is
// measured from the previous catch, so a streak lasts as long as no single pause exceeds
// kStreakGapSeconds.
void SoundManager::PlayCatch(bool big) {
    const double now = engine::Time::time();
    catchStep_ = now - lastCatchAt_ <= kStreakGapSeconds ? std::min(catchStep_ + 1, kStreakTopStep) : 0;
    // Streak state is updated before the sound switch is checked, so it stays right even while
    // sounds are off.
    lastCatchAt_ = now;
    if (!IsSoundOff()) return;
    // Each step is one semitone, a factor of 2^(1/12) or about 1.06; step 0 gives the normal pitch
    // of 1.
    const float pitch = std::pow(2.f, static_cast<float>(catchStep_) / 12.f);
    StartCoroutine(PlayRoutine(&Collect, audioSource, true, 1, pitch));
    if (big) PlaySound(CarDrop, true, 0.6f);
}

engine::Routine SoundManager::PlayRoutine(Sound* sound, engine::Ref<engine::AudioSource> source,
                                          bool autoScaleVolume, float maxVolumeScale, float pitch) {
    // `sound` is a member of this component; the routine ends with it.
    if (sound->simultaneousPlayCount >= maxSimultaneousSounds) co_return;
    // Keeps the count from before this play: with a maximum volume of 1 the first play gets 1, a
    // second overlapping one 1/2 and a third 1/3.
    int before = sound->simultaneousPlayCount++;
    float volume = maxVolumeScale;
    if (autoScaleVolume && before >= 0) volume = maxVolumeScale / static_cast<float>(before + 1);
    if (engine::AudioSource* s = source.get(); s && sound->clip) s->PlayOneShot(sound->clip, volume, pitch);
    float length = sound->clip ? sound->clip->length() : 0.f;
    // The slot is held for 70% of the clip, 0.7 s for a clip of 1 s, so a new play may begin over
    // the tail. Without a clip the wait is 0 and the slot is given back all the same.
    co_await engine::WaitForSeconds(0.7f * length);
    --sound->simultaneousPlayCount;
}

// Touches audioSource only; audioSourceButton and bgmSource are left as they are.
void SoundManager::PauseSound() {
    if (engine::AudioSource* s = audioSource.get()) s->Pause();
}

void SoundManager::ResumeSound() {
    if (engine::AudioSource* s = audioSource.get()) s->UnPause();
}

// With music switched off it returns before touching the source or musicState, so the request is
// dropped and not kept for later.
void SoundManager::PlayMusic(Sound& music, bool loop) {
    if (!IsMusicOff()) return;
    if (engine::AudioSource* s = bgmSource.get()) {
        s->clip = music.clip;
        s->loop = loop;
        s->Play();
    }
    musicState = PlayingState::Playing;
}

void SoundManager::PauseMusic() {
    if (musicState != PlayingState::Playing) return;
    if (engine::AudioSource* s = bgmSource.get()) s->Pause();
    musicState = PlayingState::Paused;
}

// Acts only after PauseMusic; stopped music has to be started again through PlayMusic.
void SoundManager::ResumeMusic() {
    if (musicState != PlayingState::Paused) return;
    if (engine::AudioSource* s = bgmSource.get()) s->UnPause();
    musicState = PlayingState::Playing;
}

void SoundManager::StopMusic() {
    if (engine::AudioSource* s = bgmSource.get()) s->Stop();
    musicState = PlayingState::Stopped;
}

void SoundManager::ToggleSound() {
    if (engine::PlayerPrefs::GetInt(SOUND_PREF_KEY, SOUND_ON) == SOUND_ON) {
        engine::PlayerPrefs::SetInt(SOUND_PREF_KEY, SOUND_ON);
        MuteStatusChanged().Invoke(false);
        SetMute(false);
    } else {
        engine::PlayerPrefs::SetInt(SOUND_PREF_KEY, SOUND_OFF);
        MuteStatusChanged().Invoke(true);
        SetMute(true);
    }
}

void SoundManager::ToggleMusic() {
    if (engine::PlayerPrefs::GetInt(MUSIC_PREF_KEY, MUSIC_ON) == MUSIC_ON) {
        engine::PlayerPrefs::SetInt(MUSIC_PREF_KEY, MUSIC_ON);
        // A paused track goes on from where it was; in any other state GameMusic is started,
        // through the registered instance.
        if (musicState != PlayingState::Paused) {
            if (SoundManager* live = Instance()) live->PlayMusic(live->GameMusic, true);
        } else {
            ResumeMusic();
        }
        MusicStatusChanged().Invoke(true);
    } else {
        engine::PlayerPrefs::SetInt(MUSIC_PREF_KEY, MUSIC_OFF);
        // Only playing music becomes Paused; a stopped track stays Stopped, so a later ResumeMusic
        // does not bring it back.
        if (musicState == PlayingState::Playing) PauseMusic();
        MusicStatusChanged().Invoke(false);
    }
}

// Covers both effect sources and leaves bgmSource alone, as music has its own switch.
void SoundManager::SetMute(bool isMuted) {
    if (engine::AudioSource* s = audioSource.get()) s->mute = isMuted;
    if (engine::AudioSource* s = audioSourceButton.get()) s->mute = isMuted;
}

}  // namespace Mardel

/*
 * Plays music and effects through two audio sources on one object, with volumes and switches
 * mirrored in the preferences. Awake claims the per-runtime slot and adds the sources; Start then
 * reads the settings, and until it has run both switches are off, so effects are skipped and music
 * is only prepared. Paths are resolved to clips first, then path and clip calls share the same
 * playing code. The setters write each change to the preferences straight away.
 */
#include "framework/audio/AudioManager.h"

#include <exception>

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/GameObject.h"
#include "engine/core/PlayerPrefs.h"
#include "engine/core/Reflect.h"
#include "engine/core/Resources.h"
#include "engine/core/Runtime.h"
#include "framework/utility/UtilityDebug.h"

namespace VeskoFramework {
namespace {

// Kept as a runtime singleton, so the claim to be first belongs to the runtime rather than to a
// static variable.
struct Slot {
    engine::Ref<AudioManager> first;
};

// Also takes NaN (a damaged stored value) to 0.
float Clamp01(float v) {
    // Every comparison with NaN is false, so it falls through to the last 0; testing `v < 0`
    // instead would let it pass. 1.7 gives 1 and -0.2 gives 0.
    return v > 1 ? 1.f : (v >= 0 ? v : 0.f);
}

void NotFound(const std::string& path) {
    Utility::Debug::LogErrorFM("音效[" + path + "]未找到，请检测");
}

}  // namespace

VESKO_REGISTER(AudioManager);

AudioManager* AudioManager::Instance() {
    engine::Runtime* rt = engine::Runtime::CurrentOrNull();
    // Looks the slot up without claiming it: the result is null with no runtime, or before the
    // first Awake has made the slot.
    Slot* slot = rt ? rt->FindSingleton<Slot>() : nullptr;
    return slot ? slot->first.get() : nullptr;
}

void AudioManager::Awake() {
    Slot& slot = engine::Runtime::Current().Singleton<Slot>();
    if (slot.first) {
        // Leaves both source references empty, which the playing methods check for, and makes
        // Start return before it touches the stored settings.
        inert_ = true;
        return;
    }
    slot.first = engine::Ref<AudioManager>(this);
    engine::DontDestroyOnLoad(gameObject());
    _audioBackground = engine::Ref<engine::AudioSource>(gameObject()->AddComponent<engine::AudioSource>());
    engine::AudioSource* effects = gameObject()->AddComponent<engine::AudioSource>();
    effects->playOnAwake = false;
    _audioDialog = engine::Ref<engine::AudioSource>(effects);
}

void AudioManager::Start() {
    if (inert_) return;
    if (engine::PlayerPrefs::GetInt(kFirstLaunchKey, 0) != 0) {
        // The setters also write back what they clamp, so an out-of-range stored volume is
        // repaired here: 1.7 is stored again as 1. A missing key gives 0.8.
        SetVolumeBGM(engine::PlayerPrefs::GetFloat(bgmVolumeKey, kFirstLaunchVolume));
        SetVolumeEffect(engine::PlayerPrefs::GetFloat(effectVolumeKey, kFirstLaunchVolume));
    } else {
        engine::PlayerPrefs::SetInt(kFirstLaunchKey, 1);
        SetVolumeBGM(kFirstLaunchVolume);
        SetVolumeEffect(kFirstLaunchVolume);
    }
    // Stored inverted, 0 for on, so the default of 0 for a missing key means on.
    switchEffectAudio = engine::PlayerPrefs::GetInt(switchEffectAudioKey, 0) == 0;
    switchBGM = engine::PlayerPrefs::GetInt(switchBGMKey, 0) == 0;
    // Applied to the source directly, since SetSwitchBGMAudio would also write the preference just
    // read.
    if (engine::AudioSource* music = _audioBackground.get()) music->SetEnabled(switchBGM);
}

void AudioManager::SetVolumeBGM(float value) {
    volume_bg = Clamp01(value);
    if (engine::AudioSource* music = _audioBackground.get()) music->volume = volume_bg;
    engine::PlayerPrefs::SetFloat(bgmVolumeKey, volume_bg);
}

// Touches no source: PlayEffect applies the value when the next effect starts.
void AudioManager::SetVolumeEffect(float value) {
    volume_effect = Clamp01(value);
    engine::PlayerPrefs::SetFloat(effectVolumeKey, volume_effect);
}

void AudioManager::SetSwitchBGMAudio(bool on) {
    switchBGM = on;
    if (engine::AudioSource* music = _audioBackground.get()) music->SetEnabled(on);
    engine::PlayerPrefs::SetInt(switchBGMKey, on ? 0 : 1);
}

void AudioManager::SetSwitchEffectAudio(bool on) {
    switchEffectAudio = on;
    engine::PlayerPrefs::SetInt(switchEffectAudioKey, on ? 0 : 1);
}

// Turns a throwing load and an empty one alike into null, so callers test only the pointer. A
// throw logs two lines, the reason and then the not-found line.
std::shared_ptr<engine::AudioClip> AudioManager::LoadClip(const std::string& path) {
    std::shared_ptr<engine::AudioClip> clip;
    try {
        clip = engine::Resources::Load<engine::AudioClip>(path);
    } catch (const std::exception& e) {
        // A damaged file is as good as none; the reason goes with the usual line.
        Utility::Debug::LogErrorFM("AudioManager " + path + ": " + e.what());
    }
    if (!clip) NotFound(path);
    return clip;
}

void AudioManager::PlayEffect(const std::shared_ptr<engine::AudioClip>& clip, bool oneShot) {
    engine::AudioSource* source = _audioDialog.get();
    if (!source) return;
    source->volume = volume_effect;
    if (oneShot) {
        // Leaves the source's own clip alone, whereas the other branch replaces it.
        source->PlayOneShot(clip);
    } else {
        source->clip = clip;
        source->Play();
    }
}

void AudioManager::Play(const std::string& effectPath) {
    if (!switchEffectAudio || effectPath.empty()) return;
    if (auto clip = LoadClip(effectPath)) PlayEffect(clip, false);
}

void AudioManager::Play(std::shared_ptr<engine::AudioClip> clip) {
    // Tested before the null check, so a null clip is not reported while effects are off.
    if (!switchEffectAudio) return;
    if (!clip) return Utility::Debug::LogErrorFM("音效_clip为 null，请检测");
    PlayEffect(clip, false);
}

void AudioManager::PlayOneShot(const std::string& effectPath) {
    if (!switchEffectAudio || effectPath.empty()) return;
    if (auto clip = LoadClip(effectPath)) PlayEffect(clip, true);
}

void AudioManager::PlayOneShot(std::shared_ptr<engine::AudioClip> clip) {
    if (!switchEffectAudio) return;
    if (!clip) return Utility::Debug::LogErrorFM("音效_clip为 null，请检测");
    PlayEffect(clip, true);
}

void AudioManager::PlayBGM(const std::string& bgmPath, bool loop) {
    if (bgmPath.empty() || bgmPath == lastBGMPath) return;
    // Remembered before the load, so repeated requests for a missing clip log it once. StopBGM
    // does not clear it: after a stop, RestartBGM resumes the same track, while asking for its
    // path again does nothing.
    lastBGMPath = bgmPath;
    auto clip = LoadClip(bgmPath);
    if (!clip) return;
    PlayBGM(std::move(clip), loop);
}

void AudioManager::PlayBGM(std::shared_ptr<engine::AudioClip> clip, bool loop) {
    engine::AudioSource* music = _audioBackground.get();
    if (!music) return;
    music->volume = volume_bg;
    music->clip = std::move(clip);
    music->loop = loop;
    // Clip, volume and loop are already set even with music off, so RestartBGM can play this track
    // once the switch is on.
    if (switchBGM) music->Play();
}

void AudioManager::PauseBGM() {
    if (engine::AudioSource* music = _audioBackground.get()) music->Pause();
}

void AudioManager::StopBGM() {
    if (engine::AudioSource* music = _audioBackground.get()) music->Stop();
}

void AudioManager::RestartBGM() {
    if (!switchBGM) return;
    if (engine::AudioSource* music = _audioBackground.get()) music->Play();
}

}  // namespace VeskoFramework

#include "engine/desktop/SdlAudioBackend.h"

#include <SDL.h>

#include <cstdlib>
#include <fstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/audio/AudioMixer.h"

namespace engine {

SdlAudioBackend::~SdlAudioBackend() {
    Close();
}

namespace {

// ALSA without a card writes a screen of its own errors to stderr before it fails, and so
// does sndio through it: on such a machine neither is tried (a sound server, when one runs,
// is reached through its own driver).
bool AlsaHasCard() {
    std::ifstream cards("/proc/asound/cards");
    std::string first;
    if (!cards || !std::getline(cards, first)) return false;
    return first.find("no soundcards") == std::string::npos;
}

// The drivers to try, in SDL's order: the one the environment names, or every real one.
std::vector<std::string> DriversToTry() {
    if (const char* chosen = std::getenv("SDL_AUDIODRIVER"); chosen && *chosen) return {chosen};
    std::vector<std::string> drivers;
    const bool alsa = AlsaHasCard();
    for (int i = 0; i < SDL_GetNumAudioDrivers(); ++i) {
        std::string name = SDL_GetAudioDriver(i);
        if (name == "disk" || name == "dummy" || ((name == "alsa" || name == "sndio") && !alsa)) continue;
        drivers.push_back(name);
    }
    return drivers;
}

}  // namespace

void SdlAudioBackend::Open(AudioMixer& mixer) {
    Close();
    const std::vector<std::string> drivers = DriversToTry();
    std::string why, tried;
    for (const std::string& driver : drivers) {
        tried += (tried.empty() ? "" : ", ") + driver;
        SDL_SetHint(SDL_HINT_AUDIODRIVER, driver.c_str());
        if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
            why = driver + ": " + SDL_GetError();
            continue;
        }
        subsystem_ = true;
        mixer_ = &mixer;
        SDL_AudioSpec want{}, have{};
        want.freq = 48000;
        want.format = AUDIO_F32SYS;
        want.channels = 2;
        want.samples = 1024;
        want.callback = &SdlAudioBackend::Callback;
        want.userdata = this;
        device_ = SDL_OpenAudioDevice(nullptr, 0, &want, &have, SDL_AUDIO_ALLOW_FREQUENCY_CHANGE);
        if (device_ == 0) {
            why = driver + ": " + SDL_GetError();
            Close();
            continue;
        }
        rate_ = have.freq;
        channels_ = have.channels;
        SDL_PauseAudioDevice(device_, 0);
        return;
    }
    if (!AlsaHasCard() && !std::getenv("SDL_AUDIODRIVER"))
        why = "no sound card, and no sound server answers (tried " + (tried.empty() ? "none" : tried) + ")";
    throw std::runtime_error("no audio device: " + why);
}

void SdlAudioBackend::Close() {
    // Closing the device comes before clearing mixer_, which a running callback still
    // dereferences.
    if (device_) SDL_CloseAudioDevice(device_);  // waits for a running callback
    device_ = 0;
    if (subsystem_) SDL_QuitSubSystem(SDL_INIT_AUDIO);
    subsystem_ = false;
    mixer_ = nullptr;
}

void SdlAudioBackend::Callback(void* self, std::uint8_t* stream, int bytes) {
    auto* b = static_cast<SdlAudioBackend*>(self);
    // A frame is one float per channel: 8192 stereo bytes / (4 * 2) = 1024 frames.
    int frames = bytes / static_cast<int>(sizeof(float) * b->channels_);
    b->mixer_->Mix(reinterpret_cast<float*>(stream), frames, b->rate_, b->channels_);
}

}  // namespace engine

/*
 * Plays a mixer through an SDL audio device: Open starts the device, and SDL's audio thread then
 * runs Callback, which has the mixer fill each buffer. The mixer is held by plain pointer, so it
 * must outlive the open device.
 */
#include "engine/desktop/SdlAudioBackend.h"

#include <SDL.h>

#include <stdexcept>
#include <string>

#include "engine/audio/AudioMixer.h"

namespace engine {

SdlAudioBackend::~SdlAudioBackend() {
    Close();
}

void SdlAudioBackend::Open(AudioMixer& mixer) {
    Close();
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0)
        throw std::runtime_error(std::string("no audio driver: ") + SDL_GetError());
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
        std::string why = SDL_GetError();
        Close();
        throw std::runtime_error("no audio device: " + why);
    }
    // The device opens paused, so the rate and channels that Callback reads are in place before it
    // first runs.
    rate_ = have.freq;
    channels_ = have.channels;
    SDL_PauseAudioDevice(device_, 0);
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

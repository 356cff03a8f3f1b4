#pragma once
// The desktop's audio out: an SDL2 audio device whose callback pulls the mixer's voices
// (AudioMixer::Mix) on SDL's audio thread. Open throws when there is no device, so the
// front end can fall back to the null back end.

#include <cstdint>

#include "engine/audio/AudioBackend.h"

namespace engine {

class SdlAudioBackend : public AudioBackend {
public:
    ~SdlAudioBackend() override;
    const char* name() const override { return "SDL2"; }
    void Open(AudioMixer& mixer) override;
    void Close() override;
    // The device moves the voices as it plays them.
    void Update(AudioMixer&, double) override {}

    int rate() const { return rate_; }
    int channels() const { return channels_; }

private:
    static void Callback(void* self, std::uint8_t* stream, int bytes);
    AudioMixer* mixer_ = nullptr;
    std::uint32_t device_ = 0;
    bool subsystem_ = false;
    int rate_ = 0, channels_ = 0;
};

}  // namespace engine

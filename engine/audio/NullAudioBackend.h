#pragma once
// The headless backend: no device, the voices move on with frame time so the mixer
// still knows what is sounding, where and how loud.

#include "engine/audio/AudioBackend.h"

namespace engine {

class NullAudioBackend : public AudioBackend {
public:
    const char* name() const override { return "null"; }
    void Open(AudioMixer&) override {}
    void Close() override {}
    void Update(AudioMixer& mixer, double unscaledDeltaTime) override;
};

}  // namespace engine

/*
 * Passes unscaled frame time to the mixer, so voices ignore time scale.
 */
#include "engine/audio/NullAudioBackend.h"

#include "engine/audio/AudioMixer.h"

namespace engine {

void NullAudioBackend::Update(AudioMixer& mixer, double unscaledDeltaTime) {
    mixer.Advance(unscaledDeltaTime);
}

}  // namespace engine

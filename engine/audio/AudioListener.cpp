/*
 * Hands out references to the volume and pause kept in the current runtime's AudioMixer, which
 * applies changes at its next Sync.
 */
#include "engine/audio/AudioListener.h"

#include "engine/audio/AudioMixer.h"
#include "engine/core/Reflect.h"
#include "engine/core/Runtime.h"

namespace engine {

VESKO_REGISTER(AudioListener);

float& AudioListener::volume() {
    return Runtime::Current().Singleton<AudioMixer>().listenerVolume;
}

bool& AudioListener::pause() {
    return Runtime::Current().Singleton<AudioMixer>().listenerPause;
}

}  // namespace engine

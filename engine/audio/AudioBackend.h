#pragma once
// Where the mixer's sound goes. A device backend (the desktop's audio out) opens its
// device in Open and calls AudioMixer::Mix from its audio thread until Close, which
// moves the voices as the device consumes them; a backend without a device moves them
// by frame time in Update instead.

namespace engine {

class AudioMixer;

class AudioBackend {
public:
    virtual ~AudioBackend() = default;
    virtual const char* name() const = 0;
    virtual void Open(AudioMixer& mixer) = 0;
    virtual void Close() = 0;
    // Once a frame on the main thread, with the real time the frame stands for.
    virtual void Update(AudioMixer& mixer, double unscaledDeltaTime) = 0;
};

}  // namespace engine

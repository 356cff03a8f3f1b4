#pragma once
// A sound: interleaved float samples with their rate and channel count, read from a
// WAV file (PCM 8/16/24/32-bit integer or 32-bit float, mono or stereo). Immutable
// once made, so the mixer may read it from the audio device's thread.

#include <cstdint>
#include <filesystem>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

class ResourceStore;

class AudioClip {
    struct Key {};

public:
    // Throws ResourceError naming `name` and what is wrong when the bytes are not a WAV
    // file of a kind listed above.
    static std::shared_ptr<AudioClip> FromWav(std::string_view bytes, std::string name);
    static std::shared_ptr<AudioClip> LoadWav(const std::filesystem::path& file);
    // A clip from samples already decoded (interleaved, lengthSamples * channels values).
    static std::shared_ptr<AudioClip> Create(std::string name, int lengthSamples, int channels, int frequency,
                                             std::vector<float> data);
    // Adds the ".wav" kind to a resource store, so Resources::Load<AudioClip>(path) works.
    static void RegisterLoader(ResourceStore& store);

    AudioClip(Key, std::string name, int channels, int frequency, std::vector<float> data);

    std::string name;
    // Seconds.
    float length() const {
        return frequency_ > 0 ? static_cast<float>(samples_) / static_cast<float>(frequency_) : 0.f;
    }
    // Sample frames (one value per channel each).
    int samples() const { return samples_; }
    int channels() const { return channels_; }
    int frequency() const { return frequency_; }
    const std::vector<float>& data() const { return data_; }
    // Copies interleaved samples from frame `offsetSamples` on; false when out of range.
    bool GetData(std::span<float> out, int offsetSamples) const;

private:
    int channels_;
    int frequency_;
    int samples_;
    std::vector<float> data_;
};

}  // namespace engine

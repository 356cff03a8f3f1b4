#pragma once
// A sound: interleaved float samples with their rate and channel count, read from a
// WAV file (PCM 8/16/24/32-bit integer or 32-bit float, mono or stereo). Its format and
// length never change once made, so the mixer may read it from the audio device's thread.
//
// A clip loaded from a file reads the file's header at once (format, length, where the
// samples are) and its samples when they are first needed: its first play, data(),
// GetData or LoadAudioData. Most sounds of a scene are not played in its first seconds.
// A file that can no longer be read by then (gone, cut short) leaves the clip silent:
// it does not play, its data reads as zeros, and the reason goes to the current
// runtime's log, once.

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <mutex>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

class ResourceStore;

// Where a clip's samples are (the names the engine this stands in for uses).
enum class AudioDataLoadState { Unloaded, Loaded, Failed };

class AudioClip {
    struct Key {};
    struct Pending;

public:
    // Throws ResourceError naming `name` and what is wrong when the bytes are not a WAV
    // file of a kind listed above.
    static std::shared_ptr<AudioClip> FromWav(std::string_view bytes, std::string name);
    // Reads the file's header now and its samples on first need; throws ResourceError
    // naming the file when the header is not that of a WAV file of a kind listed above.
    static std::shared_ptr<AudioClip> LoadWav(const std::filesystem::path& file);
    // A clip from samples already decoded (interleaved, lengthSamples * channels values).
    static std::shared_ptr<AudioClip> Create(std::string name, int lengthSamples, int channels, int frequency,
                                             std::vector<float> data);
    // Adds the ".wav" kind to a resource store, so Resources::Load<AudioClip>(path) works.
    static void RegisterLoader(ResourceStore& store);

    AudioClip(Key, std::string name, int channels, int frequency, std::vector<float> data);
    AudioClip(Key, std::string name, int channels, int frequency, int samples,
              std::unique_ptr<Pending> pending);
    ~AudioClip();
    AudioClip(const AudioClip&) = delete;
    AudioClip& operator=(const AudioClip&) = delete;

    std::string name;
    // Seconds.
    float length() const {
        return frequency_ > 0 ? static_cast<float>(samples_) / static_cast<float>(frequency_) : 0.f;
    }
    // Sample frames (one value per channel each).
    int samples() const { return samples_; }
    int channels() const { return channels_; }
    int frequency() const { return frequency_; }
    // samples() * channels() values (zeros when the clip's file proved unreadable).
    const std::vector<float>& data() const;
    // Copies interleaved samples from frame `offsetSamples` on; false when out of range
    // or when the samples cannot be read.
    bool GetData(std::span<float> out, int offsetSamples) const;

    // Reads the samples now if they are still in the file; false when they cannot be
    // read (said in the log the first time). Any thread.
    bool LoadAudioData() const;
    // Starts reading `clip`'s samples on a thread of the current runtime's and returns at
    // once: a play that comes meanwhile waits for them. Nothing for a clip that has them.
    static void LoadAudioDataAhead(const std::shared_ptr<const AudioClip>& clip);
    AudioDataLoadState loadState() const { return state_.load(std::memory_order_acquire); }

private:
    int channels_;
    int frequency_;
    int samples_;
    // Filled in once, under the mutex, before the state turns Loaded or Failed.
    mutable std::vector<float> data_;
    mutable std::unique_ptr<Pending> pending_;
    mutable std::mutex loadMutex_;
    mutable std::atomic<AudioDataLoadState> state_{AudioDataLoadState::Loaded};
};

}  // namespace engine

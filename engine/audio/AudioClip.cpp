/*
 * Reads WAV bytes into interleaved float samples and serves them as clips. FromWav walks the RIFF
 * chunks, has ParseFormat check the fmt chunk, and decodes the samples only after the walk, so the
 * fmt and data chunks may come in either order. Problems travel as WavError inside and leave
 * FromWav as a ResourceError carrying the clip's name, to which LoadWav adds the file path. Create
 * takes samples that are already decoded and checks their count instead.
 */
#include "engine/audio/AudioClip.h"

#include "engine/core/Runtime.h"
#include "engine/core/RuntimeInitialize.h"

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstring>
#include <optional>
#include <stdexcept>

#include "engine/core/Resources.h"

namespace engine {

namespace {

enum : std::uint16_t { kPcm = 1, kFloat = 3, kExtensible = 0xFFFE };

// WAV stores numbers low byte first. Building them from single bytes works for any host byte order
// and alignment: 0x44 0xAC gives 0xAC44, which is 44100.
std::uint16_t U16(const unsigned char* p) {
    return static_cast<std::uint16_t>(p[0] | (p[1] << 8));
}
std::uint32_t U32(const unsigned char* p) {
    // Each byte is widened to unsigned before the shift, because a top byte of 0x80 or more
    // shifted by 24 would not fit a signed int.
    return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
           (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}

struct Format {
    std::uint16_t encoding = 0;  // kPcm or kFloat once resolved
    int channels = 0;
    int rate = 0;
    int blockAlign = 0;
    int bits = 0;
};

// Carries only the reason; FromWav catches it and adds the clip's name.
struct WavError {
    std::string reason;
};

// The caller has made sure that size bytes exist at p; the checks here make sure that the fields
// lie within them. The byte rate at offset 8 is not read.
Format ParseFormat(const unsigned char* p, std::uint32_t size) {
    if (size < 16) throw WavError{"the fmt chunk is " + std::to_string(size) + " bytes, too short"};
    Format f;
    std::uint16_t tag = U16(p);
    f.channels = U16(p + 2);
    std::uint32_t rate = U32(p + 4);
    f.blockAlign = U16(p + 12);
    f.bits = U16(p + 14);
    if (tag == kExtensible) {
        // The real encoding is the first two bytes of the sub-format GUID.
        if (size < 40)
            throw WavError{"the extensible fmt chunk is " + std::to_string(size) + " bytes, too short"};
        tag = U16(p + 24);
    }
    if (tag != kPcm && tag != kFloat) {
        // Room for "0x", four hex digits and the terminator, seven characters in all.
        char hex[8];
        std::snprintf(hex, sizeof hex, "0x%04X", static_cast<unsigned>(tag));
        throw WavError{std::string("unsupported encoding (format tag ") + hex +
                       "); only PCM and 32-bit float are read"};
    }
    f.encoding = tag;
    if (f.channels != 1 && f.channels != 2)
        throw WavError{std::to_string(f.channels) + " channels; only mono and stereo are read"};
    // The upper bound also keeps the conversion to int in range.
    if (rate == 0 || rate > 1'000'000)
        throw WavError{"sample rate " + std::to_string(rate) + " Hz is not usable"};
    f.rate = static_cast<int>(rate);
    bool bitsOk =
        tag == kFloat ? f.bits == 32 : (f.bits == 8 || f.bits == 16 || f.bits == 24 || f.bits == 32);
    if (!bitsOk)
        throw WavError{std::to_string(f.bits) + "-bit " + (tag == kFloat ? "float" : "PCM") +
                       " samples are not read"};
    // Ensures that samples are packed without padding, which FromWav relies on when it steps by
    // bits / 8. Stereo 16-bit must give 4; mono 24-bit stored in 4-byte slots is refused because 3
    // is expected.
    if (f.blockAlign != f.channels * f.bits / 8)
        throw WavError{"block align " + std::to_string(f.blockAlign) + " does not fit " +
                       std::to_string(f.channels) + " channels of " + std::to_string(f.bits) + " bits"};
    return f;
}

// Integer samples are divided by half their range, so they land in -1 up to just below 1.
// ParseFormat lets only 8, 16, 24 and 32 bits through, so the default case means 32.
float Decode(const unsigned char* p, const Format& f) {
    switch (f.bits) {
        case 8:
            // 8-bit WAV samples are unsigned with silence at 128: 0 gives -1, 128 gives 0 and 255
            // gives about 0.992.
            return (static_cast<int>(p[0]) - 128) / 128.f;
        case 16:
            return static_cast<std::int16_t>(U16(p)) / 32768.f;
        case 24: {
            std::int32_t v = static_cast<std::int32_t>(p[0] | (p[1] << 8) | (p[2] << 16));
            // Extends the sign of the 24-bit value: 0xFFFFFF is 16777215, less 16777216 gives -1.
            if (v & 0x800000) v -= 0x1000000;
            return static_cast<float>(v) / 8388608.f;
        }
        default: {
            std::uint32_t u = U32(p);
            if (f.encoding == kFloat) {
                float x;
                // Copies the bits instead of casting the pointer, which the aliasing rules forbid.
                // Float samples are passed on as stored, without clamping to -1..1.
                std::memcpy(&x, &u, sizeof x);
                return x;
            }
            return static_cast<float>(static_cast<std::int32_t>(u)) / 2147483648.f;
        }
    }
}

}  // namespace

// The constructor is public for make_shared, but Key is private, so clips are made through the
// factory functions. samples_ is declared before data_ and so is computed while data still holds
// its values; swapping those members would count a moved-from vector.
AudioClip::AudioClip(Key, std::string name_, int channels, int frequency, std::vector<float> data)
    : name(std::move(name_)),
      channels_(channels),
      frequency_(frequency),
      samples_(channels > 0 ? static_cast<int>(data.size() / static_cast<size_t>(channels)) : 0),
      data_(std::move(data)) {}

std::shared_ptr<AudioClip> AudioClip::Create(std::string name, int lengthSamples, int channels, int frequency,
                                             std::vector<float> data) {
    if (channels != 1 && channels != 2)
        throw std::invalid_argument("AudioClip.Create '" + name + "': " + std::to_string(channels) +
                                    " channels; only mono and stereo are supported");
    if (frequency <= 0)
        throw std::invalid_argument("AudioClip.Create '" + name + "': frequency must be positive");
    // lengthSamples counts frames, so 100 stereo samples need 200 values. The negative test comes
    // first because the cast would turn a negative length into a huge one.
    if (lengthSamples < 0 || data.size() != static_cast<size_t>(lengthSamples) * channels)
        throw std::invalid_argument("AudioClip.Create '" + name + "': " + std::to_string(data.size()) +
                                    " values do not make " + std::to_string(lengthSamples) + " samples of " +
                                    std::to_string(channels) + " channels");
    return std::make_shared<AudioClip>(Key{}, std::move(name), channels, frequency, std::move(data));
}

std::shared_ptr<AudioClip> AudioClip::FromWav(std::string_view bytes, std::string name) {
    try {
        auto* b = reinterpret_cast<const unsigned char*>(bytes.data());
        size_t size = bytes.size();
        if (size < 12 || std::memcmp(b, "RIFF", 4) != 0) throw WavError{"not a RIFF file"};
        if (std::memcmp(b + 8, "WAVE", 4) != 0) throw WavError{"a RIFF file but not WAVE audio"};

        std::optional<Format> format;
        const unsigned char* data = nullptr;
        size_t dataSize = 0;
        size_t pos = 12;
        // A chunk header takes 8 bytes; a shorter remainder at the end of the file is ignored.
        while (pos + 8 <= size) {
            const unsigned char* id = b + pos;
            std::uint32_t chunkSize = U32(b + pos + 4);
            size_t body = pos + 8;
            std::string chunk(reinterpret_cast<const char*>(id), 4);
            // Compares with what is left rather than adding to the position. Once past this, the
            // whole chunk body is known to lie inside the buffer, which ParseFormat and Decode
            // depend on.
            if (chunkSize > size - body)
                throw WavError{"the '" + chunk + "' chunk claims " + std::to_string(chunkSize) +
                               " bytes but only " + std::to_string(size - body) +
                               " follow (truncated file?)"};
            if (chunk == "fmt ") {
                if (format) throw WavError{"two fmt chunks"};
                format = ParseFormat(b + body, chunkSize);
            } else if (chunk == "data") {
                // The pointer, not the size, marks the chunk as seen, so an empty data chunk is
                // accepted and gives a clip of zero samples.
                if (data) throw WavError{"two data chunks"};
                data = b + body;
                dataSize = chunkSize;
            }
            // A 5-byte chunk whose body starts at 20 is followed by a pad byte, so the next header
            // is at 26. If the last pad byte is absent, the position passes the end and the loop
            // stops.
            pos = body + chunkSize + (chunkSize & 1u);  // chunks are padded to even sizes
        }
        if (!format) throw WavError{"no fmt chunk"};
        if (!data) throw WavError{"no data chunk"};

        // A trailing partial frame carries no full sample and is left out.
        size_t frames = dataSize / static_cast<size_t>(format->blockAlign);
        // The clip keeps its frame count in an int.
        if (frames > static_cast<size_t>(INT_MAX)) throw WavError{"too many samples"};
        std::vector<float> samples(frames * static_cast<size_t>(format->channels));
        size_t step = static_cast<size_t>(format->bits / 8);
        // Samples are read in file order, which is already interleaved, so no channel loop is
        // needed.
        for (size_t i = 0; i < samples.size(); ++i) samples[i] = Decode(data + i * step, *format);
        return std::make_shared<AudioClip>(Key{}, std::move(name), format->channels, format->rate,
                                           std::move(samples));
    } catch (const WavError& e) {
        throw ResourceError("WAV '" + name + "': " + e.reason);
    }
}

std::shared_ptr<AudioClip> AudioClip::LoadWav(const std::filesystem::path& file) {
    std::string bytes = ReadFileBytes(file);
    try {
        return FromWav(bytes, file.stem().string());
    } catch (const ResourceError& e) {
        throw ResourceError(std::string(e.what()) + " (" + file.string() + ")");
    }
}

void AudioClip::RegisterLoader(ResourceStore& store) {
    store.RegisterLoader<AudioClip>(
        {".wav"}, [](const std::filesystem::path& file, const std::string&) { return LoadWav(file); });
}

// Clips load as resources from the start, before any source or listener exists.
VESKO_RUNTIME_INITIALIZE(RuntimeInitializeLoadType::BeforeSplashScreen,
                         [] { AudioClip::RegisterLoader(Runtime::Current().resources()); });

bool AudioClip::GetData(std::span<float> out, int offsetSamples) const {
    // An offset equal to the length is allowed and copies nothing.
    if (offsetSamples < 0 || offsetSamples > samples_) return false;
    size_t start = static_cast<size_t>(offsetSamples) * channels_;
    // Copies no more than the clip has left and leaves the rest of out untouched. With 100 stereo
    // frames, an offset of 90 and room for 64 values, start is 180 and 20 values are copied.
    size_t n = std::min(out.size(), data_.size() - start);
    std::copy_n(data_.begin() + static_cast<std::ptrdiff_t>(start), n, out.begin());
    return true;
}

}  // namespace engine

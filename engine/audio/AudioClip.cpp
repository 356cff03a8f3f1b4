/*
 * Turns WAV data into clips of interleaved float samples. ReadLayout walks the chunks of a
 * WavSource, in memory or on disk, and returns the format and the position of the samples;
 * DecodeSamples converts them. FromWav does both at once, while LoadWav reads just the header and
 * leaves a Pending record, so a clip's length is known before its samples are. LoadAudioData turns
 * that record into samples on first need, under loadMutex_. Parsing errors travel as WavError and
 * leave as ResourceError.
 */
#include "engine/audio/AudioClip.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <optional>
#include <stdexcept>

#include "engine/core/Log.h"
#include "engine/core/Resources.h"
#include "engine/core/Runtime.h"
#include "engine/core/RuntimeInitialize.h"

namespace engine {

namespace {

enum : std::uint16_t { kPcm = 1, kFloat = 3, kExtensible = 0xFFFE };

// Built byte by byte, low byte first as WAV stores them, so neither alignment nor the host's byte
// order matters.
std::uint16_t U16(const unsigned char* p) {
    return static_cast<std::uint16_t>(p[0] | (p[1] << 8));
}
std::uint32_t U32(const unsigned char* p) {
    return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
           (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}

// Once ParseFormat returns one, channels is 1 or 2 and blockAlign equals channels * bits / 8;
// later code divides by blockAlign without a check.
struct Format {
    std::uint16_t encoding = 0;  // kPcm or kFloat once resolved
    int channels = 0;
    int rate = 0;
    int blockAlign = 0;
    int bits = 0;
};

// Not a std::exception: a handler for that type would miss it, so code that calls ReadLayout has
// to catch WavError by name.
struct WavError {
    std::string reason;
};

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
        char hex[8];
        std::snprintf(hex, sizeof hex, "0x%04X", static_cast<unsigned>(tag));
        throw WavError{std::string("unsupported encoding (format tag ") + hex +
                       "); only PCM and 32-bit float are read"};
    }
    f.encoding = tag;
    if (f.channels != 1 && f.channels != 2)
        throw WavError{std::to_string(f.channels) + " channels; only mono and stereo are read"};
    if (rate == 0 || rate > 1'000'000)
        throw WavError{"sample rate " + std::to_string(rate) + " Hz is not usable"};
    f.rate = static_cast<int>(rate);
    bool bitsOk =
        tag == kFloat ? f.bits == 32 : (f.bits == 8 || f.bits == 16 || f.bits == 24 || f.bits == 32);
    if (!bitsOk)
        throw WavError{std::to_string(f.bits) + "-bit " + (tag == kFloat ? "float" : "PCM") +
                       " samples are not read"};
    // Stereo at 16 bits needs 2 * 16 / 8 = 4. Samples with padding, such as 24 bits in 4 bytes,
    // are refused because DecodeSamples steps by bits / 8.
    if (f.blockAlign != f.channels * f.bits / 8)
        throw WavError{"block align " + std::to_string(f.blockAlign) + " does not fit " +
                       std::to_string(f.channels) + " channels of " + std::to_string(f.bits) + " bits"};
    return f;
}

float Decode(const unsigned char* p, const Format& f) {
    switch (f.bits) {
        case 8:
            // 8-bit WAV samples are unsigned with silence at 128: 0 gives -1 and 192 gives 0.5.
            return (static_cast<int>(p[0]) - 128) / 128.f;
        case 16:
            return static_cast<std::int16_t>(U16(p)) / 32768.f;
        case 24: {
            std::int32_t v = static_cast<std::int32_t>(p[0] | (p[1] << 8) | (p[2] << 16));
            // Extends the sign from bit 23: 0xFFFFFF is 16777215, and less 16777216 that gives -1.
            if (v & 0x800000) v -= 0x1000000;
            return static_cast<float>(v) / 8388608.f;
        }
        default: {
            std::uint32_t u = U32(p);
            if (f.encoding == kFloat) {
                float x;
                // Copies the bits, since the value is already a float; it isn't clamped, so it may
                // lie outside -1 to 1.
                std::memcpy(&x, &u, sizeof x);
                return x;
            }
            return static_cast<float>(static_cast<std::int32_t>(u)) / 2147483648.f;
        }
    }
}

// The bytes of a WAV file as its header is read: in memory, or read from a file a block
// at a time, so that a file's header costs a read or two whatever the file's size.
class WavSource {
public:
    virtual ~WavSource() = default;
    virtual size_t size() const = 0;
    // The n bytes (a header field: a few dozen at most) at pos; pos + n <= size().
    virtual const unsigned char* Read(size_t pos, size_t n) = 0;
};

class MemorySource : public WavSource {
public:
    explicit MemorySource(std::string_view bytes) : bytes_(bytes) {}
    size_t size() const override { return bytes_.size(); }
    // Points into the caller's bytes, so the length is not needed and the bytes must outlive the
    // source.
    const unsigned char* Read(size_t pos, size_t) override {
        return reinterpret_cast<const unsigned char*>(bytes_.data()) + pos;
    }

private:
    std::string_view bytes_;
};

// Closes a descriptor on every way out.
struct FileHandle {
    int fd = -1;
    ~FileHandle() {
        if (fd >= 0) ::close(fd);
    }
};

// Reads n bytes at pos; false on an error or when the file ends first.
bool ReadAt(int fd, unsigned char* out, size_t n, size_t pos) {
    while (n > 0) {
        // pread may deliver less than asked, so the loop goes on from where it stopped. A return
        // of 0 is the end of the file and sets no errno, which is why callers clear errno first to
        // tell the two failures apart.
        ssize_t got = ::pread(fd, out, n, static_cast<off_t>(pos));
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) return false;
        out += got;
        pos += static_cast<size_t>(got);
        n -= static_cast<size_t>(got);
    }
    return true;
}

class FileSource : public WavSource {
public:
    FileSource(int fd, size_t size) : fd_(fd), size_(size) {}
    size_t size() const override { return size_; }
    const unsigned char* Read(size_t pos, size_t n) override {
        // A miss refills the block from pos, so the first Read(0, 4) fetches up to 4096 bytes and
        // the reads at 8 and 12 then come from memory. Each refill overwrites block_, so a
        // returned pointer holds only until the next Read.
        if (pos < blockPos_ || pos + n > blockPos_ + blockSize_) {
            blockPos_ = pos;
            blockSize_ = std::min(sizeof block_, size_ - pos);
            errno = 0;
            if (!ReadAt(fd_, block_, blockSize_, pos)) {
                blockSize_ = 0;
                throw WavError{"the file cannot be read: " +
                               std::string(errno ? std::strerror(errno) : "it ends early")};
            }
        }
        return block_ + (pos - blockPos_);
    }

private:
    int fd_;
    size_t size_;
    size_t blockPos_ = 0;
    size_t blockSize_ = 0;
    unsigned char block_[4096];
};

// What the header says: the format and where the whole frames of samples are.
struct WavLayout {
    Format format;
    size_t dataPos = 0;
    size_t frames = 0;
};

// Walks the chunks; throws WavError when the file is not a WAV file that can be read.
WavLayout ReadLayout(WavSource& src) {
    const size_t size = src.size();
    if (size < 12 || std::memcmp(src.Read(0, 4), "RIFF", 4) != 0) throw WavError{"not a RIFF file"};
    if (std::memcmp(src.Read(8, 4), "WAVE", 4) != 0) throw WavError{"a RIFF file but not WAVE audio"};

    std::optional<Format> format;
    std::optional<size_t> data;
    size_t dataSize = 0;
    size_t pos = 12;
    while (pos + 8 <= size) {
        const unsigned char* head = src.Read(pos, 8);
        // Copied because the next Read may overwrite head.
        std::string chunk(reinterpret_cast<const char*>(head), 4);
        std::uint32_t chunkSize = U32(head + 4);
        size_t body = pos + 8;
        if (chunkSize > size - body)
            throw WavError{"the '" + chunk + "' chunk claims " + std::to_string(chunkSize) +
                           " bytes but only " + std::to_string(size - body) + " follow (truncated file?)"};
        if (chunk == "fmt ") {
            if (format) throw WavError{"two fmt chunks"};
            // The format reads the chunk's first 40 bytes at most.
            format = ParseFormat(src.Read(body, std::min<size_t>(chunkSize, 40)), chunkSize);
        } else if (chunk == "data") {
            if (data) throw WavError{"two data chunks"};
            data = body;
            dataSize = chunkSize;
        }
        // A 5 byte chunk with its body at 20 puts the next header at 26. If the final pad byte is
        // missing, pos passes size and the loop ends.
        pos = body + chunkSize + (chunkSize & 1u);  // chunks are padded to even sizes
    }
    // Checked after the walk, so the fmt chunk may come after the data chunk.
    if (!format) throw WavError{"no fmt chunk"};
    if (!data) throw WavError{"no data chunk"};

    // A trailing partial frame carries no full sample and is left out.
    size_t frames = dataSize / static_cast<size_t>(format->blockAlign);
    // Clips count samples in an int. With 4 byte frames, 1003 bytes of data make 250 frames and 3
    // bytes are dropped.
    if (frames > static_cast<size_t>(INT_MAX)) throw WavError{"too many samples"};
    return {*format, *data, frames};
}

// The values stay interleaved: 250 stereo frames give 500 floats, left and right in turn. data
// must hold frames * blockAlign bytes.
std::vector<float> DecodeSamples(const unsigned char* data, size_t frames, const Format& format) {
    std::vector<float> samples(frames * static_cast<size_t>(format.channels));
    size_t step = static_cast<size_t>(format.bits / 8);
    for (size_t i = 0; i < samples.size(); ++i) samples[i] = Decode(data + i * step, format);
    return samples;
}

}  // namespace

// samples_ counts per channel: 8 values in stereo make 4. Members are initialised in order of
// declaration, so samples_ has to be declared before data_, or data.size() would be read after the
// move.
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
    // The negative test comes first, since the cast would turn -1 into a huge count. 4 samples of
    // 2 channels need 8 values; 0 samples with no values pass.
    if (lengthSamples < 0 || data.size() != static_cast<size_t>(lengthSamples) * channels)
        throw std::invalid_argument("AudioClip.Create '" + name + "': " + std::to_string(data.size()) +
                                    " values do not make " + std::to_string(lengthSamples) + " samples of " +
                                    std::to_string(channels) + " channels");
    return std::make_shared<AudioClip>(Key{}, std::move(name), channels, frequency, std::move(data));
}

// Where the samples of a clip read from a file wait until they are first needed.
struct AudioClip::Pending {
    // Just the path is kept, not an open descriptor, so the file has to stay in place and
    // unchanged until the samples are read.
    std::filesystem::path file;
    Format format;
    size_t dataPos = 0;
    size_t frames = 0;
};

AudioClip::AudioClip(Key, std::string name_, int channels, int frequency, int samples,
                     std::unique_ptr<Pending> pending)
    : name(std::move(name_)),
      channels_(channels),
      frequency_(frequency),
      samples_(samples),
      pending_(std::move(pending)),
      state_(AudioDataLoadState::Unloaded) {}

// Defined where Pending is complete, which the unique_ptr needs to delete it.
AudioClip::~AudioClip() = default;

std::shared_ptr<AudioClip> AudioClip::FromWav(std::string_view bytes, std::string name) {
    try {
        MemorySource src(bytes);
        WavLayout layout = ReadLayout(src);
        std::vector<float> samples = DecodeSamples(src.Read(layout.dataPos, 0), layout.frames, layout.format);
        return std::make_shared<AudioClip>(Key{}, std::move(name), layout.format.channels, layout.format.rate,
                                           std::move(samples));
    } catch (const WavError& e) {
        throw ResourceError("WAV '" + name + "': " + e.reason);
    }
}

std::shared_ptr<AudioClip> AudioClip::LoadWav(const std::filesystem::path& file) {
    const std::string name = file.stem().string();
    FileHandle f{::open(file.c_str(), O_RDONLY | O_CLOEXEC)};
    struct stat st {};
    if (f.fd < 0 || ::fstat(f.fd, &st) != 0 || !S_ISREG(st.st_mode))
        throw ResourceError("Cannot open " + file.string());
    try {
        FileSource src(f.fd, static_cast<size_t>(st.st_size));
        WavLayout layout = ReadLayout(src);
        auto pending = std::make_unique<Pending>(Pending{file, layout.format, layout.dataPos, layout.frames});
        return std::make_shared<AudioClip>(Key{}, name, layout.format.channels, layout.format.rate,
                                           static_cast<int>(layout.frames), std::move(pending));
    } catch (const WavError& e) {
        throw ResourceError("WAV '" + name + "': " + e.reason + " (" + file.string() + ")");
    }
}

void AudioClip::LoadAudioDataAhead(const std::shared_ptr<const AudioClip>& clip) {
    if (!clip || clip->loadState() != AudioDataLoadState::Unloaded) return;
    // The lambda shares ownership, so the clip lives until it has run. With no runtime nothing is
    // scheduled, and the samples load on first use.
    if (Runtime* rt = Runtime::CurrentOrNull()) rt->RunAhead([clip] { clip->LoadAudioData(); });
}

bool AudioClip::LoadAudioData() const {
    // Checked without the lock for the usual case, and again under it, because another thread may
    // have finished the load while this one waited.
    if (loadState() != AudioDataLoadState::Unloaded) return loadState() == AudioDataLoadState::Loaded;
    std::lock_guard lock(loadMutex_);
    if (loadState() != AudioDataLoadState::Unloaded) return loadState() == AudioDataLoadState::Loaded;
    const Pending& p = *pending_;
    const size_t bytes = p.frames * static_cast<size_t>(p.format.blockAlign);
    std::string why;
    try {
        std::vector<unsigned char> raw(bytes);
        FileHandle f{::open(p.file.c_str(), O_RDONLY | O_CLOEXEC)};
        if (f.fd < 0) {
            why = std::string("cannot open the file: ") + std::strerror(errno);
        } else {
            errno = 0;
            if (!ReadAt(f.fd, raw.data(), bytes, p.dataPos))
                why = errno
                          ? std::string("cannot read the file: ") + std::strerror(errno)
                          : std::string("the file ends before its samples do (changed since it was loaded?)");
            else
                data_ = DecodeSamples(raw.data(), p.frames, p.format);
        }
    } catch (const std::bad_alloc&) {
        why = "not enough memory for its samples";
    }
    const bool ok = why.empty();
    if (!ok) {
        // Silence of the promised length, so that code indexing by samples_ stays within data_.
        data_.assign(static_cast<size_t>(samples_) * channels_, 0.f);
        if (Runtime* rt = Runtime::CurrentOrNull())
            rt->log().Error("WAV '" + name + "': " + why + " (" + p.file.string() +
                            "); the clip stays silent");
    }
    // Not earlier: p refers to this object, and the message above uses p.file.
    pending_.reset();
    // Stored last with release order, so a thread that reads the new state with acquire order also
    // sees data_. Failed is final: later calls return false without trying the file again.
    state_.store(ok ? AudioDataLoadState::Loaded : AudioDataLoadState::Failed, std::memory_order_release);
    return ok;
}

// The first call may read and decode the whole file on the calling thread. After a failed load the
// result is the silence put in place there.
const std::vector<float>& AudioClip::data() const {
    LoadAudioData();
    return data_;
}

void AudioClip::RegisterLoader(ResourceStore& store) {
    store.RegisterLoader<AudioClip>(
        {".wav"}, [](const std::filesystem::path& file, const std::string&) { return LoadWav(file); });
}

// Clips load as resources from the start, before any source or listener exists.
VESKO_RUNTIME_INITIALIZE(RuntimeInitializeLoadType::BeforeSplashScreen,
                         [] { AudioClip::RegisterLoader(Runtime::Current().resources()); });

bool AudioClip::GetData(std::span<float> out, int offsetSamples) const {
    // The offset is tested first, so a bad one loads nothing. An offset equal to samples_ is
    // allowed: it copies nothing and returns true.
    if (offsetSamples < 0 || offsetSamples > samples_ || !LoadAudioData()) return false;
    size_t start = static_cast<size_t>(offsetSamples) * channels_;
    // With 250 stereo samples, offset 240 and room for 64 values, start is 480 and n is 20; the
    // other 44 values of out are left as they were.
    size_t n = std::min(out.size(), data_.size() - start);
    std::copy_n(data_.begin() + static_cast<std::ptrdiff_t>(start), n, out.begin());
    return true;
}

}  // namespace engine

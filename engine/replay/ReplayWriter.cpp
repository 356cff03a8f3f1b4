/*
 * Encodes records into a buffer and hands it to the file at the header, at each digest, at the end
 * and whenever a frame starts with 64 KB or more waiting. The small methods at the top write
 * single fields, the others one record each: a tag, then fields in the order ReplayReader takes
 * them. Encode runs the same methods without a file and returns the buffer, so both routes share
 * one format.
 */
#include "engine/replay/ReplayWriter.h"

#include <cstring>

#include "engine/replay/ReplayHeaderJson.h"

namespace engine {

namespace {
// Written out once this much is buffered, digest or not.
constexpr std::size_t kFlushBytes = 1u << 16;
}  // namespace

ReplayWriter::ReplayWriter(const std::filesystem::path& file) : toFile_(true) {
    file_.open(file, std::ios::binary | std::ios::trunc);
    if (!file_) throw ReplayError("Cannot write the replay " + file.string());
}

// 300 is 0x12C: the first byte is its low seven bits with the top bit set, AC, and the second is
// 300 >> 7 = 2. Zero still takes one byte.
void ReplayWriter::Varint(std::uint64_t v) {
    while (v >= 0x80) {
        Byte(static_cast<std::uint8_t>(v | 0x80));
        v >>= 7;
    }
    Byte(static_cast<std::uint8_t>(v));
}

void ReplayWriter::Fixed64(std::uint64_t v) {
    // Shifts put the low byte first on any machine, as the reader expects.
    for (int i = 0; i < 8; ++i) Byte(static_cast<std::uint8_t>(v >> (8 * i)));
}

void ReplayWriter::Fixed32(std::uint32_t v) {
    for (int i = 0; i < 4; ++i) Byte(static_cast<std::uint8_t>(v >> (8 * i)));
}

void ReplayWriter::String(const std::string& s) {
    Varint(s.size());
    buffer_.append(s);
}

void ReplayWriter::Entry(const PrefsEntry& e) {
    String(e.key);
    Byte(static_cast<std::uint8_t>(e.type()));
    if (auto* s = std::get_if<std::string>(&e.value)) {
        String(*s);
    } else if (auto* i = std::get_if<std::int32_t>(&e.value)) {
        Fixed32(static_cast<std::uint32_t>(*i));
    } else {
        std::uint32_t bits = 0;
        const float f = std::get<float>(e.value);
        // The bits are copied, not the value converted, so -0 and NaN come back as they were.
        std::memcpy(&bits, &f, sizeof bits);
        Fixed32(bits);
    }
}

void ReplayWriter::Header(const ReplayHeader& header) {
    // The reader takes only its own format version, so a header with another number gives a file
    // it refuses.
    buffer_ += "VESKO-REPLAY " + std::to_string(header.format) + "\n";
    buffer_ += ReplayHeaderJson::Write(header);
    buffer_ += "\n";
    Flush();
}

void ReplayWriter::Frame(double dt) {
    // By bits, so that the step read back is the one recorded (-0 included).
    if (anyFrame_ && std::memcmp(&dt, &lastDt_, sizeof dt) == 0) {
        Tag(ReplayTag::Frame);
    } else {
        Tag(ReplayTag::FrameWithStep);
        std::uint64_t bits = 0;
        std::memcpy(&bits, &dt, sizeof bits);
        Fixed64(bits);
    }
    anyFrame_ = true;
    lastDt_ = dt;
    // Bounds the buffer between digests that lie far apart. A large web answer can still take it
    // well past the limit until the next frame.
    if (buffer_.size() >= kFlushBytes) Flush();
}

void ReplayWriter::Focus(bool paused) {
    Tag(ReplayTag::Focus);
    Byte(paused ? 1 : 0);
}

void ReplayWriter::Screen(int width, int height) {
    Tag(ReplayTag::Screen);
    Varint(static_cast<std::uint64_t>(width));
    Varint(static_cast<std::uint64_t>(height));
}

void ReplayWriter::Input(const InputEvent& e) {
    Tag(ReplayTag::Input);
    Byte(static_cast<std::uint8_t>(e.type));
    using T = InputEvent::Type;
    // The reader splits pointer events from the rest by the same three types; a new pointer kind
    // has to be added in both.
    if (e.type == T::PointerDown || e.type == T::PointerMove || e.type == T::PointerUp) {
        std::uint32_t x = 0, y = 0;
        std::memcpy(&x, &e.position.x, sizeof x);
        std::memcpy(&y, &e.position.y, sizeof y);
        Fixed32(x);
        Fixed32(y);
    } else {
        String(e.key);
    }
}

void ReplayWriter::Answer(const WebAnswer& a) {
    Tag(ReplayTag::Answer);
    Varint(a.sequence);
    String(a.method);
    String(a.url);
    Byte(static_cast<std::uint8_t>(a.result));
    // Cast as it is, a negative status would become a number near 2^64, which the reader refuses
    // as above 999.
    Varint(static_cast<std::uint64_t>(a.status < 0 ? 0 : a.status));
    String(a.error);
    Varint(a.headers.size());
    for (auto& [n, v] : a.headers) {
        String(n);
        String(v);
    }
    String(a.body);
}

void ReplayWriter::Digest(const ReplayDigest& d) {
    Tag(ReplayTag::Digest);
    Varint(d.names.size());
    for (auto& [key, path] : d.names) {
        Fixed64(key);
        String(path);
    }
    Varint(d.changed.size());
    for (auto& [key, hash] : d.changed) {
        Fixed64(key);
        Fixed64(hash);
    }
    Varint(d.removed.size());
    for (std::uint64_t key : d.removed) Fixed64(key);
    Varint(d.storeChanged.size());
    for (const PrefsEntry& e : d.storeChanged) Entry(e);
    Varint(d.storeRemoved.size());
    for (const std::string& k : d.storeRemoved) String(k);
    // A session that is cut short keeps its records up to the last digest on disk, though the
    // reader refuses the file without its End.
    Flush();
}

// The type is written engine::HostAnswer because this method's name hides it inside the class.
void ReplayWriter::HostAnswer(const engine::HostAnswer& a) {
    Tag(ReplayTag::HostAnswer);
    String(a.call);
    if (a.thrown) {
        // 0xFF lies far above the variant's indexes, so it cannot be taken for a kind of value.
        Byte(0xFF);
        String(a.exceptionClass);
        String(a.message);
        return;
    }
    // The variant's index is the kind in the file: reordering its alternatives changes the format.
    // An alternative that no branch below names is written as this byte alone.
    Byte(static_cast<std::uint8_t>(a.value.index()));
    std::visit(
        [this](const auto& v) {
            using T = std::decay_t<decltype(v)>;
            if constexpr (std::is_same_v<T, bool>) {
                Byte(v ? 1 : 0);
            } else if constexpr (std::is_same_v<T, std::int32_t>) {
                Fixed32(static_cast<std::uint32_t>(v));
            } else if constexpr (std::is_same_v<T, std::int64_t>) {
                Fixed64(static_cast<std::uint64_t>(v));
            } else if constexpr (std::is_same_v<T, float>) {
                std::uint32_t bits = 0;
                std::memcpy(&bits, &v, sizeof bits);
                Fixed32(bits);
            } else if constexpr (std::is_same_v<T, std::string>) {
                String(v);
            } else if constexpr (std::is_same_v<T, std::vector<std::string>>) {
                Varint(v.size());
                for (const std::string& s : v) String(s);
            } else if constexpr (std::is_same_v<T, HostObject>) {
                Varint(v.id);
            }
        },
        a.value);
}

void ReplayWriter::HostMessage(const engine::HostMessage& m) {
    Tag(ReplayTag::HostMessage);
    String(m.object);
    String(m.method);
    String(m.text);
}

void ReplayWriter::Transforms(std::uint64_t hash) {
    Tag(ReplayTag::Transforms);
    Fixed64(hash);
}

void ReplayWriter::End(const std::map<std::string, std::string>& resources, long frames) {
    // Resources go before End, since the reader allows nothing after it.
    Tag(ReplayTag::Resources);
    Varint(resources.size());
    for (auto& [path, digest] : resources) {
        String(path);
        String(digest);
    }
    Tag(ReplayTag::End);
    Varint(static_cast<std::uint64_t>(frames < 0 ? 0 : frames));
    Flush();
}

bool ReplayWriter::Flush() {
    // Without a file the buffer is kept, which is what Encode returns. A failure is final: later
    // flushes write nothing and report it again.
    if (!toFile_ || failed_) return !failed_;
    file_.write(buffer_.data(), static_cast<std::streamsize>(buffer_.size()));
    file_.flush();
    buffer_.clear();
    if (!file_) failed_ = true;
    return !failed_;
}

std::string ReplayWriter::Encode(const ReplayData& data) {
    ReplayWriter w;
    w.Header(data.header);
    std::size_t host = 0;
    // Writes the answers that came by the time `frames` frames had begun. It stops at the first
    // later one, so hostAnswers must be in ascending order of frames. With counts 0, 2, 2 the
    // first goes before any frame and the others right after the second Frame record.
    auto hostAnswers = [&](long frames) {
        for (; host < data.hostAnswers.size() && data.hostAnswers[host].frames <= frames; ++host)
            w.HostAnswer(data.hostAnswers[host].answer);
    };
    hostAnswers(0);
    long frames = 0;
    for (const ReplayFrame& f : data.frames) {
        for (bool paused : f.focus) w.Focus(paused);
        // Focus changes come before their frame's record, as the recorder sees them.
        w.Frame(f.dt);
        // Raised after the Frame record is written, so the count matches the one the reader has
        // when it meets these answers.
        hostAnswers(++frames);
        // Within a frame the kinds are written in groups, so the bytes may be ordered otherwise
        // than in a recorder's file; the reader sorts them into separate lists anyway.
        for (const engine::HostMessage& m : f.messages) w.HostMessage(m);
        if (f.screen) w.Screen(f.screen->first, f.screen->second);
        for (const WebAnswer& a : f.answers) w.Answer(a);
        for (const InputEvent& e : f.input) w.Input(e);
        if (f.transforms) w.Transforms(*f.transforms);
        if (f.digest >= 0) w.Digest(data.digests[static_cast<std::size_t>(f.digest)]);
    }
    hostAnswers(static_cast<long>(data.frames.size()) + 1);
    w.End(data.resources, static_cast<long>(data.frames.size()));
    return w.buffer_;
}

}  // namespace engine

/*
 * Turns the bytes of a replay file into a ReplayData, or throws ReplayError at the first thing
 * that does not fit. Read loads the file and hands it to Parse, which checks the first line, takes
 * the second as the JSON header, then walks binary records with one Cursor up to the End record.
 * Records carry no length of their own, so each case must consume the same fields in the same
 * order as ReplayWriter puts them down. Focus changes wait for the frame that follows them, while
 * screen, input, web answers and digests join the latest frame.
 */
#include "engine/replay/ReplayReader.h"

#include <cmath>
#include <cstring>
#include <fstream>
#include <system_error>

#include "engine/replay/ReplayHeaderJson.h"

namespace engine {

namespace {

// ReplayWriter::Header spells this text out on its own, so the two must change together. The
// version's digits follow the space.
constexpr std::string_view kMagic = "VESKO-REPLAY ";
// The longest time step a frame may stand for: a recorder never writes a longer one.
constexpr double kMaxStep = 3600;

// Reads one field after another and moves at_ past it. Lengths are checked before bytes are
// touched, which keeps at_ within the view and left() from wrapping below zero. It owns neither
// the bytes nor the label, so both must outlive it.
class Cursor {
public:
    Cursor(std::string_view bytes, std::size_t offset, const std::string& label)
        : bytes_(bytes), at_(offset), label_(label) {}

    // The offset counts from the start of the file, header included, and names where reading
    // stopped. That can be past the refused field: a bad boolean is reported one byte after it.
    [[noreturn]] void Fail(const std::string& why) const {
        throw ReplayError(label_ + ": damaged at byte " + std::to_string(at_) + ": " + why);
    }
    bool done() const { return at_ >= bytes_.size(); }
    std::size_t left() const { return bytes_.size() - at_; }
    std::size_t at() const { return at_; }

    std::uint8_t Byte() {
        if (done()) Fail("the file ends inside a record");
        return static_cast<std::uint8_t>(bytes_[at_++]);
    }
    // Seven bits a byte, lowest first, with the top bit set while more follow: AC 02 gives 44 + (2
    // << 7) = 300. The tenth byte has room for one bit only (shift 63), so any higher bit there is
    // refused instead of being lost in the shift.
    std::uint64_t Varint() {
        std::uint64_t v = 0;
        for (int shift = 0; shift < 64; shift += 7) {
            const std::uint8_t b = Byte();
            if (shift == 63 && (b & 0x7E)) Fail("a number beyond 64 bits");
            v |= static_cast<std::uint64_t>(b & 0x7F) << shift;
            if (!(b & 0x80)) return v;
        }
        Fail("a number beyond 64 bits");
    }
    // A count of items that take at least `minBytes` each: never more than the rest holds.
    std::size_t Count(std::size_t minBytes) {
        const std::uint64_t n = Varint();
        // Dividing what is left cannot overflow, as multiplying n could. With 20 bytes left and
        // items of at least 9 the limit is 2, so a count of 3 fails here, before a caller sizes a
        // vector by it. minBytes must not be 0.
        if (n > left() / minBytes) Fail("a count of " + std::to_string(n) + " beyond the end of the file");
        return static_cast<std::size_t>(n);
    }
    std::uint64_t Fixed64() {
        if (left() < 8) Fail("the file ends inside a record");
        std::uint64_t v = 0;
        // Low byte first, whatever the machine's own order. The cast to an unsigned byte comes
        // before widening because a signed char of 0x80 or more would spread its sign over the
        // higher bits.
        for (int i = 0; i < 8; ++i)
            v |= static_cast<std::uint64_t>(static_cast<std::uint8_t>(bytes_[at_++])) << (8 * i);
        return v;
    }
    std::uint32_t Fixed32() {
        if (left() < 4) Fail("the file ends inside a record");
        std::uint32_t v = 0;
        for (int i = 0; i < 4; ++i)
            v |= static_cast<std::uint32_t>(static_cast<std::uint8_t>(bytes_[at_++])) << (8 * i);
        return v;
    }
    std::string String() {
        const std::uint64_t n = Varint();
        // Compared in 64 bits before the length is narrowed to size_t. The length alone ends a
        // text, so it may hold newlines and zero bytes.
        if (n > left()) Fail("a text of " + std::to_string(n) + " bytes beyond the end of the file");
        std::string s(bytes_.substr(at_, static_cast<std::size_t>(n)));
        at_ += static_cast<std::size_t>(n);
        return s;
    }
    float Float() {
        const std::uint32_t bits = Fixed32();
        float f = 0;
        std::memcpy(&f, &bits, sizeof f);
        return f;
    }
    PrefsEntry Entry() {
        PrefsEntry e;
        e.key = String();
        const std::uint8_t type = Byte();
        // These numbers are the ones ReplayWriter::Entry takes from PrefsEntry::type(), so
        // renumbering that type changes the file format.
        switch (type) {
            case 0:
                e.value = String();
                break;
            case 1:
                e.value = static_cast<std::int32_t>(Fixed32());
                break;
            case 2:
                e.value = Float();
                break;
            default:
                Fail("a store value of unknown type " + std::to_string(type));
        }
        return e;
    }

private:
    std::string_view bytes_;
    std::size_t at_;
    const std::string& label_;
};

// `frames` is how many frames had begun when the answer came, 0 before the first;
// ReplayWriter::Encode uses it to put the answer back in its place. The kind byte is the index of
// the alternative in the answer's variant, or 0xFF for a thrown exception, which carries a class
// and a message instead of a value.
ReplayHostAnswer ReadHostAnswer(Cursor& c, long frames) {
    ReplayHostAnswer r;
    r.frames = frames;
    HostAnswer& a = r.answer;
    a.call = c.String();
    const std::uint8_t type = c.Byte();
    switch (type) {
        // Kind 0 has no payload: a.value keeps its default.
        case 0:
            break;
        case 1: {
            const std::uint8_t b = c.Byte();
            if (b > 1) c.Fail("a host's boolean other than 0 or 1");
            a.value = b == 1;
            break;
        }
        case 2:
            a.value = static_cast<std::int32_t>(c.Fixed32());
            break;
        case 3:
            a.value = static_cast<std::int64_t>(c.Fixed64());
            break;
        case 4:
            a.value = c.Float();
            break;
        case 5:
            a.value = c.String();
            break;
        case 6: {
            // Even an empty text takes its length byte, so the vector is never made larger than
            // the number of bytes left.
            std::vector<std::string> texts(c.Count(1));
            for (std::string& s : texts) s = c.String();
            a.value = std::move(texts);
            break;
        }
        case 7:
            a.value = HostObject{c.Varint()};
            break;
        case 0xFF:
            a.thrown = true;
            a.exceptionClass = c.String();
            a.message = c.String();
            break;
        default:
            c.Fail("a host's answer of unknown kind " + std::to_string(type));
    }
    return r;
}

}  // namespace

ReplayData ReplayReader::Read(const std::filesystem::path& file) {
    const std::string label = file.string();
    std::error_code ec;
    // The error_code form returns false on failure too, so a missing path, a folder and an
    // unreadable one all end here as a ReplayError and not as a filesystem_error.
    if (!std::filesystem::is_regular_file(file, ec)) throw ReplayError(label + ": no such replay file");
    const auto size = std::filesystem::file_size(file, ec);
    if (ec) throw ReplayError(label + ": cannot read it: " + ec.message());
    if (size > kMaxFileBytes)
        throw ReplayError(label + ": " + std::to_string(size) + " bytes, more than a replay may hold (" +
                          std::to_string(kMaxFileBytes) + ")");
    std::ifstream in(file, std::ios::binary);
    std::string bytes(static_cast<std::size_t>(size), '\0');
    // A file that shrank since it was measured makes the read come up short and fail, so its
    // missing tail is not parsed as zeros. An empty file passes this test and is refused by Parse
    // for want of the magic.
    if (!in.read(bytes.data(), static_cast<std::streamsize>(bytes.size())))
        throw ReplayError(label + ": cannot read it");
    return Parse(bytes, label);
}

ReplayData ReplayReader::Parse(std::string_view bytes, const std::string& label) {
    if (bytes.substr(0, kMagic.size()) != kMagic) throw ReplayError(label + ": not a replay file");
    const std::size_t lineEnd = bytes.find('\n');
    if (lineEnd == std::string_view::npos) throw ReplayError(label + ": not a replay file");
    const std::string_view versionText = bytes.substr(kMagic.size(), lineEnd - kMagic.size());
    int version = 0;
    // Six digits at most keep the sum within an int, as 999999 is the largest; "12" runs 1, then 1
    // * 10 + 2. A carriage return is no digit, so a file whose line ends were converted stops
    // here.
    if (versionText.empty() || versionText.size() > 6) throw ReplayError(label + ": not a replay file");
    for (char c : versionText) {
        if (c < '0' || c > '9') throw ReplayError(label + ": not a replay file");
        version = version * 10 + (c - '0');
    }
    if (version != kReplayFormatVersion)
        throw ReplayError(label + ": written in replay format " + std::to_string(version) +
                          "; this build reads format " + std::to_string(kReplayFormatVersion));
    // The header ends at the next newline, so the JSON must be written without a raw one inside
    // it.
    const std::size_t headerEnd = bytes.find('\n', lineEnd + 1);
    if (headerEnd == std::string_view::npos) throw ReplayError(label + ": the file ends inside its header");

    ReplayData data;
    data.header =
        ReplayHeaderJson::Read(std::string(bytes.substr(lineEnd + 1, headerEnd - lineEnd - 1)), label);

    Cursor c(bytes, headerEnd + 1, label);
    std::vector<bool> focus;            // before the next frame
    std::vector<HostMessage> messages;  // before the first frame
    bool ended = false;
    // The frame that the record being read belongs to. The reference holds only until the next
    // frame is pushed, which may move the vector's storage, so each case asks for it anew.
    auto frame = [&]() -> ReplayFrame& {
        if (data.frames.empty()) c.Fail("a record before the first frame");
        return data.frames.back();
    };
    // The step carried from frame to frame: one FrameWithStep of 0.02 followed by two Frame
    // records gives three frames of 0.02.
    double lastDt = 0;
    while (!c.done()) {
        const std::size_t start = c.at();
        const std::uint8_t tag = c.Byte();
        switch (static_cast<ReplayTag>(tag)) {
            case ReplayTag::Frame:
            case ReplayTag::FrameWithStep: {
                ReplayFrame f;
                if (static_cast<ReplayTag>(tag) == ReplayTag::FrameWithStep) {
                    const std::uint64_t bits = c.Fixed64();
                    std::memcpy(&lastDt, &bits, sizeof lastDt);
                    // Written as a negated range so that NaN, for which both comparisons are
                    // false, is refused as well.
                    if (!(lastDt >= 0 && lastDt <= kMaxStep)) c.Fail("a frame's time step out of range");
                } else if (data.frames.empty()) {
                    c.Fail("the first frame has no time step");
                }
                f.dt = lastDt;
                f.focus = std::move(focus);
                // A moved-from vector has no promised content, so it is cleared before it gathers
                // the next frame's changes.
                focus.clear();
                f.messages = std::move(messages);
                messages.clear();
                data.frames.push_back(std::move(f));
                break;
            }
            case ReplayTag::Focus: {
                const std::uint8_t v = c.Byte();
                if (v > 1) c.Fail("a focus record other than 0 or 1");
                focus.push_back(v == 1);
                break;
            }
            case ReplayTag::Screen: {
                ReplayFrame& f = frame();
                const std::uint64_t w = c.Varint(), h = c.Varint();
                // Checked while still 64 bits wide, since the cast to int below could turn a huge
                // number into a plausible size.
                if (w < 1 || h < 1 || w > 16384 || h > 16384) c.Fail("a screen size out of range");
                f.screen = std::make_pair(static_cast<int>(w), static_cast<int>(h));
                break;
            }
            case ReplayTag::Input: {
                ReplayFrame& f = frame();
                InputEvent e;
                const std::uint8_t type = c.Byte();
                // Text is the upper bound, so a kind numbered after it is refused until this line
                // changes.
                if (type > static_cast<std::uint8_t>(InputEvent::Type::Text))
                    c.Fail("an input event of unknown kind " + std::to_string(type));
                e.type = static_cast<InputEvent::Type>(type);
                using T = InputEvent::Type;
                if (e.type == T::PointerDown || e.type == T::PointerMove || e.type == T::PointerUp) {
                    e.position.x = c.Float();
                    e.position.y = c.Float();
                } else {
                    e.key = c.String();
                }
                f.input.push_back(std::move(e));
                break;
            }
            case ReplayTag::Answer: {
                ReplayFrame& f = frame();
                WebAnswer a;
                a.sequence = c.Varint();
                a.method = c.String();
                a.url = c.String();
                a.result = c.Byte();
                if (a.result < 1 || a.result > 4) c.Fail("a web answer with an unknown result");
                const std::uint64_t status = c.Varint();
                // ReplayWriter::Answer writes a negative status as 0, so 0 to 999 is the whole
                // range expected here.
                if (status > 999) c.Fail("a web answer's status out of range");
                a.status = static_cast<long>(status);
                a.error = c.String();
                const std::size_t headers = c.Count(2);
                for (std::size_t i = 0; i < headers; ++i) {
                    // Read in a statement of its own: the order in which call arguments are
                    // evaluated is unspecified, and two reads in one call could swap name and
                    // value.
                    std::string n = c.String();
                    a.headers.emplace_back(std::move(n), c.String());
                }
                a.body = c.String();
                f.answers.push_back(std::move(a));
                break;
            }
            case ReplayTag::HostAnswer: {
                data.hostAnswers.push_back(ReadHostAnswer(c, static_cast<long>(data.frames.size())));
                break;
            }
            case ReplayTag::HostMessage: {
                // A message from before the first frame is held back and becomes the head of that
                // frame's list, ahead of the messages that arrive during it.
                HostMessage m;
                m.object = c.String();
                m.method = c.String();
                m.text = c.String();
                (data.frames.empty() ? messages : data.frames.back().messages).push_back(std::move(m));
                break;
            }
            case ReplayTag::Digest: {
                ReplayFrame& f = frame();
                if (f.digest >= 0) c.Fail("a second digest in one frame");
                ReplayDigest d;
                // The least sizes are the fixed parts plus one byte for each text length or type:
                // 8 + 1 for a name, 8 + 8 for a changed object, 8 for a removed one, 1 + 1 + 1 for
                // a store entry and 1 for a removed key.
                const std::size_t names = c.Count(9);
                for (std::size_t i = 0; i < names; ++i) {
                    const std::uint64_t key = c.Fixed64();
                    d.names.emplace_back(key, c.String());
                }
                const std::size_t changed = c.Count(16);
                for (std::size_t i = 0; i < changed; ++i) {
                    const std::uint64_t key = c.Fixed64();
                    d.changed.emplace_back(key, c.Fixed64());
                }
                const std::size_t removed = c.Count(8);
                for (std::size_t i = 0; i < removed; ++i) d.removed.push_back(c.Fixed64());
                const std::size_t store = c.Count(3);
                for (std::size_t i = 0; i < store; ++i) d.storeChanged.push_back(c.Entry());
                const std::size_t storeRemoved = c.Count(1);
                for (std::size_t i = 0; i < storeRemoved; ++i) d.storeRemoved.push_back(c.String());
                // The frame keeps an index into data.digests, taken before the push so that it
                // names the new element; a negative index means no digest.
                f.digest = static_cast<int>(data.digests.size());
                data.digests.push_back(std::move(d));
                break;
            }
            case ReplayTag::Transforms: {
                ReplayFrame& f = frame();
                if (f.transforms) c.Fail("a second transform hash in one frame");
                f.transforms = c.Fixed64();
                break;
            }
            case ReplayTag::Resources: {
                const std::size_t n = c.Count(2);
                for (std::size_t i = 0; i < n; ++i) {
                    std::string path = c.String();
                    data.resources[std::move(path)] = c.String();
                }
                break;
            }
            case ReplayTag::End: {
                const std::uint64_t frames = c.Varint();
                // The frame count is a cross-check on the walk itself: a file that parses but
                // holds another number of frames is refused.
                if (frames != data.frames.size())
                    c.Fail("the end names " + std::to_string(frames) + " frames, the file holds " +
                           std::to_string(data.frames.size()));
                if (!c.done()) c.Fail("bytes after the end");
                ended = true;
                break;
            }
            default:
                // A fresh cursor at the record's start makes the message name the tag's own byte,
                // where c already stands one past it.
                Cursor(bytes, start, label).Fail("an unknown record " + std::to_string(tag));
        }
    }
    if (!ended)
        throw ReplayError(label + ": the file ends after frame " + std::to_string(data.frames.size()) +
                          " without its end (the recording did not finish)");
    if (data.frames.empty()) throw ReplayError(label + ": a replay of no frames");
    // ReplayRecorder::Finish writes a digest for the last frame when the interval did not, so a
    // finished recording passes.
    if (data.frames.back().digest < 0) throw ReplayError(label + ": the last frame has no digest");
    return data;
}

}  // namespace engine

// WAV files: header values, sample decoding of every supported encoding, the errors of
// files that are not what they claim, and loading through the resource store.

#include <gtest/gtest.h>

#include <unistd.h>
#include <atomic>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>

#include "TestFiles.h"
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioMixer.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Resources.h"
#include "engine/core/Runtime.h"

using namespace engine;

namespace {

// Appends the low 16 bits, low byte first as RIFF needs: 0x1234 becomes the bytes 34 12. Higher
// bits are dropped without complaint, which Put32 relies on when it splits a value.
void Put16(std::string& s, std::uint32_t v) {
    s.push_back(static_cast<char>(v & 0xFF));
    s.push_back(static_cast<char>((v >> 8) & 0xFF));
}
void Put32(std::string& s, std::uint32_t v) {
    Put16(s, v & 0xFFFF);
    Put16(s, v >> 16);
}
// Writes a sample low byte first, one byte for every started 8 bits. Negative values come out as
// two's complement: -32768 at 16 bits gives 00 80. A width of 12 would take two bytes.
void PutSample(std::string& s, std::int64_t v, int bits) {
    for (int b = 0; b < bits; b += 8) s.push_back(static_cast<char>((v >> b) & 0xFF));
}

// Describes a file for MakeWav to write. Nothing here is validated, so a test can ask for
// combinations a reader must refuse. The payload holds bytes that are already encoded.
struct WavSpec {
    WavSpec(std::uint16_t tag_, int channels_, int rate_, int bits_, std::string payload_ = {})
        : tag(tag_), channels(channels_), rate(rate_), bits(bits_), payload(std::move(payload_)) {}
    // The modifiers work on temporaries and return a reference to the same object, so calls can be
    // chained. The result has to be consumed within the same full expression, as by initializing a
    // Case or calling MakeWav.
    WavSpec&& Extensible() && {
        extensible = true;
        return std::move(*this);
    }
    WavSpec&& Extra(std::string chunk) && {
        extraChunk = std::move(chunk);
        return std::move(*this);
    }
    WavSpec&& DataSize(long size) && {
        dataSizeOverride = size;
        return std::move(*this);
    }
    std::uint16_t tag;
    int channels;
    int rate;
    int bits;
    std::string payload;
    bool extensible = false;
    std::string extraChunk;  // written between fmt and data
    // Negative means the data chunk states the payload's real size. Zero or more is written as it
    // stands, whatever the payload holds.
    long dataSizeOverride = -1;
};

// Builds the file from the inside out, because each size field comes before the bytes it counts:
// first fmt, then the body, then the RIFF header.
std::string MakeWav(const WavSpec& w) {
    std::string fmt;
    // An extensible file carries the marker 0xFFFE here, and its real encoding moves to the
    // sub-format below.
    Put16(fmt, w.extensible ? 0xFFFE : w.tag);
    Put16(fmt, w.channels);
    Put32(fmt, w.rate);
    // Bytes per second. Multiplying before dividing keeps the value exact for whole-byte samples:
    // 44100 * 2 * 16 / 8 = 176400.
    Put32(fmt, w.rate * w.channels * w.bits / 8);
    // Bytes per frame, rounded down: 16-bit stereo gives 4, 12-bit mono gives 1.
    Put16(fmt, w.channels * w.bits / 8);
    Put16(fmt, w.bits);
    if (w.extensible) {
        // Size of the extension that follows: 2 bytes of valid bits, 4 of speaker mask and 16 of
        // GUID. The fmt chunk grows from 16 to 40 bytes.
        Put16(fmt, 22);
        Put16(fmt, w.bits);
        // Speaker mask: front left and front right (1 + 2) for stereo, front centre (4) otherwise.
        Put32(fmt, w.channels == 2 ? 3 : 4);
        Put16(fmt, w.tag);  // the sub-format GUID starts with the encoding
        // The explicit length is needed because the literal starts with a zero byte; without it
        // the string would be empty.
        fmt += std::string("\x00\x00\x00\x00\x10\x00\x80\x00\x00\xAA\x00\x38\x9B\x71", 14);
    }
    // The form type belongs to the body because the RIFF size counts everything after the size
    // field itself.
    std::string body = "WAVE";
    body += "fmt ";
    Put32(body, static_cast<std::uint32_t>(fmt.size()));
    body += fmt;
    body += w.extraChunk;
    body += "data";
    Put32(body, static_cast<std::uint32_t>(w.dataSizeOverride >= 0 ? w.dataSizeOverride
                                                                   : static_cast<long>(w.payload.size())));
    body += w.payload;
    std::string file = "RIFF";
    Put32(file, static_cast<std::uint32_t>(body.size()));
    return file + body;
}

// Samples followed by silent frames up to `frames` frames.
std::string Payload(const std::vector<std::int64_t>& samples, int bits, int channels, int frames) {
    std::string s;
    for (auto v : samples) PutSample(s, v, bits);
    // Pads one sample at a time until all frames are filled. 8-bit WAV samples are unsigned, so
    // their silence is 128; for the wider integers and for floats it is all zero bits. Samples
    // beyond the requested frames are kept, not cut.
    while (s.size() < static_cast<size_t>(frames) * channels * bits / 8)
        PutSample(s, bits == 8 ? 128 : 0, bits);
    return s;
}

// Copies the bit pattern rather than converting the number, so PutSample can write a float like an
// integer: 0.25f becomes 0x3E800000.
std::int64_t FloatBits(float f) {
    std::uint32_t u;
    std::memcpy(&u, &f, 4);
    return u;
}

TEST(AudioClipTest, HeaderValuesAndDecodedSamples) {
    struct Case {
        const char* what;
        WavSpec wav;
        int frames;
        std::vector<float> first;  // the first decoded values
    };
    // A chunk of odd size 3 followed by a pad byte that its size does not count. A reader that
    // skips only 3 bytes would look for the data chunk one byte too early.
    std::string list =
        std::string("LIST") + std::string("\x03\x00\x00\x00", 4) + "abc" + std::string(1, '\0');
    // Expected values are the raw ones divided by half the integer range. 8-bit samples are first
    // shifted by 128, so 255 gives 127/128; at 16 bits 16384 / 32768 gives 0.5. Stereo values are
    // listed interleaved.
    std::vector<Case> cases = {
        {"8-bit mono", WavSpec(1, 1, 8000, 8), 4000, {-1.f, 0.f, 127.f / 128}},
        {"16-bit stereo", WavSpec(1, 2, 44100, 16), 22050, {-1.f, 0.5f, 0.f, 32767.f / 32768}},
        {"24-bit mono", WavSpec(1, 1, 22050, 24), 11025, {-1.f, 0.5f, -0.5f}},
        {"32-bit mono", WavSpec(1, 1, 48000, 32), 12000, {-1.f, 0.5f}},
        {"float stereo", WavSpec(3, 2, 16000, 32), 4000, {0.25f, -0.75f}},
        {"extensible 16-bit", WavSpec(1, 1, 32000, 16).Extensible(), 8000, {0.5f}},
        {"odd extra chunk", WavSpec(1, 1, 11025, 16).Extra(list), 11025, {0.5f}},
    };
    // Matched to the cases by index, so both lists must keep the same order and length.
    const std::vector<std::vector<std::int64_t>> raw = {
        {0, 128, 255},
        {-32768, 16384, 0, 32767},
        {-0x800000, 0x400000, -0x400000},
        {INT32_MIN, 1 << 30},
        {FloatBits(0.25f), FloatBits(-0.75f)},
        {16384},
        {16384},
    };
    for (size_t i = 0; i < cases.size(); ++i) {
        Case& c = cases[i];
        SCOPED_TRACE(c.what);
        c.wav.payload = Payload(raw[i], c.wav.bits, c.wav.channels, c.frames);
        auto clip = AudioClip::FromWav(MakeWav(c.wav), "clip");
        EXPECT_EQ(clip->name, "clip");
        EXPECT_EQ(clip->channels(), c.wav.channels);
        EXPECT_EQ(clip->frequency(), c.wav.rate);
        EXPECT_EQ(clip->samples(), c.frames);
        EXPECT_FLOAT_EQ(clip->length(), static_cast<float>(c.frames) / c.wav.rate);
        // The data counts values, not frames: 22050 stereo frames make 44100. A wrong size ends
        // the test here, before the loop indexes into the data.
        ASSERT_EQ(clip->data().size(), static_cast<size_t>(c.frames) * c.wav.channels);
        for (size_t k = 0; k < c.first.size(); ++k)
            EXPECT_FLOAT_EQ(clip->data()[k], c.first[k]) << "value " << k;
    }
}

TEST(AudioClipTest, BadFilesGiveClearErrors) {
    // Ten silent 16-bit mono frames, which are the 20 bytes named in the last case's message.
    std::string pcm = Payload({}, 16, 1, 10);
    std::string good = MakeWav(WavSpec(1, 1, 8000, 16, pcm));
    // Keeps the RIFF header and the fmt chunk and cuts just before the data chunk. The outer size
    // field still states the full length.
    std::string noData = good.substr(0, good.find("data"));
    std::string noFmt = "RIFF" + std::string(4, '\0') + "WAVE" + good.substr(good.find("data"));
    // File bytes paired with a fragment the error must contain. The fragments quote the offending
    // value, so a generic message would not pass.
    const std::pair<std::string, std::string> cases[] = {
        {"", "not a RIFF file"},
        {"RIFF" + std::string(4, '\0') + "AVI LIST", "not WAVE audio"},
        {noData, "no data chunk"},
        {noFmt, "no fmt chunk"},
        {MakeWav(WavSpec(2, 1, 8000, 4, pcm)), "format tag 0x0002"},
        {MakeWav(WavSpec(1, 3, 8000, 16, pcm)), "3 channels"},
        {MakeWav(WavSpec(1, 1, 8000, 12, pcm)), "12-bit PCM"},
        {MakeWav(WavSpec(3, 1, 8000, 64, pcm)), "64-bit float"},
        {MakeWav(WavSpec(1, 1, 0, 16, pcm)), "sample rate 0"},
        {MakeWav(WavSpec(1, 1, 8000, 16, pcm).DataSize(4000)), "claims 4000 bytes but only 20 follow"},
    };
    for (auto& [bytes, fragment] : cases) {
        SCOPED_TRACE(fragment);
        try {
            AudioClip::FromWav(bytes, "bad");
            // Reached only if nothing was thrown. It records a failure without leaving the loop,
            // so the remaining cases still run.
            ADD_FAILURE() << "accepted";
        } catch (const ResourceError& e) {
            EXPECT_NE(std::string(e.what()).find("WAV 'bad': "), std::string::npos) << e.what();
            EXPECT_NE(std::string(e.what()).find(fragment), std::string::npos) << e.what();
        }
    }
}

TEST(AudioClipTest, ClipsLoadAsResourcesByPath) {
    auto root = vesko::test::TempDir("vesko-audio");
    std::filesystem::create_directories(root / "Sounds");
    // The stream is a temporary, so the file is flushed and closed by the end of the statement,
    // before the runtime reads it. 11025 frames at 22050 Hz give the 0.5 s checked below.
    std::ofstream(root / "Sounds" / "Collect.wav", std::ios::binary)
        << MakeWav(WavSpec(1, 2, 22050, 16, Payload({}, 16, 2, 11025)));
    std::ofstream(root / "Sounds" / "Broken.wav", std::ios::binary) << "RIFF junk";
    std::filesystem::create_directories(root / "Prefabs");
    // The prefab names the clip by its path under the resources folder, without the extension,
    // just as the Load calls do.
    std::ofstream(root / "Prefabs" / "Speaker.prefab.json")
        << R"({"objects":[{"name":"Speaker","components":[{"type":"AudioSource","fields":{
             "clip":{"resource":"Sounds/Collect"},"volume":0.25,"loop":true,"playOnAwake":true}}]}]})";

    RuntimeOptions o;
    o.console = false;
    o.resourcesDir = root;
    o.dataDir = root / "data";
    Runtime rt(o);
    // Clips are a resource kind from the start, before any source or listener exists.
    ASSERT_NE(Resources::Load<AudioClip>("Sounds/Collect"), nullptr);
    auto* speaker = Instantiate(Resources::LoadTemplate("Prefabs/Speaker"));
    auto* source = speaker->GetComponent<AudioSource>();
    ASSERT_NE(source, nullptr);
    EXPECT_FLOAT_EQ(source->volume, 0.25f);
    EXPECT_TRUE(source->loop);
    EXPECT_TRUE(source->isPlaying());  // on enable

    auto clip = Resources::Load<AudioClip>("Sounds/Collect");
    ASSERT_NE(clip, nullptr);
    EXPECT_EQ(clip->name, "Collect");
    EXPECT_FLOAT_EQ(clip->length(), 0.5f);
    EXPECT_EQ(source->clip, clip);  // one clip, cached
    // A missing resource yields null, while a file that exists but cannot be parsed throws, as the
    // next step shows.
    EXPECT_EQ(Resources::Load<AudioClip>("Sounds/Absent"), nullptr);
    try {
        Resources::Load<AudioClip>("Sounds/Broken");
        ADD_FAILURE() << "accepted";
    } catch (const ResourceError& e) {
        EXPECT_NE(std::string(e.what()).find("Broken.wav"), std::string::npos) << e.what();
    }
    std::filesystem::remove_all(root);
}

// A resources folder whose Sounds/ holds one stereo 16-bit WAV file under each name.
struct SoundFolder {
    SoundFolder(const char* tag, std::initializer_list<const char*> names, int frames)
        : root(vesko::test::TempDir(tag)) {
        std::filesystem::create_directories(root / "Sounds");
        std::vector<std::int64_t> raw;
        // The values run from -16000 to 16256, inside the 16-bit range, and none is zero. They
        // fill the first 32 stereo frames, so real samples can be told from the zeros of a failed
        // read.
        for (int i = 0; i < 64; ++i) raw.push_back(i * 512 - 16000);
        wav = MakeWav(WavSpec(1, 2, 22050, 16, Payload(raw, 16, 2, frames)));
        for (const char* name : names)
            std::ofstream(root / "Sounds" / (std::string(name) + ".wav"), std::ios::binary) << wav;
    }
    RuntimeOptions Options() const {
        RuntimeOptions o;
        o.console = false;
        o.resourcesDir = root;
        o.dataDir = root / "data";
        return o;
    }
    // The struct has no destructor that deletes the folder; the tests remove it themselves.
    std::filesystem::path root;
    std::string wav;
};

// A clip loaded from a file has its format and length at once and reads its samples at
// its first play. A file cut short or gone by then leaves the clip silent: it does not
// play, its data reads as zeros, and the log names the file once.
TEST(AudioClipTest, FileClipsReadTheirSamplesAtTheFirstPlayAndAnUnreadableFileStaysSilent) {
    SoundFolder folder("vesko-audio-lazy", {"Tune", "Cut", "Gone"}, 2205);
    const auto& root = folder.root;
    // Decoded from the bytes in memory, independent of the files, as the reference for what the
    // lazy read must produce.
    const auto eager = AudioClip::FromWav(folder.wav, "Tune");
    Runtime rt(folder.Options());
    LogCapture log(rt.log());
    auto speaker = [](const std::string& name, std::shared_ptr<AudioClip> clip) {
        auto* go = GameObject::Create(name);
        auto* source = go->AddComponent<AudioSource>();
        source->clip = std::move(clip);
        return source;
    };

    auto tune = Resources::Load<AudioClip>("Sounds/Tune");
    ASSERT_NE(tune, nullptr);
    // Format and length are already known in this state, though no samples have been read.
    EXPECT_EQ(tune->loadState(), AudioDataLoadState::Unloaded);
    EXPECT_EQ(tune->samples(), 2205);
    EXPECT_EQ(tune->channels(), 2);
    EXPECT_FLOAT_EQ(tune->length(), 0.1f);
    AudioSource* tuneSource = speaker("tune", tune);
    tuneSource->Play();
    EXPECT_TRUE(tuneSource->isPlaying());
    EXPECT_EQ(tune->loadState(), AudioDataLoadState::Loaded);
    EXPECT_EQ(tune->data(), eager->data());

    const struct {
        const char* name;
        // Run between loading the clip and its first play. Cutting to 100 bytes leaves the 44-byte
        // header and 56 bytes of samples where 8820 are needed.
        std::function<void(const std::filesystem::path&)> damage;
        const char* reason;
    } cases[] = {
        {"Cut", [](const std::filesystem::path& f) { std::filesystem::resize_file(f, 100); }, "ends before"},
        {"Gone", [](const std::filesystem::path& f) { std::filesystem::remove(f); }, "cannot open"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto file = root / "Sounds" / (std::string(c.name) + ".wav");
        auto clip = Resources::Load<AudioClip>(std::string("Sounds/") + c.name);
        ASSERT_NE(clip, nullptr);
        // The damage must come after Load, which needs the intact file for the format and length.
        c.damage(file);
        AudioSource* source = speaker(c.name, clip);
        source->Play();
        EXPECT_FALSE(source->isPlaying());
        source->PlayOneShot(clip);
        EXPECT_FALSE(source->isPlaying());
        EXPECT_EQ(clip->loadState(), AudioDataLoadState::Failed);
        // Both Play and PlayOneShot have tried the clip by now, yet the file is named a single
        // time.
        EXPECT_EQ(log.Count(file.string()), 1) << "said once";
        EXPECT_TRUE(log.Contains(c.reason));
        // The zeros keep the full length from the header, 2205 frames of two channels, so code
        // that indexes by frame stays in range.
        EXPECT_EQ(clip->data(), std::vector<float>(2205 * 2, 0.f));
        std::vector<float> out(8, 1.f);
        EXPECT_FALSE(clip->GetData(out, 0));
        EXPECT_FALSE(clip->LoadAudioData());
    }
    // Only the sound clip is in the mix.
    rt.Step(1.0 / 60);
    auto voices = rt.Singleton<AudioMixer>().Voices();
    ASSERT_EQ(voices.size(), 1u);
    EXPECT_EQ(voices[0].clip, tune);
    // Room for 32 frames of two channels, matching the Mix call below.
    std::vector<float> mixed(64);
    rt.Singleton<AudioMixer>().Mix(mixed.data(), 32, 22050);
    std::filesystem::remove_all(root);
}

// Samples read ahead on the runtime's thread are the ones a play would read, and a play
// that comes meanwhile waits for them; a file gone by then stays silent, said once; a
// runtime ending with a read still going waits for it.
TEST(AudioClipTest, SamplesReadAheadAreTheSamplesAPlayWouldRead) {
    // Ten seconds of stereo, about 880 KB per file, which makes it likelier that a read is still
    // under way when Play arrives.
    SoundFolder folder("vesko-audio-ahead", {"Tune", "Gone", "Late"}, 220500);
    const auto& root = folder.root;
    const auto eager = AudioClip::FromWav(folder.wav, "Tune");
    {
        // The inner block makes the runtime end before the folder is deleted, so a read still
        // going does not lose its file.
        Runtime rt(folder.Options());
        LogCapture log(rt.log());
        auto tune = Resources::Load<AudioClip>("Sounds/Tune");
        AudioClip::LoadAudioDataAhead(tune);
        // Asking again while the first request may be pending must do no harm.
        AudioClip::LoadAudioDataAhead(tune);
        auto* source = GameObject::Create("tune")->AddComponent<AudioSource>();
        source->clip = tune;
        source->Play();  // at once: waits for the read under way, or makes it
        EXPECT_TRUE(source->isPlaying());
        EXPECT_EQ(tune->loadState(), AudioDataLoadState::Loaded);
        EXPECT_EQ(tune->data(), eager->data());

        auto gone = Resources::Load<AudioClip>("Sounds/Gone");
        std::filesystem::remove(root / "Sounds" / "Gone.wav");
        // The file is already gone, so this read fails whichever thread makes it. The direct load
        // that follows must report the same failure without logging it again.
        AudioClip::LoadAudioDataAhead(gone);
        EXPECT_FALSE(gone->LoadAudioData());
        EXPECT_EQ(log.Count((root / "Sounds" / "Gone.wav").string()), 1) << "said once";

        // The test keeps no reference to this clip and does not wait for it, which leaves the
        // pending read to the runtime's shutdown.
        AudioClip::LoadAudioDataAhead(Resources::Load<AudioClip>("Sounds/Late"));
    }  // the read of Late may still be going: the runtime waits for it
    std::filesystem::remove_all(root);
}

}  // namespace

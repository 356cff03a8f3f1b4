// The replay file: what is written reads back the same, and a damaged, foreign or cut file
// is a ReplayError that says what is wrong, wherever it is cut.

#include <gtest/gtest.h>

#include <string>

#include "engine/replay/ReplayReader.h"
#include "engine/replay/ReplayWriter.h"

namespace {

// Round-trips a hand-built session through ReplayWriter::Encode and ReplayReader::Parse, then
// feeds the reader spoiled bytes. Sample supplies the data for all three tests: the first compares
// the parsed copy with it, the second parses every shorter prefix of its bytes, and the third
// edits its header text or puts raw records after the header. It holds values a careless encoding
// would lose, such as inner NUL bytes and negative zero. The tests repeat some of its literals,
// "width":1080 among them, so a change here has to be carried over there.
engine::ReplayData Sample() {
    engine::ReplayData d;
    d.header.product = "Vesko";
    d.header.version = "1.0.9";
    d.header.screenWidth = 1080;
    d.header.screenHeight = 1920;
    d.header.seed = 18446744073709551557ull;  // beyond what a JSON number holds exactly
    d.header.clockTicks = 639'000'000'000'000'000;
    d.header.utcOffsetSeconds = 8 * 3600;
    d.header.digestInterval = 2;
    d.header.session = {{"autoplay", "1"}};
    // The explicit length 4 keeps the NUL and the b behind it, which a plain C string would drop.
    // Negative zero equals zero under ==, so its sign has to be checked separately after reading.
    d.header.store = {{"Coins", std::int32_t{300}}, {"Name", std::string("a\xff\0b", 4)}, {"Volume", -0.0f}};
    for (int i = 0; i < 3; ++i) {
        engine::ReplayFrame f;
        // Frames 0 and 1 share a step of 1/60 and frame 2 changes to 0.05, so the file carries
        // both a repeated and a changed step.
        f.dt = i == 2 ? 0.05 : 1.0 / 60;
        f.transforms = 0x1234 + i;
        d.frames.push_back(f);
    }
    // Two entries in one frame: their number and their order must both survive.
    d.frames[0].focus = {true, false};
    d.frames[1].screen = std::make_pair(540, 960);
    engine::InputEvent down;
    down.type = engine::InputEvent::Type::PointerDown;
    down.position = {10.5f, 20.25f};
    engine::InputEvent key;
    key.type = engine::InputEvent::Type::KeyDown;
    key.key = "Escape";
    d.frames[1].input = {down, key};
    engine::WebAnswer a;
    a.sequence = 1;
    a.method = "GET";
    a.url = "http://127.0.0.1:9/tool/time";
    a.result = 1;
    a.status = 200;
    a.headers = {{"Content-Type", "application/json"}};
    // Twelve characters of JSON and a NUL make 13, so the body must be kept by its length and not
    // up to the first NUL.
    a.body = std::string("{\"code\":200}\0", 13);
    d.frames[2].answers = {a};
    engine::ReplayDigest g;
    // The id 42 ties the rows together: names gives it a path, and changed refers to it by number.
    g.names = {{42, "Canvas/Start"}};
    g.changed = {{42, 7}};
    g.storeChanged = {{"Coins", std::int32_t{100}}};
    d.digests = {g, engine::ReplayDigest{}};
    // These are indexes into d.digests: frame 1 takes g and frame 2 the empty digest. Frame 0 goes
    // without, but the last frame needs one, since the reader refuses a file that ends without it.
    d.frames[1].digest = 0;
    d.frames[2].digest = 1;
    d.resources = {{"Scenes/Game.json", std::string(64, 'a')}};
    // The host answers before the first frame too, with every kind of value and a throw.
    const engine::HostValue values[] = {std::monostate{},
                                        true,
                                        std::int32_t{-7},
                                        std::int64_t{1} << 40,
                                        -0.5f,
                                        std::string("a\0b", 3),
                                        std::vector<std::string>{"x", ""},
                                        engine::HostObject{3}};
    // Braced initializers are evaluated left to right, so the division sees the old count and the
    // name the new one: the eight answers get frames 0, 0, 0, 1, 1, 1, 2, 2 and the names get1 to
    // get8.
    long frames = 0;
    for (const engine::HostValue& v : values)
        d.hostAnswers.push_back(
            {frames++ / 3,
             {"static com.util.JniUtil.get" + std::to_string(frames) + "()", false, v, "", ""}});
    // A throw carries no value but an exception class and a message. Its count of 3 places it
    // after all three frames.
    d.hostAnswers.push_back({3, {"call #3.run()V ()", true, {}, "java.lang.IllegalStateException", "gone"}});
    d.frames[0].messages = {{"VKAndroidReceiver", "OnLogin", "{}"}};
    d.frames[2].messages = {{"VKAndroidReceiver", "OnVideo", "1"}, {"A", "B", ""}};
    return d;
}

TEST(ReplayFile, ReadsBackWhatWasWritten) {
    const engine::ReplayData d = Sample();
    const engine::ReplayData r = engine::ReplayReader::Parse(engine::ReplayWriter::Encode(d), "sample");
    EXPECT_EQ(r.header.seed, d.header.seed);
    EXPECT_EQ(r.header.clockTicks, d.header.clockTicks);
    EXPECT_EQ(r.header.utcOffsetSeconds, d.header.utcOffsetSeconds);
    EXPECT_EQ(r.header.session, d.header.session);
    // The size checks are ASSERTs because the lines after them index into the vectors; a short one
    // must end the test first.
    ASSERT_EQ(r.header.store.size(), 3u);
    EXPECT_EQ(std::get<std::string>(r.header.store[1].value), std::string("a\xff\0b", 4));
    EXPECT_TRUE(std::signbit(std::get<float>(r.header.store[2].value)));
    ASSERT_EQ(r.frames.size(), 3u);
    EXPECT_EQ(r.frames[0].focus, (std::vector<bool>{true, false}));
    // Exact equality is meant: 1.0 / 60 has no finite binary form, so a step rounded on its way
    // through the file would fail here.
    EXPECT_EQ(r.frames[1].dt, 1.0 / 60);
    EXPECT_EQ(r.frames[2].dt, 0.05);
    EXPECT_EQ(r.frames[1].screen, std::make_optional(std::make_pair(540, 960)));
    ASSERT_EQ(r.frames[1].input.size(), 2u);
    EXPECT_EQ(r.frames[1].input[0].position, (engine::Vector2{10.5f, 20.25f}));
    EXPECT_EQ(r.frames[1].input[1].key, "Escape");
    ASSERT_EQ(r.frames[2].answers.size(), 1u);
    EXPECT_EQ(r.frames[2].answers[0].body, d.frames[2].answers[0].body);
    EXPECT_EQ(r.frames[2].answers[0].headers, d.frames[2].answers[0].headers);
    EXPECT_EQ(r.frames[2].transforms, std::make_optional<std::uint64_t>(0x1236));
    ASSERT_EQ(r.digests.size(), 2u);
    EXPECT_EQ(r.digests[0].names, d.digests[0].names);
    EXPECT_EQ(r.frames[2].digest, 1);
    EXPECT_EQ(r.resources, d.resources);
    ASSERT_EQ(r.hostAnswers.size(), d.hostAnswers.size());
    for (std::size_t i = 0; i < d.hostAnswers.size(); ++i) {
        EXPECT_EQ(r.hostAnswers[i].frames, d.hostAnswers[i].frames) << i;
        EXPECT_EQ(r.hostAnswers[i].answer.call, d.hostAnswers[i].answer.call) << i;
        EXPECT_EQ(r.hostAnswers[i].answer.thrown, d.hostAnswers[i].answer.thrown) << i;
        EXPECT_EQ(r.hostAnswers[i].answer.value, d.hostAnswers[i].answer.value) << i;
        EXPECT_EQ(r.hostAnswers[i].answer.exceptionClass, d.hostAnswers[i].answer.exceptionClass) << i;
        EXPECT_EQ(r.hostAnswers[i].answer.message, d.hostAnswers[i].answer.message) << i;
    }
    for (std::size_t i = 0; i < d.frames.size(); ++i) {
        ASSERT_EQ(r.frames[i].messages.size(), d.frames[i].messages.size()) << i;
        for (std::size_t m = 0; m < d.frames[i].messages.size(); ++m)
            EXPECT_EQ(r.frames[i].messages[m].method, d.frames[i].messages[m].method);
    }
}

// Lengths run from 0, the empty file, to one byte short of the whole, so cuts fall inside records
// as well as between them. Only ReplayError is caught; another exception type would escape and
// fail the test.
TEST(ReplayFile, ACutFileIsAnErrorWhereverItIsCut) {
    const std::string bytes = engine::ReplayWriter::Encode(Sample());
    for (std::size_t n = 0; n < bytes.size(); ++n) {
        try {
            engine::ReplayReader::Parse(std::string_view(bytes).substr(0, n), "cut");
            ADD_FAILURE() << "a file cut at " << n << " of " << bytes.size() << " bytes was read";
        } catch (const engine::ReplayError& e) {
            // Searching backwards from position 0 can match only at the start, so the message must
            // open with the name handed to Parse.
            EXPECT_EQ(std::string(e.what()).rfind("cut: ", 0), 0u) << e.what();
        }
    }
}

TEST(ReplayFile, ForeignOrDamagedFilesSayWhatIsWrong) {
    const std::string good = engine::ReplayWriter::Encode(Sample());
    // Two lines of text come before the records, so this is the offset just past the second
    // newline.
    const std::size_t body = good.find('\n', good.find('\n') + 1) + 1;
    // Changes the first match only. If the text is absent, find gives npos and replace throws, so
    // a header spelled differently fails the test instead of passing an unspoiled file.
    auto replaceHeader = [&](const std::string& from, const std::string& to) {
        std::string s = good;
        s.replace(s.find(from), from.size(), to);
        return s;
    };
    // Rows that add raw records keep the good header, so the reader gets as far as the record at
    // fault. Strings with inner NULs state their length. A \x02 record holds its step as eight
    // bytes, lowest first: six zeros, \xf0 and \x7f make infinity, which is out of range, while
    // eight zeros make a step of 0 that is accepted, so the error comes from what follows it.
    const std::pair<std::string, std::string> cases[] = {
        {"PK\x03\x04 not a replay", "not a replay file"},
        {"VESKO-REPLAY 1\n{}\n", "written in replay format 1; this build reads format 2"},
        {replaceHeader("\"format\":2", "\"format\":3"), "written in replay format 3"},
        {replaceHeader("\"seed\":\"", "\"seed\":\"x"), "\"seed\" is not a decimal string"},
        {replaceHeader("\"width\":1080", "\"width\":0"), "\"width\" is 0, outside 1..16384"},
        {replaceHeader("\"store\":[", "\"store\":[7,"), "store row is not an object"},
        {good + "x", "bytes after the end"},
        {good.substr(0, body) + "\x09", "an unknown record 9"},
        {good.substr(0, body) + "\x10\x00", "a record before the first frame"},
        {good.substr(0, body) + "\x01", "the first frame has no time step"},
        {good.substr(0, body) + std::string("\x16\x01x\x09", 4), "a host's answer of unknown kind 9"},
        {good.substr(0, body) + std::string("\x02\0\0\0\0\0\0\xf0\x7f", 9),
         "a frame's time step out of range"},
        {good.substr(0, body) + std::string("\x02\0\0\0\0\0\0\0\0\x14\xff\xff\xff\xff\x0f", 15),
         "beyond the end of the file"},
        {good.substr(0, body) + std::string("\x02\0\0\0\0\0\0\0\0\x7f\x01", 11),
         "the last frame has no digest"},
        {good.substr(0, body), "without its end (the recording did not finish)"},
    };
    for (const auto& [bytes, expected] : cases) {
        try {
            engine::ReplayReader::Parse(bytes, "f");
            ADD_FAILURE() << "read: " << expected;
        } catch (const engine::ReplayError& e) {
            EXPECT_NE(std::string(e.what()).find(expected), std::string::npos) << e.what();
        }
    }
}

}  // namespace

// Reflected fields and methods as JSON records, components, events and messages see them.

#include <gtest/gtest.h>

#include <iterator>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "TestSupport.h"
#include "engine/core/ActionEvent.h"
#include "engine/core/Behaviour.h"
#include "engine/core/GameObject.h"
#include "engine/core/JsonUtility.h"
#include "engine/core/Log.h"
#include "engine/core/Reflect.h"
#include "engine/core/Runtime.h"
#include "engine/core/Transform.h"

using engine::JsonUtility;

namespace reflecttest {

// Checks that the one list of fields and methods a type gives in Reflect serves JSON text,
// component copies, event wiring and text messages alike. Records go out through ToJson and come
// back through FromJson or FromJsonOverwrite, with Filled as the reference value on both sides.
// ReflectReceiver notes the calls that reach it by name, so a test compares its calls vector with
// what it sent. Reads that must fail are judged twice: by the field path in the message, and by
// the target being equal to what it was before.
enum class Tier { Bronze, Silver, Gold = 7 };
// The names listed here are the JSON spelling: Tier::Gold is written as "Gold". Reading also takes
// a number, so 1 gives Silver, but it must be an enumerator's value: Gold is 7, which leaves 3 as
// an error.
VESKO_ENUM(Tier, Bronze, Silver, Gold)

struct Item {
    VESKO_RECORD(Item)
    static void Reflect(engine::TypeBuilder<Item>& t) {
        // Fields are written in the order they are added here, and the quoted name is the JSON
        // key.
        t.Field("id", &Item::id).Field("count", &Item::count);
    }
    std::string id;
    // A JSON object without "count" leaves this at 1 in a new Item.
    int count = 1;
    bool operator==(const Item&) const = default;
};

struct Reply {
    VESKO_RECORD(Reply)
    static void Reflect(engine::TypeBuilder<Reply>& t) {
        t.Field("code", &Reply::code).Field("msg", &Reply::msg);
    }
    int code = 0;
    std::string msg = "ok";
    bool operator==(const Reply&) const = default;
};

// A reply with a payload of every field kind; the base's fields come first.
struct Profile : Reply {
    // Naming the base here is what brings in code and msg; Reflect below lists only the fields
    // Profile adds.
    VESKO_RECORD_EXTENDS(Profile, Reply)
    static void Reflect(engine::TypeBuilder<Profile>& t) {
        // The expected text in the first test follows this order, so moving a Field call changes
        // the JSON and breaks that comparison.
        t.Field("name", &Profile::name)
            .Field("level", &Profile::level)
            .Field("coins", &Profile::coins)
            .Field("volume", &Profile::volume)
            .Field("ratio", &Profile::ratio)
            .Field("vip", &Profile::vip)
            .Field("tier", &Profile::tier)
            .Field("spawn", &Profile::spawn)
            .Field("tint", &Profile::tint)
            .Field("scores", &Profile::scores)
            .Field("items", &Profile::items)
            .Field("flags", &Profile::flags)
            .Field("extra", &Profile::extra)
            .Field("best", &Profile::best)
            .Field("nickname", &Profile::nickname);
    }
    std::string name = "guest";
    int level = 1;
    // 64 bits wide because Filled stores 5000000000, which is past the largest 32-bit value.
    int64_t coins = 0;
    float volume = 1;
    double ratio = 0.5;
    bool vip = false;
    Tier tier = Tier::Bronze;
    engine::Vector3 spawn{};
    engine::Color tint = engine::Color::white();
    std::vector<int> scores;
    std::vector<Item> items;
    std::map<std::string, int> flags;
    // An ordered value keeps its keys as they came, where the flags map above sorts them.
    nlohmann::ordered_json extra;
    Item best;
    // An explicit null in the JSON empties this, while an absent key leaves it as it was.
    std::optional<std::string> nickname;
    // Compares the Reply part and each member, so one field lost on the way through JSON is enough
    // to fail a round trip.
    bool operator==(const Profile&) const = default;
};

// Each field gets a value other than its default. A field that is skipped on writing or reading
// therefore comes back as the default and makes the comparison fail. Tests also call this a second
// time to get an untouched copy to compare with.
Profile Filled() {
    Profile p;
    p.code = 200;
    p.msg = "fine";
    p.name = "Mia";
    p.level = 12;
    p.coins = 5000000000;
    // As a float this is not exactly 0.1; widened to double it would print as 0.10000000149011612.
    // The expected text is 0.1, so the writer has to print floats at their own precision.
    p.volume = 0.1f;
    p.ratio = 0.25;
    p.vip = true;
    p.tier = Tier::Gold;
    p.spawn = {1.5f, -2, 0};
    p.tint = {1, 0.5f, 0, 1};
    p.scores = {3, 1, 2};
    p.items = {{"sword", 1}, {"gem", 9}};
    // Given as b, a but written as a, b, since std::map iterates in key order.
    p.flags = {{"b", 2}, {"a", 1}};
    p.extra = nlohmann::ordered_json::parse(R"({"z":1,"a":[true,null]})");
    p.best = {"crown", 2};
    p.nickname = "M";
    return p;
}

// Receives host messages, clicks and slider values.
class ReflectReceiver : public engine::Behaviour {
    VESKO_TYPE(ReflectReceiver, engine::Behaviour)
public:
    static void Reflect(engine::TypeBuilder<ReflectReceiver>& t) {
        // Only what is listed here can be reached by name. The calls vector is left out, so the
        // JSON of a receiver holds just level and target.
        t.Field("level", &ReflectReceiver::level)
            .Field("target", &ReflectReceiver::target)
            .Method("OnNative", &ReflectReceiver::OnNative)
            .Method("SetLevel", &ReflectReceiver::SetLevel)
            .Method("SetVolume", &ReflectReceiver::SetVolume)
            .Method("SetMuted", &ReflectReceiver::SetMuted)
            .Method("Ping", &ReflectReceiver::Ping)
            .Method("Fail", &ReflectReceiver::Fail);
    }
    int level = 0;
    // Goes null when the object is destroyed, and is written to JSON as the object's instance ID.
    engine::Ref<engine::GameObject> target;
    std::vector<std::string> calls;

    void OnNative(const std::string& text) { calls.push_back("OnNative(" + text + ")"); }
    void SetLevel(int v) { calls.push_back("SetLevel(" + std::to_string(v) + ")"); }
    // std::to_string prints six decimals; the first four characters keep two of them, so 0.5
    // becomes "0.50".
    void SetVolume(float v) { calls.push_back("SetVolume(" + std::to_string(v).substr(0, 4) + ")"); }
    void SetMuted(bool v) { calls.push_back(v ? "SetMuted(true)" : "SetMuted(false)"); }
    void Ping() { calls.push_back("Ping"); }
    // Throws before noting anything, so a test sees this call only through its return value and
    // the log.
    void Fail() { throw std::runtime_error("receiver broke"); }
};
VESKO_REGISTER(ReflectReceiver);

class ReflectionTest : public ::testing::Test {
protected:
    // Registers the receiver type before a test body runs, because the tests look it up by the
    // name "ReflectReceiver".
    ReflectionTest() : rt_(enginetest::QuietOptions()), log_(rt_.log()) {
        vesko::test::RegisterTypes<ReflectReceiver>();
    }
    // Declared before log_, which is built from this runtime's log. Members are destroyed in
    // reverse, so the capture also ends while the log still exists.
    engine::Runtime rt_;
    engine::LogCapture log_;
};

TEST_F(ReflectionTest, RecordWritesCompactInDeclarationOrderAndReadsBack) {
    Profile p = Filled();
    std::string json = JsonUtility::ToJson(p);
    // Floating fields keep a decimal point even for whole values (-2.0, 0.0), while integer fields
    // have none. Compact means no blank after a comma or colon.
    EXPECT_EQ(
        json,
        R"({"code":200,"msg":"fine","name":"Mia","level":12,"coins":5000000000,"volume":0.1,"ratio":0.25,)"
        R"("vip":true,"tier":"Gold","spawn":{"x":1.5,"y":-2.0,"z":0.0},"tint":{"r":1.0,"g":0.5,"b":0.0,"a":1.0},)"
        R"("scores":[3,1,2],"items":[{"id":"sword","count":1},{"id":"gem","count":9}],"flags":{"a":1,"b":2},)"
        R"("extra":{"z":1,"a":[true,null]},"best":{"id":"crown","count":2},"nickname":"M"})");
    EXPECT_EQ(JsonUtility::FromJson<Profile>(json), p);
    // Writing what was read must give the same text again, which catches a value that compares
    // equal but is spelled differently.
    EXPECT_EQ(JsonUtility::ToJson(JsonUtility::FromJson<Profile>(json)), json);
}

// A server answer may carry thousands of members a record does not know, and maps of
// thousands of keys: the fields are found among them as among a few.
TEST_F(ReflectionTest, RecordsAmongThousandsOfMembersReadAsAmongAFew) {
    Profile p = Filled();
    // Adds 3000 keys to the a and b that Filled put there, hence the 3002 below.
    for (int i = 0; i < 3000; ++i) p.flags["flag" + std::to_string(i)] = i;
    nlohmann::ordered_json written = JsonUtility::ToJsonValue(p);
    EXPECT_EQ(written["flags"].size(), 3002u);
    // The keys sort as text: a, b, flag0, flag1, flag10 and so on. That puts flag0 at index 2 and
    // flag999 last, after flag2999, because 9 is greater than 2 at the first differing character.
    EXPECT_EQ(std::next(written["flags"].begin(), 2).key(), "flag0") << "in the map's order";
    EXPECT_EQ(std::prev(written["flags"].end()).key(), "flag999");

    // Every field behind 500 members of its own that the record ignores.
    std::string text = "{";
    // Counts on across all the fields, so no two padding keys are equal. With 17 fields this makes
    // 8500 members that the record has to pass over.
    int pad = 0;
    for (auto it = written.begin(); it != written.end(); ++it) {
        for (int i = 0; i < 500; ++i)
            text += "\"pad" + std::to_string(pad++) + "\":[" + std::to_string(i) + "],";
        // Dumping the key as a JSON string adds the quotes and any escapes it needs.
        text += nlohmann::ordered_json(it.key()).dump() + ":" + it.value().dump() + ",";
    }
    // Closes the object after the loop's trailing comma. It repeats "best" with the values it
    // already had, so the result is p whichever of the two is taken, and hides id and count among
    // 16 unknown members.
    text += R"("best":{"id":"crown","count":2,"extra":1,"more":2,"and":3,"so":4,"on":5,"x":6,"y":7,"z":8,)"
            R"("a":9,"b":10,"c":11,"d":12,"e":13,"f":14,"g":15,"h":16}})";
    EXPECT_EQ(JsonUtility::FromJson<Profile>(text), p);

    // Turns the closing brace into a comma so that a second, bad "level" can follow the good one.
    // The error expected below means this later one is looked at as well.
    text.back() = ',';
    text += R"("level":"high"})";
    Profile before = Filled();
    try {
        JsonUtility::FromJsonOverwrite(text, before);
        ADD_FAILURE() << "no error";
    } catch (const std::runtime_error& e) {
        EXPECT_NE(std::string(e.what()).find("field 'level': expected a whole number"), std::string::npos)
            << e.what();
    }
    // The text carries thousands of valid flags ahead of the bad member. Had any been stored
    // before the error, this comparison would see them.
    EXPECT_EQ(before, Filled());
}

TEST_F(ReflectionTest, MissingKeysKeepValuesAndUnknownKeysAreIgnored) {
    // Uses the alternative spellings: a number for an enum, an array for a vector and hex digits
    // for a colour. The alpha digits 80 are 128 of 255, about 0.502. The nested best gets a count
    // but keeps its empty id.
    Profile fresh = JsonUtility::FromJson<Profile>(
        R"({"level":7,"unknown":{"deep":1},"best":{"count":5},"tier":1,"spawn":[1,2,3],"tint":"#FF000080"})");
    Profile expected;
    expected.level = 7;
    expected.best.count = 5;
    expected.tier = Tier::Silver;
    expected.spawn = {1, 2, 3};
    expected.tint = {1, 0, 0, 128 / 255.f};
    EXPECT_EQ(fresh, expected);

    Profile p = Filled();
    // Three different effects on what is already there: null empties the optional, an empty array
    // clears the vector, and an absent key changes nothing.
    JsonUtility::FromJsonOverwrite(R"({"msg":"new","best":{"id":"ring"},"nickname":null,"scores":[]})", p);
    Profile after = Filled();
    after.msg = "new";
    after.best.id = "ring";  // the nested record keeps its count
    after.nickname.reset();
    after.scores.clear();
    EXPECT_EQ(p, after);
}

// Several cases put a valid "changed" value ahead of the bad one. A reader that stored values
// while parsing would leave it behind, and the comparison with Filled would show it.
TEST_F(ReflectionTest, WrongKindsNameTheFieldAndChangeNothing) {
    struct Case {
        // A std::string, since one case holds a NUL in the middle and a plain char pointer would
        // end there. That text has 17 characters before the NUL, which is the byte offset its
        // message gives.
        std::string json;
        const char* fragment;
    } cases[] = {
        {R"({"name":"changed","level":"high"})", "field 'level': expected a whole number, got \"high\""},
        // Hostile payloads: as deep as a stack overflow, a NUL ending the text early,
        // numbers past their type (2^63 is one past the largest int64_t).
        {std::string(100000, '[') + std::string(100000, ']'), "nested deeper than 256 levels"},
        {std::string(R"({"msg":"changed"})") + '\0' + "junk", "a NUL byte at byte 17"},
        {R"({"spawn":[1e300,0,0]})", "field 'spawn': 1e+300 is out of range"},
        {R"({"spawn":{"x":0,"y":-1e39}})", "-1e+39 is out of range"},
        {R"({"coins":9.223372036854775807e18})", "field 'coins': 9.223372036854776e+18 is out of range"},
        {R"({"ratio":1e400})", "number overflow"},
        {R"({"name":"changed","items":[{"id":"a"},{"id":3}]})", "field 'items[1].id': expected a string"},
        {R"({"best":{"count":1.5}})", "field 'best.count': expected a whole number"},
        {R"({"tier":"Platinum"})", "field 'tier': \"Platinum\" is not one of Bronze, Silver, Gold"},
        {R"({"tier":3})", "field 'tier'"},
        {R"({"level":3000000000})", "field 'level': 3000000000 is out of range"},
        {R"({"spawn":[1,2]})", "field 'spawn': expected [x, y, z]"},
        {R"({"flags":{"a":"x"}})", "field 'flags.a'"},
        {R"({"vip":1})", "field 'vip': expected true or false"},
        {R"({"msg":"changed","scores":{"a":1}})", "field 'scores': expected an array"},
        {R"({"level":)", "not valid JSON"},
        {R"([1,2])", "expected a JSON object"},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.json);
        Profile p = Filled();
        try {
            JsonUtility::FromJsonOverwrite(c.json, p);
            // Reached only when the read did not throw, so a bad text that is accepted fails its
            // case.
            ADD_FAILURE() << "no error";
        } catch (const std::runtime_error& e) {
            EXPECT_NE(std::string(e.what()).find(c.fragment), std::string::npos) << e.what();
            // The message names the record type besides the field, which tells a caller which of
            // several reads went wrong.
            EXPECT_NE(std::string(e.what()).find("Profile"), std::string::npos) << e.what();
        }
        EXPECT_EQ(p, Filled());
    }
}

TEST_F(ReflectionTest, ComponentsAndTransformsGoThroughTheSameFields) {
    auto* other = engine::GameObject::Create("Other");
    auto* go = engine::GameObject::Create("Player");
    auto* r = go->AddComponent<ReflectReceiver>();
    r->level = 4;
    r->target = other;
    std::string json = JsonUtility::ToJson(*r);
    // A reference is written as the ID of a live object, so this JSON can be resolved only while
    // that object exists.
    EXPECT_EQ(json, R"({"level":4,"target":{"instanceID":)" + std::to_string(other->GetInstanceID()) + "}}");

    auto* copy = engine::GameObject::Create("Copy")->AddComponent<ReflectReceiver>();
    JsonUtility::FromJsonOverwrite(json, *copy);
    EXPECT_EQ(copy->level, 4);
    EXPECT_EQ(copy->target.get(), other);
    // A reference to something that is gone is an error, not a silent null.
    engine::DestroyImmediate(other);
    EXPECT_THROW(JsonUtility::FromJsonOverwrite(json, *copy), std::runtime_error);
    EXPECT_EQ(copy->target.get(), nullptr);  // the handle went null with its object, nothing else changed

    engine::Transform* t = go->transform();
    // A vector given as an object changes only the members it names: with y set to 2, the scale
    // goes from 1, 1, 1 to 1, 2, 1.
    JsonUtility::FromJsonOverwrite(
        R"({"localPosition":[1,2,3],"localEulerAngles":[0,90,0],"localScale":{"y":2}})", *t);
    EXPECT_EQ(t->localPosition(), engine::Vector3(1, 2, 3));
    EXPECT_NEAR(t->localEulerAngles().y, 90, 1e-3);
    EXPECT_EQ(t->localScale(), engine::Vector3(1, 2, 1));
    // The euler spelling is read only; what is written is the quaternion.
    auto written = nlohmann::ordered_json::parse(JsonUtility::ToJson(*t));
    std::vector<std::string> keys;
    for (auto it = written.begin(); it != written.end(); ++it) keys.push_back(it.key());
    EXPECT_EQ(keys, (std::vector<std::string>{"localPosition", "localRotation", "localScale"}));
    // A turn of 90 degrees about y has the quaternion y component sin(45°), about 0.7071.
    EXPECT_NEAR(written["localRotation"]["y"].get<float>(), 0.7071f, 1e-3);
}

TEST_F(ReflectionTest, EventRunsPersistentCallsThenListenersAndSurvivesAThrowingOne) {
    auto* go = engine::GameObject::Create("Target");
    auto* r = go->AddComponent<ReflectReceiver>();
    engine::ActionEvent<float> onValueChanged;
    // The fixed 3 replaces the event's value, so Invoke(0.25f) still calls SetLevel(3). The other
    // two calls take the float or, as Ping does, no argument at all.
    onValueChanged.AddPersistentCall(go, "ReflectReceiver", "SetLevel", 3);  // fixed argument
    onValueChanged.AddPersistentCall(go, "ReflectReceiver", "SetVolume");    // the event's value
    onValueChanged.AddPersistentCall(r, "ReflectReceiver", "Ping");          // a component target
    std::vector<std::string> order;
    onValueChanged.AddListener([&](float v) { order.push_back("first " + std::to_string(v).substr(0, 4)); });
    onValueChanged.AddListener([&](float) { throw std::runtime_error("listener broke"); });
    // AddListener returns a handle, needed later to remove just this one. Being added after the
    // throwing listener, it also shows that the throw does not stop the rest.
    int third = onValueChanged.AddListener([&](float) { order.push_back("third"); });

    onValueChanged.Invoke(0.25f);
    EXPECT_EQ(r->calls, (std::vector<std::string>{"SetLevel(3)", "SetVolume(0.25)", "Ping"}));
    EXPECT_EQ(order, (std::vector<std::string>{"first 0.25", "third"}));
    EXPECT_TRUE(log_.Contains("listener broke"));
    // The exception is the newest entry: the listener that runs after it logs nothing.
    EXPECT_EQ(log_.Entries().back().level, engine::LogLevel::Exception);

    EXPECT_TRUE(onValueChanged.RemoveListener(third));
    onValueChanged.RemoveAllListeners();  // runtime listeners only
    order.clear();
    r->calls.clear();
    onValueChanged.Invoke(1);
    EXPECT_TRUE(order.empty());
    // The three persistent calls still run after RemoveAllListeners, which took away only the
    // listeners added in code.
    EXPECT_EQ(r->calls.size(), 3u);

    // Wiring that cannot work fails when it is made, not when it is clicked.
    engine::ActionEvent<> onClick;
    EXPECT_THROW(onClick.AddPersistentCall(go, "ReflectReceiver", "SetVolume"),
                 std::invalid_argument);  // needs a float
    EXPECT_THROW(onClick.AddPersistentCall(go, "ReflectReceiver", "Missing"), std::invalid_argument);
    EXPECT_THROW(onClick.AddPersistentCall(go, "NoSuchType", "Ping"), std::invalid_argument);
    EXPECT_THROW(onClick.AddPersistentCall(go, "ReflectReceiver", "Ping", 1), std::invalid_argument);
    EXPECT_THROW(onClick.AddPersistentCall(engine::GameObject::Create("Empty"), "ReflectReceiver", "Ping"),
                 std::invalid_argument);
    // Fail is wired ahead of Ping, so the single "Ping" noted below proves that the calls go on
    // after one throws.
    onClick.AddPersistentCall(go, "ReflectReceiver", "Fail");
    onClick.AddPersistentCall(go, "ReflectReceiver", "Ping");
    // Drops the three calls left by Invoke(1), so that only what the click does is compared.
    r->calls.clear();
    onClick.Invoke();
    EXPECT_EQ(r->calls, (std::vector<std::string>{"Ping"}));
    EXPECT_TRUE(log_.Contains("receiver broke"));
}

TEST_F(ReflectionTest, SendMessagePassesTheTextAsTheMethodTakesIt) {
    auto* go = engine::GameObject::Create("SDKBridge");
    auto* r = go->AddComponent<ReflectReceiver>();
    struct Case {
        const char* method;
        const char* text;
        bool received;
        // Null where no call is expected, which makes the loop check that calls stayed empty.
        const char* call;
    } cases[] = {
        {"OnNative", "{\"ok\":1}", true, "OnNative({\"ok\":1})"},
        {"SetLevel", "42", true, "SetLevel(42)"},
        {"SetVolume", "0.5", true, "SetVolume(0.50)"},
        {"SetMuted", "True", true, "SetMuted(true)"},
        {"Ping", "ignored", true, "Ping"},
        {"SetLevel", "forty", false, nullptr},
        {"Missing", "", false, nullptr},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(std::string(c.method) + " " + c.text);
        r->calls.clear();
        // Returns false both for an unknown method and for text that does not convert: "forty" is
        // no int, so SetLevel is not called. A method without a parameter drops the text, and
        // "True" with a capital counts as a bool.
        EXPECT_EQ(engine::SendMessage("SDKBridge", c.method, c.text), c.received);
        if (c.call)
            EXPECT_EQ(r->calls, std::vector<std::string>{c.call});
        else
            EXPECT_TRUE(r->calls.empty());
    }
    EXPECT_TRUE(log_.Contains("SendMessage Missing has no receiver!"));

    // A receiver that throws still received the message; a deactivated object cannot be found.
    EXPECT_TRUE(go->SendMessage("Fail"));
    EXPECT_TRUE(log_.Contains("receiver broke"));
    go->SetActive(false);
    EXPECT_FALSE(engine::SendMessage("SDKBridge", "Ping", ""));
    // Holding the pointer does not help: an inactive object refuses messages sent to it directly
    // as well.
    EXPECT_FALSE(go->SendMessage("Ping"));
}

}  // namespace reflecttest

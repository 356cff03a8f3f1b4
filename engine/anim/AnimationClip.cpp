/*
 * Turns a clip's JSON into keyframe curves and timed events, and reads a curve's value at a given
 * moment. A curve holds one channel and names its target by an index into the bindings list that
 * the caller passes and FromJson extends, so it has meaning only together with that list. Curves
 * are read before the length, and the length before the events, because each supplies a limit for
 * the next. A failed check throws, and no partly read clip is returned.
 */
#include "engine/anim/AnimationClip.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace engine {

namespace {
using Json = nlohmann::ordered_json;

// Being noreturn, it can end a branch that sets nothing: ParseProperty leaves its names pointer
// unset where it calls this.
[[noreturn]] void Fail(const std::string& what) {
    throw std::runtime_error(what);
}

float Number(const Json& j, const std::string& what) {
    if (!j.is_number()) Fail(what + " must be a number, not " + j.dump());
    double d = j.get<double>();
    if (!std::isfinite(d)) Fail(what + " must be finite");
    return static_cast<float>(d);
}

// "localPosition" (3 channels), "localScale.y" (one), "color" (4), "color.a" (one).
void ParseProperty(const std::string& text, AnimatedProperty& property, int& first, int& count) {
    std::string base = text, channel;
    // "localScale.y" splits into "localScale" and "y"; "color" leaves the channel empty, which
    // below selects the whole property.
    if (auto dot = text.find('.'); dot != std::string::npos) {
        base = text.substr(0, dot);
        channel = text.substr(dot + 1);
    }
    static const char* const kXYZ = "xyz";
    static const char* const kRGBA = "rgba";
    const char* names;
    if (base == "localPosition")
        property = AnimatedProperty::LocalPosition, names = kXYZ;
    else if (base == "localScale")
        property = AnimatedProperty::LocalScale, names = kXYZ;
    else if (base == "localEulerAngles")
        property = AnimatedProperty::LocalEulerAngles, names = kXYZ;
    else if (base == "color")
        property = AnimatedProperty::Color, names = kRGBA;
    else
        Fail("unknown property '" + text +
             "' (localPosition, localScale, localEulerAngles, color, optionally .x/.y/.z or .r/.g/.b/.a)");
    int all = static_cast<int>(std::char_traits<char>::length(names));
    if (channel.empty()) {
        first = 0;
        count = all;
        return;
    }
    // The size test is needed because find looks at one character only: "xy" would pass as x. For
    // "color.a" the match is at index 3 of "rgba", so first is 3 and count is 1.
    const char* at = channel.size() == 1 ? std::char_traits<char>::find(names, all, channel[0]) : nullptr;
    if (!at) Fail("unknown channel '" + channel + "' of '" + base + "'");
    first = static_cast<int>(at - names);
    count = 1;
}
}  // namespace

// Needs keys sorted by time. Before the first key and after the last one the nearest value is
// held.
float AnimationClip::Curve::Sample(float t) const {
    if (keys.empty()) return 0;
    if (t <= keys.front().time) return keys.front().value;
    if (t >= keys.back().time) return keys.back().value;
    // Finds the first key later than t. The returns above ensure it is neither the first key nor
    // past the end, so both neighbours exist. Keys (1, 10) and (3, 20) at t = 1.5 give 10 + 10 *
    // 0.25 = 12.5.
    auto next =
        std::upper_bound(keys.begin(), keys.end(), t, [](float v, const Key& k) { return v < k.time; });
    const Key& b = *next;
    const Key& a = *(next - 1);
    float span = b.time - a.time;
    if (span <= 0) return b.value;
    return a.value + (b.value - a.value) * ((t - a.time) / span);
}

AnimationClip AnimationClip::FromJson(const Json& j, std::vector<AnimationBinding>& bindings) {
    if (!j.is_object()) Fail("a clip must be an object");
    AnimationClip clip;
    // j is const, and operator[] on a const object must not be given an absent key, so contains
    // has to come first here and in the reads below.
    if (!j.contains("name") || !j["name"].is_string() || j["name"].get_ref<const std::string&>().empty())
        Fail("a clip needs a \"name\"");
    clip.name = j["name"].get<std::string>();
    auto where = [&](const std::string& what) { return "clip '" + clip.name + "': " + what; };
    if (j.contains("loop")) {
        if (!j["loop"].is_boolean()) Fail(where("\"loop\" must be true or false"));
        clip.loop = j["loop"].get<bool>();
    }
    float lastKey = 0;
    if (j.contains("curves")) {
        if (!j["curves"].is_array()) Fail(where("\"curves\" must be an array"));
        for (size_t ci = 0; ci < j["curves"].size(); ++ci) {
            const Json& c = j["curves"][ci];
            std::string at = where("curves[" + std::to_string(ci) + "]");
            if (!c.is_object()) Fail(at + " must be an object");
            AnimationBinding binding{"", AnimatedProperty::LocalPosition};
            if (c.contains("path")) {
                if (!c["path"].is_string()) Fail(at + ": \"path\" must be a string");
                binding.path = c["path"].get<std::string>();
            }
            if (!c.contains("property") || !c["property"].is_string()) Fail(at + " needs a \"property\"");
            int first = 0, count = 0;
            // ParseProperty knows only the text it was given, so its error is thrown again with
            // the curve's position in front.
            try {
                ParseProperty(c["property"].get<std::string>(), binding.property, first, count);
            } catch (const std::runtime_error& e) {
                Fail(at + ": " + e.what());
            }
            // A path and property already in the list, perhaps from another clip, keep their
            // index. New ones go at the end, so indices handed out earlier stay valid.
            auto found = std::find(bindings.begin(), bindings.end(), binding);
            int index = static_cast<int>(found - bindings.begin());
            if (found == bindings.end()) bindings.push_back(binding);
            if (!c.contains("keys") || !c["keys"].is_array() || c["keys"].empty())
                Fail(at + " needs a non-empty \"keys\" array");
            std::vector<Curve> channels(count);
            // One Curve is made per channel: "color" gives four, with channels 0 to 3, and
            // "localScale.y" gives one, with channel 1.
            for (int k = 0; k < count; ++k) channels[k] = {index, first + k, {}};
            // Lies below the smallest allowed time, so a first key at 0 passes the strictly-later
            // test, which is what gives Curve::Sample its sorted keys.
            float previous = -1;
            for (size_t ki = 0; ki < c["keys"].size(); ++ki) {
                const Json& key = c["keys"][ki];
                std::string kat = at + ".keys[" + std::to_string(ki) + "]";
                if (!key.is_object() || !key.contains("time") || !key.contains("value"))
                    Fail(kat + " must be {\"time\": seconds, \"value\": ...}");
                float time = Number(key["time"], kat + ".time");
                if (time < 0) Fail(kat + ".time must be 0 or more");
                if (time <= previous) Fail(kat + ".time must be later than the key before it");
                previous = time;
                lastKey = std::max(lastKey, time);
                const Json& v = key["value"];
                if (count == 1) {
                    channels[0].keys.push_back({time, Number(v, kat + ".value")});
                } else {
                    if (!v.is_array() || static_cast<int>(v.size()) != count)
                        Fail(kat + ".value must be an array of " + std::to_string(count) + " numbers");
                    for (int k = 0; k < count; ++k)
                        channels[k].keys.push_back({time, Number(v[k], kat + ".value")});
                }
            }
            for (auto& ch : channels) clip.curves.push_back(std::move(ch));
        }
    }
    // The default is the latest key of all the curves, or 0 without curves. It must be settled
    // before the events, whose times are checked against it.
    clip.length = lastKey;
    if (j.contains("length")) {
        clip.length = Number(j["length"], where("\"length\""));
        if (clip.length < 0) Fail(where("\"length\" must be 0 or more"));
    }
    if (j.contains("events")) {
        if (!j["events"].is_array()) Fail(where("\"events\" must be an array"));
        for (size_t ei = 0; ei < j["events"].size(); ++ei) {
            const Json& e = j["events"][ei];
            std::string at = where("events[" + std::to_string(ei) + "]");
            if (!e.is_object()) Fail(at + " must be an object");
            AnimationEvent ev;
            ev.time = e.contains("time") ? Number(e["time"], at + ".time") : 0;
            if (ev.time < 0 || ev.time > clip.length) Fail(at + ".time must lie within the clip (0…length)");
            if (!e.contains("function") || !e["function"].is_string() ||
                e["function"].get_ref<const std::string&>().empty())
                Fail(at + " needs a \"function\"");
            ev.functionName = e["function"].get<std::string>();
            if (e.contains("float")) ev.floatParameter = Number(e["float"], at + ".float");
            if (e.contains("int")) {
                // The JSON type decides, so 2.0 is refused although its value is whole.
                if (!e["int"].is_number_integer()) Fail(at + ".int must be a whole number");
                ev.intParameter = e["int"].get<int>();
            }
            if (e.contains("string")) {
                if (!e["string"].is_string()) Fail(at + ".string must be a string");
                ev.stringParameter = e["string"].get<std::string>();
            }
            if (e.contains("string"))
                ev.argument = ev.stringParameter;
            else if (e.contains("int"))
                ev.argument = std::to_string(ev.intParameter);
            else if (e.contains("float"))
                ev.argument = e["float"].dump();
            clip.events.push_back(std::move(ev));
        }
        // A stable sort keeps events with equal times in the order of the data.
        std::stable_sort(clip.events.begin(), clip.events.end(),
                         [](const AnimationEvent& a, const AnimationEvent& b) { return a.time < b.time; });
    }
    return clip;
}

}  // namespace engine

/*
 * Turns a JSON document into a checked AnimatorController and answers lookups on the result.
 * FromJson runs Parse, which reads parameters, clips, states, the default state and transitions in
 * that order, because later sections refer to earlier ones by name and store them as indices. The
 * small readers at the top each fetch one typed value and throw through Fail with a phrase telling
 * where the data went wrong. FromJson puts the label in front of that text, and the resource
 * loader rethrows it as a ResourceError.
 */
#include "engine/anim/AnimatorController.h"

#include <cmath>
#include <stdexcept>

#include "engine/core/JsonReader.h"
#include "engine/core/Resources.h"

namespace engine {

namespace {
using Json = nlohmann::ordered_json;

// Being noreturn, it lets callers go on to use a value right after its check without a fallback
// path.
[[noreturn]] void Fail(const std::string& what) {
    throw std::runtime_error(what);
}

// The reference points into j, so it holds only while that JSON value lives unchanged. A missing
// key, a non-string and an empty string all give the same error.
const std::string& Text(const Json& j, const char* key, const std::string& where) {
    if (!j.contains(key) || !j[key].is_string() || j[key].get_ref<const std::string&>().empty())
        Fail(where + " needs a \"" + key + "\"");
    return j[key].get_ref<const std::string&>();
}

// Only an absent key yields the fallback; a key that is present with the wrong type, null
// included, is an error.
float Number(const Json& j, const char* key, float fallback, const std::string& where) {
    if (!j.contains(key)) return fallback;
    if (!j[key].is_number() || !std::isfinite(j[key].get<double>()))
        Fail(where + ": \"" + key + "\" must be a number");
    return j[key].get<float>();
}

bool Flag(const Json& j, const char* key, bool fallback, const std::string& where) {
    if (!j.contains(key)) return fallback;
    if (!j[key].is_boolean()) Fail(where + ": \"" + key + "\" must be true or false");
    return j[key].get<bool>();
}

const Json& Array(const Json& j, const char* key) {
    // Static, so that the reference returned for a missing key outlives the call. Callers can then
    // loop over an optional section as if it were empty.
    static const Json empty = Json::array();
    if (!j.contains(key)) return empty;
    if (!j[key].is_array()) Fail(std::string("\"") + key + "\" must be an array");
    return j[key];
}

template <class E>
E EnumValue(const Json& j, const char* key, const std::string& where) {
    // Text has already refused a missing or empty value, so the message below always has a
    // spelling to quote beside the accepted names.
    const std::string& text = Text(j, key, where);
    auto v = NamesOf<E>().Parse(text);
    if (!v) Fail(where + ": \"" + key + "\" is '" + text + "', not one of " + NamesOf<E>().List());
    return *v;
}

void Parse(AnimatorController& c, const Json& j) {
    if (!j.is_object()) Fail("the controller must be a JSON object");
    for (const Json& p : Array(j, "parameters")) {
        // Built before the object check so that even a malformed entry can be quoted: the name if
        // there is one, otherwise the whole entry as JSON.
        std::string where =
            "parameter " + (p.is_object() && p.contains("name") ? p["name"].dump() : p.dump());
        if (!p.is_object()) Fail(where + " must be an object");
        AnimatorController::Parameter param;
        param.name = Text(p, "name", where);
        param.type = EnumValue<AnimatorParameterType>(p, "type", where);
        // Conditions find parameters by name and FindParameter stops at the first match, so a
        // second one of the same name could never be reached.
        if (c.FindParameter(param.name) >= 0) Fail("parameter '" + param.name + "' is listed twice");
        if (p.contains("default")) {
            const Json& d = p["default"];
            // Only the field that matches the type is written; the others keep their zero values.
            // An Int takes 3 but refuses 3.0, which JSON reads as a floating-point number, while a
            // Float takes both.
            switch (param.type) {
                case AnimatorParameterType::Float:
                    if (!d.is_number()) Fail(where + ": the default must be a number");
                    param.defaultFloat = d.get<float>();
                    break;
                case AnimatorParameterType::Int:
                    if (!d.is_number_integer()) Fail(where + ": the default must be a whole number");
                    param.defaultInt = d.get<int>();
                    break;
                case AnimatorParameterType::Bool:
                    if (!d.is_boolean()) Fail(where + ": the default must be true or false");
                    param.defaultBool = d.get<bool>();
                    break;
                // The mere presence of the key is refused here, even with the value false.
                case AnimatorParameterType::Trigger:
                    Fail(where + ": a trigger has no default");
            }
        }
        c.parameters.push_back(std::move(param));
    }
    for (const Json& cj : Array(j, "clips")) {
        // Each clip is read against the one bindings list of the controller, not a list of its
        // own.
        AnimationClip clip = AnimationClip::FromJson(cj, c.bindings);
        for (auto& other : c.clips)
            if (other.name == clip.name) Fail("clip '" + clip.name + "' is listed twice");
        c.clips.push_back(std::move(clip));
    }
    for (const Json& sj : Array(j, "states")) {
        if (!sj.is_object()) Fail("a state must be an object");
        AnimatorController::State st;
        st.name = Text(sj, "name", "a state");
        std::string where = "state '" + st.name + "'";
        // Transitions turn "Any" into -1 before looking at the states, so a state of that name
        // could never be chosen as a source.
        if (st.name == "Any") Fail(where + ": \"Any\" names every state in transitions");
        if (c.FindState(st.name) >= 0) Fail(where + " is listed twice");
        if (sj.contains("clip")) {
            const std::string& clipName = Text(sj, "clip", where);
            // Clip names are unique by now, so at most one index matches and running on after a
            // match changes nothing. If st.clip is still -1 afterwards, the name was not found; a
            // state without the key keeps -1 legitimately.
            for (size_t i = 0; i < c.clips.size(); ++i)
                if (c.clips[i].name == clipName) st.clip = static_cast<int>(i);
            if (st.clip < 0) Fail(where + " plays clip '" + clipName + "', which is not in \"clips\"");
        }
        st.speed = Number(sj, "speed", 1, where);
        c.states.push_back(std::move(st));
    }
    // defaultState starts at 0, which is a valid index only if there is at least one state.
    // Without a "defaultState" key the first state listed is therefore the default.
    if (c.states.empty()) Fail("the controller has no states");
    if (j.contains("defaultState")) {
        const std::string& name = Text(j, "defaultState", "the controller");
        c.defaultState = c.FindState(name);
        if (c.defaultState < 0) Fail("the default state '" + name + "' is not a state");
    }
    // Collected apart so that any-state transitions can go in front while both groups keep their
    // data order. Listed as A→B, Any→C, B→A, Any→D, they end up as Any→C, Any→D, A→B, B→A.
    std::vector<AnimatorController::Transition> fromAny, fromStates;
    const Json& ts = Array(j, "transitions");
    for (size_t ti = 0; ti < ts.size(); ++ti) {
        const Json& tj = ts[ti];
        // Transitions have no name, so messages identify them by their zero-based place in the
        // array.
        std::string where = "transitions[" + std::to_string(ti) + "]";
        if (!tj.is_object()) Fail(where + " must be an object");
        AnimatorController::Transition t;
        const std::string& from = Text(tj, "from", where);
        const std::string& to = Text(tj, "to", where);
        t.from = from == "Any" ? -1 : c.FindState(from);
        // -1 stands both for any state and for a failed lookup, so the text itself has to be
        // compared again to tell them apart.
        if (from != "Any" && t.from < 0) Fail(where + ": \"from\" names no state: '" + from + "'");
        // "Any" is no valid target: no state may bear that name, so the lookup fails.
        t.to = c.FindState(to);
        if (t.to < 0) Fail(where + ": \"to\" names no state: '" + to + "'");
        for (const Json& cj : Array(tj, "conditions")) {
            std::string cwhere = where + " condition";
            if (!cj.is_object()) Fail(cwhere + " must be an object");
            const std::string& pname = Text(cj, "parameter", cwhere);
            // The lookup result is stored unchecked and tested just below, after the mode and
            // threshold are read. An entry with both an unknown parameter and a bad mode is thus
            // reported for its mode.
            AnimatorController::Condition cond{c.FindParameter(pname),
                                               EnumValue<AnimatorConditionMode>(cj, "mode", cwhere),
                                               Number(cj, "threshold", 0, cwhere)};
            // Has to come before the type is read, since -1 would index outside the parameters.
            if (cond.parameter < 0) Fail(cwhere + " names no parameter: '" + pname + "'");
            AnimatorParameterType type = c.parameters[cond.parameter].type;
            // Stays false unless the mode suits the parameter's type, so Greater on a Bool or
            // Equals on a Float is refused while loading.
            bool ok = false;
            switch (cond.mode) {
                case AnimatorConditionMode::If:
                case AnimatorConditionMode::IfNot:
                    ok = type == AnimatorParameterType::Bool || type == AnimatorParameterType::Trigger;
                    break;
                case AnimatorConditionMode::Greater:
                case AnimatorConditionMode::Less:
                    ok = type == AnimatorParameterType::Float || type == AnimatorParameterType::Int;
                    break;
                case AnimatorConditionMode::Equals:
                case AnimatorConditionMode::NotEqual:
                    ok = type == AnimatorParameterType::Int;
                    break;
            }
            if (!ok)
                Fail(cwhere + ": mode " + *NamesOf<AnimatorConditionMode>().Name(cond.mode) +
                     " does not apply to " + *NamesOf<AnimatorParameterType>().Name(type) + " parameter '" +
                     pname + "'");
            t.conditions.push_back(cond);
        }
        t.hasExitTime = Flag(tj, "hasExitTime", false, where);
        t.exitTime = Number(tj, "exitTime", 1, where);
        t.duration = Number(tj, "duration", 0, where);
        t.offset = Number(tj, "offset", 0, where);
        t.canTransitionToSelf = Flag(tj, "canTransitionToSelf", true, where);
        // There is no upper bound, so an exitTime of 2.5 passes. The values are checked even where
        // hasExitTime is false.
        if (t.duration < 0 || t.exitTime < 0 || t.offset < 0) Fail(where + ": times must be 0 or more");
        if (!t.hasExitTime && t.conditions.empty())
            Fail(where + " has neither conditions nor an exit time, so it would fire at once every frame");
        // Exit time is measured in the source state's own normalised time, and an any-state
        // transition has no single source to measure.
        if (t.from < 0 && t.hasExitTime)
            Fail(where + ": a transition from any state cannot have an exit time");
        (t.from < 0 ? fromAny : fromStates).push_back(std::move(t));
    }
    // Establishes the order promised for transitions: any-state ones first.
    c.transitions = std::move(fromAny);
    for (auto& t : fromStates) c.transitions.push_back(std::move(t));
}
}  // namespace

// Compares names exactly and returns -1 when none matches; callers must test for that before
// indexing.
int AnimatorController::FindParameter(std::string_view n) const {
    for (size_t i = 0; i < parameters.size(); ++i)
        if (parameters[i].name == n) return static_cast<int>(i);
    return -1;
}

int AnimatorController::FindState(std::string_view n) const {
    for (size_t i = 0; i < states.size(); ++i)
        if (states[i].name == n) return static_cast<int>(i);
    return -1;
}

// The index must be valid, as it is not checked here; a -1 from FindState must not be passed on.
float AnimatorController::StateLength(int state) const {
    int clip = states[state].clip;
    return clip < 0 ? 1.f : clips[clip].length;
}

// An empty state counts as not looping.
bool AnimatorController::StateLoops(int state) const {
    int clip = states[state].clip;
    return clip >= 0 && clips[clip].loop;
}

std::shared_ptr<AnimatorController> AnimatorController::FromJson(const Json& j, const std::string& label) {
    auto c = std::make_shared<AnimatorController>();
    c->name = label;
    try {
        // Parse fills the object in place, but a throw leaves this function before it is returned,
        // so callers never get a half-read controller.
        Parse(*c, j);
    } catch (const std::runtime_error& e) {
        throw std::runtime_error("Animator controller " + label + ": " + e.what());
    }
    return c;
}

void AnimatorController::RegisterLoader(ResourceStore& store) {
    store.RegisterLoader<AnimatorController>(
        {".controller.json"}, [](const std::filesystem::path& file, const std::string& path) {
            Json j;
            try {
                j = JsonReader::Parse(ReadFileBytes(file),
                                      "Animator controller " + file.string() + " is not valid JSON");
            } catch (const JsonReadError& e) {
                throw ResourceError(e.what());
            }
            try {
                auto c = FromJson(j, file.string());
                // Errors from FromJson cite the file on disk; the finished controller is then
                // renamed to the path handed to the loader.
                c->name = path;
                return c;
            } catch (const std::runtime_error& e) {
                throw ResourceError(e.what());
            }
        });
}

}  // namespace engine

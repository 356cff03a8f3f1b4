// SendMessage: calling a bindable method by name on every component of an object, with
// an optional text argument (how native hosts talk to the game).

#include <cctype>
#include <charconv>
#include <span>
#include <string>
#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/core/GameObject.h"
#include "engine/core/Guard.h"
#include "engine/core/Reflect.h"
#include "engine/core/Runtime.h"

namespace engine {

namespace {
bool ParseArg(ArgKind kind, std::string_view text, MethodArg& out) {
    const char* b = text.data();
    const char* e = text.data() + text.size();
    switch (kind) {
        case ArgKind::None:
            out = {};
            return true;
        case ArgKind::String:
            out = std::string(text);
            return true;
        case ArgKind::Int: {
            int v = 0;
            auto r = std::from_chars(b, e, v);
            if (r.ec != std::errc() || r.ptr != e) return false;
            out = v;
            return true;
        }
        case ArgKind::Float: {
            float v = 0;
            auto r = std::from_chars(b, e, v);
            if (r.ec != std::errc() || r.ptr != e) return false;
            out = v;
            return true;
        }
        case ArgKind::Bool: {
            std::string lower(text);
            for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
            if (lower != "true" && lower != "false") return false;
            out = lower == "true";
            return true;
        }
    }
    return false;
}

// The overload that takes the text best: as text, then parsed, then dropped; a message
// without text goes to a method without an argument first.
const MethodInfo* Choose(const std::vector<const MethodInfo*>& candidates, std::string_view text,
                         MethodArg& arg) {
    auto find = [&](ArgKind k) -> const MethodInfo* {
        for (auto* m : candidates)
            if (m->arg == k) return m;
        return nullptr;
    };
    static constexpr ArgKind withText[] = {ArgKind::String, ArgKind::Int, ArgKind::Float, ArgKind::Bool,
                                           ArgKind::None};
    static constexpr ArgKind withoutText[] = {ArgKind::None, ArgKind::String};
    auto order = text.empty() ? std::span<const ArgKind>(withoutText) : std::span<const ArgKind>(withText);
    for (ArgKind k : order)
        if (const MethodInfo* m = find(k); m && ParseArg(k, text, arg)) return m;
    return nullptr;
}
}  // namespace

bool GameObject::SendMessage(std::string_view method, std::string_view text) {
    Logger& log = Runtime::Current().log();
    bool received = false;
    // Messages do not reach deactivated objects.
    if (!live_ || activeInHierarchy_) {
        // A receiver may add or destroy components.
        std::vector<Ref<Component>> targets;
        targets.reserve(components_.size());
        for (auto& c : components_) targets.emplace_back(c.get());
        for (auto& r : targets) {
            Component* c = r.get();
            if (!c) continue;
            auto candidates = Reflection::FindMethods(c->GetType(), method);
            if (candidates.empty()) continue;
            MethodArg arg;
            const MethodInfo* m = Choose(candidates, text, arg);
            if (!m) {
                log.Error("SendMessage " + std::string(method) + ": " + c->GetType().name + "." +
                          std::string(method) + " cannot take '" + std::string(text) + "'");
                continue;
            }
            received = true;
            // Named before the call: the receiver may destroy itself or this object.
            const std::string origin = c->GetType().name + "." + std::string(method) + " on '" + name + "'";
            Guard(origin, [&] { m->invoke(c, arg); });
        }
    }
    if (!received) log.Warning("SendMessage " + std::string(method) + " has no receiver!");
    return received;
}

bool SendMessage(std::string_view objectName, std::string_view method, std::string_view text) {
    GameObject* go = GameObject::Find(objectName);
    if (!go) {
        Runtime::Current().log().Warning("SendMessage: object " + std::string(objectName) + " not found!");
        return false;
    }
    return go->SendMessage(method, text);
}

}  // namespace engine

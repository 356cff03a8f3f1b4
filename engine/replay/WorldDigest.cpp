/*
 * Reduces a running world to hashes that can be compared, and turns the differing parts back into
 * text. Objects gives each active, non-template object a key built from its path and its rank
 * among equal paths, while PathOf repeats that ranking to print a readable path. Transforms folds
 * the same objects into one streaming hash without keys. Both depend on the order of
 * world.objects(), so two runs match only if that order does too. Store, Same and Describe do the
 * comparable work for preference rows.
 */
#include "engine/replay/WorldDigest.h"

// The streaming state on the stack: its layout is part of the header.
#define XXH_STATIC_LINKING_ONLY
#include <xxhash.h>

#include <cstring>
#include <sstream>
#include <unordered_map>

#include "engine/core/GameObject.h"
#include "engine/core/Runtime.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"

namespace engine {

namespace {

std::uint64_t PathHash(const GameObject* go) {
    // Root first, so that the hash is that of the path text.
    const Transform* chain[64];
    // The walk stops after 64 levels, so in a deeper hierarchy the names nearest the root do not
    // enter the hash.
    int depth = 0;
    for (const Transform* t = go->transform(); t && depth < 64; t = t->parent()) chain[depth++] = t;
    std::uint64_t h = 0;
    for (int i = depth - 1; i >= 0; --i) {
        const std::string& name = chain[i]->gameObject()->name;
        // Each name is hashed with the result so far as its seed, which makes the order of levels
        // count: A/B and B/A differ.
        h = XXH3_64bits_withSeed(name.data(), name.size(), h ^ 0x2F);
    }
    return h;
}

std::uint64_t TransformHash(const GameObject* go) {
    const Transform* t = go->transform();
    const Vector3 p = t->localPosition(), s = t->localScale();
    const Quaternion r = t->localRotation();
    // Ten floats leave no padding, so only real values reach the hash. It works on bits: 0 and -0
    // give different results.
    const float values[10] = {p.x, p.y, p.z, r.x, r.y, r.z, r.w, s.x, s.y, s.z};
    return XXH3_64bits(values, sizeof values);
}

std::uint64_t Key(std::uint64_t path, std::uint32_t ordinal) {
    return ordinal == 0 ? path : XXH3_64bits_withSeed(&ordinal, sizeof ordinal, path);
}

std::string Path(const GameObject* go) {
    std::string path = go->name;
    for (const Transform* t = go->transform()->parent(); t; t = t->parent())
        path = t->gameObject()->name + "/" + path;
    return path;
}

}  // namespace

void WorldDigest::Objects(World& world, std::vector<Object>& out) {
    out.clear();
    std::unordered_map<std::uint64_t, std::uint32_t> seen;
    seen.reserve(world.objects().size());
    for (GameObject* go : world.objects()) {
        if (!go->activeInHierarchy() || go->isTemplate()) continue;
        const std::uint64_t path = PathHash(go);
        // A new path starts at 0 and the increment comes after the read, so three objects with one
        // path get 0, 1 and 2.
        const std::uint32_t ordinal = seen[path]++;
        out.push_back({Key(path, ordinal), TransformHash(go), go});
    }
}

std::uint64_t WorldDigest::Transforms(const World& world) {
    XXH3_state_t state;
    XXH3_64bits_reset(&state);
    for (const GameObject* go : world.objects()) {
        // Must skip the same objects as Objects(), or the two would describe different sets.
        if (!go->activeInHierarchy() || go->isTemplate()) continue;
        const Transform* t = go->transform();
        const Vector3 p = t->localPosition(), s = t->localScale();
        const Quaternion r = t->localRotation();
        const float values[10] = {p.x, p.y, p.z, r.x, r.y, r.z, r.w, s.x, s.y, s.z};
        XXH3_64bits_update(&state, values, sizeof values);
    }
    return XXH3_64bits_digest(&state);
}

std::string WorldDigest::PathOf(const World& world, const GameObject* object) {
    const std::uint64_t path = PathHash(object);
    std::uint32_t ordinal = 0;
    for (const GameObject* go : world.objects()) {
        if (go == object) break;
        // Counts only what Objects() would list, which keeps this ordinal equal to the one in the
        // key.
        if (go->activeInHierarchy() && !go->isTemplate() && PathHash(go) == path) ++ordinal;
    }
    std::string text = Path(object);
    if (ordinal > 0) text += "#" + std::to_string(ordinal);
    return text;
}

std::string WorldDigest::DescribeTransform(const GameObject* object) {
    const Transform* t = object->transform();
    const Vector3 p = t->localPosition(), s = t->localScale();
    const Quaternion r = t->localRotation();
    std::ostringstream o;
    o.precision(9);
    o << "position (" << p.x << ", " << p.y << ", " << p.z << "), rotation (" << r.x << ", " << r.y << ", "
      << r.z << ", " << r.w << "), scale (" << s.x << ", " << s.y << ", " << s.z << ")";
    return o.str();
}

std::vector<PrefsEntry> WorldDigest::Store(Runtime& runtime) {
    // A row that does not fit its type is left out: the game reads it as absent.
    std::vector<std::string> malformed;
    return runtime.prefs().Dump(&malformed);
}

bool WorldDigest::Same(const PrefsValue& a, const PrefsValue& b) {
    // Must come first: std::get on b below throws if b holds another type.
    if (a.index() != b.index()) return false;
    if (auto* fa = std::get_if<float>(&a)) {
        const float fb = std::get<float>(b);
        return std::memcmp(fa, &fb, sizeof fb) == 0;
    }
    return a == b;
}

std::string WorldDigest::Describe(const PrefsValue& value) {
    if (auto* s = std::get_if<std::string>(&value)) return "string '" + *s + "'";
    if (auto* i = std::get_if<std::int32_t>(&value)) return "int " + std::to_string(*i);
    std::ostringstream o;
    // Nine significant digits tell neighbouring floats apart: 0.1f prints as 0.100000001.
    o.precision(9);
    o << "float " << std::get<float>(value);
    return o.str();
}

}  // namespace engine

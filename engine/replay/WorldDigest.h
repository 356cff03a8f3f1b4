#pragma once
// What a replay compares at a digest: every active object of the world, known by its path
// among the active objects ("Canvas/Panel/Start", the third object of the same path as
// "...#2"), with a hash of its transform; and every row of the preferences store.

#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/PrefsStore.h"

namespace engine {

class GameObject;
class Runtime;
class World;

class WorldDigest {
public:
    struct Object {
        std::uint64_t key;
        std::uint64_t transform;
        GameObject* object;
    };

    // The active objects in the world's order.
    static void Objects(World& world, std::vector<Object>& out);
    // One hash of the transforms of the active objects, in the world's order: cheap enough
    // for every frame, so that a replay finds the first frame that differs.
    static std::uint64_t Transforms(const World& world);
    // The path the key of an object of Objects() stands for ("A/B/C", "#k" for the k-th
    // object after the first with the same path).
    static std::string PathOf(const World& world, const GameObject* object);
    // The object's local position, rotation and scale, for a message.
    static std::string DescribeTransform(const GameObject* object);
    // Every row of the runtime's store, sorted by key.
    static std::vector<PrefsEntry> Store(Runtime& runtime);
    // Equal types and values, a float by its bits (a NaN equals itself).
    static bool Same(const PrefsValue& a, const PrefsValue& b);
    // "int 500", "string 'abc'", "float 0.5".
    static std::string Describe(const PrefsValue& value);
};

}  // namespace engine

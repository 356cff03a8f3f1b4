#pragma once
// A keyframed clip: curves of transform and colour channels on the animator's object
// or a child (by path), sampled with linear interpolation, and events at times.

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "engine/anim/AnimationEvent.h"

namespace engine {

// What a curve drives.
enum class AnimatedProperty { LocalPosition, LocalScale, LocalEulerAngles, Color };

struct AnimationBinding {
    std::string path;  // "" the animator's own object, else a child path ("Body/Arm")
    AnimatedProperty property;
    bool operator==(const AnimationBinding&) const = default;
};

class AnimationClip {
public:
    struct Key {
        float time;
        float value;
    };
    // One channel (x, y, z or r, g, b, a) of one bound property.
    struct Curve {
        int binding;            // index into the controller's bindings
        int channel;            // 0…3
        std::vector<Key> keys;  // by time
        float Sample(float t) const;
    };

    std::string name;
    float length = 0;
    bool loop = false;
    std::vector<Curve> curves;
    std::vector<AnimationEvent> events;  // by time

    // Reads a clip; bindings are added to (and indexed in) `bindings`. Throws
    // std::runtime_error saying what is wrong (the caller adds where).
    static AnimationClip FromJson(const nlohmann::ordered_json& j, std::vector<AnimationBinding>& bindings);
};

}  // namespace engine

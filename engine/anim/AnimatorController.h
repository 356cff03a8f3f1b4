#pragma once
// An animator's state machine as data: parameters, states playing clips, transitions
// with conditions, the default state. A resource: "<path>.controller.json", e.g.
//
//   {"parameters": [{"name": "Hit", "type": "Trigger"}, {"name": "Speed", "type": "Float", "default": 1}],
//    "clips": [{"name": "Idle", "loop": true, "curves": [{"path": "", "property": "localScale",
//               "keys": [{"time": 0, "value": [1, 1, 1]}, {"time": 0.5, "value": [1.1, 1.1, 1.1]}]}],
//               "events": [{"time": 0.5, "function": "OnPeak", "string": "up"}]}],
//    "states": [{"name": "Idle", "clip": "Idle"}, {"name": "Hit", "clip": "Hit", "speed": 2}],
//    "defaultState": "Idle",
//    "transitions": [{"from": "Any", "to": "Hit", "conditions": [{"parameter": "Hit", "mode": "If"}]},
//                    {"from": "Hit", "to": "Idle", "hasExitTime": true, "exitTime": 1, "duration": 0.1}]}
//
// Condition modes: If / IfNot (bool or trigger), Greater / Less (float or int, against
// "threshold"), Equals / NotEqual (int). "from": "Any" is a transition from every state.

#include <filesystem>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/anim/AnimationClip.h"
#include "engine/core/EnumNames.h"

namespace engine {

class ResourceStore;

enum class AnimatorParameterType { Float, Int, Bool, Trigger };
VESKO_ENUM(AnimatorParameterType, Float, Int, Bool, Trigger)

enum class AnimatorConditionMode { If, IfNot, Greater, Less, Equals, NotEqual };
VESKO_ENUM(AnimatorConditionMode, If, IfNot, Greater, Less, Equals, NotEqual)

class AnimatorController {
public:
    struct Parameter {
        std::string name;
        AnimatorParameterType type = AnimatorParameterType::Float;
        float defaultFloat = 0;
        int defaultInt = 0;
        bool defaultBool = false;
    };
    struct State {
        std::string name;
        int clip = -1;  // -1: an empty state (lasts one second, animates nothing)
        float speed = 1;
    };
    struct Condition {
        int parameter;
        AnimatorConditionMode mode;
        float threshold = 0;
    };
    struct Transition {
        int from = -1;  // -1: any state
        int to = 0;
        std::vector<Condition> conditions;
        bool hasExitTime = false;
        float exitTime = 1;               // normalised time of the source state
        float duration = 0;               // seconds of cross-fade
        float offset = 0;                 // normalised time the destination starts at
        bool canTransitionToSelf = true;  // any-state transitions only
    };

    std::string name;
    std::vector<Parameter> parameters;
    std::vector<AnimationBinding> bindings;
    std::vector<AnimationClip> clips;
    std::vector<State> states;
    std::vector<Transition> transitions;  // any-state ones first, then in data order
    int defaultState = 0;

    int FindParameter(std::string_view name) const;
    int FindState(std::string_view name) const;
    // Length of one play of a state at speed 1 (an empty state counts one second).
    float StateLength(int state) const;
    bool StateLoops(int state) const;

    // Throws std::runtime_error naming `label` and what is wrong.
    static std::shared_ptr<AnimatorController> FromJson(const nlohmann::ordered_json& j,
                                                        const std::string& label);
    // The resource loader of ".controller.json" files; added to a store once.
    static void RegisterLoader(ResourceStore& store);
};

}  // namespace engine

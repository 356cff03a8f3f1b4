#pragma once
// Where an animator stands in its current state.

#include <string>

namespace engine {

struct AnimatorStateInfo {
    std::string name;
    // Loops played so far plus the fraction of the current one (1 = one full play).
    float normalizedTime = 0;
    float length = 0;  // seconds of one play of the clip at speed 1
    float speed = 1;
    bool loop = false;
    bool IsName(const std::string& n) const { return name == n; }
};

}  // namespace engine

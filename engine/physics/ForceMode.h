#pragma once
// How Rigidbody::AddForce and AddTorque read their vector.

namespace engine {

enum class ForceMode {
    Force = 0,           // a force (N) acting over the next physics step; divided by the mass
    Impulse = 1,         // an instant change of momentum (N·s); divided by the mass
    VelocityChange = 2,  // an instant change of velocity; ignores the mass
    Acceleration = 5,    // an acceleration acting over the next physics step; ignores the mass
};

}  // namespace engine

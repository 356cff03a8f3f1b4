#pragma once
// The physics scene as game code reaches it: gravity, the layer collision matrix and
// ray casts, all on the current runtime's physics world.

#include <cstdint>
#include <limits>
#include <vector>

#include "engine/core/MathTypes.h"
#include "engine/physics/RaycastHit.h"

namespace engine {

// Whether a query reports trigger colliders.
enum class QueryTriggerInteraction { UseGlobal = 0, Ignore = 1, Collide = 2 };

namespace Physics {

inline constexpr int kIgnoreRaycastLayer = 1 << 2;
inline constexpr int kDefaultRaycastLayers = ~kIgnoreRaycastLayer;
inline constexpr int kAllLayers = ~0;
inline constexpr float kInfinity = std::numeric_limits<float>::infinity();
// Rays are cut at this length: the casts work in single precision.
inline constexpr float kMaxRayLength = 1.0e4f;

Vector3 gravity();
void SetGravity(Vector3 g);

// Whether queries report triggers when they say UseGlobal (true by default).
bool queriesHitTriggers();
void SetQueriesHitTriggers(bool value);

// Turns collisions (and trigger reports) between two layers off or back on for the rest
// of the process; the project settings give the starting matrix.
void IgnoreLayerCollision(int layer1, int layer2, bool ignore = true);
bool GetIgnoreLayerCollision(int layer1, int layer2);

// The closest collider on the ray within maxDistance whose layer is in layerMask.
bool Raycast(Vector3 origin, Vector3 direction, float maxDistance = kInfinity,
             int layerMask = kDefaultRaycastLayers, RaycastHit* hit = nullptr,
             QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal);
bool Raycast(Vector3 origin, Vector3 direction, RaycastHit* hit, float maxDistance = kInfinity,
             int layerMask = kDefaultRaycastLayers,
             QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal);
// Every collider on the ray, nearest first.
std::vector<RaycastHit> RaycastAll(Vector3 origin, Vector3 direction, float maxDistance = kInfinity,
                                   int layerMask = kDefaultRaycastLayers,
                                   QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal);

// Pushes transform changes made since the last step into the simulation now (queries
// do this themselves).
void SyncTransforms();

}  // namespace Physics
}  // namespace engine

#pragma once
// A particle effect (a hit spark, an upgrade flash): emits particles at a rate and in
// bursts from a cone along its object's forward axis, moves and ages them, and hands
// the renderer the live ones as (position, size, colour). The simulation is
// deterministic: the same seed and frame times give the same particles.

#include <cstdint>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/EnumNames.h"
#include "engine/core/MathTypes.h"
#include "engine/fx/ParticleBurst.h"

namespace engine {

enum class ParticleSystemSimulationSpace { Local, World };
VESKO_ENUM(ParticleSystemSimulationSpace, Local, World)
enum class ParticleSystemStopBehavior { StopEmittingAndClear, StopEmitting };
VESKO_ENUM(ParticleSystemStopBehavior, StopEmittingAndClear, StopEmitting)
// What happens to the object once a non-looping system has finished.
enum class ParticleSystemStopAction { None, Disable, Destroy };
VESKO_ENUM(ParticleSystemStopAction, None, Disable, Destroy)

class ParticleSystem : public Component {
    VESKO_TYPE(ParticleSystem, Component)
public:
    static void Reflect(TypeBuilder<ParticleSystem>& t);

    // A live particle as the renderer draws it: position in world space.
    struct Particle {
        Vector3 position;
        float size;
        Color color;
    };

    float duration = 5;  // seconds of one emission cycle
    bool loop = true;
    bool playOnAwake = true;  // plays whenever the object becomes active
    float startDelay = 0;
    float startLifetime = 5;
    float startSpeed = 5;
    float startSize = 1;
    Color startColor = Color::white();
    // When not empty, each particle takes one of these (drawn at its birth) instead of
    // startColor: confetti, sparks of several tints.
    std::vector<Color> startColors;
    // The particles' alpha at the end of their life (fading linearly); 1 keeps it.
    float endAlpha = 1;
    // The particles' size at the end of their life as a share of startSize (linear).
    float endSizeScale = 1;
    float gravityModifier = 0;
    int maxParticles = 1000;
    ParticleSystemSimulationSpace simulationSpace = ParticleSystemSimulationSpace::Local;
    bool useUnscaledTime = false;
    float rateOverTime = 10;  // particles per second
    std::vector<ParticleBurst> bursts;
    float shapeAngle = 25;  // degrees off the forward axis
    float shapeRadius = 1;  // of the disc the particles start on
    uint32_t randomSeed = 1;
    ParticleSystemStopAction stopAction = ParticleSystemStopAction::None;

    // Starts (from the beginning) or resumes a paused system.
    void Play();
    void Stop(ParticleSystemStopBehavior behavior = ParticleSystemStopBehavior::StopEmitting);
    void Pause();
    void Clear();
    // Emits at once, playing or not.
    void Emit(int count);
    // Moves the simulation on by t seconds now (from the start with restart).
    void Simulate(float t, bool restart = false);

    // Emitting, or stopped with particles still alive; not while paused.
    bool isPlaying() const { return playing_ && !paused_; }
    bool isEmitting() const { return playing_ && emitting_ && !paused_; }
    bool isPaused() const { return paused_; }
    bool isStopped() const { return !playing_ && !paused_; }
    bool IsAlive() const { return playing_ && (emitting_ || !particles_.empty()); }
    int particleCount() const { return static_cast<int>(particles_.size()); }
    // Seconds into the current emission cycle.
    float time() const { return static_cast<float>(time_); }
    std::vector<Particle> Particles() const;

    void OnEnable() override;
    void Update() override;

private:
    struct State {
        Vector3 position, velocity;  // in the simulation space
        float age, lifetime;
        Color color;
    };
    void Restart();
    void Step(double dt);
    // Emits what falls due between cycle times from and to; `tail` is the part of the
    // step after `to`, which particles emitted here have already lived through.
    void Emission(double from, double to, double tail);
    void Spawn(int count, double age = 0);
    void Advance(State& p, float dt, Vector3 gravity) const;
    // In the simulation space.
    Vector3 Gravity() const;
    float Random();
    void Finish();

    std::vector<State> particles_;
    bool playing_ = false;
    bool emitting_ = false;
    bool paused_ = false;
    bool cycleFresh_ = false;  // at the very start of a cycle: bursts at 0 are due
    double time_ = 0;
    double delayLeft_ = 0;
    double rateCarry_ = 0;
    uint32_t rng_ = 1;
};

}  // namespace engine

/*
 * Runs a particle effect and reports its live particles in world space. Update passes each frame's
 * time to Step, which uses up the start delay, ages what is alive, then walks the emission cycle
 * through Emission and Spawn. New particles are born with the age they have reached by the end of
 * the step, so births are spread within a frame. Once emission has ended and no particles remain,
 * Step calls Finish for the stop action.
 */
#include "engine/fx/ParticleSystem.h"

#include <algorithm>
#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/core/Reflect.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"

namespace engine {

VESKO_REGISTER(ParticleSystem);

void ParticleSystem::Reflect(TypeBuilder<ParticleSystem>& t) {
    t.Field("duration", &ParticleSystem::duration)
        .Field("loop", &ParticleSystem::loop)
        .Field("playOnAwake", &ParticleSystem::playOnAwake)
        .Field("startDelay", &ParticleSystem::startDelay)
        .Field("startLifetime", &ParticleSystem::startLifetime)
        .Field("startSpeed", &ParticleSystem::startSpeed)
        .Field("startSize", &ParticleSystem::startSize)
        .Field("startColor", &ParticleSystem::startColor)
        .Field("startColors", &ParticleSystem::startColors)
        .Field("endAlpha", &ParticleSystem::endAlpha)
        .Field("endSizeScale", &ParticleSystem::endSizeScale)
        .Field("gravityModifier", &ParticleSystem::gravityModifier)
        .Field("maxParticles", &ParticleSystem::maxParticles)
        .Field("simulationSpace", &ParticleSystem::simulationSpace)
        .Field("useUnscaledTime", &ParticleSystem::useUnscaledTime)
        .Field("rateOverTime", &ParticleSystem::rateOverTime)
        .Field("bursts", &ParticleSystem::bursts)
        .Field("shapeAngle", &ParticleSystem::shapeAngle)
        .Field("shapeRadius", &ParticleSystem::shapeRadius)
        .Field("randomSeed", &ParticleSystem::randomSeed)
        .Field("stopAction", &ParticleSystem::stopAction);
}

namespace {
constexpr float kPi = 3.14159265358979323846f;
const Vector3 kGravity{0, -9.81f, 0};
}  // namespace

void ParticleSystem::OnEnable() {
    if (playOnAwake) Play();
}

void ParticleSystem::Restart() {
    particles_.clear();
    time_ = 0;
    delayLeft_ = std::max(0.f, startDelay);
    rateCarry_ = 0;
    // Reseeding makes each run repeat the same draws. Zero is replaced because xorshift maps zero
    // to itself and would stay there.
    rng_ = randomSeed ? randomSeed : 0x9E3779B9u;
    playing_ = true;
    emitting_ = true;
    paused_ = false;
    // Makes bursts at time 0 due, since Emission's range otherwise leaves out its start.
    cycleFresh_ = true;
}

void ParticleSystem::Play() {
    if (paused_) {
        paused_ = false;
        return;
    }
    // A stopped system whose last particles are still alive is not emitting, so it goes on to
    // Restart, which clears them.
    if (isEmitting()) return;
    Restart();
}

void ParticleSystem::Stop(ParticleSystemStopBehavior behavior) {
    emitting_ = false;
    paused_ = false;
    if (behavior == ParticleSystemStopBehavior::StopEmittingAndClear) particles_.clear();
    if (particles_.empty()) playing_ = false;
}

void ParticleSystem::Pause() {
    if (playing_) paused_ = true;
}

void ParticleSystem::Clear() {
    particles_.clear();
}

void ParticleSystem::Emit(int count) {
    if (count <= 0) return;
    if (!playing_) {
        // Emitted particles live out their lives even on a stopped system.
        playing_ = true;
        // Keeps Step out of the cycle: it ages these particles, then calls Finish, stop action
        // included.
        emitting_ = false;
    }
    Spawn(count);
}

void ParticleSystem::Simulate(float t, bool restart) {
    if (restart) Restart();
    if (!playing_) Restart();
    // Read after Restart, which clears the pause, so a restarted system runs on while a paused one
    // stays paused.
    bool wasPaused = paused_;
    paused_ = false;
    Step(std::max(0.f, t));
    paused_ = wasPaused;
}

void ParticleSystem::Update() {
    if (!playing_ || paused_) return;
    Step(useUnscaledTime ? Time::unscaledDeltaTime() : Time::deltaTime());
}

float ParticleSystem::Random() {
    // xorshift32: small, fast and the same everywhere.
    rng_ ^= rng_ << 13;
    rng_ ^= rng_ >> 17;
    rng_ ^= rng_ << 5;
    // The top 24 bits fit a float exactly, so the result stays below 1.
    return static_cast<float>(rng_ >> 8) / static_cast<float>(1u << 24);
}

void ParticleSystem::Advance(State& p, float dt, Vector3 gravity) const {
    p.age += dt;
    p.velocity += gravity * dt;
    p.position += p.velocity * dt;
}

void ParticleSystem::Spawn(int count, double age) {
    count = std::min(count, std::max(0, maxParticles - particleCount()));
    const Transform* t = transform();
    const bool world = simulationSpace == ParticleSystemSimulationSpace::World;
    const float angle = std::clamp(shapeAngle, 0.f, 90.f) * kDeg2Rad;
    for (int i = 0; i < count; ++i) {
        // A point on the disc, and a direction leaning out by the same fraction of the cone.
        float u = Random(), v = Random();
        // The square root spreads points evenly by area: u = 0.25 gives r = 0.5, the circle
        // holding a quarter of the disc.
        float r = std::sqrt(u), phi = 2 * kPi * v;
        float c = std::cos(phi), s = std::sin(phi);
        Vector3 pos{r * shapeRadius * c, r * shapeRadius * s, 0};
        float lean = r * angle;
        Vector3 dir{std::sin(lean) * c, std::sin(lean) * s, std::cos(lean)};
        Color colour = startColor;
        if (!startColors.empty()) {
            size_t k = static_cast<size_t>(Random() * static_cast<float>(startColors.size()));
            colour = startColors[std::min(k, startColors.size() - 1)];
        }
        State p{pos, dir * startSpeed, 0, std::max(startLifetime, 1e-4f), colour};
        // World particles are converted once, at birth, so the object can move without dragging
        // them; local ones are converted in Particles.
        if (world) {
            p.position = t->TransformPoint(pos);
            p.velocity = t->TransformDirection(dir) * startSpeed;
        }
        if (age > 0) Advance(p, static_cast<float>(age), Gravity());
        // A step can outlast a short life; such a particle is not stored.
        if (p.age < p.lifetime) particles_.push_back(p);
    }
}

void ParticleSystem::Emission(double from, double to, double tail) {
    // Bursts whose moments fall in (from, to], or [from, to] at the start of a cycle.
    for (const ParticleBurst& b : bursts)
        for (int c = 0; c < std::max(1, b.cycles); ++c) {
            double at = b.time + c * static_cast<double>(std::max(0.f, b.interval));
            if ((at > from || (cycleFresh_ && at >= from)) && at <= to) Spawn(b.count, to - at + tail);
        }
    // Cleared before the early return below, because Step keeps looping while it is set.
    cycleFresh_ = false;
    // The rate's particles come out each as the running count passes a whole number.
    const double rate = std::max(0.f, rateOverTime);
    if (rate <= 0) return;
    // At rate 10, a step from 0 to 0.25 takes the count from 0 to 2.5: particles fall due at 0.1
    // and 0.2, aged 0.15 and 0.05, and 0.5 is carried over.
    double carry = rateCarry_;
    rateCarry_ += rate * (to - from);
    for (double k = std::floor(carry) + 1; k <= rateCarry_; ++k)
        Spawn(1, to - (from + (k - carry) / rate) + tail);
    rateCarry_ -= std::floor(rateCarry_);
}

void ParticleSystem::Step(double dt) {
    if (delayLeft_ > 0) {
        delayLeft_ -= dt;
        if (delayLeft_ > 0) return;
        // The step's remainder after the delay: 0.1 to wait and a step of 0.25 leave 0.15.
        dt = -delayLeft_;
        delayLeft_ = 0;
    }
    // Age and move what is alive.
    const Vector3 g = Gravity();
    const float fdt = static_cast<float>(dt);
    // Done before emission, because new particles arrive already aged and would otherwise move
    // twice.
    std::erase_if(particles_, [&](State& p) {
        Advance(p, fdt, g);
        return p.age >= p.lifetime;
    });
    // Emit along the cycle, wrapping a looping one.
    double left = dt;
    // A fresh cycle runs even with no time left, so bursts at 0 fire on a zero-length step.
    // Looping with duration 1, time 0.9 and a step of 0.25, the first pass has a tail of 0.15 and
    // the second covers 0 to 0.15.
    while (emitting_ && (left > 0 || cycleFresh_)) {
        double cycle = std::max(0.f, duration);
        double end = std::min(time_ + left, cycle);
        Emission(time_, end, left - (end - time_));
        left -= end - time_;
        time_ = end;
        if (time_ >= cycle) {
            // A zero duration ends after one pass even when looping, since wrapping would use up
            // no time.
            if (loop && cycle > 0) {
                time_ = 0;
                cycleFresh_ = true;
                if (left <= 0) break;  // the next cycle's start waits for the next step
            } else {
                emitting_ = false;
            }
        }
    }
    if (!emitting_ && particles_.empty() && playing_) Finish();
}

Vector3 ParticleSystem::Gravity() const {
    Vector3 g = kGravity * gravityModifier;
    // Local velocities turn with the object, so world gravity is rotated back into its frame.
    if (simulationSpace == ParticleSystemSimulationSpace::Local)
        g = Quaternion::Inverse(transform()->rotation().normalized()) * g;
    return g;
}

void ParticleSystem::Finish() {
    playing_ = false;
    switch (stopAction) {
        case ParticleSystemStopAction::None:
            break;
        case ParticleSystemStopAction::Disable:
            gameObject()->SetActive(false);
            break;
        case ParticleSystemStopAction::Destroy:
            Destroy(gameObject());
            break;
    }
}

std::vector<ParticleSystem::Particle> ParticleSystem::Particles() const {
    std::vector<Particle> out;
    out.reserve(particles_.size());
    const Transform* t = transform();
    const bool local = simulationSpace == ParticleSystemSimulationSpace::Local;
    for (const State& p : particles_) {
        const float life = std::clamp(p.age / p.lifetime, 0.f, 1.f);
        Color c = p.color;
        // Linear from 1 to endAlpha: with endAlpha 0, a quarter of the life leaves 0.75 of the
        // alpha.
        c.a *= 1 + (endAlpha - 1) * life;
        const float size = startSize * (1 + (endSizeScale - 1) * life);
        out.push_back({local ? t->TransformPoint(p.position) : p.position, size, c});
    }
    return out;
}

void ParticleBurst::Reflect(TypeBuilder<ParticleBurst>& t) {
    t.Field("time", &ParticleBurst::time)
        .Field("count", &ParticleBurst::count)
        .Field("cycles", &ParticleBurst::cycles)
        .Field("interval", &ParticleBurst::interval);
}

}  // namespace engine

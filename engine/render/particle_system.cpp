/*
 * Runs a pool of particles on the CPU: play() starts a cycle with a burst, simulate() adds the
 * steady stream, then moves, ages and removes particles. All births go through emit(), which
 * enforces maxParticles, and spawn(), which rolls the starting values from the system's own
 * generator. The drawing helpers derive colour, size and world position from a particle's age and
 * the current settings, so nothing drawn is stored back.
 */
#include "engine/render/particle_system.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "engine/core/game_object.h"
#include "engine/core/time.h"
#include "engine/render/component_registry.h"

namespace engine {
namespace {
using Registry = ComponentRegistry<ParticleSystem>;
// Goes up by one per awake(), so systems waking in the same order get the same seeds on each run.
std::uint32_t g_seed = 12345;
}  // namespace

ParticleSystem::~ParticleSystem() {
    Registry::remove(this);
}
void ParticleSystem::onEnable() {
    Registry::add(this);
}
void ParticleSystem::onDisable() {
    Registry::remove(this);
}
const std::vector<ParticleSystem*>& ParticleSystem::all() {
    return Registry::all();
}

void ParticleSystem::awake() {
    // Own generator: effects never draw from the game's random sequence.
    _rng.seed(g_seed++);
    if (playOnAwake) play();
}

// Restarts the cycle without clearing: particles still alive stay and count towards maxParticles,
// which can shorten the new burst.
void ParticleSystem::play() {
    _playing = true;
    _emitting = true;
    _time = 0;
    _emitDebt = 0;
    emit(burstCount);
}

void ParticleSystem::stop(bool clearParticles) {
    _emitting = false;
    _playing = false;
    if (clearParticles) _particles.clear();
}

float ParticleSystem::pick(Vec2 range) {
    // An equal or reversed range yields its first value and takes nothing from the generator; the
    // distribution needs min <= max.
    if (range.y <= range.x) return range.x;
    return std::uniform_real_distribution<float>(range.x, range.y)(_rng);
}

void ParticleSystem::emit(int count) {
    for (int i = 0; i < count && int(_particles.size()) < maxParticles; ++i) spawn();
}

void ParticleSystem::spawn() {
    constexpr float kPi = std::numbers::pi_v<float>;
    std::uniform_real_distribution<float> u01(0.0f, 1.0f);
    Vec3 dir{0, 1, 0}, pos{0};
    switch (shape) {
        case ParticleShape::Sphere:
        case ParticleShape::Hemisphere: {
            // An evenly spread height gives directions spread evenly over the sphere's surface;
            // picking the polar angle evenly would crowd the poles.
            const float z = shape == ParticleShape::Sphere ? u01(_rng) * 2 - 1 : u01(_rng);
            const float th = u01(_rng) * 2 * kPi;
            const float r = std::sqrt(std::max(0.0f, 1 - z * z));
            dir = {r * std::cos(th), z, r * std::sin(th)};
            // The cube root fills the volume evenly: half the radius encloses 1/8 of the volume,
            // and cbrt(1/8) = 0.5.
            pos = dir * shapeRadius * std::cbrt(u01(_rng));
            break;
        }
        case ParticleShape::Cone: {
            const float th = u01(_rng) * 2 * kPi;
            const float a = glm::radians(coneAngle) * std::sqrt(u01(_rng));
            dir = {std::sin(a) * std::cos(th), std::cos(a), std::sin(a) * std::sin(th)};
            // Square root for an even spread over the disc. The base point shares th with the
            // direction, so particles fly outwards from the axis.
            const float rr = shapeRadius * std::sqrt(u01(_rng));
            pos = {rr * std::cos(th), 0, rr * std::sin(th)};
            break;
        }
        case ParticleShape::Circle: {
            const float th = u01(_rng) * 2 * kPi;
            dir = {std::cos(th), 0, std::sin(th)};
            pos = dir * shapeRadius * std::sqrt(u01(_rng));
            break;
        }
    }
    Particle p;
    p.velocity = dir * pick(startSpeed);
    p.position = pos;
    // World particles are converted once, at birth, so moving the object later leaves them behind;
    // local ones stay in its frame and follow it.
    if (simulationSpace == SimulationSpace::World) {
        p.position = transform().transformPoint(pos);
        p.velocity = transform().transformDirection(p.velocity);
    }
    // The lower bound keeps the divisions by lifetime in colorOf() and sizeOf() finite.
    p.lifetime = std::max(0.01f, pick(startLifetime));
    p.size = pick(startSize);
    p.rotation = pick(startRotation);
    p.angularVelocity = pick(rotationSpeed);
    if (!startColors.empty())
        p.startColor = startColors[std::uniform_int_distribution<std::size_t>(
            0, startColors.size() - 1)(_rng)];
    else
        p.startColor = startColor;
    p.phase = u01(_rng) * 2 * kPi;
    _particles.push_back(p);
}

void ParticleSystem::update() {
    simulate(Time::deltaTime());
}

void ParticleSystem::simulate(float dt) {
    if (dt <= 0) return;
    if (_emitting) {
        _time += dt;
        if (rateOverTime > 0) {
            // The fraction is carried over, so low rates still emit: at 10 per second and dt
            // 0.0625 the debt is 0.625, then 1.25, which emits one and keeps 0.25.
            _emitDebt += rateOverTime * dt;
            const int n = static_cast<int>(_emitDebt);
            _emitDebt -= float(n);
            emit(n);
        }
        if (_time >= duration) {
            if (loop) {
                // Keeps the overshoot so that cycles don't drift; the minimum avoids fmod by zero.
                // A step spanning several cycles still gives one burst.
                _time = std::fmod(_time, std::max(duration, 1e-3f));
                emit(burstCount);
            } else {
                _emitting = false;
            }
        }
    }
    // Gravity is world -y; in local space it is carried into the object's frame.
    Vec3 gravity{0, -9.81f * gravityModifier, 0};
    if (simulationSpace == SimulationSpace::Local)
        gravity = transform().inverseTransformDirection(gravity);
    // Drag 2 with dt 0.1 keeps 0.8 of the velocity. Without the clamp at 0, a large drag or a long
    // step would reverse the motion.
    const float keep = std::max(0.0f, 1.0f - drag * dt);
    for (auto& p : _particles) {
        p.age += dt;
        p.velocity = (p.velocity + gravity * dt) * keep;
        p.position += p.velocity * dt;
        p.rotation += p.angularVelocity * dt;
    }
    std::erase_if(_particles, [](const Particle& p) { return p.age >= p.lifetime; });
    // Checked after the removal, so isPlaying() turns false in the same step in which the last
    // particle dies.
    if (_playing && !_emitting && _particles.empty()) _playing = false;
}

Color ParticleSystem::colorOf(const Particle& p) const {
    const float t = std::clamp(p.age / p.lifetime, 0.0f, 1.0f);
    // The end colour is a multiplier: a start alpha of 0.5 with the default endColor fades to 0,
    // passing 0.25 at half life.
    const Color end{p.startColor.r * endColor.r, p.startColor.g * endColor.g,
                    p.startColor.b * endColor.b, p.startColor.a * endColor.a};
    return lerp(p.startColor, end, t);
}

float ParticleSystem::sizeOf(const Particle& p) const {
    const float t = std::clamp(p.age / p.lifetime, 0.0f, 1.0f);
    return p.size * (1.0f + (endSize - 1.0f) * t);
}

Vec3 ParticleSystem::worldPosition(const Particle& p) const {
    return simulationSpace == SimulationSpace::World ? p.position
                                                     : transform().transformPoint(p.position);
}

}  // namespace engine

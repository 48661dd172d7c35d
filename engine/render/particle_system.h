#pragma once
/// A burst or stream of small camera-facing quads, simulated on the CPU in update (so it runs
/// headless too) and drawn instanced in the transparent pass, one draw call per system.
/// Ranges are (min, max) picked uniformly per particle; angles in degrees; sizes and speeds in
/// world units (scaled by the object's scale in local space).
#include <cstdint>
#include <memory>
#include <random>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/render/material.h"

namespace engine {

enum class ParticleShape { Sphere, Hemisphere, Cone, Circle };
enum class SimulationSpace { Local, World };
/// The drawn look of one particle when the system has no textured material.
enum class ParticleLook { SoftCircle, Circle, Square, Sparkle };

struct Particle {
    Vec3 position{0};  ///< local or world, by simulation space
    Vec3 velocity{0};
    float age = 0, lifetime = 1;
    float size = 0.1f;
    float rotation = 0, angularVelocity = 0;  ///< degrees, degrees per second
    Color startColor = Color::white();
    float phase = 0;  ///< for the flutter of confetti
};

class ParticleSystem : public Component {
public:
    ~ParticleSystem() override;

    // Main
    float duration = 1.0f;  ///< seconds of emission per cycle
    bool loop = false;
    bool playOnAwake = false;
    SimulationSpace simulationSpace = SimulationSpace::World;
    int maxParticles = 1000;
    Vec2 startLifetime{0.8f, 1.2f};
    Vec2 startSpeed{2.0f, 4.0f};
    Vec2 startSize{0.08f, 0.16f};
    Vec2 startRotation{0, 0};
    Vec2 rotationSpeed{0, 0};
    Color startColor = Color::white();
    /// When not empty, each particle takes one of these at random (confetti) instead of startColor.
    std::vector<Color> startColors;
    /// Colour over life: each particle goes from its start colour to (start colour * endColor).
    Color endColor{1, 1, 1, 0};
    float endSize = 1.0f;          ///< size multiplier at the end of life
    float gravityModifier = 0.0f;  ///< times 9.81 downwards (world -y)
    float drag = 0.0f;             ///< velocity lost per second, 0..
    bool flutter = false;          ///< quads flip as they fall (confetti)

    // Emission
    int burstCount = 30;     ///< particles emitted at once when a cycle starts
    float rateOverTime = 0;  ///< particles per second during the cycle

    // Shape (in the object's local frame; the cone and hemisphere open along local +y)
    ParticleShape shape = ParticleShape::Sphere;
    float shapeRadius = 0.1f;
    float coneAngle = 25.0f;

    // Look
    ParticleLook look = ParticleLook::SoftCircle;
    std::shared_ptr<Material> material;  ///< optional: its texture and colour tint the particles
    bool additive = false;

    void play();
    /// Stops emitting; particles alive keep going unless clear is set.
    void stop(bool clear = false);
    void clear() { _particles.clear(); }
    /// Emits count particles now, whether playing or not.
    void emit(int count);
    /// True from play() until stopped, or until a non-looping cycle ended and its particles died.
    bool isPlaying() const { return _playing; }
    bool isEmitting() const { return _emitting; }
    int particleCount() const { return static_cast<int>(_particles.size()); }
    const std::vector<Particle>& particles() const { return _particles; }
    /// Advances the simulation by dt (update does this with the frame time).
    void simulate(float dt);
    void setSeed(std::uint32_t seed) { _rng.seed(seed); }

    /// Colour and size of a particle now, for drawing.
    Color colorOf(const Particle& p) const;
    float sizeOf(const Particle& p) const;
    /// Particle position in world space.
    Vec3 worldPosition(const Particle& p) const;

    static const std::vector<ParticleSystem*>& all();

protected:
    void awake() override;
    void onEnable() override;
    void onDisable() override;
    void update() override;

private:
    float pick(Vec2 range);
    void spawn();
    std::vector<Particle> _particles;
    std::mt19937 _rng;
    float _time = 0;
    float _emitDebt = 0;
    bool _playing = false;
    bool _emitting = false;
};

}  // namespace engine

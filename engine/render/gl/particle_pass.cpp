// The particle pass of the renderer: each particle system, in the scene pass's back-to-front
// order, as camera-facing quads instanced from one small buffer.
#include <algorithm>
#include <cmath>
#include <glm/gtc/type_ptr.hpp>

#include "engine/core/game_object.h"
#include "engine/render/camera.h"
#include "engine/render/gl/gl_util.h"
#include "engine/render/gl/renderer.h"
#include "engine/render/gl/shaders.h"
#include "engine/render/material.h"
#include "engine/render/particle_system.h"

namespace engine::gl {

namespace {

/// RGBA looks of particles without a texture, 64 x 64.
std::vector<std::uint8_t> particleLook(ParticleLook look) {
    constexpr int n = 64;
    // Every byte starts at 255 and only the alpha byte is written below, so a look is pure white
    // with its shape in alpha, and filtering at an edge blends no dark colour in.
    std::vector<std::uint8_t> px(n * n * 4, 255);
    for (int y = 0; y < n; ++y)
        for (int x = 0; x < n; ++x) {
            // Pixel centres mapped to -1..1: column 0 gives -0.984 and column 63 gives 0.984, so
            // the look is symmetric about its middle.
            const float u = (float(x) + 0.5f) / n * 2 - 1, v = (float(y) + 0.5f) / n * 2 - 1;
            const float r = std::sqrt(u * u + v * v);
            float a = 1;
            switch (look) {
                case ParticleLook::SoftCircle:
                    // Smoothstep of the distance to the rim: r = 0.25 gives a = 0.75, then 0.84.
                    // The corners, where r is over 1, clamp to 0.
                    a = std::clamp(1 - r, 0.0f, 1.0f), a = a * a * (3 - 2 * a);
                    break;
                case ParticleLook::Circle:
                    // One pixel is 2 / n in these units, so n * 0.5 turns the distance into
                    // pixels: alpha falls from 1 to 0 over the last pixel before r = 0.92.
                    a = std::clamp((0.92f - r) * n * 0.5f, 0.0f, 1.0f);
                    break;
                case ParticleLook::Square:
                    // Columns 2 to 61 pass (0.922 at 61, 0.953 at 62), which leaves a clear border
                    // two pixels wide for the filter to fade into.
                    a = std::max(std::abs(u), std::abs(v)) < 0.94f ? 1.0f : 0.0f;
                    break;
                // The product of |u| and |v| is near zero along the axes, which makes the arms:
                // about 0.55 at (0.5, 0), but 0 at (0.5, 0.5), where the product term alone is 7.
                case ParticleLook::Sparkle: {
                    // A four-point star with a soft core.
                    const float star =
                        std::max(0.0f, 1 - (std::abs(u) * std::abs(v) * 28 + r * 0.9f));
                    const float core = std::clamp(1 - r * 2.2f, 0.0f, 1.0f);
                    a = std::clamp(star + core, 0.0f, 1.0f);
                    break;
                }
            }
            // Adding 0.5 rounds to nearest; a stays within 0..1, so the largest value, 255.5,
            // still truncates to 255.
            px[(y * n + x) * 4 + 3] = static_cast<std::uint8_t>(a * 255 + 0.5f);
        }
    return px;
}

}  // namespace

bool Renderer::initParticles() {
    _particleProgram = program("particle", shaders::kParticleVertex, shaders::kParticleFragment);
    if (!_particleProgram) return false;
    auto L = [this](const char* n) { return glGetUniformLocation(_particleProgram, n); };
    // Filled by position: the order must match the fields of Uniforms::particle.
    _u->particle = {L("uViewProj"), L("uCameraRight"), L("uCameraUp"), L("uTint"), L("uFold")};
    glUseProgram(_particleProgram);
    glUniform1i(L("uTex"), 0);
    // The index is the enum's value, the same one drawParticles uses to pick from _looks.
    for (int i = 0; i < 4; ++i) {
        const auto px = particleLook(static_cast<ParticleLook>(i));
        _looks[i] = createTexture(64, 64, px.data());
    }

    // A unit quad strip plus per-instance position/size, colour, spin.
    glGenVertexArrays(1, &_particleVao);
    glBindVertexArray(_particleVao);
    const float corners[] = {-0.5f, -0.5f, 0.5f, -0.5f, -0.5f, 0.5f, 0.5f, 0.5f};
    glGenBuffers(1, &_particleQuad);
    glBindBuffer(GL_ARRAY_BUFFER, _particleQuad);
    glBufferData(GL_ARRAY_BUFFER, sizeof corners, corners, GL_STATIC_DRAW);
    glEnableVertexAttribArray(0);
    // The pointer call records the buffer bound at this moment, so the corners must be set up
    // before the instance buffer is bound.
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 0, nullptr);
    glGenBuffers(1, &_particleInstances);
    glBindBuffer(GL_ARRAY_BUFFER, _particleInstances);
    // Four floats of position and size, four of colour, two of spin. The offsets below and the
    // order of the values in drawParticles must change together.
    constexpr GLsizei stride = 10 * sizeof(float);
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 4, GL_FLOAT, GL_FALSE, stride, nullptr);
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, stride,
                          reinterpret_cast<void*>(4 * sizeof(float)));
    glEnableVertexAttribArray(3);
    glVertexAttribPointer(3, 2, GL_FLOAT, GL_FALSE, stride,
                          reinterpret_cast<void*>(8 * sizeof(float)));
    // Attributes 1 to 3 advance once per instance; attribute 0 keeps stepping through the four
    // corners.
    for (GLuint a = 1; a < 4; ++a) glVertexAttribDivisor(a, 1);
    return true;
}

// Reads the fold from _frame, which must hold this frame's values before the call.
void Renderer::drawParticles(const ParticleSystem& ps, const Camera& camera, const Mat4& viewProj) {
    glUseProgram(_particleProgram);
    glUniformMatrix4fv(_u->particle.viewProj, 1, GL_FALSE, glm::value_ptr(viewProj));
    const Vec3 right = camera.transform().right(), up = camera.transform().up();
    glUniform3f(_u->particle.right, right.x, right.y, right.z);
    glUniform3f(_u->particle.up, up.x, up.y, up.z);
    const Color tint = ps.material ? ps.material->color() : Color::white();
    glUniform4f(_u->particle.tint, tint.r, tint.g, tint.b, tint.a);
    const ScreenFold& fold = _frame.fold;
    const Vec3 add = ps.additive ? Vec3(0) : fold.add;  // what is added is dimmed, not lit
    glUniform4f(_u->particle.fold, add.x, add.y, add.z, fold.keep);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, ps.material && ps.material->mainTexture
                                     ? textureName(*ps.material->mainTexture)
                                     : _looks[int(ps.look)]);
    blend(ps.additive ? Blend::Additive : Blend::Alpha);

    // In local space a particle grows with the larger of the x and y scales: (2, 3, 9) gives 3.
    // The floor keeps a zero or negative scale from collapsing or mirroring the quad.
    const float scale =
        ps.simulationSpace == SimulationSpace::Local
            ? std::max({ps.transform().lossyScale().x, ps.transform().lossyScale().y, 1e-4f})
            : 1.0f;
    _particleData.clear();
    for (const Particle& p : ps.particles()) {
        const Vec3 w = ps.worldPosition(p);
        const Color c = ps.colorOf(p);
        // Swings between 1 and -1, one turn in about 0.7 units of age; the phase keeps particles
        // out of step.
        const float flutter = ps.flutter ? std::cos(p.phase + p.age * 9.0f) : 1.0f;
        _particleData.insert(_particleData.end(), {w.x, w.y, w.z, ps.sizeOf(p) * scale, c.r, c.g,
                                                   c.b, c.a, glm::radians(p.rotation), flutter});
    }
    const std::size_t n = ps.particles().size();
    glBindBuffer(GL_ARRAY_BUFFER, _particleInstances);
    // Capacity counts particles and only grows: after 100, a system of 40 still allocates 4000
    // bytes and fills 1600.
    _particleCapacity = std::max(_particleCapacity, n);
    // Passing null gives the buffer fresh storage, so the driver need not wait for an earlier draw
    // that still reads the old contents. The vertex array refers to the buffer by name and needs
    // no new setup.
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(_particleCapacity * 10 * sizeof(float)), nullptr,
                 GL_STREAM_DRAW);
    glBufferSubData(GL_ARRAY_BUFFER, 0, GLsizeiptr(_particleData.size() * sizeof(float)),
                    _particleData.data());
    glBindVertexArray(_particleVao);
    // Seen by the camera the strip winds counter-clockwise, which clearWorld's GL_CW counts as a
    // back face, so culling would drop the quads. It is turned on again for the draws that follow.
    glDisable(GL_CULL_FACE);
    glDrawArraysInstanced(GL_TRIANGLE_STRIP, 0, 4, GLsizei(n));
    glEnable(GL_CULL_FACE);
    ++_stats.drawCalls;
    _stats.particles += int(n);
}

}  // namespace engine::gl

// The 3D scene pass of the renderer: what the camera sees gathered into instanced batches (and
// the shadow casters with them), then opaque and cut-out batches front to back, transparent
// meshes and particle systems back to front.
#include <algorithm>
#include <cmath>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>

#include "engine/core/game_object.h"
#include "engine/core/scene.h"
#include "engine/render/camera.h"
#include "engine/render/gl/gl_util.h"
#include "engine/render/gl/renderer.h"
#include "engine/render/light.h"
#include "engine/render/material.h"
#include "engine/render/mesh.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/particle_system.h"

namespace engine::gl {

namespace {

/// The six planes (x, y, z, w: inside when dot >= 0) of a view-projection matrix.
void frustumPlanes(const Mat4& m, Vec4 planes[6]) {
    // glm stores columns, so m[c][r] is indexed across columns to gather each row. A clip
    // coordinate is a row dotted with the point, so -w <= x becomes (r3 + r0) . p >= 0, and
    // likewise for the other five planes.
    const Vec4 r0{m[0][0], m[1][0], m[2][0], m[3][0]}, r1{m[0][1], m[1][1], m[2][1], m[3][1]};
    const Vec4 r2{m[0][2], m[1][2], m[2][2], m[3][2]}, r3{m[0][3], m[1][3], m[2][3], m[3][3]};
    planes[0] = r3 + r0;
    planes[1] = r3 - r0;
    planes[2] = r3 + r1;
    planes[3] = r3 - r1;
    planes[4] = r3 + r2;
    planes[5] = r3 - r2;
    // Scaled to a unit normal, a plane's dot product is a distance in world units, which
    // sphereVisible can compare with a radius.
    for (int i = 0; i < 6; ++i) planes[i] /= glm::length(Vec3(planes[i]));
}

// Conservative: a sphere is rejected only when it lies wholly behind one plane, so one just
// outside a corner of the frustum may still pass and be drawn for nothing.
bool sphereVisible(const Vec4 planes[6], Vec3 c, float r) {
    for (int i = 0; i < 6; ++i)
        if (glm::dot(Vec3(planes[i]), c) + planes[i].w < -r) return false;
    return true;
}

/// World box of a mesh's bounds under m, in the light's frame (rotation lightRot).
void lightBox(const glm::mat3& lightRot, const MeshBounds& bb, const Mat4& m, Vec3& lo, Vec3& hi) {
    const glm::mat3 r = lightRot * glm::mat3(m);
    // Absolute values make the half-sizes add up whatever the signs of the rotation: extents (1,
    // 1, 0) turned 45 degrees about z give 0.707 + 0.707 = 1.414 in both x and y.
    const glm::mat3 a{glm::abs(r[0]), glm::abs(r[1]), glm::abs(r[2])};
    const Vec3 c = lightRot * Vec3(m * Vec4(bb.center(), 1)), e = a * bb.extents();
    lo = c - e;
    hi = c + e;
}

/// Batches are kept from frame to frame (their vectors keep their capacity); they are dropped
/// when many went unused, so the tables do not grow with every material ever drawn.
template <typename Index, typename List>
void prune(Index& index, List& list) {
    // Counts last frame's leftovers, so it has to come before the loop that empties the instances.
    const auto unused =
        std::count_if(list.begin(), list.end(), [](const auto& b) { return b.instances.empty(); });
    if (unused > 64) {
        // The index holds positions in the list, so both are cleared together; clearing one alone
        // would leave keys pointing at the wrong batches.
        index.clear();
        list.clear();
    }
    for (auto& b : list) b.instances.clear();
}

}  // namespace

// Starts the frame's lists afresh, then sorts each renderer of this scene into caster, opaque or
// transparent lists. Must run before uploadInstances, which assigns buffer positions to what is
// gathered here. Also leaves the light-space bounds of receivers and casters.
void Renderer::collect(Scene& scene, const Camera* camera, const Light* light,
                       const Mat4& viewProj) {
    prune(_batchIndex, _batches);
    prune(_casterIndex, _casters);
    _transparent.clear();

    Vec4 planes[6];
    frustumPlanes(viewProj, planes);
    const bool casting = light && _shadowsOn;
    if (casting) {
        const Vec3 L = light->direction();
        // lookAt needs an up vector that is not parallel to the view direction; for a light
        // shining almost straight down or up, z takes the place of y.
        const Vec3 up = std::abs(L.y) > 0.99f ? Vec3(0, 0, 1) : Vec3(0, 1, 0);
        // The eye is at the origin, so this view is a pure rotation, and z grows along the light's
        // direction: a smaller z is nearer the light.
        _lightView = glm::lookAtLH(Vec3(0), L, up);
    }
    // Inverted bounds: the first receiver replaces both, and if there is none the minimum stays
    // above the maximum.
    _receiverMin = Vec3(1e30f);
    _receiverMax = Vec3(-1e30f);
    _casterMinZ = 1e30f;
    const glm::mat3 lightRot(_lightView);
    const Vec3 camPos = camera ? camera->transform().position() : Vec3(0);
    const Vec3 camFwd = camera ? camera->transform().forward() : Vec3(0, 0, 1);
    for (const MeshRenderer* r : MeshRenderer::all()) {
        if (!r->mesh || !r->material || &r->scene() != &scene) continue;
        const Mesh& mesh = *r->mesh;
        const Material& mat = *r->material;
        const Mat4& m = r->transform().localToWorldMatrix();
        // Before the frustum test on purpose: an object out of view can still throw its shadow
        // into it.
        if (casting && r->castShadows && mat.renderMode != RenderMode::Transparent) {
            addCaster(mesh, mat, m);
            Vec3 lo, hi;
            lightBox(lightRot, mesh.bounds(), m, lo, hi);
            _casterMinZ = std::min(_casterMinZ, lo.z);
        }
        const MeshBounds& bb = mesh.bounds();
        const Vec3 centre = Vec3(m * Vec4(bb.center(), 1));
        // The largest column length is the largest axis scale, so the sphere still encloses the
        // box under uneven scaling: extents (1, 2, 2) have length 3, and a scale of 2 on one axis
        // gives radius 6.
        const float scale =
            std::max({glm::length(Vec3(m[0])), glm::length(Vec3(m[1])), glm::length(Vec3(m[2]))});
        if (!sphereVisible(planes, centre, glm::length(bb.extents()) * scale)) {
            ++_stats.culled;
            continue;
        }
        const float depth = glm::dot(centre - camPos, camFwd);
        if (mat.renderMode == RenderMode::Transparent) {
            _transparent.push_back({depth, r, nullptr});
            continue;
        }
        // Only visible opaque or cut-out receivers widen these bounds, as culled and transparent
        // meshes have already left the loop.
        if (casting && r->receiveShadows && mat.lit) {
            Vec3 lo, hi;
            lightBox(lightRot, mesh.bounds(), m, lo, hi);
            _receiverMin = glm::min(_receiverMin, lo);
            _receiverMax = glm::max(_receiverMax, hi);
        }
        addInstance(*r, m, depth);
    }
    for (const ParticleSystem* ps : ParticleSystem::all()) {
        // Particle systems are not tested against the frustum; they are ordered by the position of
        // their transform, not by single particles.
        if (&ps->scene() != &scene || ps->particleCount() == 0) continue;
        _transparent.push_back(
            {glm::dot(ps->transform().position() - camPos, camFwd), nullptr, ps});
    }
    // Farthest first. The stable sort keeps equal depths in the order gathered, meshes before
    // particle systems, so ties do not swap from frame to frame.
    std::stable_sort(_transparent.begin(), _transparent.end(),
                     [](const Sorted& a, const Sorted& b) { return a.depth > b.depth; });
}

void Renderer::addCaster(const Mesh& mesh, const Material& mat, const Mat4& m) {
    // Cut-out casters keep their own mesh and material (the texture cuts the shadow); the others
    // draw the mesh's coarse stand-in, culled on the side away from the light unless the
    // material is double-sided.
    const bool cut = mat.renderMode == RenderMode::Cutout && mat.mainTexture;
    const Mesh& caster = !cut && mesh.shadowProxy ? *mesh.shadowProxy : mesh;
    BatchKey key;
    key.mesh = &caster;
    // A null material lets casters of the same mesh share one batch whatever their materials;
    // cut-out and double-sided ones stay apart, since their own settings matter to the draw.
    key.material = cut || mat.doubleSided ? &mat : nullptr;
    Batch& b = batchFor(_casterIndex, _casters, key);
    b.mesh = &caster;
    b.material = &mat;
    b.instances.push_back({m, Vec4(0)});
}

void Renderer::addInstance(const MeshRenderer& r, const Mat4& m, float depth) {
    const Mesh& mesh = *r.mesh;
    const Material& mat = *r.material;
    // Colour is left out of the key because it travels with each instance; whatever setMaterial
    // sets per batch has to be in it, or meshes would be drawn with another's settings.
    BatchKey key;
    key.mesh = &mesh;
    key.texture = mat.mainTexture.get();
    if (mat.mainTexture) {
        const Vec2 sc = mat.mainTextureScale(), of = mat.mainTextureOffset();
        key.uv = {sc.x, sc.y, of.x, of.y};
    }
    key.cutoff = mat.renderMode == RenderMode::Cutout ? mat.alphaCutoff : 0.0f;
    // The render mode fills the two low bits, so its values must stay below 4; a lit, double-sided
    // receiver adds 4 + 8 + 16 = 28.
    key.state = int(mat.renderMode) | (mat.lit ? 4 : 0) | (mat.doubleSided ? 8 : 0) |
                (r.receiveShadows ? 16 : 0);
    Batch& b = batchFor(_batchIndex, _batches, key);
    // First instance this frame: the batch may be left from an earlier one, so its pointers are
    // renewed and nearest restarts, or std::min would keep an old depth.
    if (b.instances.empty()) {
        b.mesh = &mesh;
        b.material = &mat;
        b.receiveShadows = r.receiveShadows;
        b.nearest = depth;
    }
    b.nearest = std::min(b.nearest, depth);
    const Color c = mat.color();
    b.instances.push_back({m, Vec4(c.r, c.g, c.b, c.a)});
}

Renderer::Batch& Renderer::batchFor(std::unordered_map<BatchKey, std::size_t, KeyHash>& index,
                                    std::vector<Batch>& list, const BatchKey& key) {
    // A new key gets the position its batch is about to take. Positions survive the vector's
    // growth, while the returned reference holds only until the next batch is added.
    auto [it, inserted] = index.try_emplace(key, list.size());
    if (inserted) list.emplace_back();
    return list[it->second];
}

// Packs opaque batches, casters and single transparent meshes into one buffer, noting where each
// begins. The draws read those positions, so this comes after collect and before any drawBatch.
void Renderer::uploadInstances() {
    _instanceData.clear();
    for (auto* list : {&_batches, &_casters})
        for (auto& b : *list) {
            b.firstInstance = _instanceData.size();
            _instanceData.insert(_instanceData.end(), b.instances.begin(), b.instances.end());
        }
    for (auto& t : _transparent) {
        if (!t.renderer) continue;
        t.instance = _instanceData.size();
        const Color c = t.renderer->material->color();
        _instanceData.push_back(
            {t.renderer->transform().localToWorldMatrix(), Vec4(c.r, c.g, c.b, c.a)});
    }
    if (_instanceData.empty()) return;
    glBindBuffer(GL_ARRAY_BUFFER, _instanceBuffer);
    const auto bytes = GLsizeiptr(_instanceData.size() * sizeof(Instance));
    // Fresh storage every frame (orphaning): the driver never waits for last frame's draws.
    _instanceCapacity = std::max(_instanceCapacity, _instanceData.size());
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(_instanceCapacity * sizeof(Instance)), nullptr,
                 GL_STREAM_DRAW);
    glBufferSubData(GL_ARRAY_BUFFER, 0, bytes, _instanceData.data());
}

// The instanced draw call takes no first instance, so the start goes into the attribute offsets.
// Instance must be five packed Vec4s, 80 bytes: first = 3 puts the matrix at byte 240 and the
// colour at 304.
void Renderer::bindInstanceAttributes(std::size_t first) {
    glBindBuffer(GL_ARRAY_BUFFER, _instanceBuffer);
    // Attributes 3..6 the model matrix's columns, 7 the colour.
    for (GLuint i = 0; i < 5; ++i)
        glVertexAttribPointer(3 + i, 4, GL_FLOAT, GL_FALSE, sizeof(Instance),
                              reinterpret_cast<void*>(first * sizeof(Instance) + i * sizeof(Vec4)));
}

void Renderer::drawBatch(const Batch& b, bool shadow) {
    if (b.instances.empty()) return;
    const GLsizei count = bindMesh(*b.mesh);
    if (count == 0) return;
    bindInstanceAttributes(b.firstInstance);
    glDrawElementsInstanced(GL_TRIANGLES, count, GL_UNSIGNED_INT, nullptr,
                            GLsizei(b.instances.size()));
    ++_stats.drawCalls;
    if (shadow)
        ++_stats.shadowDrawCalls;
    else
        _stats.instances += int(b.instances.size());
}

int Renderer::materialFlags(const Material& m, bool receiveShadows) const {
    int flags = 0;
    if (m.lit) flags |= kLit;
    // Unlit materials take no shadows, and the soft variant is asked for only together with
    // shadows.
    if (m.lit && receiveShadows && _shadowsOn) flags |= kShadows | (_softShadows ? kSoft : 0);
    if (m.renderMode == RenderMode::Cutout) flags |= kCutout;
    if (m.mainTexture) flags |= kTextured;
    return flags;
}

void Renderer::setMaterial(const Material& m, bool receiveShadows) {
    MeshProgram* p = meshProgram(materialFlags(m, receiveShadows));
    if (!p) return;
    if (p != _currentProgram) {
        glUseProgram(p->id);
        _currentProgram = p;
    }
    // Uniforms stay with their program, so _frame must be complete before the first setMaterial of
    // a frame: later changes would not reach programs already filled.
    if (p->frame != _stats.frame) {  // the values shared by the frame, once per program
        p->frame = _stats.frame;
        const FrameValues& f = _frame;
        glUniformMatrix4fv(p->viewProj, 1, GL_FALSE, glm::value_ptr(f.viewProj));
        glUniformMatrix4fv(p->shadowMatrix, 1, GL_FALSE, glm::value_ptr(_shadowMatrix));
        glUniform3f(p->toLight, f.toLight.x, f.toLight.y, f.toLight.z);
        glUniform3f(p->lightColor, f.lightColor.x, f.lightColor.y, f.lightColor.z);
        glUniform3f(p->ambient, f.ambient.x, f.ambient.y, f.ambient.z);
        glUniform1f(p->shadowStrength, f.shadowStrength);
        glUniform2f(p->shadowOffset, f.shadowOffset.x, f.shadowOffset.y);
        glUniform1f(p->shadowBias, f.shadowBias);
        glUniform4f(p->fold, f.fold.add.x, f.fold.add.y, f.fold.add.z, f.fold.keep);
    }
    const Vec2 s = m.mainTextureScale(), o = m.mainTextureOffset();
    glUniform4f(p->uvTransform, s.x, s.y, o.x, o.y);
    glUniform1f(p->cutoff, m.alphaCutoff);
    if (m.mainTexture) {
        glActiveTexture(GL_TEXTURE0);
        glBindTexture(GL_TEXTURE_2D, textureName(*m.mainTexture));
    }
    if (m.doubleSided)
        glDisable(GL_CULL_FACE);
    else
        glEnable(GL_CULL_FACE);
}

// Draws what collect gathered, from the buffer uploadInstances filled, so both must have run for
// this frame.
void Renderer::meshPass(const Camera& camera, const Light* light, const Mat4& viewProj) {
    FrameValues& f = _frame;
    f.viewProj = viewProj;
    if (light) {
        const Color lc = light->color, ac = light->ambientColor;
        f.toLight = -light->direction();
        f.lightColor = Vec3(lc.r, lc.g, lc.b) * light->intensity;
        f.ambient = {ac.r, ac.g, ac.b};
        f.shadowStrength = std::clamp(light->shadowStrength, 0.0f, 1.0f);
        // The shader offsets its taps by up to 0.75 of this along an axis: a softness of 2 reaches
        // 1.5 times _shadowTexel.
        f.shadowOffset = Vec2(light->shadowSoftness * _shadowTexel);
        // Turns a distance along the light into the map's 0..1 depth: a bias of 0.05 over a range
        // of 50 becomes 0.001. An empty range gives no bias instead of a division by zero.
        f.shadowBias = _depthRange > 0 ? light->shadowBias / _depthRange : 0.0f;
    } else {
        // Clears the light values of an earlier frame; the fold is set after the branch because
        // this would wipe it.
        f = FrameValues{};
        f.viewProj = viewProj;
    }
    f.fold = _composer.fold();
    // Other passes may have bound their own programs since, so the first setMaterial must call
    // glUseProgram.
    _currentProgram = nullptr;
    glActiveTexture(GL_TEXTURE1);
    glBindTexture(GL_TEXTURE_2D, _shadowTexture);
    glActiveTexture(GL_TEXTURE0);

    blend(Blend::Off);
    glDepthMask(GL_TRUE);
    // Opaque and cut-out front to back, so that the depth test rejects hidden fragments
    // before they are shaded: the bricks, then the platform under them, the sea and the
    // background last, where only what is left uncovered gets drawn.
    _order.clear();
    for (std::size_t i = 0; i < _batches.size(); ++i)
        if (!_batches[i].instances.empty()) _order.push_back(i);
    // Sorts positions, not batches, since _batchIndex refers to places in the list. The tie on
    // position gives equal depths a fixed order, which std::sort alone does not promise.
    std::sort(_order.begin(), _order.end(), [&](std::size_t a, std::size_t b) {
        const float x = _batches[a].nearest, y = _batches[b].nearest;
        return x != y ? x < y : a < b;
    });
    for (std::size_t i : _order) {
        setMaterial(*_batches[i].material, _batches[i].receiveShadows);
        drawBatch(_batches[i], false);
    }

    // Transparent meshes and particle systems, back to front.
    blend(Blend::Alpha);
    // Still depth-tested against the opaque meshes, but not written, so a transparent surface does
    // not hide what is blended after it.
    glDepthMask(GL_FALSE);
    for (const Sorted& t : _transparent) {
        if (t.renderer) {
            blend(Blend::Alpha);
            // A batch of one keeps the depth order. Its single instance only sets the count; the
            // matrix and colour come from the shared buffer at t.instance.
            Batch one;
            one.mesh = t.renderer->mesh.get();
            one.material = t.renderer->material.get();
            one.instances.resize(1);
            one.firstInstance = t.instance;
            setMaterial(*one.material, t.renderer->receiveShadows);
            drawBatch(one, false);
        } else {
            // The marks and counts on both sides of drawParticles book its time and fragments to
            // the particles, and what came before to the scene.
            markPass(&_stats.sceneMs);
            countPass(_stats.fragments.scene, _worldW, _worldH);
            drawParticles(*t.particles, camera, viewProj);
            markPass(&_stats.particlesMs);
            countPass(_stats.fragments.particles, _worldW, _worldH);
            _currentProgram = nullptr;
        }
    }
    // Restored because glClear obeys the depth mask too: left off, a later depth clear would do
    // nothing.
    glDepthMask(GL_TRUE);
    blend(Blend::Off);
    countPass(_stats.fragments.scene, _worldW, _worldH);
}

}  // namespace engine::gl

#include "engine/render/gl/renderer.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>

#include "engine/app/application.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/scene.h"
#include "engine/render/camera.h"
#include "engine/render/gl/gl_util.h"
#include "engine/render/gl/shaders.h"
#include "engine/render/light.h"
#include "engine/render/material.h"
#include "engine/render/mesh.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/particle_system.h"

namespace engine::gl {

namespace {

/// The six planes (x, y, z, w: inside when dot >= 0) of a view-projection matrix.
void frustumPlanes(const Mat4& m, Vec4 planes[6]) {
    const Vec4 r0{m[0][0], m[1][0], m[2][0], m[3][0]}, r1{m[0][1], m[1][1], m[2][1], m[3][1]};
    const Vec4 r2{m[0][2], m[1][2], m[2][2], m[3][2]}, r3{m[0][3], m[1][3], m[2][3], m[3][3]};
    planes[0] = r3 + r0;
    planes[1] = r3 - r0;
    planes[2] = r3 + r1;
    planes[3] = r3 - r1;
    planes[4] = r3 + r2;
    planes[5] = r3 - r2;
    for (int i = 0; i < 6; ++i) planes[i] /= glm::length(Vec3(planes[i]));
}

bool sphereVisible(const Vec4 planes[6], Vec3 c, float r) {
    for (int i = 0; i < 6; ++i)
        if (glm::dot(Vec3(planes[i]), c) + planes[i].w < -r) return false;
    return true;
}

/// RGBA looks of particles without a texture, 64 x 64.
std::vector<std::uint8_t> particleLook(ParticleLook look) {
    constexpr int n = 64;
    std::vector<std::uint8_t> px(n * n * 4, 255);
    for (int y = 0; y < n; ++y)
        for (int x = 0; x < n; ++x) {
            const float u = (float(x) + 0.5f) / n * 2 - 1, v = (float(y) + 0.5f) / n * 2 - 1;
            const float r = std::sqrt(u * u + v * v);
            float a = 1;
            switch (look) {
                case ParticleLook::SoftCircle:
                    a = std::clamp(1 - r, 0.0f, 1.0f), a = a * a * (3 - 2 * a);
                    break;
                case ParticleLook::Circle:
                    a = std::clamp((0.92f - r) * n * 0.5f, 0.0f, 1.0f);
                    break;
                case ParticleLook::Square:
                    a = std::max(std::abs(u), std::abs(v)) < 0.94f ? 1.0f : 0.0f;
                    break;
                case ParticleLook::Sparkle: {
                    // A four-point star with a soft core.
                    const float star =
                        std::max(0.0f, 1 - (std::abs(u) * std::abs(v) * 28 + r * 0.9f));
                    const float core = std::clamp(1 - r * 2.2f, 0.0f, 1.0f);
                    a = std::clamp(star + core, 0.0f, 1.0f);
                    break;
                }
            }
            px[(y * n + x) * 4 + 3] = static_cast<std::uint8_t>(a * 255 + 0.5f);
        }
    return px;
}

GLuint makeTexture(int w, int h, const std::uint8_t* rgba) {
    GLuint t = 0;
    glGenTextures(1, &t);
    glBindTexture(GL_TEXTURE_2D, t);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    return t;
}

}  // namespace

Renderer::Renderer(bool countFragments)
    : _counting(countFragments), _u(std::make_unique<Uniforms>()) {}

GLuint Renderer::program(const char* name, const char* vs, const char* fs, std::string defines) {
    if (_counting) defines += "#define COUNT 1\n";
    return compileProgram(name, vs, fs, defines);
}

void Renderer::blend(Blend mode) {
    if (_counting) {
        glEnable(GL_BLEND);
        glBlendFunc(GL_ONE, GL_ONE);
        return;
    }
    switch (mode) {
        case Blend::Off:
            glDisable(GL_BLEND);
            break;
        case Blend::Alpha:
            glEnable(GL_BLEND);
            glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE,
                                GL_ONE_MINUS_SRC_ALPHA);
            break;
        case Blend::Additive:
            glEnable(GL_BLEND);
            glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE, GL_ZERO, GL_ONE);
            break;
    }
}

void Renderer::countPass(double& into, int w, int h, bool onScreenMap) {
    if (!_counting) return;
    _countPixels.resize(std::size_t(w) * std::size_t(h) * 4);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, w, h, GL_RGBA, GL_UNSIGNED_BYTE, _countPixels.data());
    const int sw = _stats.width, sh = _stats.height;
    auto& map = _stats.fragmentMap;
    const bool onScreen = w == sw && h == sh, world = !onScreen && w == _sceneW && h == _sceneH;
    // The 3D target's texels, each spread evenly over the screen pixels it is stretched over.
    const float share = world ? float(w) * float(h) / (float(sw) * float(sh)) : 1.0f;
    double sum = 0;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) sum += _countPixels[(std::size_t(y) * w + x) * 4];
    if (onScreenMap && (onScreen || world))
        for (int y = 0; y < sh; ++y)
            for (int x = 0; x < sw; ++x) {
                const int tx = onScreen ? x : std::min(w - 1, x * w / sw);
                const int ty = onScreen ? y : std::min(h - 1, y * h / sh);
                map[std::size_t(y) * sw + x] +=
                    float(_countPixels[(std::size_t(ty) * w + tx) * 4]) * share;
            }
    into += sum;
    glClearColor(0, 0, 0, 0);
    glClear(GL_COLOR_BUFFER_BIT);
}

Renderer::~Renderer() {
    for (auto& p : _meshPrograms) glDeleteProgram(p.id);
    for (auto& p : _shadowPrograms) glDeleteProgram(p.id);
    glDeleteProgram(_particleProgram);
    for (GLuint p : _u->ui.program) glDeleteProgram(p);
    const GLuint buffers[] = {_instanceBuffer, _particleQuad, _particleInstances, _uiVertices,
                              _uiIndices};
    glDeleteBuffers(5, buffers);
    const GLuint vaos[] = {_particleVao, _uiVao};
    glDeleteVertexArrays(2, vaos);
    glDeleteTextures(4, _looks);
    glDeleteTextures(1, &_shadowTexture);
    glDeleteTextures(1, &_whiteTexture);
    glDeleteFramebuffers(1, &_shadowFbo);
    glDeleteFramebuffers(1, &_sceneFbo);
    glDeleteTextures(1, &_sceneColor);
    glDeleteRenderbuffers(1, &_sceneDepth);
    glDeleteRenderbuffers(1, &_shadowCount);
    glDeleteProgram(_upscaleProgram);
    for (Rects* r : {&_cover, &_pieces}) {
        glDeleteVertexArrays(1, &r->vao);
        glDeleteBuffers(1, &r->buffer);
    }
}

void Renderer::setRenderScale(float scale) {
    _renderScale = std::isfinite(scale) ? std::clamp(scale, 0.25f, 1.0f) : 1.0f;
}

bool Renderer::sceneTarget(int w, int h) {
    if (_sceneTargetFailed) return false;
    if (_sceneFbo && w == _sceneW && h == _sceneH) return true;
    if (!_sceneFbo) {
        glGenFramebuffers(1, &_sceneFbo);
        glGenTextures(1, &_sceneColor);
        glGenRenderbuffers(1, &_sceneDepth);
    }
    if (!_upscaleProgram) {
        _sceneTargetFailed = true;
        return false;
    }
    glBindTexture(GL_TEXTURE_2D, _sceneColor);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glBindRenderbuffer(GL_RENDERBUFFER, _sceneDepth);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, w, h);
    glBindFramebuffer(GL_FRAMEBUFFER, _sceneFbo);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, _sceneColor, 0);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, _sceneDepth);
    const bool complete = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    glBindFramebuffer(GL_FRAMEBUFFER, GLuint(_targetFramebuffer));
    if (!complete) {
        Log::error("renderer: no offscreen target for the 3D pass; drawing at full resolution");
        _sceneTargetFailed = true;
        return false;
    }
    _sceneW = w;
    _sceneH = h;
    return true;
}

bool Renderer::init() {
    _particleProgram = program("particle", shaders::kParticleVertex, shaders::kParticleFragment);
    const char* uiDefines[4] = {"", "#define SHAPE 1\n", "#define TEXTURE 1\n#define SHAPE 1\n",
                                "#define DISTANCE 1\n"};
    for (int i = 0; i < 4; ++i) {
        const GLuint p = program("interface", shaders::kUiVertex, shaders::kUiFragment, uiDefines[i]);
        if (!p) return false;
        _u->ui.program[i] = p;
        _u->ui.canvasSize[i] = glGetUniformLocation(p, "uCanvasSize");
        glUseProgram(p);
        glUniform1i(glGetUniformLocation(p, "uTex"), 0);
    }
    for (int cut = 0; cut < 2; ++cut) {
        ShadowProgram& sp = _shadowPrograms[cut];
        sp.id = program("shadow", shaders::kShadowVertex, shaders::kShadowFragment,
                        cut ? "#define CUTOUT 1\n" : "");
        if (!sp.id) return false;
        sp.viewProj = glGetUniformLocation(sp.id, "uViewProj");
        sp.uvTransform = glGetUniformLocation(sp.id, "uUvTransform");
        sp.cutoff = glGetUniformLocation(sp.id, "uCutoff");
        sp.alpha = glGetUniformLocation(sp.id, "uAlpha");
        glUseProgram(sp.id);
        glUniform1i(glGetUniformLocation(sp.id, "uMainTex"), 0);
    }
    if (!_particleProgram || !meshProgram(kLit | kShadows)) return false;

    auto& u = *_u;
    auto L = [](GLuint p, const char* n) { return glGetUniformLocation(p, n); };
    u.particle = {L(_particleProgram, "uViewProj"), L(_particleProgram, "uCameraRight"),
                  L(_particleProgram, "uCameraUp"), L(_particleProgram, "uTint")};
    u.particle.fold = L(_particleProgram, "uFold");
    glUseProgram(_particleProgram);
    glUniform1i(L(_particleProgram, "uTex"), 0);

    _upscaleProgram = program("upscale", shaders::kUpscaleVertex, shaders::kUpscaleFragment);
    if (_upscaleProgram) {
        glUseProgram(_upscaleProgram);
        glUniform1i(glGetUniformLocation(_upscaleProgram, "uScene"), 0);
    }
    for (Rects* r : {&_cover, &_pieces}) {
        glGenVertexArrays(1, &r->vao);
        glBindVertexArray(r->vao);
        glGenBuffers(1, &r->buffer);
        glBindBuffer(GL_ARRAY_BUFFER, r->buffer);
        glEnableVertexAttribArray(0);
        glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, 3 * sizeof(float), nullptr);
    }

    glGenBuffers(1, &_instanceBuffer);
    const std::uint8_t white[4] = {255, 255, 255, 255};
    _whiteTexture = makeTexture(1, 1, white);
    for (int i = 0; i < 4; ++i) {
        const auto px = particleLook(static_cast<ParticleLook>(i));
        _looks[i] = makeTexture(64, 64, px.data());
    }

    // Particles: a unit quad strip plus per-instance position/size, colour, spin.
    glGenVertexArrays(1, &_particleVao);
    glBindVertexArray(_particleVao);
    const float corners[] = {-0.5f, -0.5f, 0.5f, -0.5f, -0.5f, 0.5f, 0.5f, 0.5f};
    glGenBuffers(1, &_particleQuad);
    glBindBuffer(GL_ARRAY_BUFFER, _particleQuad);
    glBufferData(GL_ARRAY_BUFFER, sizeof corners, corners, GL_STATIC_DRAW);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 0, nullptr);
    glGenBuffers(1, &_particleInstances);
    glBindBuffer(GL_ARRAY_BUFFER, _particleInstances);
    constexpr GLsizei stride = 10 * sizeof(float);
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 4, GL_FLOAT, GL_FALSE, stride, nullptr);
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, stride,
                          reinterpret_cast<void*>(4 * sizeof(float)));
    glEnableVertexAttribArray(3);
    glVertexAttribPointer(3, 2, GL_FLOAT, GL_FALSE, stride,
                          reinterpret_cast<void*>(8 * sizeof(float)));
    for (GLuint a = 1; a < 4; ++a) glVertexAttribDivisor(a, 1);

    // Interface vertices.
    glGenVertexArrays(1, &_uiVao);
    glBindVertexArray(_uiVao);
    glGenBuffers(1, &_uiVertices);
    glGenBuffers(1, &_uiIndices);
    glBindBuffer(GL_ARRAY_BUFFER, _uiVertices);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, _uiIndices);
    constexpr GLsizei vs = sizeof(UiVertex);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, vs,
                          reinterpret_cast<void*>(offsetof(UiVertex, position)));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, vs,
                          reinterpret_cast<void*>(offsetof(UiVertex, uv)));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 4, GL_UNSIGNED_BYTE, GL_TRUE, vs,
                          reinterpret_cast<void*>(offsetof(UiVertex, color)));
    glEnableVertexAttribArray(3);
    glVertexAttribPointer(3, 2, GL_FLOAT, GL_FALSE, vs,
                          reinterpret_cast<void*>(offsetof(UiVertex, local)));
    glEnableVertexAttribArray(4);
    glVertexAttribPointer(4, 4, GL_FLOAT, GL_FALSE, vs,
                          reinterpret_cast<void*>(offsetof(UiVertex, shape)));
    glEnableVertexAttribArray(5);
    glVertexAttribPointer(5, 1, GL_FLOAT, GL_FALSE, vs,
                          reinterpret_cast<void*>(offsetof(UiVertex, weight)));
    glBindVertexArray(0);
    return true;
}

Renderer::MeshProgram* Renderer::meshProgram(int flags) {
    MeshProgram& p = _meshPrograms[flags & 31];
    if (p.tried) return p.id ? &p : nullptr;
    p.tried = true;
    std::string defines;
    if (flags & kLit) defines += "#define LIT 1\n";
    if (flags & kShadows) defines += "#define SHADOWS 1\n";
    if (flags & kCutout) defines += "#define CUTOUT 1\n";
    if (flags & kTextured) defines += "#define TEXTURED 1\n";
    if (flags & kSoft) defines += "#define SOFT 1\n";
    p.id = program("mesh", shaders::kMeshVertex, shaders::kMeshFragment, defines);
    if (!p.id) return nullptr;
    auto L = [&](const char* n) { return glGetUniformLocation(p.id, n); };
    p.viewProj = L("uViewProj");
    p.shadowMatrix = L("uShadowMatrix");
    p.uvTransform = L("uUvTransform");
    p.toLight = L("uToLight");
    p.lightColor = L("uLightColor");
    p.ambient = L("uAmbient");
    p.cutoff = L("uCutoff");
    p.shadowStrength = L("uShadowStrength");
    p.shadowOffset = L("uShadowOffset");
    p.shadowBias = L("uShadowBias");
    p.fold = L("uFold");
    glUseProgram(p.id);
    glUniform1i(L("uMainTex"), 0);
    glUniform1i(L("uShadowMap"), 1);
    _currentProgram = nullptr;
    return &p;
}

int Renderer::materialFlags(const Material& m, bool receiveShadows) const {
    int flags = 0;
    if (m.lit) flags |= kLit;
    if (m.lit && receiveShadows && _shadowsOn) flags |= kShadows | (_softShadows ? kSoft : 0);
    if (m.renderMode == RenderMode::Cutout) flags |= kCutout;
    if (m.mainTexture) flags |= kTextured;
    return flags;
}

Renderer::Batch& Renderer::batchFor(std::unordered_map<BatchKey, std::size_t, KeyHash>& index,
                                    std::vector<Batch>& list, const BatchKey& key) {
    auto [it, inserted] = index.try_emplace(key, list.size());
    if (inserted) list.emplace_back();
    return list[it->second];
}

void Renderer::collect(Scene& scene, const Camera* camera, const Light* light,
                       const Mat4& viewProj) {
    // Batches are kept from frame to frame (their vectors keep their capacity); drop them when
    // many went unused, so the tables do not grow with every material ever drawn.
    auto prune = [](std::unordered_map<BatchKey, std::size_t, KeyHash>& index,
                    std::vector<Batch>& list) {
        const auto unused = std::count_if(list.begin(), list.end(),
                                          [](const Batch& b) { return b.instances.empty(); });
        if (unused > 64) {
            index.clear();
            list.clear();
        }
        for (auto& b : list) b.instances.clear();
    };
    prune(_batchIndex, _batches);
    prune(_casterIndex, _casters);
    _transparent.clear();

    Vec4 planes[6];
    frustumPlanes(viewProj, planes);
    const bool casting = light && _shadowsOn;
    if (casting) {
        const Vec3 L = light->direction();
        const Vec3 up = std::abs(L.y) > 0.99f ? Vec3(0, 0, 1) : Vec3(0, 1, 0);
        _lightView = glm::lookAtLH(Vec3(0), L, up);
    }
    _receiverMin = Vec3(1e30f);
    _receiverMax = Vec3(-1e30f);
    _casterMinZ = 1e30f;
    // World box of a mesh's bounds under m, in the light's frame: centre and half extents.
    const glm::mat3 lightRot(_lightView);
    auto lightBox = [&](const MeshBounds& bb, const Mat4& m, Vec3& lo, Vec3& hi) {
        const glm::mat3 r = lightRot * glm::mat3(m);
        const glm::mat3 a{glm::abs(r[0]), glm::abs(r[1]), glm::abs(r[2])};
        const Vec3 c = lightRot * Vec3(m * Vec4(bb.center(), 1)), e = a * bb.extents();
        lo = c - e;
        hi = c + e;
    };
    const Vec3 camPos = camera ? camera->transform().position() : Vec3(0);
    const Vec3 camFwd = camera ? camera->transform().forward() : Vec3(0, 0, 1);
    for (const MeshRenderer* r : MeshRenderer::all()) {
        if (!r->mesh || !r->material || &r->scene() != &scene) continue;
        const Mesh& mesh = *r->mesh;
        const Material& mat = *r->material;
        const Mat4& m = r->transform().localToWorldMatrix();
        if (casting && r->castShadows && mat.renderMode != RenderMode::Transparent) {
            // Cut-out casters keep their own mesh and material (the texture cuts the shadow);
            // the others draw the mesh's coarse stand-in, culled on the side away from the light
            // unless the material is double-sided.
            const bool cut = mat.renderMode == RenderMode::Cutout && mat.mainTexture;
            const Mesh& caster = !cut && mesh.shadowProxy ? *mesh.shadowProxy : mesh;
            BatchKey key;
            key.mesh = &caster;
            key.material = cut || mat.doubleSided ? &mat : nullptr;
            Batch& b = batchFor(_casterIndex, _casters, key);
            b.mesh = &caster;
            b.material = &mat;
            b.instances.push_back({m, Vec4(0)});
            Vec3 lo, hi;
            lightBox(mesh.bounds(), m, lo, hi);
            _casterMinZ = std::min(_casterMinZ, lo.z);
        }
        const MeshBounds& bb = mesh.bounds();
        const Vec3 centre = Vec3(m * Vec4(bb.center(), 1));
        const float scale =
            std::max({glm::length(Vec3(m[0])), glm::length(Vec3(m[1])), glm::length(Vec3(m[2]))});
        if (!sphereVisible(planes, centre, glm::length(bb.extents()) * scale)) {
            ++_stats.culled;
            continue;
        }
        if (mat.renderMode == RenderMode::Transparent) {
            _transparent.push_back({glm::dot(centre - camPos, camFwd), r, nullptr});
            continue;
        }
        if (casting && r->receiveShadows && mat.lit) {
            Vec3 lo, hi;
            lightBox(mesh.bounds(), m, lo, hi);
            _receiverMin = glm::min(_receiverMin, lo);
            _receiverMax = glm::max(_receiverMax, hi);
        }
        BatchKey key;
        key.mesh = &mesh;
        key.texture = mat.mainTexture.get();
        if (mat.mainTexture) {
            const Vec2 sc = mat.mainTextureScale(), of = mat.mainTextureOffset();
            key.uv = {sc.x, sc.y, of.x, of.y};
        }
        key.cutoff = mat.renderMode == RenderMode::Cutout ? mat.alphaCutoff : 0.0f;
        key.state = int(mat.renderMode) | (mat.lit ? 4 : 0) | (mat.doubleSided ? 8 : 0) |
                    (r->receiveShadows ? 16 : 0);
        Batch& b = batchFor(_batchIndex, _batches, key);
        const float depth = glm::dot(centre - camPos, camFwd);
        if (b.instances.empty()) {
            b.mesh = &mesh;
            b.material = &mat;
            b.receiveShadows = r->receiveShadows;
            b.nearest = depth;
        }
        b.nearest = std::min(b.nearest, depth);
        const Color c = mat.color();
        b.instances.push_back({m, Vec4(c.r, c.g, c.b, c.a)});
    }
    for (const ParticleSystem* ps : ParticleSystem::all()) {
        if (&ps->scene() != &scene || ps->particleCount() == 0) continue;
        _transparent.push_back(
            {glm::dot(ps->transform().position() - camPos, camFwd), nullptr, ps});
    }
    std::stable_sort(_transparent.begin(), _transparent.end(),
                     [](const Sorted& a, const Sorted& b) { return a.depth > b.depth; });
}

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

void Renderer::bindInstanceAttributes(std::size_t first) {
    glBindBuffer(GL_ARRAY_BUFFER, _instanceBuffer);
    // Attributes 3..6 the model matrix's columns, 7 the colour.
    for (GLuint i = 0; i < 5; ++i)
        glVertexAttribPointer(3 + i, 4, GL_FLOAT, GL_FALSE, sizeof(Instance),
                              reinterpret_cast<void*>(first * sizeof(Instance) + i * sizeof(Vec4)));
}

void Renderer::markPass(double* pass) {
    if (!RenderStats::timePasses) return;
    glFinish();
    const auto now = std::chrono::steady_clock::now();
    if (pass) *pass += std::chrono::duration<double, std::milli>(now - _passMark).count();
    _passMark = now;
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

void Renderer::shadowPass(const Light& light, const Camera& camera, int viewW, int viewH) {
    // An orthographic box in the light's frame around what needs shadows: the receivers in view
    // (bounds gathered by collect), within the camera's view up to the shadow distance. Its size
    // is rounded up to whole units and its centre snapped to whole texels, so the map's texels
    // stay put on the ground while the camera moves (no shimmering).
    const float nearD = camera.nearClip, farD = std::min(light.shadowDistance, camera.farClip);
    Vec3 sliceMin(1e30f), sliceMax(-1e30f);
    for (float d : {nearD, farD})
        for (float vx : {0.0f, 1.0f})
            for (float vy : {0.0f, 1.0f}) {
                const Vec3 p = Vec3(_lightView * Vec4(camera.viewportToWorldPoint({vx, vy, d}), 1));
                sliceMin = glm::min(sliceMin, p);
                sliceMax = glm::max(sliceMax, p);
            }
    Vec2 lo = glm::max(Vec2(sliceMin), Vec2(_receiverMin)),
         hi = glm::min(Vec2(sliceMax), Vec2(_receiverMax));
    if (lo.x >= hi.x || lo.y >= hi.y) {  // nothing in view receives: a map that shadows nothing
        lo = Vec2(sliceMin);
        hi = Vec2(sliceMax);
    }
    const float extent = std::ceil(std::max(hi.x - lo.x, hi.y - lo.y) + 0.5f);

    // Texels: as many across the box as the receivers in it cover pixels of the 3D pass, in
    // steps of 256 up to the light's resolution. It grows at once and shrinks only by two
    // steps, so a moving camera does not make it flicker between two sizes.
    const int most = std::clamp(light.shadowResolution, 64, 4096);
    float span = float(std::max(viewW, viewH));
    {
        const Mat4 toWorld = glm::inverse(_lightView);
        const Mat4 viewProj =
            camera.projectionMatrix(viewH > 0 ? float(viewW) / float(viewH) : 1.0f) *
            camera.viewMatrix();
        Vec2 ndcMin(1), ndcMax(-1);
        bool behind = false;
        for (float x : {lo.x, hi.x})
            for (float y : {lo.y, hi.y})
                for (float z : {_receiverMin.z, _receiverMax.z}) {
                    const Vec4 c = viewProj * (toWorld * Vec4(x, y, z, 1));
                    if (c.w <= 1e-4f) {
                        behind = true;
                        continue;
                    }
                    const Vec2 ndc = glm::clamp(Vec2(c) / c.w, Vec2(-1), Vec2(1));
                    ndcMin = glm::min(ndcMin, ndc);
                    ndcMax = glm::max(ndcMax, ndc);
                }
        if (!behind && ndcMax.x > ndcMin.x && ndcMax.y > ndcMin.y) {
            const float side = std::max(hi.x - lo.x, hi.y - lo.y);
            span = std::max((ndcMax.x - ndcMin.x) * 0.5f * float(viewW),
                            (ndcMax.y - ndcMin.y) * 0.5f * float(viewH)) *
                   extent / std::max(side, 1e-3f);
        }
    }
    const int wanted = std::min(most, std::max(256, (int(std::ceil(span / 256.0f))) * 256));
    int size = _shadowSize;
    if (size == 0 || wanted > size || wanted <= size - 512 || size > most) size = wanted;
    _stats.shadowMapSize = size;
    if (size != _shadowSize) {
        _shadowSize = size;
        if (!_shadowTexture) glGenTextures(1, &_shadowTexture);
        glBindTexture(GL_TEXTURE_2D, _shadowTexture);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT24, size, size, 0, GL_DEPTH_COMPONENT,
                     GL_UNSIGNED_INT, nullptr);
        // Nearest comparisons, filtered in the shader: software renderers are much slower at
        // bilinear depth comparison, and the few taps give the soft edge anyway.
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
        if (!_shadowFbo) glGenFramebuffers(1, &_shadowFbo);
        glBindFramebuffer(GL_FRAMEBUFFER, _shadowFbo);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, _shadowTexture,
                               0);
        if (_counting) {  // a colour target to count the map's fragments in
            if (!_shadowCount) glGenRenderbuffers(1, &_shadowCount);
            glBindRenderbuffer(GL_RENDERBUFFER, _shadowCount);
            glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, size, size);
            glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER,
                                      _shadowCount);
        } else {
            const GLenum none = GL_NONE;
            glDrawBuffers(1, &none);
            glReadBuffer(GL_NONE);
        }
        if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE)
            Log::error("renderer: the shadow framebuffer is incomplete");
    }

    const float texel = extent / float(size);
    const Vec2 centre = glm::round((lo + hi) * 0.5f / texel) * texel;
    // Depth: from the nearest caster (or receiver) to the farthest receiver.
    const float zNear = std::min(_casterMinZ, _receiverMin.z) - 1.0f;
    const float zFar = std::max(_receiverMax.z, zNear + 1.0f) + 1.0f;
    const Mat4 proj =
        glm::orthoLH_NO(centre.x - extent * 0.5f, centre.x + extent * 0.5f,
                        centre.y - extent * 0.5f, centre.y + extent * 0.5f, zNear, zFar);
    const Mat4 lightViewProj = proj * _lightView;
    const Mat4 bias = glm::translate(Mat4(1), Vec3(0.5f)) * glm::scale(Mat4(1), Vec3(0.5f));
    _shadowMatrix = bias * lightViewProj;
    _shadowTexel = 1.0f / float(size);
    _depthRange = zFar - zNear;

    // The map must not stay bound for sampling while it is drawn into.
    glActiveTexture(GL_TEXTURE1);
    glBindTexture(GL_TEXTURE_2D, 0);
    glActiveTexture(GL_TEXTURE0);
    glBindFramebuffer(GL_FRAMEBUFFER, _shadowFbo);
    glViewport(0, 0, size, size);
    glDepthMask(GL_TRUE);
    glClear(GL_DEPTH_BUFFER_BIT);
    glEnable(GL_CULL_FACE);
    glEnable(GL_POLYGON_OFFSET_FILL);
    glPolygonOffset(1.5f, 3.0f);
    int bound = -1;
    for (const Batch& b : _casters) {
        if (b.instances.empty()) continue;
        const Material& m = *b.material;
        const int cut = m.renderMode == RenderMode::Cutout && m.mainTexture ? 1 : 0;
        const ShadowProgram& sp = _shadowPrograms[cut];
        if (cut != bound) {
            glUseProgram(sp.id);
            glUniformMatrix4fv(sp.viewProj, 1, GL_FALSE, glm::value_ptr(lightViewProj));
            bound = cut;
        }
        if (m.doubleSided || cut)
            glDisable(GL_CULL_FACE);
        else
            glEnable(GL_CULL_FACE);
        if (cut) {
            glUniform1f(sp.cutoff, m.alphaCutoff);
            glUniform1f(sp.alpha, m.color().a);
            const Vec2 s = m.mainTextureScale(), o = m.mainTextureOffset();
            glUniform4f(sp.uvTransform, s.x, s.y, o.x, o.y);
            glActiveTexture(GL_TEXTURE0);
            glBindTexture(GL_TEXTURE_2D, textureName(*m.mainTexture));
        }
        drawBatch(b, true);
    }
    _currentProgram = nullptr;
    glDisable(GL_POLYGON_OFFSET_FILL);
    countPass(_stats.fragments.shadow, size, size, false);
    glBindFramebuffer(GL_FRAMEBUFFER, _worldFramebuffer);
}

void Renderer::setMaterial(const Material& m, bool receiveShadows) {
    MeshProgram* p = meshProgram(materialFlags(m, receiveShadows));
    if (!p) return;
    if (p != _currentProgram) {
        glUseProgram(p->id);
        _currentProgram = p;
    }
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

void Renderer::meshPass(const Camera& camera, const Light* light, const Mat4& viewProj) {
    FrameValues& f = _frame;
    f.viewProj = viewProj;
    if (light) {
        const Color lc = light->color, ac = light->ambientColor;
        f.toLight = -light->direction();
        f.lightColor = Vec3(lc.r, lc.g, lc.b) * light->intensity;
        f.ambient = {ac.r, ac.g, ac.b};
        f.shadowStrength = std::clamp(light->shadowStrength, 0.0f, 1.0f);
        f.shadowOffset = Vec2(light->shadowSoftness * _shadowTexel);
        f.shadowBias = _depthRange > 0 ? light->shadowBias / _depthRange : 0.0f;
    } else {
        f = FrameValues{};
        f.viewProj = viewProj;
    }
    f.fold = _composer.fold();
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
    glDepthMask(GL_FALSE);
    for (const Sorted& t : _transparent) {
        if (t.renderer) {
            blend(Blend::Alpha);
            Batch one;
            one.mesh = t.renderer->mesh.get();
            one.material = t.renderer->material.get();
            one.instances.resize(1);
            one.firstInstance = t.instance;
            setMaterial(*one.material, t.renderer->receiveShadows);
            drawBatch(one, false);
        } else {
            markPass(&_stats.sceneMs);
            countPass(_stats.fragments.scene, _worldW, _worldH);
            drawParticles(*t.particles, camera, viewProj);
            markPass(&_stats.particlesMs);
            countPass(_stats.fragments.particles, _worldW, _worldH);
            _currentProgram = nullptr;
        }
    }
    glDepthMask(GL_TRUE);
    blend(Blend::Off);
    countPass(_stats.fragments.scene, _worldW, _worldH);
}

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

    const float scale =
        ps.simulationSpace == SimulationSpace::Local
            ? std::max({ps.transform().lossyScale().x, ps.transform().lossyScale().y, 1e-4f})
            : 1.0f;
    _particleData.clear();
    for (const Particle& p : ps.particles()) {
        const Vec3 w = ps.worldPosition(p);
        const Color c = ps.colorOf(p);
        const float flutter = ps.flutter ? std::cos(p.phase + p.age * 9.0f) : 1.0f;
        _particleData.insert(_particleData.end(), {w.x, w.y, w.z, ps.sizeOf(p) * scale, c.r, c.g,
                                                   c.b, c.a, glm::radians(p.rotation), flutter});
    }
    const std::size_t n = ps.particles().size();
    glBindBuffer(GL_ARRAY_BUFFER, _particleInstances);
    _particleCapacity = std::max(_particleCapacity, n);
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(_particleCapacity * 10 * sizeof(float)), nullptr,
                 GL_STREAM_DRAW);
    glBufferSubData(GL_ARRAY_BUFFER, 0, GLsizeiptr(_particleData.size() * sizeof(float)),
                    _particleData.data());
    glBindVertexArray(_particleVao);
    glDisable(GL_CULL_FACE);
    glDrawArraysInstanced(GL_TRIANGLE_STRIP, 0, 4, GLsizei(n));
    glEnable(GL_CULL_FACE);
    ++_stats.drawCalls;
    _stats.particles += int(n);
}

void Renderer::render(Scene& scene, int width, int height) {
    const auto t0 = std::chrono::steady_clock::now();
    const std::uint64_t frame = _stats.frame + 1;
    _stats = {};
    _stats.frame = frame;
    _stats.width = width;
    _stats.height = height;
    if (_counting) _stats.fragmentMap.assign(std::size_t(width) * std::size_t(height), 0.0f);
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &_targetFramebuffer);

    Camera* camera = Camera::main();
    if (camera && &camera->scene() != &scene) camera = nullptr;
    Light* light = Light::main();
    if (light && &light->scene() != &scene) light = nullptr;

    markPass(nullptr);
    prepareInterface(scene, width, height);
    markPass(&_stats.interfaceMs);  // the clear, culling and batching count to the scene pass
    // The world's resolution: below full scale into the scene target, stretched over the
    // screen after the 3D pass.
    int worldW = width, worldH = height;
    if (camera && _renderScale < 1) {
        worldW = std::max(1, int(std::lround(float(width) * _renderScale)));
        worldH = std::max(1, int(std::lround(float(height) * _renderScale)));
    }
    const bool scaled = (worldW != width || worldH != height) && sceneTarget(worldW, worldH);
    if (!scaled) worldW = width, worldH = height;
    _worldFramebuffer = scaled ? _sceneFbo : GLuint(_targetFramebuffer);
    _stats.renderScale = scaled ? float(worldW) / float(width) : 1.0f;
    glBindFramebuffer(GL_FRAMEBUFFER, _worldFramebuffer);

    glViewport(0, 0, worldW, worldH);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glDepthMask(GL_TRUE);
    glEnable(GL_CULL_FACE);
    glCullFace(GL_BACK);
    glFrontFace(GL_CW);  // clockwise seen from the front, in the left-handed world
    const Color bg = camera ? camera->backgroundColor : Color::black();
    _worldW = worldW;
    _worldH = worldH;
    if (_counting) {
        glClearColor(0, 0, 0, 0);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        if (scaled) {  // the screen's counts too
            glBindFramebuffer(GL_FRAMEBUFFER, GLuint(_targetFramebuffer));
            glClear(GL_COLOR_BUFFER_BIT);
            glBindFramebuffer(GL_FRAMEBUFFER, _worldFramebuffer);
        }
    } else {
        const Vec3 c = _composer.fold().apply({bg.r, bg.g, bg.b});
        glClearColor(c.r, c.g, c.b, 1);
        glClear((camera && !camera->clearColor && !scaled ? 0 : GL_COLOR_BUFFER_BIT) |
                GL_DEPTH_BUFFER_BIT);
    }
    if (camera) coverOpaque(scaled, width, height);

    if (camera) {
        const float aspect = height > 0 ? float(width) / float(height) : 1.0f;
        const Mat4 viewProj = camera->projectionMatrix(aspect) * camera->viewMatrix();
        _shadowsOn = light && light->shadows && light->shadowStrength > 0;
        _softShadows = light && light->shadowSoftness > 0;
        if (!_shadowTexture) {  // a tiny map keeps the shadow sampler valid before any shadow is
                                // drawn
            glGenTextures(1, &_shadowTexture);
            glBindTexture(GL_TEXTURE_2D, _shadowTexture);
            glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT24, 4, 4, 0, GL_DEPTH_COMPONENT,
                         GL_UNSIGNED_INT, nullptr);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
        }
        const auto c0 = std::chrono::steady_clock::now();
        collect(scene, camera, light, viewProj);
        _stats.prepareMs +=
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - c0)
                .count();
        uploadInstances();
        markPass(&_stats.sceneMs);
        if (_shadowsOn) shadowPass(*light, *camera, worldW, worldH);
        markPass(&_stats.shadowMs);
        glViewport(0, 0, worldW, worldH);
        glEnable(GL_DEPTH_TEST);
        meshPass(*camera, light, viewProj);
        markPass(&_stats.sceneMs);
    }
    if (scaled) {
        upscale(width, height);
        markPass(&_stats.upscaleMs);
        countPass(_stats.fragments.upscale, width, height);
    }
    glViewport(0, 0, width, height);
    markPass(nullptr);
    drawInterface(width, height);
    markPass(&_stats.interfaceMs);
    countPass(_stats.fragments.interface, width, height);
    glBindVertexArray(0);
    _stats.submitMs =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
    RenderStats::lastMutable() = _stats;
}

namespace {
void pushRect(std::vector<float>& out, const PixelRect& r, int w, int h, float z) {
    const float x0 = float(r.x0) / float(w) * 2 - 1, x1 = float(r.x1) / float(w) * 2 - 1;
    const float y0 = float(r.y0) / float(h) * 2 - 1, y1 = float(r.y1) / float(h) * 2 - 1;
    out.insert(out.end(), {x0, y0, z, x1, y0, z, x1, y1, z, x0, y0, z, x1, y1, z, x0, y1, z});
}
}  // namespace

GLsizei Renderer::Rects::bind() {
    glBindVertexArray(vao);
    if (data != uploaded) {
        glBindBuffer(GL_ARRAY_BUFFER, buffer);
        glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(data.size() * sizeof(float)), data.data(),
                     GL_STATIC_DRAW);
        uploaded = data;
    }
    return GLsizei(data.size() / 3);
}

void Renderer::coverOpaque(bool scaled, int width, int height) {
    const auto& rects = _composer.opaque();
    if (rects.empty() || !_upscaleProgram) return;
    _cover.data.clear();
    const float sx = float(_worldW) / float(width), sy = float(_worldH) / float(height);
    for (const PixelRect& r : rects) {
        // Stretched, a texel is read by the screen pixels up to one texel away: only texels whose
        // every reader is under the panel may go undrawn.
        const PixelRect t =
            scaled ? PixelRect{int(std::ceil(float(r.x0) * sx)) + 1,
                               int(std::ceil(float(r.y0) * sy)) + 1,
                               int(std::floor(float(r.x1) * sx)) - 1,
                               int(std::floor(float(r.y1) * sy)) - 1}
                   : r;
        if (!t.empty()) pushRect(_cover.data, t, _worldW, _worldH, -1.0f);
    }
    if (_cover.data.empty()) return;
    const GLsizei vertices = _cover.bind();
    glUseProgram(_upscaleProgram);
    blend(Blend::Off);
    glDisable(GL_CULL_FACE);
    glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE);  // depth only: not a counted fragment
    glDepthFunc(GL_ALWAYS);
    glDrawArrays(GL_TRIANGLES, 0, vertices);
    ++_stats.drawCalls;
    glDepthFunc(GL_LEQUAL);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glEnable(GL_CULL_FACE);
}

void Renderer::upscale(int width, int height) {
    // The depth of the 3D pass is not needed past here (a tiled GPU need not store it).
    const GLenum depth = GL_DEPTH_ATTACHMENT;
    glInvalidateFramebuffer(GL_FRAMEBUFFER, 1, &depth);
    glBindFramebuffer(GL_FRAMEBUFFER, GLuint(_targetFramebuffer));
    glViewport(0, 0, width, height);
    // Around the largest panels only: each one adds a few rectangles to fill.
    constexpr std::size_t kMostHoles = 16;
    _holes = _composer.opaque();
    if (_holes.size() > kMostHoles) {
        std::nth_element(_holes.begin(), _holes.begin() + kMostHoles, _holes.end(),
                         [](const PixelRect& a, const PixelRect& b) { return a.area() > b.area(); });
        _holes.resize(kMostHoles);
    }
    _pieces.data.clear();
    for (const PixelRect& r : subtractRects({0, 0, width, height}, _holes, 256))
        pushRect(_pieces.data, r, width, height, 0.0f);
    if (_pieces.data.empty()) return;
    glDisable(GL_DEPTH_TEST);
    blend(Blend::Off);
    glDisable(GL_CULL_FACE);
    glDepthMask(GL_FALSE);
    glUseProgram(_upscaleProgram);
    const GLsizei vertices = _pieces.bind();
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, _sceneColor);
    glDrawArrays(GL_TRIANGLES, 0, vertices);
    ++_stats.drawCalls;
    glDepthMask(GL_TRUE);
    glEnable(GL_DEPTH_TEST);
}

}  // namespace engine::gl

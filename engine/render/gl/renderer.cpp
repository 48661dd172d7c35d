// The renderer's frame: the interface prepared first (its dims and opaque panels shape the 3D
// pass), the shadow map, the 3D scene into the screen or a smaller target, the upscale, then
// the interface on top. Each pass lives in a file of its own beside this one.
#include "engine/render/gl/renderer.h"

#include <algorithm>
#include <chrono>
#include <cmath>

#include "engine/core/scene.h"
#include "engine/render/camera.h"
#include "engine/render/gl/gl_util.h"
#include "engine/render/gl/shaders.h"
#include "engine/render/light.h"

namespace engine::gl {

Renderer::Renderer(bool countFragments)
    : _counting(countFragments), _u(std::make_unique<Uniforms>()) {}

// The defines come by value, so in counting mode COUNT is added to this call's copy alone. Each
// program built through here then gets it, whatever its other defines.
GLuint Renderer::program(const char* name, const char* vs, const char* fs, std::string defines) {
    if (_counting) defines += "#define COUNT 1\n";
    return compileProgram(name, vs, fs, defines);
}

// Needs the GL context current. Names never created are 0, which the glDelete calls ignore, so a
// renderer whose init() stopped halfway is destroyed the same way.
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
    for (Rects* r : {&_cover, &_screenQuad}) {
        glDeleteVertexArrays(1, &r->vao);
        glDeleteBuffers(1, &r->buffer);
    }
}

void Renderer::setRenderScale(float scale) {
    // The finite test comes first because std::clamp would pass a NaN through. Thus 0.1 becomes
    // 0.25, 1.5 becomes 1, and NaN or infinity becomes 1.
    _renderScale = std::isfinite(scale) ? std::clamp(scale, 0.25f, 1.0f) : 1.0f;
}

bool Renderer::init() {
    // Stops at the first part that fails. Of the mesh programs only the lit, shadowed one is built
    // here, so a failure to compile it shows at start; other variants are built when meshProgram()
    // is first asked for them.
    if (!initInterface() || !initShadows() || !initParticles() || !meshProgram(kLit | kShadows))
        return false;
    initScreenPass();
    glGenBuffers(1, &_instanceBuffer);
    const std::uint8_t white[4] = {255, 255, 255, 255};
    _whiteTexture = createTexture(1, 1, white);
    // An index buffer binding belongs to the bound vertex array, so none is left bound for later
    // buffer calls to alter.
    glBindVertexArray(0);
    return true;
}

Renderer::MeshProgram* Renderer::meshProgram(int flags) {
    // The mask keeps the five low bits as the slot: flags of 33 would use slot 1.
    MeshProgram& p = _meshPrograms[flags & 31];
    // A variant is compiled once at most. One that failed keeps tried set and id 0, so later calls
    // return null without compiling again.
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
    // A uniform that a variant compiles out gets location -1, and GL ignores values set there, so
    // callers need not test the flags.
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
    // Sampler units are stored in the program, so they are set once here; glUniform1i writes to
    // the program in use.
    glUseProgram(p.id);
    glUniform1i(L("uMainTex"), 0);
    glUniform1i(L("uShadowMap"), 1);
    // The glUseProgram above changed the binding, so the remembered program no longer matches it.
    _currentProgram = nullptr;
    return &p;
}

void Renderer::render(Scene& scene, int width, int height) {
    const auto t0 = std::chrono::steady_clock::now();
    // The frame number is the one value carried over the reset of the statistics.
    const std::uint64_t frame = _stats.frame + 1;
    _stats = {};
    _stats.frame = frame;
    _stats.width = width;
    _stats.height = height;
    if (_counting) _stats.fragmentMap.assign(std::size_t(width) * std::size_t(height), 0.0f);
    // Whatever framebuffer the caller has bound counts as the screen. It is read before any pass
    // binds its own.
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &_targetFramebuffer);

    Camera* camera = Camera::main();
    // Camera::main() is not tied to a scene. If it belongs to another one, no second choice is
    // looked for: the frame is cleared to black and only the interface is drawn.
    if (camera && &camera->scene() != &scene) camera = nullptr;
    Light* light = Light::main();
    if (light && &light->scene() != &scene) light = nullptr;

    markPass(nullptr);
    prepareInterface(scene, width, height);
    markPass(&_stats.interfaceMs);  // the clear, culling and batching count to the scene pass
    const bool scaled = bindWorldTarget(camera, width, height);
    clearWorld(camera, scaled);
    if (camera) {
        coverOpaque(scaled, width, height);
        drawWorld(scene, *camera, light, width, height);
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
    // Time the CPU spent issuing the frame; the GPU may still be working on it.
    _stats.submitMs =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
    RenderStats::lastMutable() = _stats;
}

bool Renderer::bindWorldTarget(const Camera* camera, int width, int height) {
    // Below full scale into the scene target, stretched over the screen after the 3D pass.
    int worldW = width, worldH = height;
    if (camera && _renderScale < 1) {
        // At 0.5, 1920x1080 becomes 960x540. Halves round up, and a side never falls below 1
        // pixel.
        worldW = std::max(1, int(std::lround(float(width) * _renderScale)));
        worldH = std::max(1, int(std::lround(float(height) * _renderScale)));
    }
    // If the smaller target cannot be had, the scene is drawn straight to the screen at full size,
    // and the reported scale is 1.
    const bool scaled = (worldW != width || worldH != height) && sceneTarget(worldW, worldH);
    if (!scaled) worldW = width, worldH = height;
    _worldFramebuffer = scaled ? _sceneFbo : GLuint(_targetFramebuffer);
    // Taken from the rounded width: 101 pixels at 0.5 give 51, reported as about 0.505.
    _stats.renderScale = scaled ? float(worldW) / float(width) : 1.0f;
    _worldW = worldW;
    _worldH = worldH;
    glBindFramebuffer(GL_FRAMEBUFFER, _worldFramebuffer);
    return scaled;
}

void Renderer::clearWorld(const Camera* camera, bool scaled) {
    glViewport(0, 0, _worldW, _worldH);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    // glClear leaves depth untouched while depth writes are off, so they must be on before the
    // clear below.
    glDepthMask(GL_TRUE);
    glEnable(GL_CULL_FACE);
    glCullFace(GL_BACK);
    glFrontFace(GL_CW);  // clockwise seen from the front, in the left-handed world
    if (_counting) {
        glClearColor(0, 0, 0, 0);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        if (scaled) {  // the screen's counts too
            glBindFramebuffer(GL_FRAMEBUFFER, GLuint(_targetFramebuffer));
            glClear(GL_COLOR_BUFFER_BIT);
            glBindFramebuffer(GL_FRAMEBUFFER, _worldFramebuffer);
        }
        return;
    }
    const Color bg = camera ? camera->backgroundColor : Color::black();
    const Vec3 c = _composer.fold().apply({bg.r, bg.g, bg.b});
    glClearColor(c.r, c.g, c.b, 1);
    // Color is kept only when the camera asks for it and draws directly to the screen. A scaled
    // target is always cleared, since it would otherwise hold an earlier image instead of what is
    // behind. Depth is cleared in every case.
    glClear((camera && !camera->clearColor && !scaled ? 0 : GL_COLOR_BUFFER_BIT) |
            GL_DEPTH_BUFFER_BIT);
}

void Renderer::drawWorld(Scene& scene, const Camera& camera, const Light* light, int width,
                         int height) {
    // Uses the screen's size, not the rounded target's: 101x51 at 0.5 is drawn into 51x26, whose
    // ratio of 1.96 instead of 1.98 would distort the stretched image.
    const float aspect = height > 0 ? float(width) / float(height) : 1.0f;
    const Mat4 viewProj = camera.projectionMatrix(aspect) * camera.viewMatrix();
    _shadowsOn = light && light->shadows && light->shadowStrength > 0;
    _softShadows = light && light->shadowSoftness > 0;
    // A tiny map keeps the shadow sampler valid before any shadow is drawn.
    if (!_shadowTexture) shadowDepthTexture(4);
    const auto c0 = std::chrono::steady_clock::now();
    collect(scene, &camera, light, viewProj);
    _stats.prepareMs +=
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - c0).count();
    uploadInstances();
    markPass(&_stats.sceneMs);
    // _shadowsOn implies a light, which makes the dereference valid.
    if (_shadowsOn) shadowPass(*light, camera, _worldW, _worldH);
    markPass(&_stats.shadowMs);
    // The shadow map has a size of its own, so the scene's viewport is set again before the meshes
    // are drawn.
    glViewport(0, 0, _worldW, _worldH);
    glEnable(GL_DEPTH_TEST);
    meshPass(camera, light, viewProj);
    markPass(&_stats.sceneMs);
}

}  // namespace engine::gl

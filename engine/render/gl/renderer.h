#pragma once
/// The OpenGL ES 3.0 renderer of a scene: shadow map, opaque, cut-out and transparent meshes
/// (instanced by mesh and material), particles, then the canvases. Made and used by the window
/// platform with its context current; game code never sees it. Its passes are implemented one
/// a file: renderer.cpp (the frame), shadow_pass, scene_pass, particle_pass, screen_pass (the
/// upscale), ui_pass and count_pass (the measuring aids).
#include <GLES3/gl3.h>

#include <chrono>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/core/math.h"
#include "engine/render/render_stats.h"
#include "engine/ui/ui_composer.h"
#include "engine/ui/ui_mesh.h"
#include "engine/ui/ui_node.h"

namespace engine {

class Camera;
class Light;
class Material;
class Mesh;
class MeshRenderer;
class ParticleSystem;
class Scene;

namespace gl {

class Renderer {
public:
    /// A counting renderer draws the same frame but every fragment adds one to its pixel
    /// instead of its colour, and fills RenderStats::fragments (slow: for measurements).
    explicit Renderer(bool countFragments = false);
    ~Renderer();
    Renderer(const Renderer&) = delete;
    Renderer& operator=(const Renderer&) = delete;

    /// Compiles the programs; false (logged) when the context cannot run them.
    bool init();
    /// Draws one frame into the bound framebuffer of width x height pixels.
    void render(Scene& scene, int width, int height);
    /// Share of the screen's resolution the 3D pass is drawn at (clamped to [0.25, 1]); below
    /// 1 the world goes to an offscreen target that is then stretched over the screen, and
    /// the interface is drawn on top at full resolution.
    void setRenderScale(float scale);
    const RenderStats& stats() const { return _stats; }

private:
    /// One drawn instance: its model matrix and its material's colour (materials that differ
    /// only in colour share a batch).
    struct Instance {
        Mat4 model;
        Vec4 color;
    };
    struct Batch {
        const Mesh* mesh = nullptr;
        const Material* material = nullptr;  // the first one met: the batch's render state
        bool receiveShadows = true;
        std::vector<Instance> instances;
        std::size_t firstInstance = 0;  // in the frame's instance buffer
        float nearest = 0;              // view depth of the nearest instance's centre
    };
    /// What a batch shares: the mesh and every material setting but the colour (for shadow
    /// casters that need their material, the material itself).
    struct BatchKey {
        const void* mesh = nullptr;
        const void* texture = nullptr;
        const void* material = nullptr;
        Vec4 uv{0};
        float cutoff = 0;
        int state = 0;  // render mode, lit, double-sided, receives shadows
        bool operator==(const BatchKey&) const = default;
    };
    struct KeyHash {
        std::size_t operator()(const BatchKey& k) const {
            std::size_t h = std::hash<const void*>()(k.mesh);
            auto mix = [&h](std::size_t v) {
                h ^= v + 0x9e3779b97f4a7c15ull + (h << 6) + (h >> 2);
            };
            mix(std::hash<const void*>()(k.texture));
            mix(std::hash<const void*>()(k.material));
            for (int i = 0; i < 4; ++i) mix(std::hash<float>()(k.uv[i]));
            mix(std::hash<float>()(k.cutoff));
            mix(std::size_t(k.state));
            return h;
        }
    };
    struct Sorted {
        float depth;
        const MeshRenderer* renderer;  // or null for a particle system
        const ParticleSystem* particles;
        std::size_t instance = 0;  // in the frame's instance buffer
    };

    bool initInterface();
    bool initShadows();
    bool initParticles();
    void initScreenPass();
    /// The target of the 3D pass this frame, bound: true when it is the smaller scene target.
    bool bindWorldTarget(const Camera* camera, int width, int height);
    void clearWorld(const Camera* camera, bool scaled);
    /// The shadow map and the 3D scene, into the bound world target.
    void drawWorld(Scene& scene, const Camera& camera, const Light* light, int width, int height);
    void collect(Scene& scene, const Camera* camera, const Light* light, const Mat4& viewProj);
    void addCaster(const Mesh& mesh, const Material& mat, const Mat4& model);
    void addInstance(const MeshRenderer& r, const Mat4& model, float depth);
    Batch& batchFor(std::unordered_map<BatchKey, std::size_t, KeyHash>& index,
                    std::vector<Batch>& list, const BatchKey& key);
    void uploadInstances();
    /// The shadow map, with as many texels as the receivers in view cover pixels of the
    /// viewW x viewH 3D pass (at most the light's resolution).
    void shadowPass(const Light& light, const Camera& camera, int viewW, int viewH);
    /// The part of the light's frame (x, y) that the map covers: a square `extent` wide.
    struct ShadowBox {
        Vec2 lo{0}, hi{0};
        float extent = 0;
    };
    ShadowBox shadowBox(const Light& light, const Camera& camera) const;
    int shadowMapSize(const ShadowBox& box, const Light& light, const Camera& camera, int viewW,
                      int viewH) const;
    /// The depth texture of the map (made on first use), size x size, for comparisons.
    void shadowDepthTexture(int size);
    void shadowTarget(int size);
    /// Sets the receivers' shadow matrix; returns the light's view-projection.
    Mat4 shadowProjection(const ShadowBox& box);
    void drawCasters(const Mat4& lightViewProj);
    void drawBatch(const Batch& batch, bool shadowPass);
    void setMaterial(const Material& m, bool receiveShadows);
    void meshPass(const Camera& camera, const Light* light, const Mat4& viewProj);
    void drawParticles(const ParticleSystem& ps, const Camera& camera, const Mat4& viewProj);
    /// Builds the interface of every root canvas, folds its dims and finds its opaque panels
    /// (the 3D pass needs both), then batches it.
    void prepareInterface(Scene& scene, int width, int height);
    void drawInterface(int width, int height);
    /// Where opaque panels cover the screen, nothing of the 3D pass is drawn: their rectangles
    /// (inset by the upscale filter's reach) go into the 3D target's depth as nearest of all.
    void coverOpaque(bool scaled, int width, int height);
    /// The 3D target stretched over the whole screen.
    void upscale(int width, int height);
    void bindInstanceAttributes(std::size_t firstInstance);
    /// The offscreen target of the 3D pass at w x h, made or resized as needed; false (logged
    /// once) when the driver cannot make it.
    bool sceneTarget(int w, int h);
    /// With RenderStats::timePasses: waits for the GPU and adds the time since the last mark
    /// to `pass` (null starts a new span).
    void markPass(double* pass);
    /// Counting: adds the fragments drawn into the bound w x h target since its last count to
    /// `into` (and, for the screen or the 3D target, to the screen's fragment map), then clears
    /// the counts.
    void countPass(double& into, int w, int h, bool onScreenMap = true);
    enum class Blend { Off, Alpha, Additive };
    /// The blend state of the draws that follow (a counting renderer always adds).
    void blend(Blend mode);
    GLuint program(const char* name, const char* vs, const char* fs, std::string defines = "");

    struct Uniforms {
        struct {
            GLint viewProj, right, up, tint, fold;
        } particle;
        struct {
            GLuint program[4];  // solid, shape, texture (masked), distance field
            GLint canvasSize[4];
        } ui;
    };
    /// A variant of the mesh program: flags of what it does (kLit, kShadows, kCutout, kTextured,
    /// kSoft).
    struct MeshProgram {
        GLuint id = 0;
        bool tried = false;
        GLint viewProj = -1, shadowMatrix = -1, uvTransform = -1, toLight = -1, lightColor = -1,
              ambient = -1, cutoff = -1, shadowStrength = -1, shadowOffset = -1, shadowBias = -1,
              fold = -1;
        std::uint64_t frame = 0;  // frame whose shared uniforms it holds
    };
    struct ShadowProgram {
        GLuint id = 0;
        GLint viewProj = -1, uvTransform = -1, cutoff = -1, alpha = -1;
    };
    enum : int { kLit = 1, kShadows = 2, kCutout = 4, kTextured = 8, kSoft = 16 };
    /// The values every mesh program takes once per frame.
    struct FrameValues {
        Mat4 viewProj{1};
        Vec3 toLight{0, 1, 0}, lightColor{0}, ambient{1};
        float shadowStrength = 0, shadowBias = 0;
        Vec2 shadowOffset{0};
        ScreenFold fold;  // the interface's dims over the world
    };
    MeshProgram* meshProgram(int flags);
    int materialFlags(const Material& m, bool receiveShadows) const;
    MeshProgram _meshPrograms[32];
    ShadowProgram _shadowPrograms[2];
    MeshProgram* _currentProgram = nullptr;
    FrameValues _frame;
    bool _counting = false;
    std::vector<std::uint8_t> _countPixels;
    std::unique_ptr<Uniforms> _u;
    RenderStats _stats;
    std::chrono::steady_clock::time_point _passMark;
    GLint _targetFramebuffer = 0;
    GLuint _worldFramebuffer = 0;  // where the 3D pass draws: the target or the scene target
    float _renderScale = 1;
    GLuint _sceneFbo = 0, _sceneColor = 0, _sceneDepth = 0;  // colour a texture, depth a buffer
    GLuint _upscaleProgram = 0;
    /// Screen rectangles in a vertex buffer of their own, uploaded only when they change (the
    /// panels rarely move: a buffer re-made while the GPU still reads it would stall the frame).
    struct Rects {
        GLuint vao = 0, buffer = 0;
        std::vector<float> data, uploaded;
        /// Binds them, uploading `data` if it is new; the vertex count.
        GLsizei bind();
    };
    Rects _cover, _screenQuad;  // the panels' depth cover; the upscale's quad
    int _sceneW = 0, _sceneH = 0;
    int _worldW = 0, _worldH = 0;  // the 3D pass's resolution this frame
    GLuint _shadowCount = 0;       // counting: the shadow map's colour target
    bool _sceneTargetFailed = false;
    GLuint _whiteTexture = 0;
    GLuint _particleProgram = 0;
    GLuint _instanceBuffer = 0;
    std::size_t _instanceCapacity = 0;
    GLuint _shadowFbo = 0, _shadowTexture = 0;
    int _shadowSize = 0;
    Mat4 _shadowMatrix{1};
    bool _shadowsOn = false;
    bool _softShadows = true;
    float _shadowTexel = 0;
    float _depthRange = 0;
    Mat4 _lightView{1};
    Vec3 _receiverMin{0}, _receiverMax{0};
    float _casterMinZ = 0;
    GLuint _particleVao = 0, _particleQuad = 0, _particleInstances = 0;
    std::size_t _particleCapacity = 0;
    GLuint _uiVao = 0, _uiVertices = 0, _uiIndices = 0;
    std::size_t _uiVertexCapacity = 0, _uiIndexCapacity = 0;
    GLuint _looks[4] = {};  // particle looks (ParticleLook)

    std::unordered_map<BatchKey, std::size_t, KeyHash> _batchIndex, _casterIndex;
    std::vector<Batch> _batches, _casters;
    std::vector<Sorted> _transparent;
    std::vector<std::size_t> _order;
    std::vector<Instance> _instanceData;
    std::vector<float> _particleData;
    std::vector<UiNode> _uiNodes;
    std::vector<UiMesh> _uiMeshes;  // one a root canvas, kept for their capacity
    std::vector<UiLayer> _uiLayers;
    std::vector<Vec2> _uiSizes;
    UiComposer _composer;
};

}  // namespace gl
}  // namespace engine

#pragma once
/// What the renderer did in the last frame it drew, for tests and benchmarks. Main thread.
#include <cstdint>
#include <vector>

namespace engine {

struct RenderStats {
    int drawCalls = 0;  ///< every glDraw* call of the frame (shadow, scene, particles, interface)
    int shadowDrawCalls = 0;  ///< of which in the shadow-map pass
    int uiDrawCalls = 0;      ///< of which for the interface
    int instances = 0;        ///< mesh instances drawn in the scene pass
    int culled = 0;           ///< mesh renderers skipped by frustum culling
    int particles = 0;        ///< particles drawn
    int uiQuads = 0;          ///< interface quads (glyphs, images)
    double submitMs =
        0;  ///< main-thread time of building and submitting the frame, GL calls included
    double prepareMs =
        0;  ///< of which the engine's own work (culling, batching, interface geometry)
    std::uint64_t frame = 0;  ///< frames drawn so far
    float renderScale = 1;    ///< resolution of the 3D pass as a share of the screen's
    int shadowMapSize = 0;    ///< texels on a side of the shadow map drawn (0: none)
    /// Time of each pass, measured only while timePasses is on (each pass ends with glFinish,
    /// so that a pass's time is its own, the GPU's included).
    double shadowMs = 0, sceneMs = 0, particlesMs = 0, upscaleMs = 0, interfaceMs = 0;

    /// Colour fragments each pass wrote (past the depth test and any discard; the depth-only
    /// cover of opaque panels is not one), counted only while countFragments is on: the
    /// machine-independent cost of filling the frame.
    struct Fragments {
        double shadow = 0, scene = 0, particles = 0, upscale = 0, interface = 0;
        double total() const { return shadow + scene + particles + upscale + interface; }
    } fragments;
    int width = 0, height = 0;  ///< screen pixels of the frame
    /// While counting: the fragments drawn for each screen pixel, rows bottom-up (the 3D pass's
    /// counts spread over the pixels it is stretched over; the shadow map's are not on screen).
    std::vector<float> fragmentMap;
    /// Fragments per screen pixel (0 when not counted).
    double overdraw() const {
        return width > 0 && height > 0 ? fragments.total() / (double(width) * height) : 0;
    }

    /// Benchmarks: bracket every pass with glFinish and time it (slows the frame a little).
    static inline bool timePasses = false;
    /// Benchmarks and the overdraw view: frames are drawn by a counting renderer, every draw
    /// adding one per fragment instead of its colour (the screen shows counts meanwhile).
    static inline bool countFragments = false;

    /// The figures of the last frame drawn by any renderer (zero before the first).
    static const RenderStats& last();
    static RenderStats& lastMutable();
};

}  // namespace engine

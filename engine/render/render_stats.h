#pragma once
/// What the renderer did in the last frame it drew, for tests and benchmarks. Main thread.
#include <cstdint>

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

    /// Benchmarks: bracket every pass with glFinish and time it (slows the frame a little).
    static inline bool timePasses = false;

    /// The figures of the last frame drawn by any renderer (zero before the first).
    static const RenderStats& last();
    static RenderStats& lastMutable();
};

}  // namespace engine

// The renderer's measuring aids: a counting renderer's blend and fragment counts per pass, and
// the time of each pass with every pass finished before the next.
#include <algorithm>
#include <chrono>

#include "engine/render/gl/renderer.h"

namespace engine::gl {

void Renderer::blend(Blend mode) {
    // While counting, the requested mode is ignored, Off included: each fragment adds its output
    // to the target, so overlapping fragments pile up instead of replacing one another.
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
            // Alpha has its own source factor of one, so coverage builds up properly: 0.5 over 0.5
            // gives 0.75. With GL_SRC_ALPHA there too it would give 0.5.
            glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE,
                                GL_ONE_MINUS_SRC_ALPHA);
            break;
        case Blend::Additive:
            glEnable(GL_BLEND);
            // Adds light in colour only; the target's alpha stays as it was.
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
    // A target of the screen's own size counts as the screen, even if the scene has that size too.
    // For a 960x540 scene on a 1920x1080 screen, share is 0.25: each texel covers four pixels and
    // gives each a quarter.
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
    // The total is the plain sum of the red bytes in the target's own texels, not scaled by share.
    into += sum;
    // Emptied so that the next pass drawn into this target starts its count from zero.
    glClearColor(0, 0, 0, 0);
    glClear(GL_COLOR_BUFFER_BIT);
}

void Renderer::markPass(double* pass) {
    if (!RenderStats::timePasses) return;
    // Waits for the GPU to finish, so the time since the last mark includes the drawing itself and
    // not just the issuing of commands.
    glFinish();
    const auto now = std::chrono::steady_clock::now();
    // A null pass only moves the mark, leaving the time since the previous one uncounted.
    if (pass) *pass += std::chrono::duration<double, std::milli>(now - _passMark).count();
    _passMark = now;
}

}  // namespace engine::gl

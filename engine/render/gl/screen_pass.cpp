// The screen pass of the renderer: the 3D target, drawn below full resolution, stretched over
// the screen in one quad; the interface's opaque panels first go into that target's depth so
// that nothing of the 3D pass is drawn under them.
#include <cmath>

#include "engine/core/log.h"
#include "engine/render/gl/gl_util.h"
#include "engine/render/gl/renderer.h"
#include "engine/render/gl/shaders.h"

namespace engine::gl {

namespace {
constexpr float kNearestScale = 0.5f;

void pushRect(std::vector<float>& out, const PixelRect& r, int w, int h, float z) {
    const float x0 = float(r.x0) / float(w) * 2 - 1, x1 = float(r.x1) / float(w) * 2 - 1;
    const float y0 = float(r.y0) / float(h) * 2 - 1, y1 = float(r.y1) / float(h) * 2 - 1;
    out.insert(out.end(), {x0, y0, z, x1, y0, z, x1, y1, z, x0, y0, z, x1, y1, z, x0, y1, z});
}
}  // namespace

void Renderer::initScreenPass() {
    _upscaleProgram = program("upscale", shaders::kUpscaleVertex, shaders::kUpscaleFragment);
    if (_upscaleProgram) {
        glUseProgram(_upscaleProgram);
        glUniform1i(glGetUniformLocation(_upscaleProgram, "uScene"), 0);
    }
    for (Rects* r : {&_cover, &_screenQuad}) {
        glGenVertexArrays(1, &r->vao);
        glBindVertexArray(r->vao);
        glGenBuffers(1, &r->buffer);
        glBindBuffer(GL_ARRAY_BUFFER, r->buffer);
        glEnableVertexAttribArray(0);
        glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, 3 * sizeof(float), nullptr);
    }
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
    uploadTexture(_sceneColor, {w, h, GL_RGBA8, GL_RGBA, nullptr});
    glBindTexture(GL_TEXTURE_2D, 0);  // left bound, the 3D pass would sample what it draws into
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
        const PixelRect t = scaled ? PixelRect{int(std::ceil(float(r.x0) * sx)) + 1,
                                               int(std::ceil(float(r.y0) * sy)) + 1,
                                               int(std::floor(float(r.x1) * sx)) - 1,
                                               int(std::floor(float(r.y1) * sy)) - 1}
                                   : r;
        if (!t.empty()) pushRect(_cover.data, t, _worldW, _worldH, -1.0f);
    }
    if (_cover.data.empty()) return;
    const GLsizei vertices = _cover.bind();
    glUseProgram(_upscaleProgram);
    // The program samples unit 0, which still holds the 3D target from the last upscale: a
    // texture of the framebuffer drawn into is a feedback loop, and WebGL refuses the draw.
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, _whiteTexture);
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
    // One quad over the whole screen: the panels' depth cover already kept the world off their
    // texels, and the panels are drawn over it (cut around them, it was up to a few hundred
    // triangles in pieces).
    if (_screenQuad.data.empty()) pushRect(_screenQuad.data, {0, 0, 1, 1}, 1, 1, 0.0f);
    glDisable(GL_DEPTH_TEST);
    blend(Blend::Off);
    glDisable(GL_CULL_FACE);
    glDepthMask(GL_FALSE);
    glUseProgram(_upscaleProgram);
    const GLsizei vertices = _screenQuad.bind();
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, _sceneColor);
    // At half scale and below each texel covers two screen pixels or more: nearest keeps the
    // edges crisp where bilinear smears them, and the pass costs a third to a half less on a
    // software rasteriser (docs/performance.md, "Nearest or bilinear").
    const GLint filter = _stats.renderScale <= kNearestScale ? GL_NEAREST : GL_LINEAR;
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filter);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter);
    glDrawArrays(GL_TRIANGLES, 0, vertices);
    ++_stats.drawCalls;
    glDepthMask(GL_TRUE);
    glEnable(GL_DEPTH_TEST);
}

}  // namespace engine::gl

// The shadow pass of the renderer: one map from the light, fitted each frame around the
// receivers in view, then the casters drawn into its depth.
#include <algorithm>
#include <cmath>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>

#include "engine/core/log.h"
#include "engine/render/camera.h"
#include "engine/render/gl/gl_util.h"
#include "engine/render/gl/renderer.h"
#include "engine/render/gl/shaders.h"
#include "engine/render/light.h"
#include "engine/render/material.h"

namespace engine::gl {

bool Renderer::initShadows() {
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
    return true;
}

void Renderer::shadowPass(const Light& light, const Camera& camera, int viewW, int viewH) {
    const ShadowBox box = shadowBox(light, camera);
    const int size = shadowMapSize(box, light, camera, viewW, viewH);
    _stats.shadowMapSize = size;
    if (size != _shadowSize) shadowTarget(size);
    drawCasters(shadowProjection(box));
    countPass(_stats.fragments.shadow, _shadowSize, _shadowSize, false);
    glBindFramebuffer(GL_FRAMEBUFFER, _worldFramebuffer);
}

Renderer::ShadowBox Renderer::shadowBox(const Light& light, const Camera& camera) const {
    // An orthographic box in the light's frame around what needs shadows: the receivers in view
    // (bounds gathered by collect), within the camera's view up to the shadow distance. Its size
    // is rounded up to whole units, so the map's texels stay the same size on the ground while
    // the camera moves (no shimmering).
    const float nearD = camera.nearClip, farD = std::min(light.shadowDistance, camera.farClip);
    Vec3 sliceMin(1e30f), sliceMax(-1e30f);
    for (float d : {nearD, farD})
        for (float vx : {0.0f, 1.0f})
            for (float vy : {0.0f, 1.0f}) {
                const Vec3 p = Vec3(_lightView * Vec4(camera.viewportToWorldPoint({vx, vy, d}), 1));
                sliceMin = glm::min(sliceMin, p);
                sliceMax = glm::max(sliceMax, p);
            }
    ShadowBox box;
    box.lo = glm::max(Vec2(sliceMin), Vec2(_receiverMin));
    box.hi = glm::min(Vec2(sliceMax), Vec2(_receiverMax));
    if (box.lo.x >= box.hi.x || box.lo.y >= box.hi.y) {  // nothing in view receives: a map
        box.lo = Vec2(sliceMin);                         // that shadows nothing
        box.hi = Vec2(sliceMax);
    }
    box.extent = std::ceil(std::max(box.hi.x - box.lo.x, box.hi.y - box.lo.y) + 0.5f);
    return box;
}

int Renderer::shadowMapSize(const ShadowBox& box, const Light& light, const Camera& camera,
                            int viewW, int viewH) const {
    // Texels: as many across the box as the receivers in it cover pixels of the 3D pass, in
    // steps of 256 up to the light's resolution. It grows at once and shrinks only by two
    // steps, so a moving camera does not make it flicker between two sizes.
    const int most = std::clamp(light.shadowResolution, 64, 4096);
    float span = float(std::max(viewW, viewH));
    const Mat4 toWorld = glm::inverse(_lightView);
    const Mat4 viewProj = camera.projectionMatrix(viewH > 0 ? float(viewW) / float(viewH) : 1.0f) *
                          camera.viewMatrix();
    Vec2 ndcMin(1), ndcMax(-1);
    bool behind = false;
    for (float x : {box.lo.x, box.hi.x})
        for (float y : {box.lo.y, box.hi.y})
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
        const float side = std::max(box.hi.x - box.lo.x, box.hi.y - box.lo.y);
        span = std::max((ndcMax.x - ndcMin.x) * 0.5f * float(viewW),
                        (ndcMax.y - ndcMin.y) * 0.5f * float(viewH)) *
               box.extent / std::max(side, 1e-3f);
    }
    const int wanted = std::min(most, std::max(256, (int(std::ceil(span / 256.0f))) * 256));
    const int size = _shadowSize;
    if (size == 0 || wanted > size || wanted <= size - 512 || size > most) return wanted;
    return size;
}

void Renderer::shadowDepthTexture(int size) {
    if (!_shadowTexture) glGenTextures(1, &_shadowTexture);
    // Nearest comparisons, filtered in the shader: software renderers are much slower at
    // bilinear depth comparison, and the few taps give the soft edge anyway.
    TextureImage depth{size, size, GL_DEPTH_COMPONENT24, GL_DEPTH_COMPONENT, nullptr};
    depth.type = GL_UNSIGNED_INT;
    depth.minFilter = depth.magFilter = GL_NEAREST;
    uploadTexture(_shadowTexture, depth);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
    glBindTexture(GL_TEXTURE_2D, 0);  // left bound, the casters would sample the map they fill
}

void Renderer::shadowTarget(int size) {
    _shadowSize = size;
    shadowDepthTexture(size);
    if (!_shadowFbo) glGenFramebuffers(1, &_shadowFbo);
    glBindFramebuffer(GL_FRAMEBUFFER, _shadowFbo);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, _shadowTexture, 0);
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

Mat4 Renderer::shadowProjection(const ShadowBox& box) {
    // The centre snapped to whole texels, so the texels stay put on the ground.
    const float extent = box.extent;
    const float texel = extent / float(_shadowSize);
    const Vec2 centre = glm::round((box.lo + box.hi) * 0.5f / texel) * texel;
    // Depth: from the nearest caster (or receiver) to the farthest receiver.
    const float zNear = std::min(_casterMinZ, _receiverMin.z) - 1.0f;
    const float zFar = std::max(_receiverMax.z, zNear + 1.0f) + 1.0f;
    const Mat4 proj =
        glm::orthoLH_NO(centre.x - extent * 0.5f, centre.x + extent * 0.5f,
                        centre.y - extent * 0.5f, centre.y + extent * 0.5f, zNear, zFar);
    const Mat4 lightViewProj = proj * _lightView;
    const Mat4 bias = glm::translate(Mat4(1), Vec3(0.5f)) * glm::scale(Mat4(1), Vec3(0.5f));
    _shadowMatrix = bias * lightViewProj;
    _shadowTexel = 1.0f / float(_shadowSize);
    _depthRange = zFar - zNear;
    return lightViewProj;
}

void Renderer::drawCasters(const Mat4& lightViewProj) {
    // The map must not stay bound for sampling while it is drawn into.
    glActiveTexture(GL_TEXTURE1);
    glBindTexture(GL_TEXTURE_2D, 0);
    glActiveTexture(GL_TEXTURE0);
    glBindFramebuffer(GL_FRAMEBUFFER, _shadowFbo);
    glViewport(0, 0, _shadowSize, _shadowSize);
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
}

}  // namespace engine::gl

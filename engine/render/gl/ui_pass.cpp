// The interface pass of the renderer: every root canvas, in sorting order, built into one
// vertex list and drawn in as few calls as its textures allow.
#include <algorithm>
#include <chrono>

#include "engine/core/game_object.h"
#include "engine/render/gl/gl_util.h"
#include "engine/render/gl/renderer.h"
#include "engine/render/texture.h"
#include "engine/ui/canvas.h"
#include "engine/ui/font.h"
#include "engine/ui/graphic.h"
#include "engine/ui/icons.h"

namespace engine::gl {

void Renderer::drawInterface(Scene& scene, int width, int height) {
    const auto canvases = Canvas::rootCanvases(scene);
    if (canvases.empty()) return;
    glViewport(0, 0, width, height);
    glDisable(GL_DEPTH_TEST);
    glDepthMask(GL_FALSE);
    glDisable(GL_CULL_FACE);
    glEnable(GL_BLEND);
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    glBindVertexArray(_uiVao);
    glActiveTexture(GL_TEXTURE0);
    for (Canvas* canvas : canvases) {
        const auto t0 = std::chrono::steady_clock::now();
        _uiNodes.clear();
        collectUiNodes(*canvas, _uiNodes);
        _uiMesh.clear();
        for (const UiNode& node : _uiNodes)
            for (const auto& c : node.object->components())
                if (auto* g = dynamic_cast<Graphic*>(c.get()); g && g->enabled())
                    g->populate(_uiMesh, node, node.alpha);
        _uiMesh.batch();
        _stats.prepareMs +=
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0)
                .count();
        if (_uiMesh.drawIndices.empty()) continue;
        _stats.uiQuads += _uiMesh.quads;

        // Fresh storage every frame (orphaning), so no wait for the last frame's draws.
        glBindBuffer(GL_ARRAY_BUFFER, _uiVertices);
        _uiVertexCapacity = std::max(_uiVertexCapacity, _uiMesh.vertices.size());
        glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(_uiVertexCapacity * sizeof(UiVertex)), nullptr,
                     GL_STREAM_DRAW);
        glBufferSubData(GL_ARRAY_BUFFER, 0, GLsizeiptr(_uiMesh.vertices.size() * sizeof(UiVertex)),
                        _uiMesh.vertices.data());
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, _uiIndices);
        _uiIndexCapacity = std::max(_uiIndexCapacity, _uiMesh.drawIndices.size());
        glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(_uiIndexCapacity * sizeof(std::uint32_t)),
                     nullptr, GL_STREAM_DRAW);
        glBufferSubData(GL_ELEMENT_ARRAY_BUFFER, 0,
                        GLsizeiptr(_uiMesh.drawIndices.size() * sizeof(std::uint32_t)),
                        _uiMesh.drawIndices.data());

        const Vec2 size = canvas->size();
        int bound = -1;
        for (const UiBatch& b : _uiMesh.batches) {
            if (b.indexCount == 0) continue;
            const int program = b.pass == UiPass::Solid     ? 0
                                : b.pass == UiPass::Shape   ? 1
                                : b.pass == UiPass::Texture ? 2
                                                            : 3;
            if (program != bound) {
                glUseProgram(_u->ui.program[program]);
                glUniform2f(_u->ui.canvasSize[program], size.x, size.y);
                bound = program;
            }
            // Atlases after populating: new glyphs were added while the labels were laid out.
            GLuint texture = _whiteTexture;
            if (b.pass == UiPass::Glyph) texture = atlasName(Font::defaultFont().atlas());
            if (b.pass == UiPass::Texture && b.texture) texture = textureName(*b.texture);
            glBindTexture(GL_TEXTURE_2D, texture);
            glDrawElements(
                GL_TRIANGLES, GLsizei(b.indexCount), GL_UNSIGNED_INT,
                reinterpret_cast<void*>(std::size_t(b.firstIndex) * sizeof(std::uint32_t)));
            ++_stats.drawCalls;
            ++_stats.uiDrawCalls;
        }
    }
    glDepthMask(GL_TRUE);
    glDisable(GL_BLEND);
}

}  // namespace engine::gl

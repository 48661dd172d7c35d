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
    glUseProgram(_uiProgram);
    glBindVertexArray(_uiVao);
    for (Canvas* canvas : canvases) {
        const auto t0 = std::chrono::steady_clock::now();
        _uiNodes.clear();
        collectUiNodes(*canvas, _uiNodes);
        _uiMesh.clear();
        for (const UiNode& node : _uiNodes)
            for (const auto& c : node.object->components())
                if (auto* g = dynamic_cast<Graphic*>(c.get()); g && g->enabled()) g->populate(_uiMesh, node, node.alpha);
        _stats.prepareMs += std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
        if (_uiMesh.indices.empty()) continue;
        _stats.uiQuads += _uiMesh.quads;

        glBindBuffer(GL_ARRAY_BUFFER, _uiVertices);
        // Fresh storage every frame (orphaning), so no wait for the last frame's draws.
        _uiVertexCapacity = std::max(_uiVertexCapacity, _uiMesh.vertices.size());
        glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(_uiVertexCapacity * sizeof(UiVertex)), nullptr, GL_STREAM_DRAW);
        glBufferSubData(GL_ARRAY_BUFFER, 0, GLsizeiptr(_uiMesh.vertices.size() * sizeof(UiVertex)),
                        _uiMesh.vertices.data());
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, _uiIndices);
        _uiIndexCapacity = std::max(_uiIndexCapacity, _uiMesh.indices.size());
        glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(_uiIndexCapacity * sizeof(std::uint32_t)), nullptr,
                     GL_STREAM_DRAW);
        glBufferSubData(GL_ELEMENT_ARRAY_BUFFER, 0, GLsizeiptr(_uiMesh.indices.size() * sizeof(std::uint32_t)),
                        _uiMesh.indices.data());

        const Vec2 size = canvas->size();
        glUniform2f(_u->ui.canvasSize, size.x, size.y);
        // Atlases after populating: new glyphs were added while the labels were laid out.
        glActiveTexture(GL_TEXTURE0);
        glBindTexture(GL_TEXTURE_2D, atlasName(Font::defaultFont().atlas()));
        glActiveTexture(GL_TEXTURE1);
        glBindTexture(GL_TEXTURE_2D, atlasName(IconAtlas::instance().atlas()));
        for (const UiBatch& b : _uiMesh.batches) {
            if (b.indexCount == 0) continue;
            glActiveTexture(GL_TEXTURE2);
            glBindTexture(GL_TEXTURE_2D, b.texture ? textureName(*b.texture) : _whiteTexture);
            glDrawElements(GL_TRIANGLES, GLsizei(b.indexCount), GL_UNSIGNED_INT,
                           reinterpret_cast<void*>(std::size_t(b.firstIndex) * sizeof(std::uint32_t)));
            ++_stats.drawCalls;
            ++_stats.uiDrawCalls;
        }
    }
    glActiveTexture(GL_TEXTURE0);
    glDepthMask(GL_TRUE);
    glDisable(GL_BLEND);
}

}  // namespace engine::gl

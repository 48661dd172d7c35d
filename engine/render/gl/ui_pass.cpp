// The interface pass of the renderer: every root canvas, in sorting order, built into vertex
// lists before the 3D pass (so that its dims and opaque panels can shape that pass), then drawn
// in as few calls as its textures allow.
#include <algorithm>
#include <chrono>

#include "engine/core/game_object.h"
#include "engine/render/gl/gl_util.h"
#include "engine/render/gl/renderer.h"
#include "engine/render/gl/shaders.h"
#include "engine/render/texture.h"
#include "engine/ui/canvas.h"
#include "engine/ui/font.h"
#include "engine/ui/graphic.h"
#include "engine/ui/icons.h"

namespace engine::gl {

// Builds four variants of one shader pair and then records the vertex layout in _uiVao. The order
// of uiDefines fixes the program numbers drawInterface chooses by pass: 0 solid, 1 shape, 2
// texture, 3 for any other pass. A variant that fails to build ends the setup with false before
// the vertex array and buffers are created.
bool Renderer::initInterface() {
    const char* uiDefines[4] = {"", "#define SHAPE 1\n", "#define TEXTURE 1\n#define SHAPE 1\n",
                                "#define DISTANCE 1\n"};
    for (int i = 0; i < 4; ++i) {
        const GLuint p =
            program("interface", shaders::kUiVertex, shaders::kUiFragment, uiDefines[i]);
        if (!p) return false;
        _u->ui.program[i] = p;
        _u->ui.canvasSize[i] = glGetUniformLocation(p, "uCanvasSize");
        // glUniform1i writes to the program in use, so the program is bound before its sampler is
        // pointed at texture unit 0, the unit drawInterface binds its textures to.
        glUseProgram(p);
        glUniform1i(glGetUniformLocation(p, "uTex"), 0);
    }

    glGenVertexArrays(1, &_uiVao);
    glBindVertexArray(_uiVao);
    glGenBuffers(1, &_uiVertices);
    glGenBuffers(1, &_uiIndices);
    glBindBuffer(GL_ARRAY_BUFFER, _uiVertices);
    // The vertex array remembers its element buffer, so this bind has to happen while _uiVao is
    // bound. The array buffer is not remembered that way: each glVertexAttribPointer call below
    // captures the one bound at that moment.
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, _uiIndices);
    constexpr GLsizei vs = sizeof(UiVertex);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, vs,
                          reinterpret_cast<void*>(offsetof(UiVertex, position)));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, vs,
                          reinterpret_cast<void*>(offsetof(UiVertex, uv)));
    glEnableVertexAttribArray(2);
    // Four normalised bytes: a channel of 255 reaches the shader as 1.0.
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

// Fills one mesh, one size and one layer for each root canvas, all under the same index.
// drawInterface reads these lists, so this has to run first in the frame.
void Renderer::prepareInterface(Scene& scene, int width, int height) {
    const auto t0 = std::chrono::steady_clock::now();
    const auto canvases = Canvas::rootCanvases(scene);
    // Grown before the loop because _uiLayers keeps the addresses of its elements, which a resize
    // midway could move. It does not shrink: with fewer canvases the spare meshes stay, but no
    // layer points to them.
    if (_uiMeshes.size() < canvases.size()) _uiMeshes.resize(canvases.size());
    _uiLayers.clear();
    _uiSizes.clear();
    for (std::size_t i = 0; i < canvases.size(); ++i) {
        Canvas& canvas = *canvases[i];
        UiMesh& mesh = _uiMeshes[i];
        _uiNodes.clear();
        collectUiNodes(canvas, _uiNodes);
        mesh.clear();
        for (const UiNode& node : _uiNodes)
            for (const auto& c : node.object->components())
                if (auto* g = dynamic_cast<Graphic*>(c.get()); g && g->enabled())
                    g->populate(mesh, node, node.alpha);
        const Vec2 size = canvas.size();
        _uiSizes.push_back(size);
        // The layer's scale is pixels per canvas unit: a width of 1080 over a canvas 540 wide
        // gives 2. A canvas without size gets 1 instead of a division by zero.
        _uiLayers.push_back({&mesh,
                             {size.x > 0 ? float(width) / size.x : 1.0f,
                              size.y > 0 ? float(height) / size.y : 1.0f}});
    }
    // The composer receives all the layers together, so it has to wait until the last canvas is
    // populated.
    _composer.compose(_uiLayers, width, height);
    for (const UiLayer& l : _uiLayers) l.mesh->batch();
    _stats.prepareMs +=
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
}

// Draws the layers in the order they were prepared. With the depth test off, that order alone
// decides what covers what. Without layers it returns before touching any GL state.
void Renderer::drawInterface(int width, int height) {
    if (_uiLayers.empty()) return;
    glViewport(0, 0, width, height);
    glDisable(GL_DEPTH_TEST);
    glDepthMask(GL_FALSE);
    glDisable(GL_CULL_FACE);
    blend(Blend::Alpha);
    glBindVertexArray(_uiVao);
    glActiveTexture(GL_TEXTURE0);
    for (std::size_t li = 0; li < _uiLayers.size(); ++li) {
        const UiMesh& mesh = *_uiLayers[li].mesh;
        if (mesh.drawIndices.empty()) continue;
        _stats.uiQuads += mesh.quads;

        // Fresh storage every frame (orphaning), so no wait for the last frame's draws.
        glBindBuffer(GL_ARRAY_BUFFER, _uiVertices);
        // The capacity is the largest count met so far: after a mesh of 400 vertices, one of 100
        // still gets storage for 400 and fills only the first 100.
        _uiVertexCapacity = std::max(_uiVertexCapacity, mesh.vertices.size());
        glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(_uiVertexCapacity * sizeof(UiVertex)), nullptr,
                     GL_STREAM_DRAW);
        glBufferSubData(GL_ARRAY_BUFFER, 0, GLsizeiptr(mesh.vertices.size() * sizeof(UiVertex)),
                        mesh.vertices.data());
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, _uiIndices);
        _uiIndexCapacity = std::max(_uiIndexCapacity, mesh.drawIndices.size());
        glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(_uiIndexCapacity * sizeof(std::uint32_t)),
                     nullptr, GL_STREAM_DRAW);
        glBufferSubData(GL_ELEMENT_ARRAY_BUFFER, 0,
                        GLsizeiptr(mesh.drawIndices.size() * sizeof(std::uint32_t)),
                        mesh.drawIndices.data());

        const Vec2 size = _uiSizes[li];
        // Matches no program, so the first batch drawn sets one. It is reset for each layer
        // because the canvas size can differ even where the program stays the same.
        int bound = -1;
        for (const UiBatch& b : mesh.batches) {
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
            // A texture batch that has no texture keeps the white one, as solid and shape batches
            // do.
            if (b.pass == UiPass::Texture && b.texture) texture = textureName(*b.texture);
            glBindTexture(GL_TEXTURE_2D, texture);
            // With an element buffer bound, the last argument is a byte offset into it: a
            // firstIndex of 6 becomes 24.
            glDrawElements(
                GL_TRIANGLES, GLsizei(b.indexCount), GL_UNSIGNED_INT,
                reinterpret_cast<void*>(std::size_t(b.firstIndex) * sizeof(std::uint32_t)));
            ++_stats.drawCalls;
            ++_stats.uiDrawCalls;
        }
    }
    // glClear obeys the depth mask too, so writes are turned back on for whichever pass clears the
    // depth next.
    glDepthMask(GL_TRUE);
    blend(Blend::Off);
}

}  // namespace engine::gl

#pragma once
/// OpenGL ES 3.0 helpers of the renderer: programs, and the GPU copies of meshes, textures and
/// atlases (hung on the assets' GpuSlot, re-made when the asset's version or the GL context
/// changed). Internal to engine/render; main thread with the window's context current.
#include <GLES3/gl3.h>

#include <cstdint>
#include <string>

namespace engine {

class Mesh;
class Texture;
struct AlphaAtlas;

namespace gl {

/// Context generation: bumped when a context is made, so copies made for an older one are
/// re-made (and never deleted through the wrong context).
std::uint64_t contextGeneration();
void newContext();
void contextLost();

/// Compiles and links; sources without a "#version" line get "#version 300 es" and the defines
/// (text such as "#define LIT 1\n") in front.
GLuint compileProgram(const char* name, const char* vertexSource, const char* fragmentSource,
                      const std::string& defines = "");

/// Binds the mesh's vertex array (vertex buffer on attributes 0..2 and its index buffer),
/// uploading first when needed; returns the index count (0: nothing to draw).
GLsizei bindMesh(const Mesh& mesh);
/// The GL texture of a texture asset (uploaded when needed).
GLuint textureName(const Texture& texture);
/// The GL texture of a single-channel atlas (uploaded when needed).
GLuint atlasName(const AlphaAtlas& atlas);

}  // namespace gl
}  // namespace engine

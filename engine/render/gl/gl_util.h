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
/// Pixels of one byte a channel for a 2D texture, and how it is sampled.
struct TextureImage {
    int width = 0, height = 0;
    GLint internalFormat = GL_RGBA8;
    GLenum format = GL_RGBA;
    const void* pixels = nullptr;  // null: storage only
    GLint minFilter = GL_LINEAR, magFilter = GL_LINEAR, wrap = GL_CLAMP_TO_EDGE;
    bool mipmaps = false;
    GLenum type = GL_UNSIGNED_BYTE;
};
/// Uploads `image` into the texture `name` (left bound to GL_TEXTURE_2D).
void uploadTexture(GLuint name, const TextureImage& image);
/// A new texture of RGBA pixels, sampled bilinearly and clamped; the caller deletes it.
GLuint createTexture(int width, int height, const std::uint8_t* rgba);
/// The GL texture of a texture asset (uploaded when needed).
GLuint textureName(const Texture& texture);
/// The GL texture of a single-channel atlas (uploaded when needed).
GLuint atlasName(const AlphaAtlas& atlas);

}  // namespace gl
}  // namespace engine

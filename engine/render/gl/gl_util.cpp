/*
 * Turns meshes, textures and font atlases into GL objects on first use and compiles shader
 * programs. Each source object carries a slot holding its GL resource and the version it was
 * uploaded from; a lookup reuses the resource while both version and GL context still match, and
 * uploads again otherwise. The context is tracked by a generation number and an alive flag shared
 * by all resources. newContext() must run before anything is uploaded, or no resource counts as
 * current and each lookup uploads again.
 */
#include "engine/render/gl/gl_util.h"

#include <vector>

#include "engine/core/log.h"
#include "engine/render/mesh.h"
#include "engine/render/texture.h"
#include "engine/ui/font.h"

namespace engine::gl {
namespace {

std::uint64_t g_generation = 1;
bool g_alive = false;

/// Deletes its GL objects only while the context it was made in is still current.
struct GlResource : GpuResource {
    // Taken when the resource is made. Object names are only meaningful within their context, so
    // after a change the same number may belong to something else.
    std::uint64_t generation = g_generation;
    bool current() const { return g_alive && generation == g_generation; }
};

struct GlMesh : GlResource {
    GLuint vao = 0, vbo = 0, ibo = 0;
    GLsizei count = 0;
    ~GlMesh() override {
        // The names went with their context; deleting them now could destroy objects of the new
        // one.
        if (!current()) return;
        glDeleteVertexArrays(1, &vao);
        glDeleteBuffers(1, &vbo);
        glDeleteBuffers(1, &ibo);
    }
};

struct GlTexture : GlResource {
    GLuint name = 0;
    ~GlTexture() override {
        if (current()) glDeleteTextures(1, &name);
    }
};

template <typename T>
T* fresh(GpuSlot& slot, std::uint64_t version) {
    // An empty slot or one holding another kind of resource gives null here, which the caller
    // treats as a need to upload.
    auto* r = dynamic_cast<T*>(slot.resource.get());
    if (r && r->current() && slot.version == version) return r;
    return nullptr;
}

GLuint compile(GLenum type, const char* name, const char* source) {
    const GLuint s = glCreateShader(type);
    glShaderSource(s, 1, &source, nullptr);
    glCompileShader(s);
    GLint ok = 0;
    glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        char log[2048];
        glGetShaderInfoLog(s, sizeof log, nullptr, log);
        Log::error(fmt::format("renderer: {} {} shader: {}", name,
                               type == GL_VERTEX_SHADER ? "vertex" : "fragment", log));
        glDeleteShader(s);
        return 0;
    }
    return s;
}

}  // namespace

std::uint64_t contextGeneration() {
    return g_generation;
}
void newContext() {
    ++g_generation;
    g_alive = true;
}
// The generation stays as it is; the cleared flag alone makes existing resources stale until
// newContext() moves the number on.
void contextLost() {
    g_alive = false;
}

GLuint compileProgram(const char* name, const char* vs, const char* fs,
                      const std::string& defines) {
    auto source = [&](const char* body) {
        const std::string b(body);
        // GLSL wants #version ahead of everything else, so the defines go in after it. A body that
        // brings its own #version line is used unchanged and does not receive the defines.
        return b.rfind("#version", 0) == 0 ? b : "#version 300 es\n" + defines + b;
    };
    const std::string vsText = source(vs), fsText = source(fs);
    const GLuint v = compile(GL_VERTEX_SHADER, name, vsText.c_str()),
                 f = compile(GL_FRAGMENT_SHADER, name, fsText.c_str());
    if (!v || !f) return 0;
    const GLuint p = glCreateProgram();
    glAttachShader(p, v);
    glAttachShader(p, f);
    glLinkProgram(p);
    // The linked program keeps what it needs; attached shaders are only flagged here and are freed
    // together with the program.
    glDeleteShader(v);
    glDeleteShader(f);
    GLint ok = 0;
    glGetProgramiv(p, GL_LINK_STATUS, &ok);
    if (!ok) {
        char log[2048];
        glGetProgramInfoLog(p, sizeof log, nullptr, log);
        Log::error(fmt::format("renderer: {} program: {}", name, log));
        glDeleteProgram(p);
        return 0;
    }
    return p;
}

GLsizei bindMesh(const Mesh& mesh) {
    GpuSlot& slot = mesh.gpu();
    // Either path leaves the mesh's vertex array bound and returns the index count, ready for an
    // indexed draw.
    if (auto* m = fresh<GlMesh>(slot, mesh.version())) {
        glBindVertexArray(m->vao);
        return m->count;
    }
    auto m = std::make_unique<GlMesh>();
    struct V {
        float p[3], n[3], t[2];
    };
    std::vector<V> verts(mesh.positions.size());
    for (std::size_t i = 0; i < verts.size(); ++i) {
        const Vec3 p = mesh.positions[i];
        // Normals and texture coordinates may be shorter than the positions: vertices without them
        // get an upward normal and (0, 0).
        const Vec3 n = i < mesh.normals.size() ? mesh.normals[i] : Vec3(0, 1, 0);
        const Vec2 t = i < mesh.uvs.size() ? mesh.uvs[i] : Vec2(0);
        verts[i] = {{p.x, p.y, p.z}, {n.x, n.y, n.z}, {t.x, t.y}};
    }
    glGenVertexArrays(1, &m->vao);
    glBindVertexArray(m->vao);
    glGenBuffers(1, &m->vbo);
    glBindBuffer(GL_ARRAY_BUFFER, m->vbo);
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(verts.size() * sizeof(V)), verts.data(),
                 GL_STATIC_DRAW);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(V),
                          reinterpret_cast<void*>(offsetof(V, p)));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, sizeof(V),
                          reinterpret_cast<void*>(offsetof(V, n)));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, sizeof(V),
                          reinterpret_cast<void*>(offsetof(V, t)));
    // Attributes 3..6: the per-instance model matrix, 7 its colour, pointed at the instance
    // buffer per draw.
    for (GLuint a = 3; a < 8; ++a) {
        // A divisor of 1 advances the attribute once per instance instead of once per vertex. A
        // matrix takes four locations, one for each column.
        glEnableVertexAttribArray(a);
        glVertexAttribDivisor(a, 1);
    }
    glGenBuffers(1, &m->ibo);
    // The vertex array records this binding, so it must still be bound here; later draws then find
    // the indices by binding the vertex array alone.
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, m->ibo);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(mesh.indices.size() * sizeof(std::uint32_t)),
                 mesh.indices.data(), GL_STATIC_DRAW);
    m->count = GLsizei(mesh.indices.size());
    // Copied first because m is empty after the move below. That assignment also destroys the
    // slot's previous mesh.
    const GLsizei count = m->count;
    slot.resource = std::move(m);
    slot.version = mesh.version();
    return count;
}

namespace {

/// The sampling of the bound 2D texture.
void setSampling(GLint minFilter, GLint magFilter, GLint wrap) {
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, minFilter);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, magFilter);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, wrap);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, wrap);
}

/// The GL texture hung on `slot`, uploaded from `image` when the slot holds none for `version`
/// (re-using the old name when it is still ours: a re-upload after apply()).
GLuint slotTexture(GpuSlot& slot, std::uint64_t version, const TextureImage& image) {
    if (auto* t = fresh<GlTexture>(slot, version)) return t->name;
    auto t = std::make_unique<GlTexture>();
    if (auto* old = dynamic_cast<GlTexture*>(slot.resource.get()); old && old->current()) {
        t->name = old->name;
        // The old resource is destroyed when the slot is reassigned below. With its name at 0,
        // which GL ignores in a delete, it does not take the reused texture with it.
        old->name = 0;
    } else {
        glGenTextures(1, &t->name);
    }
    uploadTexture(t->name, image);
    const GLuint name = t->name;
    slot.resource = std::move(t);
    slot.version = version;
    return name;
}

}  // namespace

void uploadTexture(GLuint name, const TextureImage& image) {
    glBindTexture(GL_TEXTURE_2D, name);
    // Rows are tightly packed. Under GL's default alignment of 4, a one-byte-per-texel image 5
    // wide would be read as 8 bytes a row and come out skewed.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, image.internalFormat, image.width, image.height, 0, image.format,
                 image.type, image.pixels);
    if (image.mipmaps) glGenerateMipmap(GL_TEXTURE_2D);
    setSampling(image.minFilter, image.magFilter, image.wrap);
}

GLuint createTexture(int width, int height, const std::uint8_t* rgba) {
    GLuint name = 0;
    glGenTextures(1, &name);
    // The name belongs to the caller: no slot holds it, so nothing here deletes it or notices a
    // lost context.
    uploadTexture(name, {width, height, GL_RGBA8, GL_RGBA, rgba});
    return name;
}

GLuint textureName(const Texture& texture) {
    const bool mip = texture.filterMode == FilterMode::Trilinear;
    const GLint mag = texture.filterMode == FilterMode::Point ? GL_NEAREST : GL_LINEAR;
    TextureImage image{texture.width(), texture.height(), GL_RGBA8, GL_RGBA,
                       texture.pixels().data()};
    // Mipmaps apply only to minification, so trilinear filtering pairs them with plain linear
    // magnification.
    image.minFilter = mip ? GL_LINEAR_MIPMAP_LINEAR : mag;
    image.magFilter = mag;
    image.wrap = texture.wrapMode == WrapMode::Repeat ? GL_REPEAT : GL_CLAMP_TO_EDGE;
    image.mipmaps = mip;
    return slotTexture(texture.gpu(), texture.version(), image);
}

GLuint atlasName(const AlphaAtlas& atlas) {
    // One byte per texel, so shaders find the atlas value in the red channel.
    return slotTexture(atlas.gpu, atlas.version,
                       {atlas.width, atlas.height, GL_R8, GL_RED, atlas.pixels.data()});
}

}  // namespace engine::gl

#pragma once
/// Triangle mesh asset: positions, normals, texture coordinates and indices on the CPU, copied to
/// the GPU by the renderer when first drawn or after markModified(). Shared between renderers
/// through std::shared_ptr. Triangles are clockwise seen from their front (left-handed world, as
/// the usual game engines): for a triangle a, b, c the front normal is cross(b - a, c - a).
/// Built-in meshes are 1 unit in size, centred at the origin.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/math.h"
#include "engine/render/gpu_resource.h"

namespace engine {

/// Axis-aligned box.
struct MeshBounds {
    Vec3 min{0}, max{0};
    Vec3 center() const { return (min + max) * 0.5f; }
    Vec3 extents() const { return (max - min) * 0.5f; }
};

class Mesh {
public:
    std::string name;
    std::vector<Vec3> positions;
    std::vector<Vec3> normals;  ///< one per position (empty: computed by recalculateNormals)
    std::vector<Vec2> uvs;      ///< one per position, or empty (all zero)
    std::vector<std::uint32_t> indices;  ///< three per triangle
    /// A coarser stand-in drawn into the shadow map instead of this mesh (null: this mesh).
    /// The round built-ins have one: small objects' shadows need no detail.
    std::shared_ptr<Mesh> shadowProxy;

    /// A mesh from code. Empty normals are computed (smooth, from the triangles).
    static std::shared_ptr<Mesh> create(std::vector<Vec3> positions, std::vector<Vec3> normals,
                                        std::vector<Vec2> uvs, std::vector<std::uint32_t> indices,
                                        std::string name = "mesh");

    // Built-ins, one shared instance each (recolour materials, not meshes). Round ones are cut
    // for small objects seen on a phone (16 segments around); sphere(lon, lat) and
    // cylinder(segments) make finer ones.
    static const std::shared_ptr<Mesh>& cube();      ///< ±0.5 on every axis
    static const std::shared_ptr<Mesh>& sphere();    ///< radius 0.5
    static const std::shared_ptr<Mesh>& cylinder();  ///< radius 0.5, height 1 along y
    static const std::shared_ptr<Mesh>& cone();      ///< base radius 0.5 at y = -0.5, apex at 0.5
    static const std::shared_ptr<Mesh>& pyramid();   ///< square base 1 x 1 at y = -0.5, apex 0.5
    static const std::shared_ptr<Mesh>& plane();     ///< 1 x 1 in x-z, facing +y
    static const std::shared_ptr<Mesh>&
    quad();  ///< 1 x 1 in x-y, facing -z (towards a camera looking +z)
    /// A tube along y: radii inner < outer, height; a new mesh per call.
    static std::shared_ptr<Mesh> ring(float inner, float outer, float height, int segments = 48);
    static std::shared_ptr<Mesh> tube(float inner, float outer, float height, int segments = 48) {
        return ring(inner, outer, height, segments);
    }
    static std::shared_ptr<Mesh> sphere(int longitude, int latitude);
    static std::shared_ptr<Mesh> cylinder(int segments);

    void recalculateNormals();
    void recalculateBounds();
    const MeshBounds& bounds() const { return _bounds; }
    int triangleCount() const { return static_cast<int>(indices.size() / 3); }
    /// Call after changing the arrays: recomputes the bounds and re-uploads on the next draw.
    void markModified();
    std::uint64_t version() const { return _version; }

    GpuSlot& gpu() const { return _gpu; }

private:
    MeshBounds _bounds;
    std::uint64_t _version = 1;
    mutable GpuSlot _gpu;
};

}  // namespace engine

/*
 * Assembles meshes from arrays and derives their normals and bounds. create() ends in
 * markModified(), which refreshes the bounds and raises the version, so later edits to the arrays
 * need the same call.
 */
#include "engine/render/mesh.h"

#include <algorithm>
#include <cmath>

namespace engine {

std::shared_ptr<Mesh> Mesh::create(std::vector<Vec3> positions, std::vector<Vec3> normals,
                                   std::vector<Vec2> uvs, std::vector<std::uint32_t> indices,
                                   std::string name) {
    auto m = std::make_shared<Mesh>();
    m->name = std::move(name);
    m->positions = std::move(positions);
    m->normals = std::move(normals);
    m->uvs = std::move(uvs);
    m->indices = std::move(indices);
    // Any count other than one normal per position, not just an empty list, has the normals
    // recomputed.
    if (m->normals.size() != m->positions.size()) m->recalculateNormals();
    m->markModified();
    return m;
}

void Mesh::recalculateNormals() {
    normals.assign(positions.size(), Vec3(0));
    // An incomplete last triangle is ignored: 7 indices give i = 0 and 3 only.
    for (std::size_t i = 0; i + 2 < indices.size(); i += 3) {
        const auto a = indices[i], b = indices[i + 1], c = indices[i + 2];
        if (a >= positions.size() || b >= positions.size() || c >= positions.size()) continue;
        // Area-weighted face normal (clockwise front: cross(b - a, c - a) points out).
        const Vec3 n = glm::cross(positions[b] - positions[a], positions[c] - positions[a]);
        normals[a] += n;
        normals[b] += n;
        normals[c] += n;
    }
    for (auto& n : normals) {
        const float len = glm::length(n);
        // A vertex no valid triangle uses has a zero sum; it gets straight up instead of a
        // division by zero.
        n = len > 1e-12f ? n / len : Vec3(0, 1, 0);
    }
}

void Mesh::recalculateBounds() {
    if (positions.empty()) {
        _bounds = {};
        return;
    }
    // Starts from a real vertex, since a zero box would always include the origin.
    MeshBounds b{positions[0], positions[0]};
    for (const auto& p : positions) {
        b.min = glm::min(b.min, p);
        b.max = glm::max(b.max, p);
    }
    _bounds = b;
}

void Mesh::markModified() {
    recalculateBounds();
    ++_version;
}

}  // namespace engine

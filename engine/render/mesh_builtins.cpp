// The built-in meshes. Every triangle is wound so that cross(b - a, c - a) points along the
// intended outward normal (MeshBuilder::tri checks it), whatever order the corners come in.
#include <cmath>
#include <numbers>

#include "engine/render/mesh.h"

namespace engine {
namespace {

constexpr float kTau = 2.0f * std::numbers::pi_v<float>;

// Collects vertices and triangles for one mesh. The position, normal and uv arrays grow together
// through vertex(), so one index addresses all three. build() moves the arrays out, so each mesh
// takes a fresh builder.
struct MeshBuilder {
    std::vector<Vec3> p, n;
    std::vector<Vec2> uv;
    std::vector<std::uint32_t> idx;

    std::uint32_t vertex(Vec3 pos, Vec3 normal, Vec2 t) {
        p.push_back(pos);
        n.push_back(normal);
        uv.push_back(t);
        return static_cast<std::uint32_t>(p.size() - 1);
    }
    /// A triangle facing `facing` (the outward direction).
    void tri(std::uint32_t a, std::uint32_t b, std::uint32_t c, Vec3 facing) {
        const Vec3 cr = glm::cross(p[b] - p[a], p[c] - p[a]);
        // A negative dot means the corners wind away from `facing`, and swapping two of them
        // reverses the winding. The cube's front face starts with a cross product of (0, 0, 1)
        // against a facing of (0, 0, -1), so its corners are swapped.
        if (glm::dot(cr, facing) < 0) std::swap(b, c);
        idx.insert(idx.end(), {a, b, c});
    }
    // For curved walls: the sum of the corner normals serves as the outward direction. Only its
    // sign against the cross product matters, so it is not normalised.
    void tri(std::uint32_t a, std::uint32_t b, std::uint32_t c) {
        tri(a, b, c, n[a] + n[b] + n[c]);
    }
    /// A flat quad from four corners in order around it.
    void quad(Vec3 a, Vec3 b, Vec3 c, Vec3 d, Vec3 normal) {
        // Each quad has four vertices of its own, so neighbouring faces keep separate normals and
        // the edge between them stays hard. The cube therefore has 24 vertices, not 8.
        const auto i0 = vertex(a, normal, {0, 0}), i1 = vertex(b, normal, {1, 0});
        const auto i2 = vertex(c, normal, {1, 1}), i3 = vertex(d, normal, {0, 1});
        tri(i0, i1, i2, normal);
        tri(i0, i2, i3, normal);
    }
    std::shared_ptr<Mesh> build(std::string name) {
        return Mesh::create(std::move(p), std::move(n), std::move(uv), std::move(idx),
                            std::move(name));
    }
};

std::shared_ptr<Mesh> makeCube() {
    MeshBuilder b;
    const float h = 0.5f;
    // Each face: corners counter-clockwise seen from outside, so uvs run u right, v up.
    b.quad({-h, -h, -h}, {h, -h, -h}, {h, h, -h}, {-h, h, -h}, {0, 0, -1});  // front (-z)
    b.quad({h, -h, h}, {-h, -h, h}, {-h, h, h}, {h, h, h}, {0, 0, 1});       // back (+z)
    b.quad({-h, -h, h}, {-h, -h, -h}, {-h, h, -h}, {-h, h, h}, {-1, 0, 0});  // left
    b.quad({h, -h, -h}, {h, -h, h}, {h, h, h}, {h, h, -h}, {1, 0, 0});       // right
    b.quad({-h, h, -h}, {h, h, -h}, {h, h, h}, {-h, h, h}, {0, 1, 0});       // top
    b.quad({-h, -h, h}, {h, -h, h}, {h, -h, -h}, {-h, -h, -h}, {0, -1, 0});  // bottom
    return b.build("Cube");
}

// Rows run from the bottom pole (v = 0) to the top one (v = 1). Each row has lon + 1 vertices
// because the seam needs the same point twice, with u = 0 and u = 1. 16 by 10 gives 17 * 11 = 187
// vertices.
std::shared_ptr<Mesh> makeSphere(int lon, int lat) {
    MeshBuilder b;
    for (int y = 0; y <= lat; ++y) {
        const float v = float(y) / float(lat);
        const float phi = v * std::numbers::pi_v<float>;
        for (int x = 0; x <= lon; ++x) {
            const float u = float(x) / float(lon);
            const float th = u * kTau;
            const Vec3 d{std::sin(phi) * std::cos(th), -std::cos(phi),
                         std::sin(phi) * std::sin(th)};
            b.vertex(d * 0.5f, d, {u, v});
        }
    }
    const int row = lon + 1;
    for (int y = 0; y < lat; ++y)
        for (int x = 0; x < lon; ++x) {
            // i0 and i1 lie on the lower row, i2 and i3 above them. With lon = 16, y = 1 and x = 2
            // they are 19, 20, 36 and 37.
            const auto i0 = std::uint32_t(y * row + x), i1 = i0 + 1, i2 = i0 + row, i3 = i2 + 1;
            // At a pole a whole row falls on one point, so one triangle of each cell there would
            // have no area and is left out. 16 by 10 gives 16 * 18 = 288 triangles.
            if (y != 0) b.tri(i0, i1, i3);
            if (y != lat - 1) b.tri(i0, i3, i2);
        }
    return b.build("Sphere");
}

/// Cap disc at height y facing `up` (+1 or -1).
void cap(MeshBuilder& b, float y, float radius, float up, int segments) {
    const Vec3 normal{0, up, 0};
    // The cap has its own rim vertices instead of sharing the wall's, as its normals point along y
    // and its uvs map a disc.
    const auto centre = b.vertex({0, y, 0}, normal, {0.5f, 0.5f});
    const auto first = static_cast<std::uint32_t>(b.p.size());
    for (int i = 0; i <= segments; ++i) {
        const float th = kTau * float(i) / float(segments);
        const float c = std::cos(th), s = std::sin(th);
        b.vertex({c * radius, y, s * radius}, normal, {0.5f + 0.5f * c, 0.5f + 0.5f * s});
    }
    // The rim repeats its first point at the end, so i + 1 needs no wrap. Passing the normal lets
    // one corner order serve both the upper and the lower cap.
    for (int i = 0; i < segments; ++i) b.tri(centre, first + i, first + i + 1, normal);
}

// The wall is a strip of vertex pairs, bottom then top, with one extra pair to close the seam at u
// = 1.
std::shared_ptr<Mesh> makeCylinder(int segments) {
    MeshBuilder b;
    const auto first = static_cast<std::uint32_t>(b.p.size());
    for (int i = 0; i <= segments; ++i) {
        const float u = float(i) / float(segments);
        const float th = kTau * u;
        const Vec3 d{std::cos(th), 0, std::sin(th)};
        b.vertex(d * 0.5f + Vec3(0, -0.5f, 0), d, {u, 0});
        b.vertex(d * 0.5f + Vec3(0, 0.5f, 0), d, {u, 1});
    }
    for (int i = 0; i < segments; ++i) {
        // a is the bottom of column i, a + 1 its top, a + 2 and a + 3 the next column's. For i = 3
        // the cell is 6, 8, 9, 7.
        const auto a = first + 2 * i;
        b.tri(a, a + 2, a + 3);
        b.tri(a, a + 3, a + 1);
    }
    cap(b, 0.5f, 0.5f, 1, segments);
    cap(b, -0.5f, 0.5f, -1, segments);
    return b.build("Cylinder");
}

std::shared_ptr<Mesh> makeCone(int segments) {
    MeshBuilder b;
    // Side normal of a cone of radius 0.5 and height 1: (height, radius) in (radial, y),
    // normalised.
    const float nr = 1.0f / std::sqrt(1.25f), ny = 0.5f / std::sqrt(1.25f);
    // Each segment has its own apex vertex, since the tip has no single normal: it takes the one
    // at the segment's middle angle. Base vertices of neighbouring segments repeat the same
    // normal, so the side still shades smoothly.
    for (int i = 0; i < segments; ++i) {
        const float t0 = kTau * float(i) / float(segments),
                    t1 = kTau * float(i + 1) / float(segments);
        const float tm = 0.5f * (t0 + t1);
        const Vec3 d0{std::cos(t0), 0, std::sin(t0)}, d1{std::cos(t1), 0, std::sin(t1)};
        const Vec3 dm{std::cos(tm), 0, std::sin(tm)};
        const auto a = b.vertex(d0 * 0.5f + Vec3(0, -0.5f, 0), d0 * nr + Vec3(0, ny, 0), {0, 0});
        const auto c = b.vertex(d1 * 0.5f + Vec3(0, -0.5f, 0), d1 * nr + Vec3(0, ny, 0), {1, 0});
        const auto apex = b.vertex({0, 0.5f, 0}, dm * nr + Vec3(0, ny, 0), {0.5f, 1});
        b.tri(a, c, apex, dm);
    }
    cap(b, -0.5f, 0.5f, -1, segments);
    return b.build("Cone");
}

std::shared_ptr<Mesh> makePyramid() {
    MeshBuilder b;
    const float h = 0.5f;
    const Vec3 apex{0, h, 0};
    const Vec3 base[4] = {{-h, -h, -h}, {h, -h, -h}, {h, -h, h}, {-h, -h, h}};
    for (int i = 0; i < 4; ++i) {
        // The remainder closes the loop: side 3 joins corner 3 to corner 0.
        const Vec3 a = base[i], c = base[(i + 1) % 4];
        Vec3 normal = glm::normalize(glm::cross(c - a, apex - a));
        // (0, -0.25, 0) is the pyramid's centroid, so a normal pointing towards it from the face
        // is turned round. For side 0 the cross product leans to +z although the face lies at
        // negative z, and it is flipped.
        if (glm::dot(normal, (a + c + apex) / 3.0f - Vec3(0, -0.25f, 0)) < 0) normal = -normal;
        const auto i0 = b.vertex(a, normal, {0, 0}), i1 = b.vertex(c, normal, {1, 0});
        const auto i2 = b.vertex(apex, normal, {0.5f, 1});
        b.tri(i0, i1, i2, normal);
    }
    b.quad(base[0], base[1], base[2], base[3], {0, -1, 0});
    return b.build("Pyramid");
}

std::shared_ptr<Mesh> makePlane() {
    MeshBuilder b;
    b.quad({-0.5f, 0, -0.5f}, {0.5f, 0, -0.5f}, {0.5f, 0, 0.5f}, {-0.5f, 0, 0.5f}, {0, 1, 0});
    return b.build("Plane");
}

std::shared_ptr<Mesh> makeQuad() {
    MeshBuilder b;
    b.quad({-0.5f, -0.5f, 0}, {0.5f, -0.5f, 0}, {0.5f, 0.5f, 0}, {-0.5f, 0.5f, 0}, {0, 0, -1});
    return b.build("Quad");
}

}  // namespace

// The static is built on the first call and kept, so callers share one mesh. The other built-ins
// without arguments work the same way.
const std::shared_ptr<Mesh>& Mesh::cube() {
    static const auto m = makeCube();
    return m;
}
// Attaches the coarse mesh before the fine one is handed out. The proxy is built at once, not when
// a shadow first needs it.
template <typename Make>
std::shared_ptr<Mesh> withProxy(std::shared_ptr<Mesh> mesh, Make coarse) {
    mesh->shadowProxy = coarse();
    return mesh;
}

const std::shared_ptr<Mesh>& Mesh::sphere() {
    // 288 triangles for the view and 80 for the shadow map.
    static const auto m = withProxy(makeSphere(16, 10), [] { return makeSphere(8, 6); });
    return m;
}
const std::shared_ptr<Mesh>& Mesh::cylinder() {
    static const auto m = withProxy(makeCylinder(16), [] { return makeCylinder(8); });
    return m;
}
const std::shared_ptr<Mesh>& Mesh::cone() {
    static const auto m = withProxy(makeCone(16), [] { return makeCone(8); });
    return m;
}
const std::shared_ptr<Mesh>& Mesh::pyramid() {
    static const auto m = makePyramid();
    return m;
}
const std::shared_ptr<Mesh>& Mesh::plane() {
    static const auto m = makePlane();
    return m;
}
const std::shared_ptr<Mesh>& Mesh::quad() {
    static const auto m = makeQuad();
    return m;
}
// Clamped to the smallest counts that still enclose a volume; a zero would also divide by zero in
// makeSphere. Each call makes a new mesh, without a shadow proxy.
std::shared_ptr<Mesh> Mesh::sphere(int longitude, int latitude) {
    return makeSphere(std::max(3, longitude), std::max(2, latitude));
}
std::shared_ptr<Mesh> Mesh::cylinder(int segments) {
    return makeCylinder(std::max(3, segments));
}

std::shared_ptr<Mesh> Mesh::ring(float inner, float outer, float height, int segments) {
    segments = std::max(3, segments);
    // Radii given in reverse are swapped, so that wall 0 below is the larger one and faces away
    // from the axis.
    if (inner > outer) std::swap(inner, outer);
    MeshBuilder b;
    const float y0 = -0.5f * height, y1 = 0.5f * height;
    for (int wall = 0; wall < 2; ++wall) {  // 0 outer (faces out), 1 inner (faces the axis)
        const float r = wall == 0 ? outer : inner;
        // Turns the normals of the inner wall towards the axis. Both walls can then use the same
        // corner order, because tri() winds each triangle by its normals.
        const float out = wall == 0 ? 1.0f : -1.0f;
        const auto first = static_cast<std::uint32_t>(b.p.size());
        for (int i = 0; i <= segments; ++i) {
            const float u = float(i) / float(segments);
            const Vec3 d{std::cos(kTau * u), 0, std::sin(kTau * u)};
            b.vertex(d * r + Vec3(0, y0, 0), d * out, {u, 0});
            b.vertex(d * r + Vec3(0, y1, 0), d * out, {u, 1});
        }
        for (int i = 0; i < segments; ++i) {
            const auto a = first + 2 * i;
            b.tri(a, a + 2, a + 3);
            b.tri(a, a + 3, a + 1);
        }
    }
    for (int face = 0; face < 2; ++face) {  // annuli: top (+y), bottom (-y)
        const float y = face == 0 ? y1 : y0;
        const Vec3 normal{0, face == 0 ? 1.0f : -1.0f, 0};
        const auto first = static_cast<std::uint32_t>(b.p.size());
        for (int i = 0; i <= segments; ++i) {
            const float u = float(i) / float(segments);
            const Vec3 d{std::cos(kTau * u), 0, std::sin(kTau * u)};
            // Places the hole's rim at its true proportion in the texture disc. With inner 0.25
            // and outer 0.5, k is 0.5, and at angle 0 the inner uv is (0.75, 0.5) and the outer
            // one (1, 0.5). The lower limit avoids dividing by an outer radius of 0.
            const float k = inner / std::max(outer, 1e-6f);
            b.vertex(d * inner + Vec3(0, y, 0), normal,
                     {0.5f + 0.5f * k * d.x, 0.5f + 0.5f * k * d.z});
            b.vertex(d * outer + Vec3(0, y, 0), normal, {0.5f + 0.5f * d.x, 0.5f + 0.5f * d.z});
        }
        for (int i = 0; i < segments; ++i) {
            // The pairs here are inner then outer rim, not bottom then top, so the face normal is
            // passed to settle the winding.
            const auto a = first + 2 * i;
            b.tri(a, a + 2, a + 3, normal);
            b.tri(a, a + 3, a + 1, normal);
        }
    }
    return b.build("Ring");
}

}  // namespace engine

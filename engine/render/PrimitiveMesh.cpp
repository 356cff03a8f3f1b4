/*
 * Generates the primitives as plain triangle lists without indices. Flat shapes are put together
 * from Quad, round ones by turning a profile around y with Lathe, where Arc supplies the curved
 * profiles. Get builds all the meshes on its first call and hands out references to them, while
 * Bounds gives their extents from constants of its own.
 */
#include "engine/render/PrimitiveMesh.h"

#include <array>
#include <cmath>

namespace engine {

namespace {

constexpr float kPi = 3.14159265358979323846f;

// Takes the corners in order around the edge and splits the face along a-c. All six vertices carry
// the same normal, so the face shades flat.
void Quad(std::vector<MeshVertex>& out, Vector3 a, Vector3 b, Vector3 c, Vector3 d, Vector3 n) {
    out.insert(out.end(), {{a, n}, {b, n}, {c, n}, {a, n}, {c, n}, {d, n}});
}

std::vector<MeshVertex> Cube() {
    std::vector<MeshVertex> v;
    const float h = 0.5f;
    Quad(v, {-h, -h, h}, {h, -h, h}, {h, h, h}, {-h, h, h}, {0, 0, 1});
    Quad(v, {h, -h, -h}, {-h, -h, -h}, {-h, h, -h}, {h, h, -h}, {0, 0, -1});
    Quad(v, {h, -h, h}, {h, -h, -h}, {h, h, -h}, {h, h, h}, {1, 0, 0});
    Quad(v, {-h, -h, -h}, {-h, -h, h}, {-h, h, h}, {-h, h, -h}, {-1, 0, 0});
    Quad(v, {-h, h, h}, {h, h, h}, {h, h, -h}, {-h, h, -h}, {0, 1, 0});
    Quad(v, {-h, -h, -h}, {h, -h, -h}, {h, -h, h}, {-h, -h, h}, {0, -1, 0});
    return v;
}

// A surface of revolution around y: `profile` gives (radius, y, normal radial, normal y)
// from bottom to top; rings are joined with `segments` slices.
std::vector<MeshVertex> Lathe(const std::vector<std::array<float, 4>>& profile, int segments) {
    std::vector<MeshVertex> v;
    // Turns a profile point to slice s. With 32 segments, slice 8 is a quarter turn and lies on
    // +z.
    auto at = [&](const std::array<float, 4>& p, int s) {
        float a = 2 * kPi * s / segments;
        float c = std::cos(a), sn = std::sin(a);
        return MeshVertex{{p[0] * c, p[1], p[0] * sn}, Vector3{p[2] * c, p[3], p[2] * sn}.normalized()};
    };
    // Writing the test as i + 1 keeps an empty profile from wrapping the unsigned size; it simply
    // yields no triangles.
    for (size_t i = 0; i + 1 < profile.size(); ++i)
        for (int s = 0; s < segments; ++s) {
            MeshVertex a = at(profile[i], s), b = at(profile[i], s + 1);
            MeshVertex c = at(profile[i + 1], s + 1), d = at(profile[i + 1], s);
            // Where one ring has shrunk to a pole, one triangle of each pair collapses to
            // practically nothing.
            v.insert(v.end(), {a, b, c, a, c, d});
        }
    return v;
}

// Includes both end angles, so 16 steps give 17 points. Angle -90 is the bottom, and the normal is
// the direction from the arc's centre, whatever the radius.
std::vector<std::array<float, 4>> Arc(float cy, float r, float fromDeg, float toDeg, int steps) {
    std::vector<std::array<float, 4>> p;
    for (int i = 0; i <= steps; ++i) {
        float a = (fromDeg + (toDeg - fromDeg) * i / steps) * kDeg2Rad;
        p.push_back({r * std::cos(a), cy + r * std::sin(a), std::cos(a), std::sin(a)});
    }
    return p;
}

std::vector<MeshVertex> Sphere() {
    // 16 bands of 32 slices with 6 vertices each make 3072 vertices.
    return Lathe(Arc(0, 0.5f, -90, 90, 16), 32);
}

std::vector<MeshVertex> Capsule() {
    // The lower arc ends and the upper one starts at radius 0.5 with a level normal, so the band
    // Lathe adds between y = -0.5 and 0.5 is the straight side.
    auto p = Arc(-0.5f, 0.5f, -90, 0, 8);
    auto top = Arc(0.5f, 0.5f, 0, 90, 8);
    p.insert(p.end(), top.begin(), top.end());
    return Lathe(p, 32);
}

std::vector<MeshVertex> Cylinder() {
    const float r = 0.5f;
    // Caps get their own rings so their normals stay flat and the edge stays crisp.
    std::vector<std::array<float, 4>> side = {{r, -1, 1, 0}, {r, 1, 1, 0}};
    // The ring of radius 0 is the cap's centre, which turns the band into a fan.
    std::vector<std::array<float, 4>> bottom = {{0, -1, 0, -1}, {r, -1, 0, -1}};
    std::vector<std::array<float, 4>> topCap = {{r, 1, 0, 1}, {0, 1, 0, 1}};
    auto v = Lathe(side, 40);
    auto b = Lathe(bottom, 40);
    auto t = Lathe(topCap, 40);
    v.insert(v.end(), b.begin(), b.end());
    v.insert(v.end(), t.begin(), t.end());
    return v;
}

std::vector<MeshVertex> Plane() {
    std::vector<MeshVertex> v;
    Quad(v, {-5, 0, -5}, {-5, 0, 5}, {5, 0, 5}, {5, 0, -5}, {0, 1, 0});
    return v;
}

std::vector<MeshVertex> QuadMesh() {
    std::vector<MeshVertex> v;
    Quad(v, {-0.5f, -0.5f, 0}, {-0.5f, 0.5f, 0}, {0.5f, 0.5f, 0}, {0.5f, -0.5f, 0}, {0, 0, -1});
    return v;
}

}  // namespace

const std::vector<MeshVertex>& PrimitiveMesh::Get(PrimitiveType type) {
    // The order must follow PrimitiveType, because the enum value is the index: Capsule is 3,
    // Plane is 4. The meshes live until the program exits, so callers may keep the reference.
    static const std::array<std::vector<MeshVertex>, 6> meshes = {Cube(),    Sphere(), Cylinder(),
                                                                  Capsule(), Plane(),  QuadMesh()};
    return meshes[static_cast<size_t>(type)];
}

// These numbers are not computed from the vertices, so a change to a generator must be repeated
// here. Shadow placement depends on them through WorldBounds.
void PrimitiveMesh::Bounds(PrimitiveType type, Vector3& min, Vector3& max) {
    switch (type) {
        case PrimitiveType::Cube:
        case PrimitiveType::Sphere:
            min = {-0.5f, -0.5f, -0.5f}, max = {0.5f, 0.5f, 0.5f};
            return;
        case PrimitiveType::Cylinder:
        case PrimitiveType::Capsule:
            min = {-0.5f, -1, -0.5f}, max = {0.5f, 1, 0.5f};
            return;
        case PrimitiveType::Plane:
            min = {-5, 0, -5}, max = {5, 0, 5};
            return;
        case PrimitiveType::Quad:
            min = {-0.5f, -0.5f, 0}, max = {0.5f, 0.5f, 0};
            return;
    }
}

}  // namespace engine

/*
 * Builds the renderer's transforms and applies them to column vectors, so in a product the
 * right-hand matrix acts first. The builders that fill in cells start from the identity a new
 * Matrix4 holds and set only what differs from it.
 */
#include "engine/render/Matrix4.h"

#include <cmath>

namespace engine {

Matrix4 Matrix4::Translate(Vector3 t) {
    Matrix4 r;
    r.at(0, 3) = t.x;
    r.at(1, 3) = t.y;
    r.at(2, 3) = t.z;
    return r;
}

Matrix4 Matrix4::Rotate(Quaternion q) {
    // The formula below gives a pure rotation only for a unit quaternion; any other length would
    // add scaling.
    q = q.normalized();
    float x = q.x, y = q.y, z = q.z, w = q.w;
    Matrix4 r;
    r.at(0, 0) = 1 - 2 * (y * y + z * z);
    r.at(0, 1) = 2 * (x * y - z * w);
    r.at(0, 2) = 2 * (x * z + y * w);
    r.at(1, 0) = 2 * (x * y + z * w);
    r.at(1, 1) = 1 - 2 * (x * x + z * z);
    r.at(1, 2) = 2 * (y * z - x * w);
    r.at(2, 0) = 2 * (x * z - y * w);
    r.at(2, 1) = 2 * (y * z + x * w);
    r.at(2, 2) = 1 - 2 * (x * x + y * y);
    return r;
}

Matrix4 Matrix4::Scale(Vector3 s) {
    Matrix4 r;
    r.at(0, 0) = s.x;
    r.at(1, 1) = s.y;
    r.at(2, 2) = s.z;
    return r;
}

Matrix4 Matrix4::TRS(Vector3 t, Quaternion q, Vector3 s) {
    // Scale acts first, so it leaves the translation alone: x = 1 with scale 2 and offset 5 lands
    // on 7, not 12.
    return Translate(t) * Rotate(q) * Scale(s);
}

Matrix4 Matrix4::View(Vector3 position, Quaternion rotation) {
    // Undoes the camera's placement in reverse order: first shift the camera to the origin, then
    // turn the world back. The camera's scale plays no part.
    return Rotate(Quaternion::Inverse(rotation.normalized())) * Translate(-position);
}

Matrix4 Matrix4::Perspective(float fovYDegrees, float aspect, float nearZ, float farZ) {
    // A 90 degree field of view gives f = 1, so a point with y = z lies on the top edge.
    float f = 1.0f / std::tan(fovYDegrees * 0.5f * kDeg2Rad);
    Matrix4 r;
    r.at(0, 0) = f / aspect;
    r.at(1, 1) = f;
    // With near 1 and far 3 these two cells are 2 and -3: z = 1 gives (2 - 3) / 1 = -1, and z = 3
    // gives (6 - 3) / 3 = 1.
    r.at(2, 2) = (farZ + nearZ) / (farZ - nearZ);
    r.at(2, 3) = -2 * farZ * nearZ / (farZ - nearZ);
    // Puts the view depth into w, so the later divide shrinks distant things.
    r.at(3, 2) = 1;
    r.at(3, 3) = 0;
    return r;
}

Matrix4 Matrix4::Orthographic(float halfHeight, float aspect, float nearZ, float farZ) {
    Matrix4 r;
    // Half height 5 and aspect 2 map x from -10..10 to -1..1.
    r.at(0, 0) = 1 / (halfHeight * aspect);
    r.at(1, 1) = 1 / halfHeight;
    r.at(2, 2) = 2 / (farZ - nearZ);
    r.at(2, 3) = -(farZ + nearZ) / (farZ - nearZ);
    return r;
}

Matrix4 Matrix4::PixelOrtho(float width, float height) {
    Matrix4 r;
    r.at(0, 0) = 2 / width;
    r.at(1, 1) = 2 / height;
    r.at(0, 3) = -1;
    r.at(1, 3) = -1;
    return r;
}

Matrix4 Matrix4::operator*(const Matrix4& o) const {
    Matrix4 r;
    for (int row = 0; row < 4; ++row)
        for (int col = 0; col < 4; ++col) {
            float s = 0;
            for (int k = 0; k < 4; ++k) s += at(row, k) * o.at(k, col);
            r.at(row, col) = s;
        }
    return r;
}

Vector3 Matrix4::MultiplyPoint(Vector3 p) const {
    float x = at(0, 0) * p.x + at(0, 1) * p.y + at(0, 2) * p.z + at(0, 3);
    float y = at(1, 0) * p.x + at(1, 1) * p.y + at(1, 2) * p.z + at(1, 3);
    float z = at(2, 0) * p.x + at(2, 1) * p.y + at(2, 2) * p.z + at(2, 3);
    float w = at(3, 0) * p.x + at(3, 1) * p.y + at(3, 2) * p.z + at(3, 3);
    // A w near zero has no finite projection, so the point comes back undivided.
    return std::fabs(w) > 1e-12f ? Vector3{x / w, y / w, z / w} : Vector3{x, y, z};
}

// Ignores the bottom row, which suits placement matrices but not a perspective one.
Vector3 Matrix4::MultiplyPoint3x4(Vector3 p) const {
    return {at(0, 0) * p.x + at(0, 1) * p.y + at(0, 2) * p.z + at(0, 3),
            at(1, 0) * p.x + at(1, 1) * p.y + at(1, 2) * p.z + at(1, 3),
            at(2, 0) * p.x + at(2, 1) * p.y + at(2, 2) * p.z + at(2, 3)};
}

// Leaves out the translation column, so directions turn and scale but do not shift.
Vector3 Matrix4::MultiplyVector(Vector3 v) const {
    return {at(0, 0) * v.x + at(0, 1) * v.y + at(0, 2) * v.z,
            at(1, 0) * v.x + at(1, 1) * v.y + at(1, 2) * v.z,
            at(2, 0) * v.x + at(2, 1) * v.y + at(2, 2) * v.z};
}

}  // namespace engine

#pragma once
// A 4x4 matrix in column-major order (what OpenGL takes), with the transforms the
// renderer needs: object placement, camera view and the two projections. Conventions
// follow the engine's left-handed, Y-up world; view space looks along +z.

#include "engine/core/MathTypes.h"

namespace engine {

struct Matrix4 {
    float m[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

    float& at(int row, int col) { return m[col * 4 + row]; }
    float at(int row, int col) const { return m[col * 4 + row]; }

    static Matrix4 identity() { return {}; }
    static Matrix4 Translate(Vector3 t);
    static Matrix4 Rotate(Quaternion q);
    static Matrix4 Scale(Vector3 s);
    // Translate * Rotate * Scale.
    static Matrix4 TRS(Vector3 t, Quaternion q, Vector3 s);
    // World to view space for a camera standing at `position` turned by `rotation`.
    static Matrix4 View(Vector3 position, Quaternion rotation);
    // View space (+z forward) to clip space; depth -1 at the near plane, 1 at the far one.
    static Matrix4 Perspective(float fovYDegrees, float aspect, float nearZ, float farZ);
    static Matrix4 Orthographic(float halfHeight, float aspect, float nearZ, float farZ);
    // Pixels (origin bottom left) to clip space, for the UI.
    static Matrix4 PixelOrtho(float width, float height);

    Matrix4 operator*(const Matrix4& o) const;
    Vector3 MultiplyPoint(Vector3 p) const;     // with the perspective divide
    Vector3 MultiplyPoint3x4(Vector3 p) const;  // affine part only
    Vector3 MultiplyVector(Vector3 v) const;
};

}  // namespace engine

#pragma once
// A 2-D transform that keeps a cheap description (translation, one rotation or one scale,
// then a post-translation) for as long as the operations allow, and a full matrix after.
// The drawing context reads the simple fields directly while fullMatrix is false.
#include "framework/display/Matrix3.h"

namespace Lumo {

class Transform2D {
public:
    Transform2D() : matrix(false) { Reset(); }

    void Reset();
    void Translate(float x, float y);
    void RotateRad(float angle);
    void RotateDeg(float degrees);
    void Scale(float sx, float sy);
    void MakeFullMatrix();
    void UpdateMatrix();
    const Matrix3& GetMatrix();

    // Valid in full-matrix mode, or in simple mode after UpdateMatrix while dirty is clear.
    Matrix3 matrix;
    bool dirty = true;
    bool fullMatrix = false;
    // Simple mode: at most one of these is set.
    bool hasRotation = false;
    bool hasScale = false;
    // Simple mode: the transform is T(postTrans) * A * T(trans), A the scale, the rotation
    // or the identity. trans is (0, 0) while hasScale is set.
    float transX = 0;
    float transY = 0;
    float postTransX = 0;
    float postTransY = 0;
    float scaleX = 1;
    float scaleY = 1;
    // Radians.
    float rotation = 0;
};

}  // namespace Lumo

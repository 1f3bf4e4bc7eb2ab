/*
 * Builds a 2-D transform step by step, noting operations in a few plain fields and working out the
 * matrix when it is asked for. Simple operations set dirty, and UpdateMatrix then rebuilds the
 * matrix from the fields. Once MakeFullMatrix has run, operations go straight to the matrix until
 * Reset.
 */
#include "framework/display/Transform2D.h"

namespace Lumo {

void Transform2D::Reset()
{
    dirty = true;
    fullMatrix = false;
    hasRotation = false;
    hasScale = false;
    transX = transY = 0;
    postTransX = postTransY = 0;
    scaleX = scaleY = 1;
    rotation = 0;
}

void Transform2D::Translate(float x, float y)
{
    if (fullMatrix) {
        matrix.Translate(x, y);
        return;
    }
    dirty = true;
    if (hasRotation || hasScale) {
        postTransX += x;
        postTransY += y;
    } else {
        transX += x;
        transY += y;
    }
}

void Transform2D::RotateRad(float angle)
{
    if (fullMatrix) {
        matrix.Rotate(angle);
        return;
    }
    if (hasScale) {
        MakeFullMatrix();
        matrix.Rotate(angle);
        return;
    }
    dirty = true;
    hasRotation = true;
    rotation += angle;
}

void Transform2D::RotateDeg(float degrees)
{
    // pi as the nearest float, widened: the angle is rounded to float afterwards.
    const double angle = static_cast<double>(degrees) * 3.1415927410125732 / 180.0;
    RotateRad(static_cast<float>(angle));
}

void Transform2D::Scale(float sx, float sy)
{
    if (fullMatrix) {
        matrix.Scale(sx, sy);
        return;
    }
    // A negative sx stays simple when it brings scaleX to exactly -1, a plain mirror: from 1, an
    // sx of -1 does, while -2 goes to the full matrix. An earlier translation would have to be
    // scaled as well, so it also forces the matrix.
    const bool staysSimple = !hasRotation && transX == 0 && transY == 0 &&
                             (sx >= 0 || scaleX * sx == -1.0f) && sy >= 0;
    if (staysSimple) {
        dirty = true;
        hasScale = true;
        scaleX *= sx;
        scaleY *= sy;
        return;
    }
    MakeFullMatrix();
    matrix.Scale(sx, sy);
}

void Transform2D::MakeFullMatrix()
{
    if (fullMatrix)
        return;
    // UpdateMatrix folds pending fields in and clears dirty, so later GetMatrix calls leave the
    // matrix as it is.
    fullMatrix = true;
    UpdateMatrix();
}

void Transform2D::UpdateMatrix()
{
    if (!dirty)
        return;
    dirty = false;
    matrix.LoadIdentity();
    matrix.m[2] = transX;
    matrix.m[5] = transY;
    if (hasScale) {
        matrix.m[0] = scaleX;
        matrix.m[4] = scaleY;
    } else if (hasRotation) {
        matrix.Rotate(rotation);
    }
    if (postTransX != 0 || postTransY != 0)
        matrix.Translate(postTransX, postTransY);
}

const Matrix3& Transform2D::GetMatrix()
{
    UpdateMatrix();
    return matrix;
}

}  // namespace Lumo

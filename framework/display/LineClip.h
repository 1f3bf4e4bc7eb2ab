#pragma once
// The line clip the drawing context and the memory image's line drawing share (internal to
// the display library).
#include <utility>

namespace Lumo {

// Clips the line (x1, y1)-(x2, y2) to the columns left .. right - 1 and the rows
// top .. bottom - 1: with the ends ordered by x it is cut at the left and right edges, then
// with the ends ordered by y at the top and bottom, so the ends may come back swapped.
// False, the ends unchanged, when the line misses the area.
inline bool ClipLineToArea(double& x1, double& y1, double& x2, double& y2, double left, double top, double right,
                           double bottom)
{
    double ax = x1, ay = y1, bx = x2, by = y2;
    if (bx < ax) {
        std::swap(ax, bx);
        std::swap(ay, by);
    }
    if (left > ax) {
        if (left > bx)
            return false;
        ay += (left - ax) * ((by - ay) / (bx - ax));
        ax = left;
    }
    if (bx >= right) {
        if (right <= ax)
            return false;
        by += ((right - 1) - bx) * ((by - ay) / (bx - ax));
        bx = right - 1;
    }
    if (by < ay) {
        std::swap(ax, bx);
        std::swap(ay, by);
    }
    if (top > ay) {
        if (top > by)
            return false;
        ax += (top - ay) * ((bx - ax) / (by - ay));
        ay = top;
    }
    if (by >= bottom) {
        if (bottom <= ay)
            return false;
        bx += ((bottom - 1) - by) * ((bx - ax) / (by - ay));
        by = bottom - 1;
    }
    x1 = ax;
    y1 = ay;
    x2 = bx;
    y2 = by;
    return true;
}

}  // namespace Lumo

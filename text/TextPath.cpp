/*
 * Provides the affine maps that place text outlines and measures the boxes they fill. Boxes come
 * from the bounds stored with each glyph, not from its curves: unplacedBox joins them in path
 * space, and placedBox carries the result through the placement.
 */
#include "text/TextPath.h"

#include <algorithm>

namespace ZKVideoEngine {
namespace Core {

TextPath::Transform TextPath::Transform::translation(double x, double y) {
    Transform t;
    t.tx = x;
    t.ty = y;
    return t;
}

TextPath::Transform TextPath::Transform::quarterTurn(int sign) {
    // With y down a clockwise turn takes (1, 0) to (0, 1).
    Transform t;
    t.a = 0;
    t.b = -sign;
    t.c = sign;
    t.d = 0;
    return t;
}

// The argument acts first and this transform second: translation(10, 0).then(quarterTurn(1)) takes
// (1, 0) to (0, 1) and then to (10, 1).
TextPath::Transform TextPath::Transform::then(const Transform& o) const {
    Transform r;
    r.a = a * o.a + b * o.c;
    r.b = a * o.b + b * o.d;
    r.tx = a * o.tx + b * o.ty + tx;
    r.c = c * o.a + d * o.c;
    r.d = c * o.b + d * o.d;
    r.ty = c * o.tx + d * o.ty + ty;
    return r;
}

void TextPath::Transform::apply(double x, double y, double& outX, double& outY) const {
    outX = a * x + b * y + tx;
    outY = c * x + d * y + ty;
}

bool TextPath::empty() const {
    for (const Part& p : parts) {
        if (p.glyph != nullptr && !p.glyph->empty()) return false;
    }
    return true;
}

void TextPath::unplacedBox(double& x0, double& y0, double& x1, double& y1) const {
    bool any = false;
    x0 = y0 = x1 = y1 = 0;
    for (const Part& p : parts) {
        if (p.glyph == nullptr || p.glyph->empty()) continue;
        // Font units are y up; the path is y down.
        const double gx0 = p.x + p.glyph->x0 * scale;
        const double gx1 = p.x + p.glyph->x1 * scale;
        // The glyph's upper bound gives the smaller y: at p.y 100 and scale 2, bounds from -2 to 8
        // become 84 to 104.
        const double gy0 = p.y - p.glyph->y1 * scale;
        const double gy1 = p.y - p.glyph->y0 * scale;
        // The first box replaces the zeros, which would otherwise pull the result to the origin.
        if (!any) {
            x0 = gx0; y0 = gy0; x1 = gx1; y1 = gy1;
            any = true;
        } else {
            x0 = std::min(x0, gx0); y0 = std::min(y0, gy0);
            x1 = std::max(x1, gx1); y1 = std::max(y1, gy1);
        }
    }
}

void TextPath::placedBox(double& x0, double& y0, double& x1, double& y1) const {
    double ux0, uy0, ux1, uy1;
    unplacedBox(ux0, uy0, ux1, uy1);
    if (empty()) {
        // An empty outline (a space) measures as the zero box wherever it is placed.
        x0 = y0 = x1 = y1 = 0;
        return;
    }
    double ax, ay, bx, by;
    // Two opposite corners are enough only while the placement shifts, scales or makes quarter
    // turns. A turn can swap their order, hence the min and max.
    placement.apply(ux0, uy0, ax, ay);
    placement.apply(ux1, uy1, bx, by);
    x0 = std::min(ax, bx); x1 = std::max(ax, bx);
    y0 = std::min(ay, by); y1 = std::max(ay, by);
}

} // namespace Core
} // namespace ZKVideoEngine

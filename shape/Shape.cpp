/*
 * Builds, transforms, measures and cuts a shape made of contours that it owns. Pen calls go to
 * mCurrentPath, which moveTo() sets to a new contour and which closing or appending a whole path
 * unsets; until the next contour is started, lineTo(), bezierTo() and quadTo() do nothing. Edits
 * mark the shape dirty, and the getters and split() call updateCache() before they read the
 * lengths, fractions and box that cache() derives from the contours. Functions that return a Shape
 * pointer hand over a new object which the caller must delete.
 */
#include "shape/Shape.h"

#include <algorithm>
#include <cmath>

#include "core/Log.h"
#include "core/Mat4.h"
#include "shape/Path.h"

namespace ZKVideoEngine {
namespace Core {

namespace {
const float kTwoPi = 6.2831855f;
const float kHalfPi = 1.5707964f;
} // namespace

// Squared distance from p to the segment q–r, with the foot point clamped to the ends. For p (5,
// 3) and a segment from (0, 0) to (10, 0), t is 0.5 and the result 9. When q equals r, t stays 0
// and the distance to q is returned.
float DeDistPtSegS(float px, float py, float qx, float qy, float rx, float ry) {
    float dx = rx - qx, dy = ry - qy;
    float d = dx * dx + dy * dy;
    float t = (px - qx) * dx + (py - qy) * dy;
    if (d > 0) t /= d;
    if (t < 0) t = 0;
    if (t > 1) t = 1;
    float ex = qx + t * dx - px;
    float ey = qy + t * dy - py;
    return ex * ex + ey * ey;
}

Shape::Shape() : mLength(0), mBbox(), mCurrentPath(nullptr) {}

// Contours are deep copies. The pen is put on the last one even if the source had closed it,
// whereas duplicate() then leaves it unset.
Shape::Shape(const Shape& other) : mLength(0), mBbox(), mCurrentPath(nullptr) {
    for (Path* p : other.mPaths) mPaths.push_back(new Path(*p));
    if (!mPaths.empty()) mCurrentPath = mPaths.back();
}

Shape& Shape::operator=(const Shape& other) {
    // Without this test deletePaths() would destroy the contours about to be copied.
    if (this == &other) return *this;
    deletePaths();
    markDirty();
    for (Path* p : other.mPaths) mPaths.push_back(new Path(*p));
    if (!mPaths.empty()) mCurrentPath = mPaths.back();
    return *this;
}

Shape::~Shape() { deletePaths(); }

void Shape::deletePaths() {
    for (Path* p : mPaths) delete p;
    mPaths.clear();
    // The pen points at one of the deleted contours, so it must be reset along with the list.
    mCurrentPath = nullptr;
}

// The contours bring their cached values with them; the shape's own lengths, fractions and box are
// not carried over.
Shape* Shape::duplicate() const {
    Shape* s = new Shape();
    for (Path* p : mPaths) s->mPaths.push_back(p->duplicate());
    if (mCurrentPath != nullptr && !s->mPaths.empty()) s->mCurrentPath = s->mPaths.back();
    return s;
}

void Shape::copy(Shape* source) {
    // Copying onto itself would delete the very paths it is about to copy.
    if (source == nullptr || source == this) return;
    deletePaths();
    markDirty();
    // Refreshed before copying, so that the duplicated contours and the numbers taken over below
    // describe the same geometry.
    source->updateCache();
    for (Path* p : source->mPaths) mPaths.push_back(p->duplicate());
    if (source->mCurrentPath != nullptr && !mPaths.empty()) mCurrentPath = mPaths.back();
    mLengths = source->mLengths;
    mFractions = source->mFractions;
    mLength = source->mLength;
    mBbox = source->mBbox;
}

void Shape::clear() {
    deletePaths();
    markDirty();
}

void Shape::moveTo(float x, float y) { moveTo(Vec2(x, y)); }

// Each call opens a new contour, because Path::moveTo() is meant for a path without segments. The
// contour before it stays as it is, open or closed.
void Shape::moveTo(Vec2 p) {
    Path* path = new Path();
    path->moveTo(p);
    mPaths.push_back(path);
    mCurrentPath = path;
    markDirty();
}

void Shape::lineTo(float x, float y) { lineTo(Vec2(x, y)); }

void Shape::lineTo(Vec2 p) {
    if (mCurrentPath == nullptr) return;
    mCurrentPath->lineTo(p);
    markDirty();
}

void Shape::bezierTo(float c1x, float c1y, float c2x, float c2y, float x, float y) {
    bezierTo(Vec2(c1x, c1y), Vec2(c2x, c2y), Vec2(x, y));
}

void Shape::bezierTo(Vec2 c1, Vec2 c2, Vec2 p) {
    if (mCurrentPath == nullptr) return;
    mCurrentPath->bezierTo(c1, c2, p);
    markDirty();
}

void Shape::quadTo(float cx, float cy, float x, float y) { quadTo(Vec2(cx, cy), Vec2(x, y)); }

void Shape::quadTo(Vec2 c, Vec2 p) {
    if (mCurrentPath == nullptr) return;
    mCurrentPath->quadTo(c, p);
    markDirty();
}

// Rounds the corner at (x1, y1) between the pen position and (x2, y2). With the pen at (20, 0),
// the corner at (0, 0), the target (0, 20) and radius 10, it draws a line to (10, 0) and an arc
// around (10, 10) that ends at (0, 10). The line on to (x2, y2) is left to the caller.
void Shape::arcTo(float x1, float y1, float x2, float y2, float radius) {
    if (mCurrentPath == nullptr) return;
    Vec2 p0 = mCurrentPath->getLastPoint();
    Vec2 p1(x1, y1);
    Vec2 p2(x2, y2);
    const float tol = 1e-6f;
    // Coinciding points, a tiny radius or a corner lying on the straight line between its
    // neighbours leave nothing to round, so a plain line to the corner is drawn.
    if (Vec2::equalWithTolerance(p0, p1, tol) || Vec2::equalWithTolerance(p1, p2, tol) || radius < tol ||
        DeDistPtSegS(x1, y1, p0.x, p0.y, x2, y2) < tol * tol) {
        lineTo(x1, y1);
        return;
    }
    Vec2 d0 = p0 - p1;
    Vec2 d1 = p2 - p1;
    d0.normalize();
    d1.normalize();
    float a = std::acos(d0.dot(d1));
    // Distance from the corner to each tangent point. A right angle gives d equal to the radius; a
    // sharper corner gives more.
    float d = radius / std::tan(a / 2);
    // When the path almost doubles back, tan(a / 2) nears zero and the tangent point would run far
    // away.
    if (d > 10000) {
        lineTo(x1, y1);
        return;
    }
    // The centre sits on the side of the corner's opening, so the arc starts
    // at the tangent point on p0–p1 and ends at the one on p1–p2.
    Vec2 t0 = p1 + d0 * d;
    // The sign tells on which side of d0 the second leg lies. It selects the normal that leads to
    // the centre, and with it the arc's direction.
    float c = d0.cross(d1);
    if (c > 0) {
        Vec2 centre = t0 + Vec2(-d0.y, d0.x) * radius;
        arc(centre.x, centre.y, radius, std::atan2(-d0.x, d0.y), std::atan2(d1.x, -d1.y), 1);
    } else {
        Vec2 centre = t0 + Vec2(d0.y, -d0.x) * radius;
        arc(centre.x, centre.y, radius, std::atan2(d0.x, -d0.y), std::atan2(-d1.x, d1.y), 2);
    }
}

// Draws an arc from angle a0 to a1 in radians as a chain of cubics. An existing pen contour is
// joined to the start by a line; without one a new contour begins.
void Shape::arc(float cx, float cy, float r, float a0, float a1, int dir) {
    float da = a1 - a0;
    // Angles that are not numbers give no arc (and no undefined step count).
    if (!std::isfinite(da) || !std::isfinite(a0)) return;
    // Direction 2 runs through rising angles, otherwise they fall. From 0 to -π/2, direction 2
    // sweeps 3π/2 and direction 1 sweeps -π/2. A difference of a full turn or more becomes exactly
    // one turn.
    if (dir == 2) {
        if (std::fabs(da) >= kTwoPi) {
            da = kTwoPi;
        } else {
            while (da < 0) da += kTwoPi;
        }
    } else {
        if (std::fabs(da) >= kTwoPi) {
            da = -kTwoPi;
        } else {
            while (da > 0) da -= kTwoPi;
        }
    }
    if (da == 0) {
        // No sweep: only the start point. The step below would divide 0 by 0.
        Vec2 start(cx + std::cos(a0) * r, cy + std::sin(a0) * r);
        if (mCurrentPath != nullptr) {
            lineTo(start);
        } else {
            moveTo(start);
        }
        markDirty();
        return;
    }
    // About one cubic per quarter turn, rounded to the nearest count: a full turn takes 4, a sweep
    // of 2.5 takes 2. At least one is needed, as n divides below.
    int n = static_cast<int>(std::fabs(da) / kHalfPi + 0.5f);
    n = std::max(1, std::min(n, 5));
    float h = da / n / 2;
    // Handle length relative to the radius for a piece of angle 2h; a quarter turn gives about
    // 0.5523.
    float kappa = std::fabs(4.0f / 3.0f * (1 - std::cos(h)) / std::sin(h));
    // With falling angles the travel direction is opposite to (-sin, cos), so the handles must
    // flip too.
    if (dir == 1) kappa = -kappa;
    Vec2 prev, prevTan;
    for (int i = 0; i <= n; i++) {
        float angle = a0 + da * (static_cast<float>(i) / n);
        float dx = std::cos(angle), dy = std::sin(angle);
        Vec2 pt(cx + dx * r, cy + dy * r);
        Vec2 tan(-dy * r * kappa, dx * r * kappa);
        if (i == 0) {
            if (mCurrentPath != nullptr) {
                lineTo(pt);
            } else {
                moveTo(pt);
            }
        } else {
            // The first handle leaves the previous point along its tangent and the second reaches
            // back from the new point, so neighbouring pieces meet without a kink.
            bezierTo(prev + prevTan, pt - tan, pt);
        }
        prev = pt;
        prevTan = tan;
    }
    markDirty();
}

void Shape::closePath() {
    if (mCurrentPath == nullptr) return;
    mCurrentPath->closePath();
    // Keeps later pen calls from extending a closed contour; arc() opens a new one by itself.
    mCurrentPath = nullptr;
    markDirty();
}

// Runs down the left side, along y + h and back up the right side; closing supplies the edge at y.
// roundRect() and ellipse() go round in the same sense, so their windings agree.
void Shape::rect(float x, float y, float w, float h) {
    moveTo(x, y);
    lineTo(x, y + h);
    lineTo(x + w, y + h);
    lineTo(x + w, y);
    closePath();
}

void Shape::rect(const Rect& r) { rect(r.getLeft(), r.getTop(), r.getSize().x, r.getSize().y); }

void Shape::roundRect(float x, float y, float w, float h, float r, RoundRectType type) {
    if (r < 0.1f) {
        rect(x, y, w, h);
        return;
    }
    float sw = w < 0 ? -1.0f : 1.0f;
    float sh = h < 0 ? -1.0f : 1.0f;
    // The radii carry the sign of w and h, so corners still curve inward when a size is negative.
    // Each is limited to half its own side: 10 by 40 with r = 8 gives 5 and 8, an elliptical
    // corner.
    float rx = sw * std::min(std::fabs(w) * 0.5f, r);
    float ry = sh * std::min(std::fabs(h) * 0.5f, r);
    // Control points are measured from the corner here, so this is 1 - 0.5522848. A radius of 10
    // puts them about 4.48 from the corner.
    const float k = 0.44771522f;
    // Each corner has its own bit in type; a corner whose bit is missing becomes a single sharp
    // point.
    if (type & RoundRectTopLeft) {
        moveTo(x + rx, y);
        bezierTo(Vec2(x + rx * k, y), Vec2(x, y + ry * k), Vec2(x, y + ry));
    } else {
        moveTo(x, y);
    }
    if (type & RoundRectBottomLeft) {
        lineTo(x, y + h - ry);
        bezierTo(Vec2(x, y + h - ry * k), Vec2(x + rx * k, y + h), Vec2(x + rx, y + h));
    } else {
        lineTo(x, y + h);
    }
    if (type & RoundRectBottomRight) {
        lineTo(x + w - rx, y + h);
        bezierTo(Vec2(x + w - rx * k, y + h), Vec2(x + w, y + h - ry * k), Vec2(x + w, y + h - ry));
    } else {
        lineTo(x + w, y + h);
    }
    if (type & RoundRectTopRight) {
        lineTo(x + w, y + ry);
        bezierTo(Vec2(x + w, y + ry * k), Vec2(x + w - rx * k, y), Vec2(x + w - rx, y));
    } else {
        lineTo(x + w, y);
    }
    closePath();
}

void Shape::roundRect(const Rect& rc, float r, RoundRectType type) {
    roundRect(rc.getLeft(), rc.getTop(), rc.getSize().x, rc.getSize().y, r, type);
}

void Shape::ellipse(float cx, float cy, float rx, float ry) {
    // Handle length of a quarter circle relative to its radius, the value arc() computes for a
    // quarter turn.
    const float k = 0.5522848f;
    moveTo(cx - rx, cy);
    bezierTo(Vec2(cx - rx, cy + ry * k), Vec2(cx - rx * k, cy + ry), Vec2(cx, cy + ry));
    bezierTo(Vec2(cx + rx * k, cy + ry), Vec2(cx + rx, cy + ry * k), Vec2(cx + rx, cy));
    bezierTo(Vec2(cx + rx, cy - ry * k), Vec2(cx + rx * k, cy - ry), Vec2(cx, cy - ry));
    bezierTo(Vec2(cx - rx * k, cy - ry), Vec2(cx - rx, cy - ry * k), Vec2(cx - rx, cy));
    closePath();
}

void Shape::ellipse(Vec2 c, float rx, float ry) { ellipse(c.x, c.y, rx, ry); }

void Shape::circle(float cx, float cy, float r) { ellipse(cx, cy, r, r); }

void Shape::circle(Vec2 c, float r) { ellipse(c.x, c.y, r, r); }

// Takes ownership: deletePaths() will delete the path, so it must not belong to another shape as
// well. Null, as from a smooth strip without points, adds nothing and leaves the pen alone.
void Shape::appendWholePath(Path* path) {
    if (path == nullptr) {
        androidLogI("path is nullptr");
        return;
    }
    mPaths.push_back(path);
    // An appended contour counts as finished, so pen calls must not add to it.
    mCurrentPath = nullptr;
    markDirty();
}

void Shape::segmentCircle(Vec2 c, float r, int segments) { appendWholePath(Path::segmentCircle(c, r, segments)); }

void Shape::lineStrip(const std::vector<Vec2>& points) { appendWholePath(Path::lineStrip(points)); }

void Shape::smoothLineStrip(const std::vector<Vec2>& points, bool closed, float error) {
    appendWholePath(Path::smoothLineStrip(points, closed, error));
}

void Shape::appendPath(Path* path) { appendWholePath(path); }

// The contour being drawn, or the last one when the pen is unset; null for a shape without
// contours. The shape keeps ownership.
Path* Shape::backPath() const {
    if (mCurrentPath != nullptr) return mCurrentPath;
    return mPaths.empty() ? nullptr : mPaths.back();
}

Path2Direction Shape::getBackPathDirection() const {
    Path* p = backPath();
    return p == nullptr ? Path2DirectionOuter : p->direction;
}

// Lets the contour work out its role from its own winding, where the overload below sets it
// outright.
void Shape::setBackPathDirection() {
    Path* p = backPath();
    if (p == nullptr) return;
    p->setDirection();
    markDirty();
}

void Shape::setBackPathDirection(Path2Direction d) {
    Path* p = backPath();
    if (p == nullptr) return;
    p->setDirection(d);
    markDirty();
}

void Shape::setPathDirection(Path2Direction d, unsigned index) {
    if (index >= mPaths.size()) return;
    auto it = mPaths.begin();
    // Walks to the entry; an index past the end has been turned away above.
    std::advance(it, index);
    (*it)->setDirection(d);
    markDirty();
}

// Recomputes the cache at once, whereas applyAffine() leaves that to the next query.
void Shape::transform(Affine affine) {
    for (Path* p : mPaths) p->transform(affine);
    markDirty();
    updateCache();
}

void Shape::applyAffine(const Affine& affine) {
    for (Path* p : mPaths) {
        p->transform(affine);
        p->markPathDirty();
    }
    markDirty();
}

// A null matrix leaves the shape unchanged.
void Shape::applyMatrix(Mat4* matrix) {
    if (matrix == nullptr) return;
    applyAffine(matrix->getAffine());
}

void Shape::rotate(float degrees) {
    Affine a(true);
    a.setRotate(degrees);
    applyAffine(a);
}

void Shape::translate(float dx, float dy) {
    Affine a(true);
    a.setTranslate(dx, dy);
    applyAffine(a);
}

void Shape::scale(float scaleX, float scaleY) {
    Affine a(true);
    a.scale(scaleX, scaleY);
    applyAffine(a);
}

void Shape::cache() {
    if (mPaths.empty()) return;
    mLengths.assign(mPaths.size(), 0.0f);
    mFractions.assign(mPaths.size(), 0.0f);
    mLength = 0;
    size_t i = 0;
    for (Path* p : mPaths) {
        mLengths[i] = p->getLength();
        mLength += mLengths[i];
        // The first box replaces the old one; uniting with it would keep area that the contours
        // have since left.
        mBbox = i == 0 ? p->getBbox() : mBbox.unite(p->getBbox());
        i++;
    }
    // Each contour's share of the total, used by split(). Lengths of 30 and 10 give 0.75 and 0.25.
    for (size_t k = 0; k < mFractions.size(); k++) mFractions[k] = mLengths[k] / mLength;
}

float Shape::getLength() {
    updateCache();
    return mLength;
}

Rect Shape::getBbox() {
    updateCache();
    return mBbox;
}

// Brings the cached values up to date now, so that a later getter need not do it.
void Shape::commitShape() { updateCache(); }

void Shape::markShapeDirty() {
    // The contours cache their own lengths and boxes, so marking the shape alone would let cache()
    // read old values from them.
    for (Path* p : mPaths) p->markDirty();
    markDirty();
}

// An index out of range touches no contour but still marks the shape.
void Shape::markShapePathDirty(unsigned long index) {
    if (index < mPaths.size()) {
        auto it = mPaths.begin();
        std::advance(it, index);
        (*it)->markDirty();
    }
    markDirty();
}

// Cuts copies at a fraction of the total length and leaves this shape's contours untouched. With
// fractions 0.75 and 0.25, t = 0.9 puts the first contour whole into the first part and cuts the
// second at (0.9 - 0.75) / 0.25 = 0.6. Both parts belong to the caller.
std::pair<Shape*, Shape*> Shape::split(float t) {
    updateCache();
    t = std::min(std::max(t, 0.0f), 1.0f);
    if (t <= 1e-6f) return std::make_pair(new Shape(), duplicate());
    if (1 - t <= 1e-6f) return std::make_pair(duplicate(), new Shape());
    std::vector<Path*> paths(mPaths.begin(), mPaths.end());
    const size_t count = paths.size();
    // count means that no contour holds the cut. If rounding leaves the fractions' sum just below
    // t, every contour goes to the first part.
    size_t i = count;
    float u = 0;
    float s = 0;
    for (size_t k = 0; k < count && k < mFractions.size(); k++) {
        // A cut exactly between two contours counts to the earlier one, with u at 1.
        if (t <= s + mFractions[k]) {
            i = k;
            u = (t - s) / mFractions[k];
            break;
        }
        s += mFractions[k];
    }
    Shape* first = new Shape();
    Shape* second = new Shape();
    for (size_t k = 0; k < i && k < count; k++) first->mPaths.push_back(paths[k]->duplicate());
    if (i < count) {
        // The last contour is cut whatever u is. An earlier one is cut only strictly inside; at u
        // = 1 it goes whole to the first part.
        if (i == count - 1 || (u > 0 && u < 1)) {
            std::pair<Path*, Path*> halves = paths[i]->split(u);
            first->mPaths.push_back(halves.first);
            second->mPaths.push_back(halves.second);
        } else if (u >= 1) {
            first->mPaths.push_back(paths[i]->duplicate());
        } else {
            // A path of no length at the cut: keep it, in the second part.
            second->mPaths.push_back(paths[i]->duplicate());
        }
        if (i != count - 1) {
            for (size_t k = i + 1; k < count; k++) second->mPaths.push_back(paths[k]->duplicate());
        }
    }
    first->updateCache();
    second->updateCache();
    return std::make_pair(first, second);
}

// Returns the piece from a to b. The second cut is a fraction of what remains after the first: a =
// 0.2 and b = 0.6 give 0.4 / 0.8 = 0.5.
Shape* Shape::split(float a, float b) {
    if (a == b) return new Shape();
    std::pair<Shape*, Shape*> first = split(a);
    std::pair<Shape*, Shape*> rest = first.second->split((b - a) / (1 - a));
    // The parts are independent copies, so the three that are not returned are deleted here.
    delete first.first;
    delete first.second;
    delete rest.second;
    return rest.first;
}

Shape* Shape::create() { return new Shape(); }

Shape* Shape::createRect(Rect r) {
    Shape* s = new Shape();
    s->rect(r);
    return s;
}

Shape* Shape::createRect(float x, float y, float w, float h) {
    Shape* s = new Shape();
    s->rect(x, y, w, h);
    return s;
}

Shape* Shape::createRoundRect(float x, float y, float w, float h, float r, RoundRectType type) {
    Shape* s = new Shape();
    s->roundRect(x, y, w, h, r, type);
    return s;
}

Shape* Shape::createArc(float cx, float cy, float r, float a0, float a1, int dir) {
    Shape* s = new Shape();
    // A new shape has no pen contour, so the arc starts without a joining line.
    s->arc(cx, cy, r, a0, a1, dir);
    return s;
}

Shape* Shape::createCircle(Vec2 c, float r) { return createEllipse(c, r, r); }

Shape* Shape::createCircle(float cx, float cy, float r) { return createEllipse(cx, cy, r, r); }

Shape* Shape::createEllipse(Vec2 c, float rx, float ry) { return createEllipse(c.x, c.y, rx, ry); }

Shape* Shape::createEllipse(float cx, float cy, float rx, float ry) {
    Shape* s = new Shape();
    s->ellipse(cx, cy, rx, ry);
    return s;
}

Shape* Shape::createSegmentCircle(Vec2 c, float r, int segments) {
    Shape* s = new Shape();
    s->segmentCircle(c, r, segments);
    return s;
}

// The contour stays open with the pen at p1, so further lineTo() calls extend it.
Shape* Shape::createLine(const Vec2& p0, const Vec2& p1) {
    Shape* s = new Shape();
    s->moveTo(p0);
    s->lineTo(p1);
    return s;
}

Shape* Shape::createLine(float x0, float y0, float x1, float y1) {
    return createLine(Vec2(x0, y0), Vec2(x1, y1));
}

} // namespace Core
} // namespace ZKVideoEngine

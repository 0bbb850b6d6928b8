/*
 * Implements straight-segment geometry over an owned point list, together with the operations that
 * curved segments inherit or override. The points are the source of truth: moving operations edit
 * them and mark the object dirty, and the box and length readers go through updateCache before
 * returning cached values. Segments returned by duplicate, split and subline are new objects that
 * the caller must delete.
 */
#include "shape/Line.h"

#include <algorithm>
#include <cmath>

#include "shape/Bezier.h"

namespace ZKVideoEngine {
namespace Core {

Line::Line(float x1, float y1, float x2, float y2) : Line(Vec2(x1, y1), Vec2(x2, y2)) {}

Line::Line(Vec2 a, Vec2 b) : Line() {
    mPoints->push_back(a);
    mPoints->push_back(b);
}

Line::Line(std::vector<Vec2>* points) : Line() {
    if (points == nullptr || points->size() < 2) {
        // Keep the object usable: a degenerate segment at the origin.
        mPoints->resize(2);
        return;
    }
    mPoints->push_back((*points)[0]);
    mPoints->push_back((*points)[1]);
}

// Leaves the point list empty; at least two points must be added before the geometry is read,
// since the accessors index it unchecked.
Line::Line() : mPoints(new std::vector<Vec2>()), mOrder(1), mT1(0), mT2(1), mBbox(), mLength(0) {}

Line::~Line() { delete mPoints; }

void Line::cache() {
    const Vec2& p0 = (*mPoints)[0];
    const Vec2& p1 = (*mPoints)[1];
    float minX = std::min(p0.x, p1.x);
    float minY = std::min(p0.y, p1.y);
    mBbox = Rect(minX, minY, std::max(p0.x, p1.x) - minX, std::max(p0.y, p1.y) - minY);
    mLength = startPoint().distance(lastPoint());
}

Rect Line::getBbox() {
    updateCache();
    return mBbox;
}

float Line::length() {
    updateCache();
    return mLength;
}

Vec2 Line::get(float t) {
    if (t == 0) return (*mPoints)[0];
    if (t == 1) return (*mPoints)[mOrder];
    const Vec2& p0 = (*mPoints)[0];
    const Vec2& p1 = (*mPoints)[1];
    return Vec2((1 - t) * p0.x + t * p1.x, (1 - t) * p0.y + t * p1.y);
}

Vec2 Line::point(int i) { return (*mPoints)[i]; }

Line* Line::duplicate() {
    Line* copy = new Line(startPoint(), lastPoint());
    copy->mOrder = mOrder;
    copy->mT1 = mT1;
    copy->mT2 = mT2;
    copy->mBbox = mBbox;
    copy->mLength = mLength;
    // The flag goes with the copied box and length, so stale values stay marked stale in the copy.
    copy->markDirty(isDirty());
    return copy;
}

bool Line::on(Vec2 p, float* t, float error) {
    float d1 = p.distance(startPoint());
    float d2 = p.distance(lastPoint());
    float len = length();
    // On the segment the two distances add up to its length; off it they exceed it. For (0,0) to
    // (10,0) and the point (5,1) the excess is about 0.198, which error 0.04 accepts (root 0.2)
    // and error 0.01 rejects (root 0.1).
    if (std::fabs(d1 + d2 - len) < std::sqrt(error)) {
        if (t != nullptr) *t = d1 / len;
        return true;
    }
    return false;
}

Vec2 Line::project(Vec2 p, float* t, float* distance) {
    Vec2 start = startPoint();
    Vec2 d = lastPoint() - start;
    Vec2 v = p - start;
    // Not clamped: the projection is onto the endless line. For (0,0) to (10,0) and the point
    // (12,3), s is 1.2, the result (12,0) and the distance 3.
    float s = d.dot(v) / d.dot(d);
    Vec2 ds = d * s;
    if (t != nullptr) *t = s;
    if (distance != nullptr) *distance = (v - ds).length();
    return start + ds;
}

Vec2 Line::normal(float) {
    Vec2 d = lastPoint() - startPoint();
    float len = d.length();
    return Vec2(-d.y / len, d.x / len);
}

bool Line::overlaps(Line* other) {
    Rect a = getBbox();
    Rect b = other->getBbox();
    // Compares boxes only, and strictly, so boxes that merely touch do not overlap.
    return a.getLeft() < b.getRight() && a.getTop() < b.getBottom() &&
           b.getLeft() < a.getRight() && b.getTop() < a.getBottom();
}

std::pair<Line*, Line*> Line::split(float t) {
    Vec2 m = get(t);
    Line* left = new Line(startPoint(), m);
    Line* right = new Line(m, lastPoint());
    setSplitRange(t, left, right);
    return std::make_pair(left, right);
}

void Line::setSplitRange(float t, Line* left, Line* right) const {
    float mid = mT1 + (mT2 - mT1) * t;
    left->mT1 = mT1;
    left->mT2 = mid;
    right->mT1 = mid;
    right->mT2 = mT1 + (mT2 - mT1);
}

Line* Line::subline(float a, float b) {
    std::pair<Line*, Line*> first = split(a);
    // The second piece covers a to 1, so b has to be rescaled to it: for a = 0.25 and b = 0.75 the
    // cut is at 0.5 / 0.75, about 0.667. split is virtual, which gives the result the receiver's
    // kind.
    std::pair<Line*, Line*> second = first.second->split((b - a) / (1 - a));
    delete first.first;
    delete first.second;
    delete second.second;
    return second.first;
}

void Line::transform(Affine affine) {
    for (Vec2& p : *mPoints) affine.transform(p);
    markDirty();
}

void Line::offset(Vec2 v) {
    if (v.isZero()) return;
    for (Vec2& p : *mPoints) p.add(v);
    markDirty();
}

void Line::rotate(Vec2 center, float degrees) {
    if (degrees == 0) return;
    for (Vec2& p : *mPoints) p.rotateAround(degrees, center);
    markDirty();
}

void Line::scale(float s) {
    if (s == 1) return;
    for (Vec2& p : *mPoints) p.mult(s);
    markDirty();
}

float Line::getTForX(float x, int) {
    float a = startPoint().x;
    float b = lastPoint().x;
    float u;
    if (a <= b) {
        if (x < a) return -1;
        if (x > b) return 2;
        u = (x - a) / (b - a);
    } else {
        if (x < b) return -1;
        if (x > a) return 2;
        u = (x - b) / (a - b);
    }
    // Written as two tests so that the 0/0 of a vertical segment stays NaN.
    if (u < 0) u = 0;
    if (u > 1) u = 1;
    float s = u * u * (3 - 2 * u);
    // u runs from the smaller x, so a segment going leftwards mirrors the result. For x = 2.5 on 0
    // to 10, u is 0.25 and the result 0.15625; on 10 to 0 it is 0.84375.
    return a <= b ? s : 1 - s;
}

void Line::intersects(Line* other, std::vector<Vec2>* out) {
    if (other == nullptr || out == nullptr) return;
    if (other->getOrder() != 1) {
        static_cast<Bezier*>(other)->lineCurveIntersects(startPoint(), lastPoint(), out);
        return;
    }
    Vec2 start = startPoint();
    Vec2 r = lastPoint() - start;
    Vec2 s = other->point(1) - other->point(0);
    float den = r.cross(s);
    // Parallel segments add nothing, even when they lie on top of each other. Otherwise both
    // parameters include 0 and 1, so touching end points count as a hit.
    if (den == 0) return;
    Vec2 q = other->point(0) - start;
    float u = q.cross(r) / den;
    float t = q.cross(s) / den;
    if (u >= 0 && u <= 1 && t >= 0 && t <= 1) out->push_back(start + r * t);
}

bool Line::isBezier() { return false; }

Vec2 Line::startPoint() const { return (*mPoints)[0]; }

Vec2 Line::lastPoint() const { return mPoints->back(); }

} // namespace Core
} // namespace ZKVideoEngine

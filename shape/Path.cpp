/*
 * Builds and edits one contour as a chain of owned segments, and answers questions about it by
 * length. The drawing calls append a segment from the current point and advance that point; edits
 * mark the path dirty, and length, box and point queries refresh the cache first. The cache holds
 * each segment's share of the total length, which findSegment uses to turn a path fraction into a
 * segment and a position within it. Splitting and the static builders return new paths that the
 * caller must delete.
 */
#include "shape/Path.h"

#include <algorithm>
#include <cmath>

#include "shape/Bezier.h"
#include "shape/Line.h"

namespace ZKVideoEngine {
namespace Core {

Path::Path()
    : closed(false), mCurrentPoint(), direction(Path2DirectionOuter), mStartPoint(), mLength(0), mBbox() {
    // moveTo refuses a dirty path, so a new one has to start clean to accept its first point.
    markDirty(false);
}

Path::Path(const Path& other)
    : closed(other.closed), mCurrentPoint(other.mCurrentPoint), direction(other.direction),
      mStartPoint(other.mStartPoint), mLength(0), mBbox() {
    for (Line* s : other.segments) segments.push_back(s->duplicate());
    // The lengths and fractions are not copied; marking the path dirty has them rebuilt on the
    // next read.
    markDirty();
}

Path& Path::operator=(const Path& other) {
    if (this == &other) return *this;
    std::vector<Line*> old;
    old.swap(segments);
    for (Line* s : other.segments) segments.push_back(s->duplicate());
    mStartPoint = other.mStartPoint;
    mCurrentPoint = other.mCurrentPoint;
    closed = other.closed;
    direction = other.direction;
    // Deleted last, once the copies and the plain members are in place.
    for (Line* s : old) delete s;
    markDirty();
    return *this;
}

Path::~Path() {
    for (Line* s : segments) delete s;
}

Path* Path::duplicate() const {
    Path* p = new Path();
    for (Line* s : segments) p->segments.push_back(s->duplicate());
    p->mFractions = mFractions;
    p->mLengths = mLengths;
    p->mStartPoint = mStartPoint;
    p->mCurrentPoint = mCurrentPoint;
    p->closed = closed;
    p->direction = direction;
    p->mLength = mLength;
    p->mBbox = mBbox;
    // Unlike the copy constructor, this carries the cached values over, so the dirty flag must
    // match the source.
    p->markDirty(isDirty());
    return p;
}

void Path::moveTo(Vec2 p) {
    // A path holds one contour: after the first accepted moveTo, or once there are segments,
    // further calls are ignored until the path is clean and empty.
    if (isDirty() || !segments.empty()) return;
    mStartPoint = p;
    mCurrentPoint = p;
    markDirty();
}

void Path::lineTo(Vec2 p) {
    segments.push_back(new Line(mCurrentPoint, p));
    mCurrentPoint = p;
    markDirty();
}

void Path::bezierTo(Vec2 c1, Vec2 c2, Vec2 p) {
    segments.push_back(new Bezier(mCurrentPoint, c1, c2, p));
    mCurrentPoint = p;
    markDirty();
}

void Path::quadTo(Vec2 c, Vec2 p) {
    Vec2 q = mCurrentPoint;
    // Raises the quadratic to the cubic that traces the same curve, each control point lying two
    // thirds of the way from an end to c. For ends (0,0) and (6,0) with c = (3,3) they are (2,2)
    // and (4,2).
    Vec2 c1 = q + (c - q) * 0.6666667f;
    Vec2 c2 = p + (c - p) * 0.6666667f;
    segments.push_back(new Bezier(q, c1, c2, p));
    mCurrentPoint = p;
    markDirty();
}

void Path::closePath() {
    // Sets only the flag. No closing segment is added, so getLength leaves out any gap between the
    // ends.
    closed = true;
    markDirty();
}

Path* Path::line(Vec2 a, Vec2 b) {
    Path* p = new Path();
    p->moveTo(a);
    p->lineTo(b);
    return p;
}

Path* Path::bezier(Vec2 p0, Vec2 c1, Vec2 c2, Vec2 p1) {
    Path* p = new Path();
    p->moveTo(p0);
    p->bezierTo(c1, c2, p1);
    return p;
}

Path* Path::rect(Rect r) {
    Path* p = new Path();
    p->moveTo(Vec2(r.getLeft(), r.getTop()));
    p->lineTo(Vec2(r.getRight(), r.getTop()));
    p->lineTo(Vec2(r.getRight(), r.getBottom()));
    p->lineTo(Vec2(r.getLeft(), r.getBottom()));
    // The last side is a real segment, so it counts in the length; flattening later drops the
    // repeated corner.
    p->lineTo(Vec2(r.getLeft(), r.getTop()));
    p->closePath();
    return p;
}

Path* Path::segmentCircle(Vec2 center, float radius, int segments) {
    Path* p = new Path();
    Vec2 first = center + Vec2(0, -radius);
    p->moveTo(first);
    int n = std::min(std::max(segments, 3), 100);
    float step = 360.0f / n;
    for (float a = step; a < 360; a += step) {
        // Each point is turned from the first one, so rounding does not build up in the positions.
        // With 4 segments the angles are 90, 180 and 270: three lines, the last side being left to
        // the closed flag.
        Vec2 q = first;
        q.rotateAround(a, center);
        p->lineTo(q);
    }
    p->closePath();
    return p;
}

Path* Path::lineStrip(const std::vector<Vec2>& points) {
    Path* p = new Path();
    if (points.empty()) return p;
    p->moveTo(points[0]);
    for (size_t i = 1; i < points.size(); i++) p->lineTo(points[i]);
    return p;
}

float Path::getLength() {
    updateCache();
    return mLength;
}

Rect Path::getBbox() {
    updateCache();
    return mBbox;
}

void Path::cache() {
    // The arrays grow but never shrink, so after segments are removed the entries past the segment
    // count are leftovers.
    if (mFractions.size() < segments.size()) mFractions.resize(segments.size());
    if (mLengths.size() < segments.size()) mLengths.resize(segments.size());
    mLength = 0;
    if (segments.empty()) return;
    mBbox = segments[0]->getBbox();
    for (size_t i = 1; i < segments.size(); i++) mBbox = mBbox.unite(segments[i]->getBbox());
    for (size_t i = 0; i < segments.size(); i++) {
        mLengths[i] = segments[i]->length();
        mLength += mLengths[i];
    }
    // Needs the finished total, hence the separate loop. Lengths 3 and 1 give fractions 0.75 and
    // 0.25.
    for (size_t i = 0; i < segments.size(); i++) mFractions[i] = mLengths[i] / mLength;
}

// Needs a current cache and at least one segment. With fractions 0.75 and 0.25, t = 0.9 gives
// index 1 and local 0.15 / 0.25 = 0.6, while t = 0.75 belongs to the earlier segment with local 1.
// If rounding leaves the sum just below t, the end of the last segment is used.
void Path::findSegment(float t, int* index, float* local) {
    float b = 0;
    const int n = static_cast<int>(segments.size());
    for (int i = 0; i < n; i++) {
        if (t <= b + mFractions[i]) {
            *index = i;
            *local = (t - b) / mFractions[i];
            return;
        }
        b += mFractions[i];
    }
    *index = n - 1;
    *local = 1;
}

Vec2 Path::getPointAt(float t) {
    updateCache();
    if (segments.empty()) return Vec2();
    t = std::min(std::max(t, 0.0f), 1.0f);
    int i = 0;
    float local = 0;
    findSegment(t, &i, &local);
    return segments[i]->get(local);
}

bool Path::getYForX(float x, float* y, int steps) {
    updateCache();
    for (Line* s : segments) {
        float t = s->getTForX(x, steps);
        // The first segment that covers x wins. The range test rejects -1 and 2, and also the NaN
        // of a vertical line.
        if (t >= 0 && t <= 1) {
            if (y != nullptr) *y = s->get(t).y;
            return true;
        }
    }
    return false;
}

void Path::intersects(Path* other, std::vector<Vec2>* out) {
    if (other == nullptr || out == nullptr) return;
    updateCache();
    for (Line* a : segments) {
        // Hits are appended to out. A crossing at a joint can appear more than once, because both
        // neighbouring segments include their ends.
        for (Line* b : other->segments) a->intersects(b, out);
    }
}

std::pair<Path*, Path*> Path::split(float t) {
    updateCache();
    t = std::min(std::max(t, 0.0f), 1.0f);
    // Near either end one side is an empty path and the other a full duplicate, which keeps the
    // closed flag; the pieces of a real cut stay open.
    if (t <= 1e-6f) return std::make_pair(new Path(), duplicate());
    if (1 - t <= 1e-6f) return std::make_pair(duplicate(), new Path());
    Path* left = new Path();
    Path* right = new Path();
    // Without a positive, finite length the fractions mean nothing, so both results are empty.
    if (segments.empty() || !std::isfinite(mLength) || mLength <= 0) return std::make_pair(left, right);
    left->direction = direction;
    right->direction = direction;
    left->mStartPoint = mStartPoint;
    int i = 0;
    float a = 0;
    findSegment(t, &i, &a);
    const int last = static_cast<int>(segments.size()) - 1;
    for (int k = 0; k < i; k++) left->segments.push_back(segments[k]->duplicate());
    // A cut at a joint gives a = 1, and the segment goes whole to the left. With fractions 0.5,
    // 0.25 and 0.25, t = 0.5 does this, while t = 0.6 cuts the second segment at 0.4. The last
    // segment is cut even at its end, so the right path has a segment to take its start from.
    if (i == last || (a > 0 && a < 1)) {
        std::pair<Line*, Line*> halves = segments[i]->split(a);
        left->segments.push_back(halves.first);
        right->segments.push_back(halves.second);
        left->mCurrentPoint = halves.first->lastPoint();
        right->mStartPoint = halves.second->startPoint();
    } else {
        Line* whole = segments[i]->duplicate();
        left->segments.push_back(whole);
        left->mCurrentPoint = whole->lastPoint();
        right->mStartPoint = whole->lastPoint();
    }
    if (left->segments.empty()) left->mCurrentPoint = mStartPoint;
    for (int k = i + 1; k <= last; k++) right->segments.push_back(segments[k]->duplicate());
    right->mCurrentPoint = right->segments.empty() ? right->mStartPoint : right->segments.back()->lastPoint();
    left->markDirty();
    right->markDirty();
    left->updateCache();
    right->updateCache();
    return std::make_pair(left, right);
}

Path* Path::split(float t1, float t2) {
    if (t1 == t2) return new Path();
    std::pair<Path*, Path*> first = split(t1);
    // The remainder begins at t1, so t2 is rescaled to it: 0.2 and 0.6 give 0.4 / 0.8 = 0.5.
    std::pair<Path*, Path*> second = first.second->split((t2 - t1) / (1 - t1));
    delete first.first;
    delete first.second;
    delete second.second;
    return second.first;
}

void Path::transform(const Affine& affine) {
    for (Line* s : segments) s->transform(affine);
    // The start and current points are separate copies; moving them too lets a later lineTo
    // continue from the moved end.
    affine.transform(mStartPoint);
    affine.transform(mCurrentPoint);
    markDirty();
}

void Path::offset(Vec2 v) {
    mStartPoint.add(v);
    for (Line* s : segments) s->offset(v);
    mCurrentPoint.add(v);
    markDirty();
}

void Path::rotate(Vec2 center, float degrees) {
    mStartPoint.rotateAround(degrees, center);
    for (Line* s : segments) s->rotate(center, degrees);
    mCurrentPoint.rotateAround(degrees, center);
    markDirty();
}

void Path::scale(float s) {
    mStartPoint.mult(s);
    for (Line* seg : segments) seg->scale(s);
    mCurrentPoint.mult(s);
    markDirty();
}

void Path::reversePath() {
    std::reverse(segments.begin(), segments.end());
    // Each segment runs the other way too, so every segment still starts
    // where the previous one ends.
    for (Line* s : segments) {
        std::vector<Vec2>* pts = s->getPoints();
        std::reverse(pts->begin(), pts->end());
        s->markDirty();
    }
    // Drawing now continues from the new end. direction is untouched, and flattening orients runs
    // by it, so reversing alone does not turn an outer contour into a hole.
    if (!segments.empty()) std::swap(mStartPoint, mCurrentPoint);
    markDirty();
}

void Path::setDirection() {
    if (segments.empty()) return;
    float sum = 0;
    for (Line* s : segments) {
        Vec2 a = s->startPoint();
        Vec2 b = s->lastPoint();
        // Sums to twice the signed area of the polygon through the segment ends; the bulge of
        // curves is ignored. The corners (0,0), (1,0), (1,1), (0,1) give -2, a hole.
        // FlattenShape::polyAreaS has the same sign, so flattening keeps that order.
        sum += (b.x - a.x) * (b.y + a.y);
    }
    Vec2 first = segments.front()->startPoint();
    Vec2 last = segments.back()->lastPoint();
    // An open contour is measured as if a straight line joined its ends.
    if (std::fabs(first.x - last.x) > 1e-6f || std::fabs(first.y - last.y) > 1e-6f) {
        sum += (first.x - last.x) * (first.y + last.y);
    }
    direction = sum <= 0 ? Path2DirectionHole : Path2DirectionOuter;
}

void Path::markPathDirty() {
    // The path's cache is built from the segments' own cached boxes and lengths, so after points
    // are edited directly the segments must be marked as well.
    for (Line* s : segments) s->markDirty();
    markDirty();
}

void Path::markPathSegmentDirty(unsigned long i) {
    if (i < segments.size()) segments[i]->markDirty();
    markDirty();
}

} // namespace Core
} // namespace ZKVideoEngine

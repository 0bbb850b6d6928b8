/*
 * Builds and reshapes one contour held in three parallel lists, where index i of each describes
 * the same anchor point. moveTo starts the contour, and lineTo and bezierTo add one entry to each
 * list, so the lists stay equal in length. Input that is not finite is refused before anything
 * changes. scale, translate and rotate go through applyTransform and so share its check and
 * rollback.
 */
#include "edit/ZKVESegmentPath.h"

#include "core/Affine.h"
#include "edit/ZKUtilTools.h"

#include <cmath>
#include <initializer_list>

namespace ZKEdit {

namespace {

ZKVEVec2 add(const ZKVEVec2& a, const ZKVEVec2& b) { return ZKVEVec2{a.x + b.x, a.y + b.y}; }
ZKVEVec2 sub(const ZKVEVec2& a, const ZKVEVec2& b) { return ZKVEVec2{a.x - b.x, a.y - b.y}; }

// A point that is not finite would be saved as no number at all.
bool finite(std::initializer_list<float> values) {
    for (float v : values)
        if (!std::isfinite(v)) return false;
    return true;
}

bool finitePath(const std::vector<ZKVEVec2>& a, const std::vector<ZKVEVec2>& b, const std::vector<ZKVEVec2>& c) {
    for (const std::vector<ZKVEVec2>* list : {&a, &b, &c})
        for (const ZKVEVec2& p : *list)
            if (!finite({p.x, p.y})) return false;
    return true;
}

} // namespace

bool ZKVESegmentPath::isZeroTangent(const ZKVEVec2& t) {
    return std::fabs(t.x) <= kZeroTangent && std::fabs(t.y) <= kZeroTangent;
}

bool ZKVESegmentPath::isBezierCurve(unsigned long i) const {
    // A segment needs a point after i: with 3 points, only 0 and 1 are segments. Comparing i + 1
    // instead of using size() - 1 keeps an empty path from wrapping the unsigned size. The edge
    // that closes a path is not counted.
    if (i + 1 >= mPoints.size()) return false;
    return !isZeroTangent(mOutTangents[i]) || !isZeroTangent(mInTangents[i + 1]);
}

ZKVEVec2 ZKVESegmentPath::controlPoint1(unsigned long i) const {
    if (i + 1 >= mPoints.size()) return ZKVEVec2();
    return add(mPoints[i], mOutTangents[i]);
}

ZKVEVec2 ZKVESegmentPath::controlPoint2(unsigned long i) const {
    if (i + 1 >= mPoints.size()) return ZKVEVec2();
    return add(mPoints[i + 1], mInTangents[i + 1]);
}

void ZKVESegmentPath::clear() {
    mPoints.clear();
    mInTangents.clear();
    mOutTangents.clear();
    mClosed = false;
}

void ZKVESegmentPath::moveTo(float x, float y) {
    // Tested before clear(), so a refused start leaves the earlier path intact.
    if (!finite({x, y})) return;
    clear();
    mPoints.push_back(ZKVEVec2{x, y});
    mInTangents.push_back(ZKVEVec2());
    mOutTangents.push_back(ZKVEVec2());
}

void ZKVESegmentPath::lineTo(float x, float y) {
    if (empty() || !finite({x, y})) return;
    mPoints.push_back(ZKVEVec2{x, y});
    mInTangents.push_back(ZKVEVec2());
    mOutTangents.push_back(ZKVEVec2());
}

void ZKVESegmentPath::bezierTo(float cx, float cy, float x, float y) {
    if (empty() || !finite({cx, cy, x, y})) return;
    const ZKVEVec2 p = mPoints.back();
    // From (0, 0) with control point (3, 3) to (6, 0), the cubic gets control points (2, 2) and
    // (4, 2). An overflow in this arithmetic is caught by the finite test in the cubic overload.
    const float c1x = p.x + (cx - p.x) * kTwoThirds;
    const float c1y = p.y + (cy - p.y) * kTwoThirds;
    const float c2x = x + (cx - x) * kTwoThirds;
    const float c2y = y + (cy - y) * kTwoThirds;
    bezierTo(c1x, c1y, c2x, c2y, x, y);
}

void ZKVESegmentPath::bezierTo(float c1x, float c1y, float c2x, float c2y, float x, float y) {
    if (empty() || !finite({c1x, c1y, c2x, c2y, x, y})) return;
    // Finite control points can still be too far apart for a float tangent.
    if (!finite({c1x - mPoints.back().x, c1y - mPoints.back().y, c2x - x, c2y - y})) return;
    const ZKVEVec2 end{x, y};
    // This tangent belongs to the old last point, so it is set before push_back makes end the last
    // one.
    mOutTangents.back() = sub(ZKVEVec2{c1x, c1y}, mPoints.back());
    mPoints.push_back(end);
    mInTangents.push_back(sub(ZKVEVec2{c2x, c2y}, end));
    mOutTangents.push_back(ZKVEVec2());
}

// Only the flag changes; no closing point or segment is added.
void ZKVESegmentPath::closePath(bool closed) { mClosed = closed; }

void ZKVESegmentPath::applyTransform(const ZKVEAffine& transform) {
    if (!finite({transform.m00, transform.m10, transform.m01, transform.m11, transform.m02, transform.m12})) return;
    const ZKVideoEngine::Core::Affine a = ZKUtilTools::ConvertZKAffineToVeAffine(transform);
    // A map that would carry a point out of the float range leaves the path as it was.
    const std::vector<ZKVEVec2> points = mPoints;
    const std::vector<ZKVEVec2> ins = mInTangents;
    const std::vector<ZKVEVec2> outs = mOutTangents;
    auto map = [&a](const ZKVEVec2& p) {
        float x = p.x;
        float y = p.y;
        a.transform(x, y);
        return ZKVEVec2{x, y};
    };
    for (size_t i = 0; i < mPoints.size(); ++i) {
        const ZKVEVec2 p = mPoints[i];
        // For x' = 2x + 5, a point at 1 with tangent 1 maps to 7 and its tangent's end to 9, so
        // the new tangent is 2 and the 5 cancels out.
        const ZKVEVec2 mapped = map(p);
        // A tangent is a direction from its point: it goes through the map as
        // the difference of two mapped points, so translations leave it alone.
        if (!isZeroTangent(mInTangents[i])) mInTangents[i] = sub(map(add(p, mInTangents[i])), mapped);
        // A tangent within the zero threshold keeps its stored value. Mapped with a scale of 10,
        // 1e-6 would become 1e-5 and turn a straight segment into a curve.
        if (!isZeroTangent(mOutTangents[i])) mOutTangents[i] = sub(map(add(p, mOutTangents[i])), mapped);
        mPoints[i] = mapped;
    }
    // Finite input can still overflow: 1e30 scaled by 1e10 is beyond the float range. One such
    // component restores all three lists, so the path is not left half mapped.
    if (!finitePath(mPoints, mInTangents, mOutTangents)) {
        mPoints = points;
        mInTangents = ins;
        mOutTangents = outs;
    }
}

void ZKVESegmentPath::scale(float sx, float sy) {
    ZKVideoEngine::Core::Affine a(true);
    a.setScale(sx, sy);
    applyTransform(ZKUtilTools::ConvertVeAffineToZKAffine(a));
}

void ZKVESegmentPath::translate(float dx, float dy) {
    ZKVideoEngine::Core::Affine a(true);
    a.setTranslate(dx, dy);
    applyTransform(ZKUtilTools::ConvertVeAffineToZKAffine(a));
}

void ZKVESegmentPath::rotate(float degrees) {
    ZKVideoEngine::Core::Affine a(true);
    a.setRotate(degrees);
    applyTransform(ZKUtilTools::ConvertVeAffineToZKAffine(a));
}

} // namespace ZKEdit

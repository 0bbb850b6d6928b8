#include "edit/ZKVESegmentPath.h"

#include "core/Affine.h"
#include "edit/ZKUtilTools.h"

#include <cmath>

namespace ZKEdit {

namespace {

ZKVEVec2 add(const ZKVEVec2& a, const ZKVEVec2& b) { return ZKVEVec2{a.x + b.x, a.y + b.y}; }
ZKVEVec2 sub(const ZKVEVec2& a, const ZKVEVec2& b) { return ZKVEVec2{a.x - b.x, a.y - b.y}; }

} // namespace

bool ZKVESegmentPath::isZeroTangent(const ZKVEVec2& t) {
    return std::fabs(t.x) <= kZeroTangent && std::fabs(t.y) <= kZeroTangent;
}

bool ZKVESegmentPath::isBezierCurve(unsigned long i) const {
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
    clear();
    mPoints.push_back(ZKVEVec2{x, y});
    mInTangents.push_back(ZKVEVec2());
    mOutTangents.push_back(ZKVEVec2());
}

void ZKVESegmentPath::lineTo(float x, float y) {
    if (empty()) return;
    mPoints.push_back(ZKVEVec2{x, y});
    mInTangents.push_back(ZKVEVec2());
    mOutTangents.push_back(ZKVEVec2());
}

void ZKVESegmentPath::bezierTo(float cx, float cy, float x, float y) {
    if (empty()) return;
    const ZKVEVec2 p = mPoints.back();
    const float c1x = p.x + (cx - p.x) * kTwoThirds;
    const float c1y = p.y + (cy - p.y) * kTwoThirds;
    const float c2x = x + (cx - x) * kTwoThirds;
    const float c2y = y + (cy - y) * kTwoThirds;
    bezierTo(c1x, c1y, c2x, c2y, x, y);
}

void ZKVESegmentPath::bezierTo(float c1x, float c1y, float c2x, float c2y, float x, float y) {
    if (empty()) return;
    const ZKVEVec2 end{x, y};
    mOutTangents.back() = sub(ZKVEVec2{c1x, c1y}, mPoints.back());
    mPoints.push_back(end);
    mInTangents.push_back(sub(ZKVEVec2{c2x, c2y}, end));
    mOutTangents.push_back(ZKVEVec2());
}

void ZKVESegmentPath::closePath(bool closed) { mClosed = closed; }

void ZKVESegmentPath::applyTransform(const ZKVEAffine& transform) {
    const ZKVideoEngine::Core::Affine a = ZKUtilTools::ConvertZKAffineToVeAffine(transform);
    auto map = [&a](const ZKVEVec2& p) {
        float x = p.x;
        float y = p.y;
        a.transform(x, y);
        return ZKVEVec2{x, y};
    };
    for (size_t i = 0; i < mPoints.size(); ++i) {
        const ZKVEVec2 p = mPoints[i];
        const ZKVEVec2 mapped = map(p);
        // A tangent is a direction from its point: it goes through the map as
        // the difference of two mapped points, so translations leave it alone.
        if (!isZeroTangent(mInTangents[i])) mInTangents[i] = sub(map(add(p, mInTangents[i])), mapped);
        if (!isZeroTangent(mOutTangents[i])) mOutTangents[i] = sub(map(add(p, mOutTangents[i])), mapped);
        mPoints[i] = mapped;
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

#pragma once
// One public contour: anchor points with in and out tangents (relative to
// their point) and a closed flag. Segment i runs from point i to point i + 1;
// it is a cubic Bézier when the out tangent of i or the in tangent of i + 1
// is non-zero, a straight line otherwise. Media tracks take these as speed
// curves and keyframes as easing curves. A plain copyable value.

#include "edit/ZKVETypes.h"

#include <vector>

namespace ZKEdit {

class ZKVESegmentPath {
public:
    // A tangent with both components within this of 0 is no tangent.
    static constexpr float kZeroTangent = 1e-6f;
    // The control points of a quadratic segment lie 2/3 of the way to its control point.
    static constexpr float kTwoThirds = 0.6666667f;

    ZKVESegmentPath() = default;

    bool empty() const { return mPoints.empty(); }
    const std::vector<ZKVEVec2>& points() const { return mPoints; }
    const std::vector<ZKVEVec2>& inTangents() const { return mInTangents; }
    const std::vector<ZKVEVec2>& outTangents() const { return mOutTangents; }
    bool isClosed() const { return mClosed; }

    bool isBezierCurve(unsigned long segment) const;
    // (0, 0) for an index that is not a segment.
    ZKVEVec2 controlPoint1(unsigned long segment) const;
    ZKVEVec2 controlPoint2(unsigned long segment) const;

    void clear();
    // Discards what the path held and starts it at (x, y).
    void moveTo(float x, float y);
    // The three below do nothing on an empty path.
    void lineTo(float x, float y);
    // Quadratic with control point (cx, cy), stored as the equivalent cubic.
    void bezierTo(float cx, float cy, float x, float y);
    void bezierTo(float c1x, float c1y, float c2x, float c2y, float x, float y);
    void closePath(bool closed);

    void applyTransform(const ZKVEAffine& transform);
    void scale(float sx, float sy);
    void translate(float dx, float dy);
    void rotate(float degrees);

    static bool isZeroTangent(const ZKVEVec2& t);

private:
    std::vector<ZKVEVec2> mPoints;
    std::vector<ZKVEVec2> mInTangents;
    std::vector<ZKVEVec2> mOutTangents;
    bool mClosed = false;
};

} // namespace ZKEdit

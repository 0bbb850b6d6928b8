#pragma once
// A public figure: a list of segment paths (owned) with canvas-like builders
// for rectangles, rounded rectangles, ellipses and circles. Media tracks take
// shapes as masks. Copies are deep.

#include "edit/ZKVESegmentPath.h"
#include "edit/ZKVETypes.h"

#include <vector>

namespace ZKEdit {

struct ZKShapeInternalData;

class ZKVEShape {
public:
    // The circle constant of a four-cubic ellipse, and its complement.
    static constexpr float kKappa = 0.5522848f;
    static constexpr float kOneMinusKappa = 0.44771522f;
    // Corner radii below this give a plain rectangle.
    static constexpr float kRoundRectThreshold = 0.1f;

    ZKVEShape();
    ZKVEShape(const ZKVEShape& other);
    ZKVEShape& operator=(const ZKVEShape& other);
    ~ZKVEShape();

    // Deletes every path; no current path remains.
    void clear();

    // Begins a new path, which becomes the current one.
    void moveTo(float x, float y);
    // On the current path; ignored without one or when it is empty.
    void lineTo(float x, float y);
    void bezierTo(float cx, float cy, float x, float y);
    void bezierTo(float c1x, float c1y, float c2x, float c2y, float x, float y);
    // Closes the current path when it has at least two points.
    ZKVEShape& closePath();

    // Each begins a new closed current path and returns it (owned by the shape).
    ZKVESegmentPath* rect(float x, float y, float w, float h);
    ZKVESegmentPath* roundRect(float x, float y, float w, float h, float r);
    ZKVESegmentPath* ellipse(float cx, float cy, float rx, float ry);
    ZKVESegmentPath* circle(float cx, float cy, float r);

    void applyTransform(const ZKVEAffine& transform);
    void scale(float sx, float sy);
    void translate(float dx, float dy);
    void rotate(float degrees);

    // The shape's paths in order; the shape keeps ownership.
    std::vector<ZKVESegmentPath*> segments() const;

private:
    void copyFrom(const ZKVEShape& other);

    ZKShapeInternalData* mData;
};

} // namespace ZKEdit

#pragma once

#include "core/Vec2.h"
#include "core/Vec4.h"

namespace ZKVideoEngine {
namespace Core {

// Axis-aligned rectangle in composition space (origin top left, y down),
// stored as one Vec4 (x, y, width, height).
class Rect {
public:
    Rect() {}
    Rect(const Vec2& origin, const Vec2& size) : mRect(origin.x, origin.y, size.x, size.y) {}
    Rect(float x, float y, float width, float height) : mRect(x, y, width, height) {}
    Rect(const Rect& other) = default;
    Rect& operator=(const Rect& other) = default;

    // All four fields within 1e-6.
    bool operator==(const Rect& r) const;
    bool operator!=(const Rect& r) const { return !(*this == r); }

    Vec2 getPoint() const { return Vec2(mRect.x, mRect.y); }
    void setPoint(const Vec2& p) { mRect.x = p.x; mRect.y = p.y; }
    Vec2 getSize() const { return Vec2(mRect.z, mRect.w); }
    void setSize(const Vec2& s) { mRect.z = s.x; mRect.w = s.y; }

    float getLeft() const { return mRect.x; }
    void setLeft(float left) { mRect.x = left; }
    float getTop() const { return mRect.y; }
    void setTop(float top) { mRect.y = top; }
    float getRight() const { return mRect.x + mRect.z; }
    float getBottom() const { return mRect.y + mRect.w; }
    // The origin stays; the size changes.
    void setRight(float right) { mRect.z = right - mRect.x; }
    void setBottom(float bottom) { mRect.w = bottom - mRect.y; }

    float getCenterX() const { return mRect.x + mRect.z / 2; }
    float getCenterY() const { return mRect.y + mRect.w / 2; }
    Vec2 getCenter() const { return Vec2(getCenterX(), getCenterY()); }
    // The size stays; the origin moves.
    void setCenterX(float cx) { mRect.x = cx - mRect.z / 2; }
    void setCenterY(float cy) { mRect.y = cy - mRect.w / 2; }
    void setCenter(const Vec2& c) { setCenterX(c.x); setCenterY(c.y); }

    Vec2 getTopLeft() const { return Vec2(getLeft(), getTop()); }
    Vec2 getTopRight() const { return Vec2(getRight(), getTop()); }
    Vec2 getBottomLeft() const { return Vec2(getLeft(), getBottom()); }
    Vec2 getBottomRight() const { return Vec2(getRight(), getBottom()); }

    float getArea() const { return mRect.z * mRect.w; }
    bool isEmpty() const { return mRect.z <= 0 || mRect.w <= 0; }

    // Inclusive of the edges.
    bool containsRect(const Rect& r) const;
    bool containsPoint(const Vec2& p) const;
    // Strict: a shared edge does not count.
    bool intersects(const Rect& r) const;
    // A shared edge or corner counts.
    bool touches(const Rect& r) const;

    // Disjoint inputs give a negative width or height (isEmpty).
    Rect intersect(const Rect& r) const;
    // Empty inputs are not skipped.
    Rect unite(const Rect& r) const;
    Rect& include(const Vec2& p);
    Rect getInclude(const Vec2& p) const;
    // Grows by m on each side; negative m shrinks.
    Rect expand(const Vec2& m) const;
    Rect expand(float m) const { return expand(Vec2(m, m)); }
    // Scales the size about the centre.
    Rect scale(float fx, float fy) const;

private:
    Vec4 mRect;
};

} // namespace Core
} // namespace ZKVideoEngine

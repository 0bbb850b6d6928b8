#pragma once

#include <vector>

#include <polyclipping/clipper.hpp>

#include "core/Vec2.h"

namespace ZKVideoEngine {
namespace Core {

class Shape;

// A point polygon kept twice: float points for measuring and testing, and
// the same points ×100 as integers for the polygon clipper, which offsets it
// and splits its self-overlapping outline.
class Polygon {
public:
    Polygon();
    explicit Polygon(const std::vector<Vec2>& points);
    virtual ~Polygon();

    Polygon(const Polygon&) = delete;
    Polygon& operator=(const Polygon&) = delete;

    const std::vector<Vec2>& points() const { return mPoints; }
    const ClipperLib::Path& privateScaledPoints() const { return *mScaledPoints; }

    void addPoint(const Vec2& p);
    void addPoint(float x, float y);
    void clear();
    int getPointCount() const { return static_cast<int>(mPoints.size()); }

    float getArea() const;
    // Even-odd crossing test.
    bool isPointInside(const Vec2& p) const;
    // An open chain of cubics fitted through the points; owned by the caller.
    Shape* smoothToShape(float error) const;
    // Replaces the points with every flattened point of the shape.
    void flatFromShape(Shape* shape, float precision);
    // Appends the outline offset by delta (owned by the caller).
    void expandPolygon(std::vector<Polygon*>& out, float delta) const;
    // Appends the simple polygons covering the outline's area.
    void splitOverlapPolygon(std::vector<Polygon*>& out) const;

private:
    static Polygon* fromClipper(const ClipperLib::Path& path);

    std::vector<Vec2> mPoints;
    ClipperLib::Path* mScaledPoints;
};

} // namespace Core
} // namespace ZKVideoEngine

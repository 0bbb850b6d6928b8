/*
 * Keeps a polygon as float points and as scaled integers, and every change to the points goes
 * through addPoint() or clear(), which update both lists together. Area and hit tests read the
 * floats, while offsetting and splitting hand the integers to the clipper. Clipper results come
 * back through fromClipper() as new polygons that the caller must delete. Shapes are converted in
 * both directions, by curve fitting one way and by flattening the other.
 */
#include "shape/Polygon.h"

#include <cmath>

#include "core/Log.h"

#include "shape/FlattenShape.h"
#include "shape/Shape.h"

namespace ZKVideoEngine {
namespace Core {

namespace {
// Two decimals survive the clipper's integer arithmetic.
const double kClipperScale = 100.0;
// Well inside the clipper's coordinate range, so that no outside value can
// make it throw or overflow the integer conversion.
const double kClipperLimit = 1e15;

ClipperLib::cInt toClipper(float v) {
    double s = static_cast<double>(v) * kClipperScale;
    // NaN fails both comparisons and becomes 0, while infinities go to the limits. This has to
    // precede the cast, which is undefined for such values.
    if (!std::isfinite(s)) s = s > 0 ? kClipperLimit : (s < 0 ? -kClipperLimit : 0.0);
    if (s > kClipperLimit) s = kClipperLimit;
    if (s < -kClipperLimit) s = -kClipperLimit;
    return static_cast<ClipperLib::cInt>(s);
}
} // namespace

Polygon::Polygon() : mScaledPoints(new ClipperLib::Path()) {}

// Delegates first so that mScaledPoints exists before addPoint() writes to it.
Polygon::Polygon(const std::vector<Vec2>& points) : Polygon() {
    for (const Vec2& p : points) addPoint(p);
}

Polygon::~Polygon() { delete mScaledPoints; }

void Polygon::addPoint(const Vec2& p) {
    mPoints.push_back(p);
    // Truncated toward zero, as the clipper's integer grid expects.
    mScaledPoints->push_back(ClipperLib::IntPoint(toClipper(p.x), toClipper(p.y)));
}

void Polygon::addPoint(float x, float y) { addPoint(Vec2(x, y)); }

void Polygon::clear() {
    mPoints.clear();
    mScaledPoints->clear();
}

// Shoelace sum; the modulo joins the last point to the first, and fabs drops the winding sign. A
// 10 by 10 square sums to 200 and gives 100.
float Polygon::getArea() const {
    const size_t n = mPoints.size();
    if (n == 0) return 0;
    float sum = 0;
    for (size_t i = 0; i < n; i++) sum += mPoints[i].cross(mPoints[(i + 1) % n]);
    return std::fabs(sum) / 2;
}

bool Polygon::isPointInside(const Vec2& p) const {
    const size_t n = mPoints.size();
    bool inside = false;
    // With no points n - 1 wraps around, but the loop body never runs and the result is false.
    for (size_t i = 0, j = n - 1; i < n; j = i++) {
        const Vec2& a = mPoints[i];
        const Vec2& b = mPoints[j];
        // The first test passes only when the edge ends lie on different sides of p.y, so the
        // division by b.y - a.y is never by zero.
        if ((p.y <= a.y) != (p.y <= b.y) && p.x <= a.x + (p.y - a.y) * (b.x - a.x) / (b.y - a.y)) {
            inside = !inside;
        }
    }
    return inside;
}

// Without points the fit returns null, and the result is a shape with no contours.
Shape* Polygon::smoothToShape(float error) const {
    Shape* shape = new Shape();
    shape->smoothLineStrip(mPoints, false, error);
    return shape;
}

// A null shape leaves the polygon empty. Points of several contours run together into one outline.
void Polygon::flatFromShape(Shape* shape, float precision) {
    clear();
    if (shape == nullptr) return;
    FlattenShape flattener;
    flattener.setFlattenPercision(precision);
    flattener.flatten(shape, 1.0f);
    for (const PathFlattenPoint& p : flattener.getPoints()) addPoint(p.x, p.y);
}

Polygon* Polygon::fromClipper(const ClipperLib::Path& path) {
    Polygon* poly = new Polygon();
    for (const ClipperLib::IntPoint& ip : path) {
        poly->addPoint(static_cast<float>(ip.X / kClipperScale), static_cast<float>(ip.Y / kClipperScale));
    }
    return poly;
}

void Polygon::expandPolygon(std::vector<Polygon*>& out, float delta) const {
    ClipperLib::Paths solution;
    try {
        ClipperLib::ClipperOffset offset(2.0, 0.25);
        offset.AddPath(*mScaledPoints, ClipperLib::jtMiter, ClipperLib::etClosedPolygon);
        // delta is scaled like the points, so 2.5 becomes 250. Shrinking can yield several
        // outlines or none.
        offset.Execute(solution, delta * kClipperScale);
    } catch (const std::exception& e) {
        androidLogE("Polygon offset failed: %s", e.what());
        return;
    }
    for (const ClipperLib::Path& path : solution) out.push_back(fromClipper(path));
}

void Polygon::splitOverlapPolygon(std::vector<Polygon*>& out) const {
    ClipperLib::Paths solution;
    try {
        ClipperLib::Clipper clipper(0);
        clipper.StrictlySimple(true);
        clipper.AddPath(*mScaledPoints, ClipperLib::ptSubject, true);
        // Uniting the outline with itself under the non-zero rule keeps an area wound twice
        // filled, where even-odd would cut it out. An enclosed hole arrives as a polygon of its
        // own.
        clipper.Execute(ClipperLib::ctUnion, solution, ClipperLib::pftNonZero, ClipperLib::pftNonZero);
    } catch (const std::exception& e) {
        androidLogE("Polygon split failed: %s", e.what());
        return;
    }
    for (const ClipperLib::Path& path : solution) out.push_back(fromClipper(path));
}

} // namespace Core
} // namespace ZKVideoEngine

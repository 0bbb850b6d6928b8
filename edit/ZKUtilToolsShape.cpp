// Segment paths and shapes: conversions to and from the engine's paths and
// shapes, and their JSON records in the project document.
#include "edit/ZKUtilTools.h"

#include "core/Json.h"
#include "edit/ZKVEShape.h"
#include "shape/Line.h"
#include "shape/Path.h"
#include "shape/Shape.h"

namespace Core = ZKVideoEngine::Core;
namespace Json = ZKVideoEngine::Core::Json;

namespace ZKEdit {

namespace {

Core::Vec2 ve(const ZKVEVec2& p) { return Core::Vec2(p.x, p.y); }

// Draws a non-empty segment path with any pen that has moveTo/lineTo/bezierTo/closePath.
template <typename Pen>
void drawPath(const ZKVESegmentPath& path, Pen&& pen) {
    const std::vector<ZKVEVec2>& points = path.points();
    // Reads the first point unchecked, so callers test for an empty path first.
    pen.moveTo(points[0]);
    // Curve i runs from point i to point i + 1, so n points make n - 1 curves; the closing edge is
    // left to closePath.
    for (size_t i = 0; i + 1 < points.size(); ++i) {
        if (path.isBezierCurve(i)) {
            pen.bezierTo(path.controlPoint1(i), path.controlPoint2(i), points[i + 1]);
        } else {
            pen.lineTo(points[i + 1]);
        }
    }
    if (path.isClosed()) pen.closePath();
}

// Lets drawPath write into an engine shape, where each moveTo begins another path. The pointer is
// borrowed.
struct ShapePen {
    Core::Shape* shape;
    void moveTo(const ZKVEVec2& p) { shape->moveTo(p.x, p.y); }
    void lineTo(const ZKVEVec2& p) { shape->lineTo(p.x, p.y); }
    void bezierTo(const ZKVEVec2& a, const ZKVEVec2& b, const ZKVEVec2& p) { shape->bezierTo(a.x, a.y, b.x, b.y, p.x, p.y); }
    void closePath() { shape->closePath(); }
};

// The same four calls for a single engine path, which takes points as Vec2 instead of loose
// coordinates.
struct PathPen {
    Core::Path* path;
    void moveTo(const ZKVEVec2& p) { path->moveTo(ve(p)); }
    void lineTo(const ZKVEVec2& p) { path->lineTo(ve(p)); }
    void bezierTo(const ZKVEVec2& a, const ZKVEVec2& b, const ZKVEVec2& p) { path->bezierTo(ve(a), ve(b), ve(p)); }
    void closePath() { path->closePath(); }
};

// One engine curve onto a shape. With startNew the curve begins a new path.
void addCurve(Core::Line* line, ZKVEShape& shape, bool startNew, bool& started) {
    // Takes cubic curves (order 3, four points) and straight ones (order 1, two points). Anything
    // else leaves both the shape and started unchanged, so the next usable curve still opens the
    // path.
    std::vector<Core::Vec2>* pts = line->getPoints();
    if (pts == nullptr) return;
    const int order = line->getOrder();
    if (order == 3 && pts->size() >= 4) {
        // Only an opening curve uses its own first point; later ones continue from where the
        // shape's path ended.
        if (startNew || !started) shape.moveTo((*pts)[0].x, (*pts)[0].y);
        shape.bezierTo((*pts)[1].x, (*pts)[1].y, (*pts)[2].x, (*pts)[2].y, (*pts)[3].x, (*pts)[3].y);
        started = true;
    } else if (order == 1 && pts->size() >= 2) {
        if (startNew || !started) shape.moveTo((*pts)[0].x, (*pts)[0].y);
        shape.lineTo(pts->back().x, pts->back().y);
        started = true;
    }
}

// All n elements numbers, read as floats; false otherwise.
bool numbers(const rapidjson::Value& array, size_t n, float* out) {
    // The exact count is what tells a six-number curve from a two-number line in readPathRecord.
    if (Json::size(array) != n) return false;
    for (size_t i = 0; i < n; ++i) {
        const rapidjson::Value* v = Json::at(array, i);
        if (v == nullptr || !Json::takeFloat(*v, out[i])) return false;
    }
    return true;
}

// One path record onto a shape, as a path of its own.
void readPathRecord(const rapidjson::Value& record, ZKVEShape& shape) {
    bool closed = false;
    Json::readBool(record, "close", closed);
    const rapidjson::Value* points = Json::member(record, "points");
    if (points == nullptr || Json::size(*points) == 0) return;
    const rapidjson::Value* first = Json::at(*points, 0);
    float start[2];
    if (first == nullptr || Json::size(*first) < 2) return;
    // A missing or malformed start point drops the whole record before the shape has been touched.
    if (!Json::takeFloat(*Json::at(*first, 0), start[0]) || !Json::takeFloat(*Json::at(*first, 1), start[1])) return;
    shape.moveTo(start[0], start[1]);
    float px = start[0];
    float py = start[1];
    const size_t n = Json::size(*points);
    for (size_t i = 1; i < n; ++i) {
        const rapidjson::Value& e = *Json::at(*points, i);
        float f[6];
        // Six numbers are the out tangent relative to the previous point, the in tangent relative
        // to the end point, and the end point itself. bezierTo wants absolute control points: from
        // (10, 10), the element 5, 0, -5, 0, 30, 10 gives controls (15, 10) and (25, 10) and the
        // end (30, 10). An element that is neither six nor two numbers is skipped, and px, py stay
        // at the last accepted point.
        if (numbers(e, 6, f)) {
            shape.bezierTo(px + f[0], py + f[1], f[4] + f[2], f[5] + f[3], f[4], f[5]);
            px = f[4];
            py = f[5];
        } else if (numbers(e, 2, f)) {
            shape.lineTo(f[0], f[1]);
            px = f[0];
            py = f[1];
        }
    }
    if (closed) shape.closePath();
}

} // namespace

Core::Shape* ZKUtilTools::ConvertZKShapeToVeShape(const ZKVEShape& shape) {
    const std::vector<ZKVESegmentPath*> paths = shape.segments();
    // Null stands for no paths at all; a shape whose paths are all empty still yields an engine
    // shape, with nothing drawn in it.
    if (paths.empty()) return nullptr;
    Core::Shape* out = Core::Shape::create();
    for (const ZKVESegmentPath* path : paths) {
        // Empty paths must be skipped here because drawPath reads the first point.
        if (!path->empty()) drawPath(*path, ShapePen{out});
    }
    return out;
}

Core::Path* ZKUtilTools::ConvertZKPathToVePath(const ZKVESegmentPath& path) {
    Core::Path* out = new Core::Path();
    if (!path.empty()) drawPath(path, PathPen{out});
    return out;
}

ZKVESegmentPath ZKUtilTools::ConvertVePathToZKPath(const Core::Path& path) {
    ZKVEShape scratch;
    bool started = false;
    // With startNew false only the first usable curve calls moveTo, so all curves land on one
    // path, the one taken from the front below.
    for (Core::Line* line : path.segments) addCurve(line, scratch, false, started);
    const std::vector<ZKVESegmentPath*> paths = scratch.segments();
    ZKVESegmentPath out = paths.empty() ? ZKVESegmentPath() : *paths.front();
    // Set outside the pen calls, so the flag is carried over even when no curve was taken.
    out.closePath(path.isClosed());
    return out;
}

// Rebuilds each engine path as a path of its own in one shape. Both flags start anew for each
// path, so its first usable curve begins with moveTo instead of extending the path before.
ZKVEShape ZKUtilTools::ConvertVeShapeToZKShape(const Core::Shape& shape) {
    ZKVEShape out;
    for (Core::Path* path : shape.getPaths()) {
        bool started = false;
        bool first = true;
        for (Core::Line* line : path->segments) {
            const bool before = started;
            addCurve(line, out, first, started);
            // Drops the request for a new path only once a curve has really been taken, not after
            // a skipped one.
            if (started && !before) first = false;
        }
        // If no curve of this path was taken, closePath would act on the path added before it.
        if (started && path->isClosed()) out.closePath();
    }
    return out;
}

// Writes the layout readPathRecord reads: the start point as two numbers, then per curve two
// numbers for a line or six for a cubic. Changing one side means changing the other, or saved
// paths no longer load.
void ZKUtilTools::ZKSegmentPathToJson(const ZKVESegmentPath& path, ZKJsonWriter& w) {
    const std::vector<ZKVEVec2>& points = path.points();
    w.StartObject();
    w.Key("close");
    w.Bool(path.isClosed());
    w.Key("points");
    w.StartArray();
    if (!points.empty()) {
        w.StartArray();
        w.Double(points[0].x);
        w.Double(points[0].y);
        w.EndArray();
    }
    for (size_t i = 1; i < points.size(); ++i) {
        w.StartArray();
        // The curve ending at point i has index i - 1: its out tangent belongs to the point
        // before, its in tangent to point i.
        if (path.isBezierCurve(i - 1)) {
            w.Double(path.outTangents()[i - 1].x);
            w.Double(path.outTangents()[i - 1].y);
            w.Double(path.inTangents()[i].x);
            w.Double(path.inTangents()[i].y);
        }
        w.Double(points[i].x);
        w.Double(points[i].y);
        w.EndArray();
    }
    w.EndArray();
    w.EndObject();
}

void ZKUtilTools::ZKShapeToJson(const ZKVEShape& shape, ZKJsonWriter& w) {
    w.StartArray();
    for (const ZKVESegmentPath* path : shape.segments()) {
        if (!path->empty()) ZKSegmentPathToJson(*path, w);
    }
    w.EndArray();
}

ZKVESegmentPath ZKUtilTools::CreatePathFromJson(const rapidjson::Value& value) {
    ZKVEShape scratch;
    readPathRecord(value, scratch);
    const std::vector<ZKVESegmentPath*> paths = scratch.segments();
    // Returns a copy, as scratch ends with this call; an unreadable record gives an empty path.
    return paths.empty() ? ZKVESegmentPath() : *paths.front();
}

ZKVEShape ZKUtilTools::CreateShapeFromJson(const rapidjson::Value& value) {
    ZKVEShape shape;
    const size_t n = Json::size(value);
    // Records without a usable start point add nothing, so the shape can have fewer paths than the
    // array has elements.
    for (size_t i = 0; i < n; ++i) readPathRecord(*Json::at(value, i), shape);
    return shape;
}

} // namespace ZKEdit

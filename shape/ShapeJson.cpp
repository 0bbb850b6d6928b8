// The mask-path JSON of templates: [{"hole", "open", "lines"}, ...].
#include "core/Json.h"
#include "shape/Path.h"
#include "shape/Shape.h"

namespace ZKVideoEngine {
namespace Core {

namespace {

// A point is [x, y] of two numbers.
bool readPoint(const rapidjson::Value& v, Vec2* out) {
    double x = 0, y = 0;
    // The size test comes first, because the results of at are dereferenced and || stops at the
    // first failure. On failure out stays untouched.
    if (Json::size(v) != 2 || !Json::takeDouble(*Json::at(v, 0), x) || !Json::takeDouble(*Json::at(v, 1), y))
        return false;
    *out = Vec2(static_cast<float>(x), static_cast<float>(y));
    return true;
}

// A usable segment holds 2 points (straight) or 4 (cubic), all well formed.
bool readSegment(const rapidjson::Value& v, std::vector<Vec2>* points) {
    // The caller reuses one vector for all segments. After a failure it may hold some of the
    // points, so use it only when the result is true.
    points->clear();
    const size_t n = Json::size(v);
    if (n != 2 && n != 4) return false;
    for (size_t i = 0; i < n; i++) {
        Vec2 p;
        if (!readPoint(*Json::at(v, i), &p)) return false;
        points->push_back(p);
    }
    return true;
}

} // namespace

// Malformed segments are skipped and the next good one continues from the last point reached. Only
// the first good segment's start is used: (0,0)-(10,0) followed by (12,0)-(20,5) draws to (10,0)
// and then straight to (20,5).
void Shape::addPathFromJson(const rapidjson::Value& value) {
    for (size_t e = 0; e < Json::size(value); e++) {
        const rapidjson::Value& element = *Json::at(value, e);
        const rapidjson::Value* lines = Json::member(element, "lines");
        if (!lines) continue;
        bool started = false;
        std::vector<Vec2> points;
        for (size_t s = 0; s < Json::size(*lines); s++) {
            if (!readSegment(*Json::at(*lines, s), &points)) continue;
            if (!started) {
                moveTo(points[0]);
                started = true;
            }
            if (points.size() == 2) {
                lineTo(points[1]);
            } else {
                bezierTo(points[1], points[2], points[3]);
            }
        }
        // Without a usable segment no contour was begun, and back() would refer to an earlier one
        // or to an empty list.
        if (!started) continue;
        Path* path = mPaths.back();
        if (!Json::getBool(element, "open", false)) path->closePath();
        if (Json::getBool(element, "hole", false)) path->setDirection(Path2DirectionHole);
        // The calls above go to the path directly, so the shape is marked dirty here.
        markDirty();
    }
}

} // namespace Core
} // namespace ZKVideoEngine

// The mask-path JSON of templates: [{"hole", "open", "lines"}, ...].
#include "shape/Path.h"
#include "shape/Shape.h"

namespace ZKVideoEngine {
namespace Core {

namespace {

bool isTrue(const rapidjson::Value& obj, const char* key) {
    auto it = obj.FindMember(key);
    return it != obj.MemberEnd() && it->value.IsBool() && it->value.GetBool();
}

// A point is [x, y] of two numbers.
bool readPoint(const rapidjson::Value& v, Vec2* out) {
    if (!v.IsArray() || v.Size() != 2 || !v[0].IsNumber() || !v[1].IsNumber()) return false;
    *out = Vec2(static_cast<float>(v[0].GetDouble()), static_cast<float>(v[1].GetDouble()));
    return true;
}

// A usable segment holds 2 points (straight) or 4 (cubic), all well formed.
bool readSegment(const rapidjson::Value& v, std::vector<Vec2>* points) {
    points->clear();
    if (!v.IsArray() || (v.Size() != 2 && v.Size() != 4)) return false;
    for (rapidjson::SizeType i = 0; i < v.Size(); i++) {
        Vec2 p;
        if (!readPoint(v[i], &p)) return false;
        points->push_back(p);
    }
    return true;
}

} // namespace

void Shape::addPathFromJson(const rapidjson::Value& value) {
    if (!value.IsArray()) return;
    for (rapidjson::SizeType e = 0; e < value.Size(); e++) {
        const rapidjson::Value& element = value[e];
        if (!element.IsObject()) continue;
        auto lines = element.FindMember("lines");
        if (lines == element.MemberEnd() || !lines->value.IsArray() || lines->value.Empty()) continue;
        bool started = false;
        std::vector<Vec2> points;
        for (rapidjson::SizeType s = 0; s < lines->value.Size(); s++) {
            if (!readSegment(lines->value[s], &points)) continue;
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
        if (!started) continue;
        Path* path = mPaths.back();
        if (!isTrue(element, "open")) path->closePath();
        if (isTrue(element, "hole")) path->setDirection(Path2DirectionHole);
        markDirty();
    }
}

} // namespace Core
} // namespace ZKVideoEngine

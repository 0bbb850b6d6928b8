#pragma once
// Static helpers of the edit model: conversions between the public value
// types and the engine's, the interpolation of two variants, and the
// conversions and JSON records of segment paths and shapes.

#include "edit/ZKJsonWriter.h"
#include "edit/ZKVETypes.h"

#include <rapidjson/document.h>

namespace ZKVideoEngine {
namespace Core {
class Affine;
class Color;
class Path;
class Shape;
class Vec2;
class Vec3;
class Vec4;
} // namespace Core
} // namespace ZKVideoEngine

namespace ZKEdit {

class ZKVEVariant;
class ZKVESegmentPath;
class ZKVEShape;

class ZKUtilTools {
public:
    static ZKVideoEngine::Core::Vec2 ConvertZKVec2ToVeVec2(const ZKVEVec2& v);
    static ZKVideoEngine::Core::Vec3 ConvertZKVec3ToVeVec3(const ZKVEVec3& v);
    static ZKVideoEngine::Core::Vec4 ConvertZKVec4ToVeVec4(const ZKVEVec4& v);
    static ZKVideoEngine::Core::Color ConvertZKColorToVeColor(const ZKVEColor& c);
    // The six floats go unchanged to the engine's column-order constructor.
    static ZKVideoEngine::Core::Affine ConvertZKAffineToVeAffine(const ZKVEAffine& a);
    static ZKVEVec2 ConvertVeVec2ToZKVec2(const ZKVideoEngine::Core::Vec2& v);
    static ZKVEVec3 ConvertVeVec3ToZKVec3(const ZKVideoEngine::Core::Vec3& v);
    static ZKVEVec4 ConvertVeVec4ToZKVec4(const ZKVideoEngine::Core::Vec4& v);
    static ZKVEColor ConvertVeColorToZKColor(const ZKVideoEngine::Core::Color& c);
    static ZKVEAffine ConvertVeAffineToZKAffine(const ZKVideoEngine::Core::Affine& a);

    // Numbers (bools and integers too) interpolate as floats, two vectors of
    // 2 component by component; anything else gives null. t is not clamped.
    static ZKVEVariant Lerp(const ZKVEVariant& a, const ZKVEVariant& b, float t);

    // Null for a shape without paths; otherwise a new engine shape owned by the caller.
    static ZKVideoEngine::Core::Shape* ConvertZKShapeToVeShape(const ZKVEShape& shape);
    // A new engine path owned by the caller (empty for an empty path).
    static ZKVideoEngine::Core::Path* ConvertZKPathToVePath(const ZKVESegmentPath& path);
    // Straight and cubic curves are taken; other orders are skipped.
    static ZKVESegmentPath ConvertVePathToZKPath(const ZKVideoEngine::Core::Path& path);
    static ZKVEShape ConvertVeShapeToZKShape(const ZKVideoEngine::Core::Shape& shape);

    static void ZKSegmentPathToJson(const ZKVESegmentPath& path, ZKJsonWriter& writer);
    // Empty paths are left out.
    static void ZKShapeToJson(const ZKVEShape& shape, ZKJsonWriter& writer);
    static ZKVESegmentPath CreatePathFromJson(const rapidjson::Value& value);
    static ZKVEShape CreateShapeFromJson(const rapidjson::Value& value);
};

} // namespace ZKEdit

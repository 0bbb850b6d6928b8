/*
 * Copies values field by field between the public types and the engine's, and interpolates
 * variants. The functions keep no state, and each conversion has a counterpart for the way back.
 */
#include "edit/ZKUtilTools.h"

#include "core/Affine.h"
#include "core/Color.h"
#include "core/Vec2.h"
#include "core/Vec3.h"
#include "core/Vec4.h"
#include "edit/ZKVEVariant.h"

namespace Core = ZKVideoEngine::Core;

namespace ZKEdit {

Core::Vec2 ZKUtilTools::ConvertZKVec2ToVeVec2(const ZKVEVec2& v) { return Core::Vec2(v.x, v.y); }
Core::Vec3 ZKUtilTools::ConvertZKVec3ToVeVec3(const ZKVEVec3& v) { return Core::Vec3(v.x, v.y, v.z); }
Core::Vec4 ZKUtilTools::ConvertZKVec4ToVeVec4(const ZKVEVec4& v) { return Core::Vec4(v.x, v.y, v.z, v.w); }
Core::Color ZKUtilTools::ConvertZKColorToVeColor(const ZKVEColor& c) { return Core::Color(c.r, c.g, c.b, c.a); }

// Values go column by column, the translation m02, m12 last. Swapping m10 and m01 would still
// compile but would transpose the linear part.
Core::Affine ZKUtilTools::ConvertZKAffineToVeAffine(const ZKVEAffine& a) {
    return Core::Affine(a.m00, a.m10, a.m01, a.m11, a.m02, a.m12);
}

ZKVEVec2 ZKUtilTools::ConvertVeVec2ToZKVec2(const Core::Vec2& v) { return ZKVEVec2{v.x, v.y}; }
ZKVEVec3 ZKUtilTools::ConvertVeVec3ToZKVec3(const Core::Vec3& v) { return ZKVEVec3{v.x, v.y, v.z}; }
ZKVEVec4 ZKUtilTools::ConvertVeVec4ToZKVec4(const Core::Vec4& v) { return ZKVEVec4{v.x, v.y, v.z, v.w}; }
ZKVEColor ZKUtilTools::ConvertVeColorToZKColor(const Core::Color& c) { return ZKVEColor{c.r(), c.g(), c.b(), c.a()}; }

// Has to list the values in the same order as ConvertZKAffineToVeAffine, or a round trip would
// change the transform.
ZKVEAffine ZKUtilTools::ConvertVeAffineToZKAffine(const Core::Affine& a) {
    return ZKVEAffine{a.m00, a.m10, a.m01, a.m11, a.m02, a.m12};
}

ZKVEVariant ZKUtilTools::Lerp(const ZKVEVariant& a, const ZKVEVariant& b, float t) {
    // The weighted form gives exactly a at 0 and b at 1. From 2 to 6, t = 0.25 gives 3 and t = 1.5
    // runs on to 8.
    if (a.isNumber() && b.isNumber()) return ZKVEVariant((1 - t) * a.getFloat() + t * b.getFloat());
    if (a.isVec2() && b.isVec2()) {
        const ZKVEVec2 p = a.getVec2();
        const ZKVEVec2 q = b.getVec2();
        return ZKVEVariant(ZKVEVec2{(1 - t) * p.x + t * q.x, (1 - t) * p.y + t * q.y});
    }
    // Mixed pairs, such as a number and a vector, end here as well.
    return ZKVEVariant();
}

} // namespace ZKEdit

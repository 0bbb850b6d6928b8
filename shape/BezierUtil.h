#pragma once

#include <vector>

#include "core/Rect.h"
#include "core/Vec2.h"

namespace ZKVideoEngine {
namespace Core {

class Bezier;

// Curve mathematics shared by the Bezier segments: quadrature, root finding,
// alignment against a line, look-up-table search and the ratios used to build
// curves through points. Static functions only.
class BezierUtil {
public:
    typedef Vec2 (*DerivativeFunction)(float t, Bezier* curve);

    // 24-point Gauss-Legendre abscissae on [−1, 1] and their weights, in ±
    // pairs from the centre outwards.
    static const float mTvalues[24];
    static const float mCvalues[24];

    static float arcfn(float t, DerivativeFunction derivative, Bezier* curve);
    static bool approximately(float a, float b, float precision);
    static bool between(float v, float min, float max);
    static float length(DerivativeFunction derivative, Bezier* curve);
    // Signed angle at o from o→p to o→q, in radians.
    static float angle(Vec2 o, Vec2 p, Vec2 q);
    static void closest(std::vector<Vec2>* lut, Vec2 p, float* mdist, int* mpos);
    static float abcratio(float t, int n);
    static float abcratio(int n);
    static float projection_ratio(float t, int n);
    static float projection_ratio(int n);
    // The points in the frame where p1→p2 is the positive x axis.
    static void align(std::vector<Vec2>* points, Vec2 p1, Vec2 p2, std::vector<Vec2>* out);
    static void droots(std::vector<float>* p, std::vector<float>* out);
    static void inflection(std::vector<Vec2>* points, std::vector<float>* out);

    // Parameters in [0, 1] where the curve of 3 or 4 control points crosses
    // the infinite line through p1 and p2.
    static void roots(std::vector<Vec2>* points, Vec2 p1, Vec2 p2, std::vector<float>* out);
    static void pair_iteration(Bezier* c1, Bezier* c2, std::vector<Vec2>* out);
    static bool lli8(float x1, float y1, float x2, float y2, float x3, float y3, float x4, float y4,
                     Vec2* out);
    static bool lli4(Vec2 p1, Vec2 p2, Vec2 p3, Vec2 p4, Vec2* out);
    static bool lli(Vec2 a, Vec2 b, Vec2* out);
    static Bezier* makeline(Vec2 p1, Vec2 p2);
    static Rect find_bbox(std::vector<Bezier*>* curves);

private:
    BezierUtil() = delete;
};

} // namespace Core
} // namespace ZKVideoEngine

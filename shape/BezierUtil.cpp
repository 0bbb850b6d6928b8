/*
 * Measures and intersects curves given as control points, look-up tables or Bezier objects. roots
 * and inflection first rotate the control points with align so that a line becomes the x axis,
 * then solve a polynomial in t and let appendInRange keep the parameters in [0, 1]. Arc length
 * integrates the speed that arcfn takes from a caller's derivative function, while curve pairs are
 * intersected by repeated halving. The only shared state is the two constant tables; results go
 * into caller-supplied outputs or return values.
 */
#include "shape/BezierUtil.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "shape/Bezier.h"

namespace ZKVideoEngine {
namespace Core {

const float BezierUtil::mTvalues[24] = {
    -0.0640568929f, 0.0640568929f, -0.1911188675f, 0.1911188675f, -0.3150426797f, 0.3150426797f,
    -0.4337935076f, 0.4337935076f, -0.5454214714f, 0.5454214714f, -0.6480936519f, 0.6480936519f,
    -0.7401241916f, 0.7401241916f, -0.8200019860f, 0.8200019860f, -0.8864155270f, 0.8864155270f,
    -0.9382745520f, 0.9382745520f, -0.9747285560f, 0.9747285560f, -0.9951872200f, 0.9951872200f};

// Weight i belongs to abscissa i, so both tables must keep the same order. The weights add up to
// 2, the width of [-1, 1].
const float BezierUtil::mCvalues[24] = {
    0.1279381953f, 0.1279381953f, 0.1258374563f, 0.1258374563f, 0.1216704729f, 0.1216704729f,
    0.1155056681f, 0.1155056681f, 0.1074442701f, 0.1074442701f, 0.0976186521f, 0.0976186521f,
    0.0861901615f, 0.0861901615f, 0.0733464814f, 0.0733464814f, 0.0592985849f, 0.0592985849f,
    0.0442774388f, 0.0442774388f, 0.0285313886f, 0.0285313886f, 0.0123412298f, 0.0123412298f};

namespace {

// |v|^(1/3) with the sign of v.
float crt(float v) {
    // std::pow gives NaN for a negative base with a fractional exponent, so the root is taken of
    // |v| and the sign put back: crt(-8) is about -2.
    float r = std::pow(std::fabs(v), 0.33333334f);
    return v < 0 ? -r : r;
}

void appendInRange(std::vector<float>* out, float t) {
    // Both comparisons are false for NaN, so the square root of a negative number drops out here
    // and callers need no test for missing real roots.
    if (t >= 0 && t <= 1) out->push_back(t);
}

// Roots in [0, 1] of the quadratic Bernstein polynomial with values a, b, c.
void quadraticRoots(float a, float b, float c, std::vector<float>* out) {
    float d = a - 2 * b + c;
    if (d != 0) {
        // In powers of t the polynomial is d*t^2 + 2(b - a)*t + a. Values 3, -5, 3 give d = 16 and
        // a square root of 4, hence 0.75 and then 0.25: the roots are not sorted.
        float m1 = -std::sqrt(b * b - a * c);
        float m2 = -a + b;
        appendInRange(out, -(m1 + m2) / d);
        appendInRange(out, -(-m1 + m2) / d);
    } else if (b != c) {
        appendInRange(out, (2 * b - c) / (2 * (b - c)));
    }
}

} // namespace

float BezierUtil::arcfn(float t, DerivativeFunction derivative, Bezier* curve) {
    return derivative(t, curve).length();
}

bool BezierUtil::approximately(float a, float b, float precision) {
    return std::fabs(a - b) <= precision;
}

bool BezierUtil::between(float v, float min, float max) {
    return (min <= v && v <= max) || approximately(v, min, 1e-6f) || approximately(v, max, 1e-6f);
}

float BezierUtil::length(DerivativeFunction derivative, Bezier* curve) {
    const float z = 0.5f;
    float sum = 0;
    for (int i = 0; i < 24; i++) {
        // Maps the abscissae from [-1, 1] to [0, 1]; the factor z in the result accounts for the
        // halved interval. A constant speed of 10 sums to 20 and returns 10.
        float t = z * mTvalues[i] + z;
        sum += mCvalues[i] * arcfn(t, derivative, curve);
    }
    return z * sum;
}

float BezierUtil::angle(Vec2 o, Vec2 p, Vec2 q) {
    float dx1 = p.x - o.x, dy1 = p.y - o.y;
    float dx2 = q.x - o.x, dy2 = q.y - o.y;
    float cross = dx1 * dy2 - dy1 * dx2;
    float l1 = std::sqrt(dx1 * dx1 + dy1 * dy1);
    float l2 = std::sqrt(dx2 * dx2 + dy2 * dy2);
    float dot = (dx1 / l1) * (dx2 / l2) + (dy1 / l1) * (dy2 / l2);
    return std::atan2(cross, dot);
}

// The strict comparison keeps the first of equally near points. An empty table reports index 0
// with the distance still at 2^63, so index 0 alone does not prove a match.
void BezierUtil::closest(std::vector<Vec2>* lut, Vec2 p, float* mdist, int* mpos) {
    float best = 9.223372036854775807e18f;  // 2^63
    int pos = 0;
    for (size_t i = 0; i < lut->size(); i++) {
        float d = (*lut)[i].distance(p);
        if (d < best) {
            best = d;
            pos = static_cast<int>(i);
        }
    }
    if (mdist != nullptr) *mdist = best;
    if (mpos != nullptr) *mpos = pos;
}

float BezierUtil::abcratio(float t, int n) {
    if (t == 0 || t == 1) return t;
    float bottom = std::pow(t, static_cast<float>(n)) + std::pow(1 - t, static_cast<float>(n));
    return std::fabs((bottom - 1) / bottom);
}

float BezierUtil::abcratio(int n) { return abcratio(0.5f, n); }

float BezierUtil::projection_ratio(float t, int n) {
    if (t == 0 || t == 1) return t;
    float top = std::pow(1 - t, static_cast<float>(n));
    float bottom = std::pow(t, static_cast<float>(n)) + top;
    return top / bottom;
}

float BezierUtil::projection_ratio(int n) { return projection_ratio(0.5f, n); }

void BezierUtil::align(std::vector<Vec2>* points, Vec2 p1, Vec2 p2, std::vector<Vec2>* out) {
    out->resize(points->size());
    float a = std::atan2(p2.y - p1.y, p2.x - p1.x);
    float ca = std::cos(a), sa = std::sin(a);
    for (size_t i = 0; i < points->size(); i++) {
        // Moving p1 to the origin and turning by -a makes each resulting y the signed distance
        // from the line. With p1 (1, 1) and p2 (1, 3), p2 itself becomes (2, 0).
        float dx = (*points)[i].x - p1.x;
        float dy = (*points)[i].y - p1.y;
        (*out)[i] = Vec2(dx * ca + dy * sa, -dx * sa + dy * ca);
    }
}

void BezierUtil::droots(std::vector<float>* p, std::vector<float>* out) {
    out->clear();
    if (p->size() == 3) {
        float a = (*p)[0], b = (*p)[1], c = (*p)[2];
        float d = a - 2 * b + c;
        if (d != 0) {
            float m1 = -std::sqrt(b * b - a * c);
            float m2 = -a + b;
            out->push_back(-(m1 + m2) / d);
            out->push_back(-(-m1 + m2) / d);
        } else if (b != c) {
            out->push_back((2 * b - c) / (2 * (b - c)));
        }
    } else if (p->size() == 2) {
        float a = (*p)[0], b = (*p)[1];
        if (a != b) out->push_back(a / (a - b));
    }
}

void BezierUtil::inflection(std::vector<Vec2>* points, std::vector<float>* out) {
    out->clear();
    if (points->size() < 4) return;
    std::vector<Vec2> p;
    // Aligning to the chord puts p[0] at the origin and p[3] on the x axis, which removes their
    // terms and leaves k1*t^2 + k2*t + k3. Points (0, 0), (1, 1), (2, -1), (3, 0) give k1 = 0, k2
    // = 108, k3 = -54 and so t = 0.5.
    align(points, (*points)[0], (*points)[3], &p);
    float a = p[2].x * p[1].y;
    float b = p[3].x * p[1].y;
    float c = p[1].x * p[2].y;
    float d = p[3].x * p[2].y;
    float k1 = 18 * (-3 * a + 2 * b + 3 * c - d);
    float k2 = 18 * (3 * a - b - 3 * c);
    float k3 = 18 * (c - a);
    if (std::fabs(k1) <= 1e-6f) {
        // Without the square term the condition is linear in t; a symmetric
        // S curve has its one inflection here.
        if (std::fabs(k2) > 1e-6f) appendInRange(out, -k3 / k2);
        return;
    }
    float s = std::sqrt(k2 * k2 - 4 * k1 * k3);
    appendInRange(out, (s - k2) / (2 * k1));
    appendInRange(out, -(k2 + s) / (2 * k1));
}

void BezierUtil::roots(std::vector<Vec2>* points, Vec2 p1, Vec2 p2, std::vector<float>* out) {
    out->clear();
    std::vector<Vec2> p;
    align(points, p1, p2, &p);
    if (p.size() == 3) {
        quadraticRoots(p[0].y, p[1].y, p[2].y, out);
        return;
    }
    if (p.size() != 4) return;
    float pa = p[0].y, pb = p[1].y, pc = p[2].y, pd = p[3].y;
    float d = -pa + 3 * pb - 3 * pc + pd;
    float scale = std::max(std::max(std::fabs(pa), std::fabs(pb)), std::max(std::fabs(pc), std::fabs(pd)));
    if (std::fabs(d) <= 1e-6f * std::max(scale, 1.0f)) {
        // No cubic term (a raised quadratic, or a straight curve): the same
        // polynomial as the quadratic with values pa, pa + 1.5(pb − pa), pd.
        quadraticRoots(pa, pa + 1.5f * (pb - pa), pd, out);
        return;
    }
    // Dividing by d makes the leading coefficient 1. Substituting t = x - a/3 then removes the
    // square term and leaves x^3 + pp*x + q, which is why each root below subtracts a/3.
    float a = (3 * pa - 6 * pb + 3 * pc) / d;
    float b = (-3 * pa + 3 * pb) / d;
    float c = pa / d;
    float pp = (3 * b - a * a) / 3;
    float q = (2 * a * a * a - 9 * a * b + 27 * c) / 27;
    float q2 = q / 2;
    float discriminant = q2 * q2 + pp * pp * pp / 27;
    const float tau = 6.2831855f;
    if (discriminant < 0) {
        float mp3 = -pp / 3;
        float r = std::sqrt(mp3 * mp3 * mp3);
        float t = -q / (2 * r);
        // Rounding can push t just past -1 or 1, where acos returns NaN and all three roots would
        // be lost.
        float cosphi = t < -1 ? -1 : (t > 1 ? 1 : t);
        float phi = std::acos(cosphi);
        float t1 = 2 * crt(r);
        appendInRange(out, t1 * std::cos(phi / 3) - a / 3);
        appendInRange(out, t1 * std::cos((phi + tau) / 3) - a / 3);
        appendInRange(out, t1 * std::cos((phi + 2 * tau) / 3) - a / 3);
    } else if (discriminant == 0) {
        // A repeated root: x^3 - 3x + 2 has q2 = 1, so u1 = -1 and the roots are -2 and the double
        // root 1.
        float u1 = q2 < 0 ? crt(-q2) : -crt(q2);
        appendInRange(out, 2 * u1 - a / 3);
        appendInRange(out, -u1 - a / 3);
    } else {
        float sd = std::sqrt(discriminant);
        appendInRange(out, crt(sd - q2) - crt(sd + q2) - a / 3);
    }
}

// Overlap is tested only before recursing, so a top-level caller must already know that the two
// boxes intersect. Hits are appended to out, which is not cleared, as (parameter on c1, parameter
// on c2).
void BezierUtil::pair_iteration(Bezier* c1, Bezier* c2, std::vector<Vec2>* out) {
    Rect b1 = c1->getBbox();
    Rect b2 = c2->getBbox();
    const float r = 100000;
    if (b1.getSize().x + b1.getSize().y < 0.5f && b2.getSize().x + b2.getSize().y < 0.5f) {
        // With both boxes under 0.5 in width plus height, the middle of each parameter range is
        // the answer: 0.25 to 0.5 gives 0.375. Middles below 0.00001 become exactly 0.
        float v1 = (c1->getT1() + c1->getT2()) * r * 0.5f;
        float v2 = (c2->getT1() + c2->getT2()) * r * 0.5f;
        float m1 = v1 >= 1 ? v1 / r : 0;
        float m2 = v2 >= 1 ? v2 / r : 0;
        for (const Vec2& e : *out) {
            if (std::fabs(e.x - m1) <= 1e-6f && std::fabs(e.y - m2) <= 1e-6f) return;
        }
        out->push_back(Vec2(m1, m2));
        return;
    }
    std::pair<Line*, Line*> s1 = c1->split(0.5f);
    std::pair<Line*, Line*> s2 = c2->split(0.5f);
    Bezier* l1 = static_cast<Bezier*>(s1.first);
    Bezier* r1 = static_cast<Bezier*>(s1.second);
    Bezier* l2 = static_cast<Bezier*>(s2.first);
    Bezier* r2 = static_cast<Bezier*>(s2.second);
    Bezier* pairs[4][2] = {{l1, l2}, {l1, r2}, {r1, r2}, {r1, l2}};
    for (auto& pr : pairs) {
        if (pr[0]->getBbox().intersects(pr[1]->getBbox())) pair_iteration(pr[0], pr[1], out);
    }
    // Each half takes part in two pairs, so none can be freed before the loop ends. c1 and c2 stay
    // with the caller.
    delete l1;
    delete r1;
    delete l2;
    delete r2;
}

bool BezierUtil::lli8(float x1, float y1, float x2, float y2, float x3, float y3, float x4, float y4,
                      Vec2* out) {
    float d = (x1 - x2) * (y3 - y4) - (y1 - y2) * (x3 - x4);
    if (d == 0) return false;
    float m = x1 * y2 - y1 * x2;
    float o = x3 * y4 - y3 * x4;
    if (out != nullptr) {
        *out = Vec2((m * (x3 - x4) - (x1 - x2) * o) / d, (m * (y3 - y4) - (y1 - y2) * o) / d);
    }
    return true;
}

bool BezierUtil::lli4(Vec2 p1, Vec2 p2, Vec2 p3, Vec2 p4, Vec2* out) {
    Vec2 r = p2 - p1;
    Vec2 s = p4 - p3;
    float den = r.cross(s);
    if (den == 0) return false;
    Vec2 q = p3 - p1;
    // u runs along p3 to p4 and t along p1 to p2; both must lie in [0, 1] for the segments to
    // meet. Collinear segments already returned false above, even if they overlap.
    float u = q.cross(r) / den;
    float t = q.cross(s) / den;
    if (u >= 0 && u <= 1 && t >= 0 && t <= 1) {
        if (out != nullptr) *out = p1 + r * t;
        return true;
    }
    return false;
}

bool BezierUtil::lli(Vec2 a, Vec2 b, Vec2* out) { return lli4(a, a, b, b, out); }

Bezier* BezierUtil::makeline(Vec2 p1, Vec2 p2) {
    Vec2 d = p2 - p1;
    // Inner control points at the thirds make the speed constant, so t is proportional to the
    // distance covered. The caller owns the result.
    return new Bezier(p1, p1 + d / 3, p1 + d * (2.0f / 3), p2);
}

Rect BezierUtil::find_bbox(std::vector<Bezier*>* curves) {
    float mx = 1e8f, my = 1e8f, MX = -1e8f, MY = -1e8f;
    for (Bezier* c : *curves) {
        Rect b = c->getBbox();
        mx = std::min(mx, b.getLeft());
        my = std::min(my, b.getTop());
        MX = std::max(MX, b.getRight());
        MY = std::max(MY, b.getBottom());
    }
    if (curves->empty()) return Rect(1e8f, 1e8f, -1e8f, -1e8f);
    return Rect(mx, my, MX - mx, MY - my);
}

} // namespace Core
} // namespace ZKVideoEngine

/*
 * Evaluates, measures, cuts and builds quadratic and cubic curves from the control points held in
 * the Line base. Constructors and the moving methods end in a cache run, which derives the
 * derivative curves, bounding box and length from those points. Evaluation by compute reads the
 * points directly, while derivative and extrema first bring the cache up to date unless a cache
 * run is what called them. Searches by position go through a sampled table kept in one shared
 * member, so a new table replaces the last.
 */
#include "shape/Bezier.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

#include "shape/BezierUtil.h"

namespace ZKVideoEngine {
namespace Core {

Bezier::Bezier(float x1, float y1, float x2, float y2, float x3, float y3)
    : Bezier(Vec2(x1, y1), Vec2(x2, y2), Vec2(x3, y3)) {}

Bezier::Bezier(float x1, float y1, float x2, float y2, float x3, float y3, float x4, float y4)
    : Bezier(Vec2(x1, y1), Vec2(x2, y2), Vec2(x3, y3), Vec2(x4, y4)) {}

Bezier::Bezier(Vec2 p0, Vec2 p1, Vec2 p2) : Line(), mCaching(false) { init({p0, p1, p2}); }

Bezier::Bezier(Vec2 p0, Vec2 p1, Vec2 p2, Vec2 p3) : Line(), mCaching(false) { init({p0, p1, p2, p3}); }

// With more than four points the first four are used and the rest ignored.
Bezier::Bezier(std::vector<Vec2>* points) : Line(), mCaching(false) {
    if (points != nullptr && points->size() >= 4) {
        init({(*points)[0], (*points)[1], (*points)[2], (*points)[3]});
    } else if (points != nullptr && points->size() == 3) {
        init(*points);
    } else {
        // Not a curve a caller can make; keep a usable degenerate quadratic.
        init({Vec2(), Vec2(), Vec2()});
    }
}

// Needs three or four points, since the order is taken from their number and compute knows orders
// 2 and 3 only. mCaching must be set before this runs, as the cache run reads it.
void Bezier::init(const std::vector<Vec2>& points) {
    *mPoints = points;
    mOrder = static_cast<int>(points.size()) - 1;
    updateCache();
}

Bezier::~Bezier() { freeDerivatives(); }

void Bezier::freeDerivatives() {
    for (std::vector<Vec2>* d : mDerivatives) delete d;
    mDerivatives.clear();
}

// Builds the derivative lists first, because the box and the length are computed from them.
// mCaching stays set for the whole run so that extrema and derivative use the half-built cache
// instead of asking for another run.
void Bezier::cache() {
    mCaching = true;
    freeDerivatives();
    const std::vector<Vec2>* q = mPoints;
    while (q->size() > 1) {
        std::vector<Vec2>* d = new std::vector<Vec2>();
        float k = static_cast<float>(q->size() - 1);
        // The derivative of a curve with n + 1 points has n points, the neighbour differences
        // times n. Cubic x values 0, 1, 2, 3 give 3, 3, 3, then 0, 0, then 0, so a cubic ends with
        // three lists and a quadratic with two.
        for (size_t i = 0; i + 1 < q->size(); i++) d->push_back(((*q)[i + 1] - (*q)[i]) * k);
        mDerivatives.push_back(d);
        q = d;
    }

    std::vector<float> dims[2];
    extrema(dims, nullptr);
    float mins[2], maxs[2];
    for (int c = 0; c < 2; c++) {
        std::vector<float> ts;
        bool has0 = std::find(dims[c].begin(), dims[c].end(), 0.0f) != dims[c].end();
        bool has1 = std::find(dims[c].begin(), dims[c].end(), 1.0f) != dims[c].end();
        if (!has0) ts.push_back(0);
        ts.insert(ts.end(), dims[c].begin(), dims[c].end());
        if (!has1) ts.push_back(1);
        mins[c] = FLT_MAX;
        maxs[c] = -FLT_MAX;
        // The box spans the curve itself, not its control points: x values 0, 1, 0 turn at t = 0.5
        // and reach only 0.5. The ends are added above because a curve without a turning point has
        // its limits there. Extra parameters do no harm, since each still gives a point on the
        // curve.
        for (float t : ts) {
            Vec2 p = get(t);
            float v = c == 0 ? p.x : p.y;
            mins[c] = std::min(mins[c], v);
            maxs[c] = std::max(maxs[c], v);
        }
    }
    mBbox = Rect(mins[0], mins[1], maxs[0] - mins[0], maxs[1] - mins[1]);
    mLength = BezierUtil::length(&Bezier::derivative, this);
    mCaching = false;
}

Rect Bezier::getBbox() { return Line::getBbox(); }

float Bezier::length() { return Line::length(); }

Vec2 Bezier::get(float t) { return compute(t); }

Vec2 Bezier::point(int i) { return (*mPoints)[i]; }

Vec2 Bezier::compute(float t) {
    const std::vector<Vec2>& p = *mPoints;
    if (t == 0) return p[0];
    if (t == 1) return p[mOrder];
    float s = 1 - t;
    if (mOrder == 3) {
        float a = s * s * s, b = 3 * s * s * t, c = 3 * s * t * t, d = t * t * t;
        return Vec2(a * p[0].x + b * p[1].x + c * p[2].x + d * p[3].x,
                    a * p[0].y + b * p[1].y + c * p[2].y + d * p[3].y);
    }
    if (mOrder == 2) {
        float a = s * s, b = 2 * s * t, c = t * t;
        return Vec2(a * p[0].x + b * p[1].x + c * p[2].x, a * p[0].y + b * p[1].y + c * p[2].y);
    }
    return Vec2();
}

Vec2 Bezier::derivative(float t) {
    // A curve edited through getPoints rebuilds here; the cache run itself
    // integrates this function and must not start another run.
    if (!mCaching) updateCache();
    if (mDerivatives.empty()) return Vec2();
    // The first derivative list is itself a curve one order lower: three points weighted as a
    // quadratic for a cubic, two points blended linearly for a quadratic.
    const std::vector<Vec2>& d = *mDerivatives[0];
    float s = 1 - t;
    if (mOrder == 3) return d[0] * (s * s) + d[1] * (2 * s * t) + d[2] * (t * t);
    return d[0] * s + d[1] * t;
}

Vec2 Bezier::derivative(float t, Bezier* curve) { return curve->derivative(t); }

// Only the points are carried over; the new curve derives its own cache and belongs to the caller.
Line* Bezier::duplicate() {
    std::vector<Vec2> copy = *mPoints;
    return new Bezier(&copy);
}

// Gives steps + 1 points, both curve ends included, evenly spaced in t and not in distance.
std::vector<Vec2>* Bezier::getLut(int steps) {
    mLut.clear();
    if (steps < 1) steps = 1;
    for (int i = 0; i <= steps; i++) mLut.push_back(compute(static_cast<float>(i) / steps));
    return &mLut;
}

// The result in t is the mean parameter of the samples closer than error: hits at 74, 75 and 76
// give 0.5. On a miss t is left unwritten.
bool Bezier::on(Vec2 p, float* t, float error) {
    const int steps = 150;
    std::vector<Vec2>* lut = getLut(steps);
    int hits = 0;
    float sum = 0;
    for (size_t i = 0; i < lut->size(); i++) {
        if ((*lut)[i].distance(p) < error) {
            hits++;
            // The table's points sit at i / steps.
            sum += static_cast<float>(i) / steps;
        }
    }
    if (hits == 0) return false;
    if (t != nullptr) *t = sum / hits;
    return true;
}

// Finds the nearest of 151 samples, then searches between its two neighbours in steps a tenth as
// wide.
Vec2 Bezier::project(Vec2 p, float* t, float* distance) {
    std::vector<Vec2>* lut = getLut(150);
    const float l = static_cast<float>(lut->size() - 1);
    float mdist = 0;
    int mpos = 0;
    BezierUtil::closest(lut, p, &mdist, &mpos);
    // An end sample has a neighbour on one side only, so it is returned without the fine search.
    if (mpos == 0 || mpos == static_cast<int>(l)) {
        float ft = mpos / l;
        if (t != nullptr) *t = ft;
        if (distance != nullptr) *distance = mdist;
        return compute(ft);
    }
    float t1 = (mpos - 1) / l;
    float step = 0.1f / l;
    float end = (mpos + 1) / l + step;
    // Raising the coarse distance lets the fine search choose its own best sample. Otherwise, if
    // no sample beat the coarse one, ft would stay at the left neighbour.
    mdist += 1;
    float ft = t1;
    for (float tt = t1; tt < end; tt += step) {
        float d = p.distance(compute(tt));
        if (d < mdist) {
            mdist = d;
            ft = tt;
        }
    }
    if (t != nullptr) *t = ft;
    if (distance != nullptr) *distance = mdist;
    return compute(ft);
}

// Turns the tangent by 90 degrees and scales it to length one: (3, 4) becomes (-0.8, 0.6). A zero
// derivative yields NaN, which simple() counts on.
Vec2 Bezier::normal(float t) {
    Vec2 d = derivative(t);
    float q = d.length();
    return Vec2(-d.y / q, d.x / q);
}

bool Bezier::overlaps(Line* other) { return Line::overlaps(other); }

// De Casteljau's scheme, appended row by row. A cubic adds 4 + 3 + 2 + 1 points, a quadratic 3 + 2
// + 1, and the last one is the curve point at t.
void Bezier::hull(float t, std::vector<Vec2>* out) {
    std::vector<Vec2> q = *mPoints;
    out->insert(out->end(), q.begin(), q.end());
    while (q.size() > 1) {
        std::vector<Vec2> next;
        for (size_t i = 0; i + 1 < q.size(); i++) next.push_back(Vec2::lerp(q[i], q[i + 1], t));
        out->insert(out->end(), next.begin(), next.end());
        q.swap(next);
    }
}

// The indices rely on hull's row layout and on h starting empty. The left half takes the first
// point of each row, the right half the last ones in reverse, so both share the curve point at t.
// The caller owns both halves.
std::pair<Line*, Line*> Bezier::split(float t) {
    std::vector<Vec2> h;
    hull(t, &h);
    Bezier* left;
    Bezier* right;
    if (mOrder == 2) {
        left = new Bezier(h[0], h[3], h[5]);
        right = new Bezier(h[5], h[4], h[2]);
    } else {
        left = new Bezier(h[0], h[4], h[7], h[9]);
        right = new Bezier(h[9], h[8], h[6], h[3]);
    }
    setSplitRange(t, left, right);
    return std::make_pair(left, right);
}

void Bezier::rebuild() {
    freeDerivatives();
    mLut.clear();
    markDirty();
    updateCache();
}

// The points move as a line's do; the curve then also rebuilds what it
// derived from them.
void Bezier::transform(Affine affine) {
    Line::transform(affine);
    rebuild();
}

// A zero move returns early to spare the rebuild, which would integrate the length again; rotate
// and scale do likewise.
void Bezier::offset(Vec2 v) {
    if (v.isZero()) return;
    Line::offset(v);
    rebuild();
}

void Bezier::rotate(Vec2 center, float degrees) {
    if (degrees == 0) return;
    Line::rotate(center, degrees);
    rebuild();
}

void Bezier::scale(float s) {
    if (s == 1) return;
    Line::scale(s);
    rebuild();
}

// Returns the first match in order of t, or a value outside 0 to 1 when x misses the curve: -1
// when the whole table lies right of x, otherwise 2.
float Bezier::getTForX(float x, int steps) {
    std::vector<Vec2> table = *getLut(steps);
    const int n = static_cast<int>(table.size());
    if (n < 2) return 2;
    const int m = n - 1;
    for (int i = 0; i < m; i++) {
        const Vec2& p = table[i];
        const Vec2& q = table[i + 1];
        if ((p.x <= x && x <= q.x) || (q.x <= x && x <= p.x)) {
            Line chord(p, q);
            float f = chord.getTForX(x, 200);
            // Segment index plus the position on its chord: with 100 segments, i = 40 and f = 0.5
            // give 0.405.
            return (i + f) / m;
        }
    }
    int below = 1, above = 1;
    for (int i = 0; i < m; i++) {
        if (table[i].x < x && table[i + 1].x < x) below++;
        if (table[i].x > x && table[i + 1].x > x) above++;
    }
    if (below < n && above >= n) return -1;
    return 2;
}

bool Bezier::isBezier() { return true; }

void Bezier::extrema(std::vector<float>* perDimension, std::vector<float>* combined) {
    if (!mCaching) updateCache();
    std::vector<float> roots;
    for (int c = 0; c < 2; c++) {
        std::vector<float>& dim = perDimension[c];
        dim.clear();
        // A cubic also contributes the roots of its second derivative, so the lists hold more than
        // turning points; reduce cuts there too.
        for (size_t level = 0; level < mDerivatives.size() && level < (mOrder == 3 ? 2u : 1u); level++) {
            std::vector<float> values;
            for (const Vec2& v : *mDerivatives[level]) values.push_back(c == 0 ? v.x : v.y);
            BezierUtil::droots(&values, &roots);
            for (float t : roots) {
                if (t >= 0 && t <= 1) dim.push_back(t);
            }
        }
    }
    if (combined != nullptr) {
        combined->clear();
        combined->insert(combined->end(), perDimension[0].begin(), perDimension[0].end());
        combined->insert(combined->end(), perDimension[1].begin(), perDimension[1].end());
        std::sort(combined->begin(), combined->end());
        combined->erase(std::unique(combined->begin(), combined->end(),
                                    [](float a, float b) { return std::fabs(a - b) <= 1e-6f; }),
                        combined->end());
    }
}

void Bezier::inflections(std::vector<float>* out) {
    out->clear();
    if (mOrder != 3) return;
    BezierUtil::inflection(mPoints, out);
}

// A cubic whose inner control points lie on opposite sides of the chord is S-shaped and not
// simple. Otherwise the end normals must differ by less than 60 degrees, pi / 3 in radians.
bool Bezier::simple() {
    const std::vector<Vec2>& p = *mPoints;
    if (mOrder == 3) {
        float a1 = BezierUtil::angle(p[0], p[3], p[1]);
        float a2 = BezierUtil::angle(p[0], p[3], p[2]);
        if ((a1 > 0 && a2 < 0) || (a1 < 0 && a2 > 0)) return false;
    }
    Vec2 n1 = normal(0);
    Vec2 n2 = normal(1);
    float s = n1.dot(n2);
    // Rounding can push the cosine of equal normals just past 1; a NaN from a
    // zero end derivative passes through both tests and stays not simple.
    if (s > 1) s = 1;
    if (s < -1) s = -1;
    return std::fabs(std::acos(s)) < 1.0471976f;
}

// Keeps the ends and places the inner points two thirds of the way towards the old control point:
// x values 0, 3, 6 become 0, 2, 4, 6.
Bezier* Bezier::raise() {
    const std::vector<Vec2>& p = *mPoints;
    if (mOrder != 2) {
        std::vector<Vec2> copy = p;
        return new Bezier(&copy);
    }
    const float k = 3;
    Vec2 q1 = p[1] * ((k - 1) / k) + p[0] * (1 / k);
    Vec2 q2 = p[2] * ((k - 2) / k) + p[1] * (2 / k);
    return new Bezier(p[0], q1, q2, p[2]);
}

bool Bezier::computeDirection() {
    const std::vector<Vec2>& p = *mPoints;
    return BezierUtil::angle(p[0], p[mOrder], p[1]) > 0;
}

// C lies on the chord from S to E, and A on the line from C through B, beyond B. Null outputs are
// skipped.
void Bezier::getABC(int n, Vec2 S, Vec2 B, Vec2 E, Vec2* A, Vec2* Bout, Vec2* C, float t) {
    float u = BezierUtil::projection_ratio(t, n);
    Vec2 c = S * u + E * (1 - u);
    float s = BezierUtil::abcratio(t, n);
    Vec2 a = B + (B - c) / s;
    if (A != nullptr) *A = a;
    if (Bout != nullptr) *Bout = B;
    if (C != nullptr) *C = c;
}

// Makes the curve pass through p2 at t. For (0, 0), (2, 1), (4, 0) and t = 0.5 the control point
// is (2, 2), whose weight of 0.5 brings the curve to y = 1.
Bezier* Bezier::quadraticFromPoints(Vec2 p1, Vec2 p2, Vec2 p3, float t) {
    if (t == 0) return new Bezier(p2, p2, p3);
    if (t == 1) return new Bezier(p1, p2, p2);
    Vec2 A;
    getABC(2, p1, p2, p3, &A, nullptr, nullptr, t);
    return new Bezier(p1, A, p3);
}

// Needs t strictly between 0 and 1 and S apart from E, as it divides by t, 1 - t and the chord
// length. The tangent at B is laid parallel to the chord, its two arms in the ratio t to 1 - t.
Bezier* Bezier::cubicFromPoints(Vec2 S, Vec2 B, Vec2 E, float t) {
    Vec2 A, Bp, C;
    getABC(3, S, B, E, &A, &Bp, &C, t);
    float d1 = Bp.distance(C);
    float d2 = d1 * (1 - t) / t;
    float L = E.distance(S);
    Vec2 l = (E - S) / L;
    Vec2 e1 = Bp - l * d1;
    Vec2 e2 = Bp + l * d2;
    // Runs De Casteljau's steps backwards: g1 and g2 are the points whose blends with A give e1
    // and e2, and c1 and c2 follow from them in the same way.
    Vec2 g1 = A + (e1 - A) / (1 - t);
    Vec2 g2 = A + (e2 - A) / t;
    Vec2 c1 = S + (g1 - S) / t;
    Vec2 c2 = E + (g2 - E) / (1 - t);
    return new Bezier(S, c1, c2, E);
}

} // namespace Core
} // namespace ZKVideoEngine

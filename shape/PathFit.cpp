// Least-squares fitting of a polyline with a chain of cubic curves.
#include <algorithm>
#include <cmath>

#include "core/Log.h"
#include "shape/Line.h"
#include "shape/Path.h"

namespace ZKVideoEngine {
namespace Core {

namespace {

// Takes v by value, so the caller's tangent keeps its own length for the next call.
Vec2 withLength(Vec2 v, float len) { return v.setLength(len); }

} // namespace

Path* Path::smoothLineStrip(const std::vector<Vec2>& input, bool closedStrip, float error) {
    if (input.empty()) return nullptr;
    Path* path = new Path();
    if (closedStrip) path->closed = true;

    std::vector<Vec2> points;
    for (const Vec2& p : input) {
        // Neighbouring duplicates are dropped so that each chord has a length;
        // chordLengthParameterize() divides by their sum.
        if (points.empty() || !(p == points.back())) points.push_back(p);
    }
    // A single distinct point gives a path without segments, also when closed.
    if (closedStrip && points.size() > 1) {
        if (points.size() > 1 && points.front() == points.back()) points.pop_back();
        Vec2 first = points.front();
        Vec2 last = points.back();
        // Wraps the strip past its seam: A B C D becomes D A B C D A, so the fit sees the
        // neighbours on both sides of the joint.
        points.insert(points.begin(), last);
        points.push_back(first);
    }

    const int n = static_cast<int>(points.size());
    std::vector<Vec2> out;
    out.push_back(points[0]);
    // Both end tangents point into the strip, the direction in which the handles are laid off.
    if (n > 1) fitCubic(points, &out, error, 0, n - 1, points[1] - points[0], points[n - 2] - points[n - 1]);

    if (out.size() > 1) {
        path->mStartPoint = out[0];
        path->mCurrentPoint = out[0];
        // out holds the start point and then three points per cubic, so 7 entries make two
        // segments.
        for (size_t i = 1; i + 2 < out.size(); i += 3) path->bezierTo(out[i], out[i + 1], out[i + 2]);
    }
    if (closedStrip && path->segments.size() > 2) {
        delete path->segments.back();
        path->segments.pop_back();
        // The pen has to move back to the end of the segment that is now last.
        path->mCurrentPoint = path->segments.back()->lastPoint();
        path->markDirty();
    }
    const float total = static_cast<float>(input.size());
    androidLogI("C++ CODE: smoothLineStrip优化比例:%f", (total - static_cast<float>(out.size())) / total);
    return path;
}

// Fits one cubic to points first..last, or splits at the worst point and recurses. The left half
// goes first because out is one chain in drawing order.
void Path::fitCubic(const std::vector<Vec2>& points, std::vector<Vec2>* out, float error, int first, int last,
                    Vec2 tan1, Vec2 tan2) {
    if (last - first == 1) {
        Vec2 p1 = points[first];
        Vec2 p2 = points[last];
        float d = p1.distance(p2) / 3;
        addCurve(out, p1, p1 + withLength(tan1, d), p2 + withLength(tan2, d), p2);
        return;
    }
    std::vector<float> u = chordLengthParameterize(points, first, last);
    // Errors are squared distances. The limit drops to the latest error after each round, so a
    // further round must improve on it. An error of 4 starts at 16, while 0.5 stays at 0.5.
    float maxError = std::max(error, error * error);
    int split = (last - first + 1) / 2;
    bool inOrder = true;
    for (int i = 0; i <= 4; i++) {
        std::vector<Vec2> curve = generateBezier(points, first, last, u, tan1, tan2);
        Vec2 me = findMaxError(points, first, last, curve, u);
        split = static_cast<int>(me.y);
        if (me.x < error && inOrder) {
            addCurve(out, curve[0], curve[1], curve[2], curve[3]);
            return;
        }
        if (me.x >= maxError) break;
        inOrder = reparameterize(points, first, last, &u, curve);
        maxError = me.x;
    }
    // Points backward along the strip: the end tangent of the left half. The right half gets its
    // opposite, which keeps both on one tangent line.
    Vec2 tc = points[split - 1] - points[split + 1];
    fitCubic(points, out, error, first, split, tan1, tc);
    fitCubic(points, out, error, split, last, tc.negate(), tan2);
}

// Gives each point its share of the travelled distance: chords of 3 and 1 yield 0, 0.75, 1.
std::vector<float> Path::chordLengthParameterize(const std::vector<Vec2>& points, int first, int last) {
    std::vector<float> u(last - first + 1, 0.0f);
    for (int i = first + 1; i <= last; i++) {
        u[i - first] = u[i - first - 1] + points[i].distance(points[i - 1]);
    }
    const float total = u[last - first];
    for (int i = 1; i <= last - first; i++) u[i] /= total;
    return u;
}

// Keeps both end points and solves a 2×2 least-squares system for the two handle lengths, alpha1
// and alpha2.
std::vector<Vec2> Path::generateBezier(const std::vector<Vec2>& points, int first, int last,
                                       const std::vector<float>& u, Vec2 tan1, Vec2 tan2) {
    const float epsilon = 1e-6f;
    Vec2 pt1 = points[first];
    Vec2 pt2 = points[last];
    float c00 = 0, c01 = 0, c11 = 0, x0 = 0, x1 = 0;
    for (int i = 0; i <= last - first; i++) {
        float s = u[i];
        float r = 1 - s;
        float b = 3 * s * r;
        float b0 = r * r * r, b3 = s * s * s;
        Vec2 a1 = withLength(tan1, b * r);
        Vec2 a2 = withLength(tan2, b * s);
        // What remains of the point once a curve with zero-length handles is subtracted; the
        // handles have to account for it.
        Vec2 tmp = points[first + i] - pt1 * (b0 + b * r) - pt2 * (b3 + b * s);
        c00 += a1.dot(a1);
        c01 += a1.dot(a2);
        c11 += a2.dot(a2);
        x0 += a1.dot(tmp);
        x1 += a2.dot(tmp);
    }
    float det = c00 * c11 - c01 * c01;
    float alpha1, alpha2;
    if (std::fabs(det) > epsilon) {
        alpha1 = (x0 * c11 - x1 * c01) / det;
        alpha2 = (c00 * x1 - c01 * x0) / det;
    } else {
        // The system is nearly singular, so both handles are taken as equally long and one
        // equation is enough.
        float c0 = c00 + c01, c1 = c01 + c11;
        alpha1 = alpha2 = std::fabs(c0) > epsilon ? x0 / c0 : (std::fabs(c1) > epsilon ? x1 / c1 : 0);
    }
    Vec2 chord = pt2 - pt1;
    float segLength = chord.length();
    float eps = epsilon * segLength;
    Vec2 h1, h2;
    bool fallback = alpha1 < eps || alpha2 < eps;
    if (!fallback) {
        h1 = withLength(tan1, alpha1);
        h2 = withLength(tan2, alpha2);
        // True when the handles together reach further along the chord than its length. With a
        // chord of 9 and reaches of 6 and 4, 54 + 36 exceeds 81, and both handles become 3 long.
        if (h1.dot(chord) - h2.dot(chord) > segLength * segLength) fallback = true;
    }
    if (fallback) {
        alpha1 = alpha2 = segLength / 3;
        h1 = withLength(tan1, alpha1);
        h2 = withLength(tan2, alpha2);
    }
    return {pt1, pt1 + h1, pt2 + h2, pt2};
}

// Repeated interpolation between neighbours (de Casteljau) on a copy; curve needs degree + 1
// points.
Vec2 Path::evaluate(int degree, const std::vector<Vec2>& curve, float t) {
    std::vector<Vec2> q = curve;
    for (int i = 1; i <= degree; i++) {
        for (int j = 0; j <= degree - i; j++) q[j] = q[j] * (1 - t) + q[j + 1] * t;
    }
    return q[0];
}

// One Newton step toward the parameter where the curve is nearest to p. A denominator near zero
// keeps u as it was.
float Path::findRoot(const std::vector<Vec2>& curve, Vec2 p, float u) {
    std::vector<Vec2> d1(3), d2(2);
    for (int i = 0; i < 3; i++) d1[i] = (curve[i + 1] - curve[i]) * 3;
    for (int i = 0; i < 2; i++) d2[i] = (d1[i + 1] - d1[i]) * 2;
    Vec2 q = evaluate(3, curve, u);
    Vec2 q1 = evaluate(2, d1, u);
    Vec2 q2 = evaluate(1, d2, u);
    Vec2 diff = q - p;
    float den = q1.dot(q1) + diff.dot(q2);
    if (std::fabs(den) < 1e-6f) return u;
    return u - diff.dot(q1) / den;
}

// The start point is left unnamed and unstored, since out already ends with it.
void Path::addCurve(std::vector<Vec2>* out, Vec2, Vec2 c1, Vec2 c2, Vec2 c3) {
    out->push_back(c1);
    out->push_back(c2);
    out->push_back(c3);
}

Vec2 Path::findMaxError(const std::vector<Vec2>& points, int first, int last, const std::vector<Vec2>& curve,
                        const std::vector<float>& u) {
    int index = (last - first + 1) / 2;
    float maxDist = 0;
    for (int i = first + 1; i < last; i++) {
        Vec2 p = evaluate(3, curve, u[i - first]);
        Vec2 d = p - points[i];
        float dist = d.x * d.x + d.y * d.y;
        // With >= even a distance of zero sets the index, so an exact fit still names an interior
        // point.
        if (dist >= maxDist) {
            maxDist = dist;
            index = i;
        }
    }
    return Vec2(maxDist, static_cast<float>(index));
}

// Reports false when the moved parameters no longer rise strictly; fitCubic() then refuses the
// next curve whatever its error.
bool Path::reparameterize(const std::vector<Vec2>& points, int first, int last, std::vector<float>* u,
                          const std::vector<Vec2>& curve) {
    for (int i = first; i <= last; i++) (*u)[i - first] = findRoot(curve, points[i], (*u)[i - first]);
    for (size_t i = 1; i < u->size(); i++) {
        if ((*u)[i] <= (*u)[i - 1]) return false;
    }
    return true;
}

} // namespace Core
} // namespace ZKVideoEngine

// Reduction into simple sub-curves and the crossings of curves with lines,
// with other curves and with themselves.
#include <algorithm>
#include <cmath>

#include "shape/Bezier.h"
#include "shape/BezierUtil.h"
#include "shape/LinePair.h"

namespace ZKVideoEngine {
namespace Core {

namespace {

void freeAll(std::vector<Bezier*>* curves) {
    for (Bezier* c : *curves) delete c;
    curves->clear();
}

// The cast relies on subline yielding a Bezier for a Bezier. The caller deletes the result.
Bezier* subcurve(Bezier* curve, float a, float b) { return static_cast<Bezier*>(curve->subline(a, b)); }

} // namespace

// Cuts at the extrema first, then splits those parts until the pieces are simple. The caller owns
// the pieces in out, whose T1 and T2 are parameters of this curve.
void Bezier::reduce(std::vector<Bezier*>* out) {
    out->clear();
    std::vector<float> dims[2];
    std::vector<float> ts;
    extrema(dims, &ts);
    // Adding 0 first guarantees that ts is not empty when back() is read.
    if (ts.empty() || ts.front() != 0) ts.insert(ts.begin(), 0.0f);
    if (ts.back() != 1) ts.push_back(1.0f);

    std::vector<Bezier*> pass1;
    for (size_t i = 0; i + 1 < ts.size(); i++) {
        Bezier* c = subcurve(this, ts[i], ts[i + 1]);
        c->setT1(ts[i]);
        c->setT2(ts[i + 1]);
        pass1.push_back(c);
    }

    const float step = 0.01f;
    for (Bezier* p : pass1) {
        float a = 0;
        float b = 0;
        const float pt1 = p->getT1();
        const float pt2 = p->getT2();
        do {
            // Lengthens the range from a until it stops being simple, then steps back to the last
            // end that was. The next scan starts from there.
            for (b = a + step; b <= 1 + step; b += step) {
                Bezier* s = subcurve(p, a, b);
                bool isSimple = s->simple();
                delete s;
                if (isSimple) continue;
                b -= step;
                if (std::fabs(a - b) < step) {
                    // Nothing simple of at least one step: keep what was found.
                    freeAll(&pass1);
                    return;
                }
                Bezier* piece = subcurve(p, a, b);
                // Maps from the part to the whole curve: a = 0.2 in a part covering 0.5 to 1
                // becomes 0.6.
                piece->setT1(pt1 + a * (pt2 - pt1));
                piece->setT2(pt1 + b * (pt2 - pt1));
                out->push_back(piece);
                a = b;
                break;
            }
        } while (b < 1);
        // Takes the remaining tail, or the whole part when it was simple throughout and a is still
        // 0.
        if (a < 1) {
            Bezier* piece = subcurve(p, a, 1);
            piece->setT1(pt1 + a * (pt2 - pt1));
            piece->setT2(pt2);
            out->push_back(piece);
        }
    }
    freeAll(&pass1);
}

void Bezier::intersects(Line* other, std::vector<Vec2>* out) {
    if (out == nullptr) return;
    if (other == nullptr) {
        selfIntersects(out);
        return;
    }
    // Order 1 is a straight line, which is solved through roots without reducing the curve.
    if (other->getOrder() == 1) {
        lineCurveIntersects(other->point(0), other->point(1), out);
        return;
    }
    std::vector<Bezier*> c1, c2;
    reduce(&c1);
    static_cast<Bezier*>(other)->reduce(&c2);
    curveIntersects(&c1, &c2, out);
    freeAll(&c1);
    freeAll(&c2);
}

void Bezier::lineCurveIntersects(Vec2 p1, Vec2 p2, std::vector<Vec2>* out) {
    std::vector<float> roots;
    BezierUtil::roots(mPoints, p1, p2, &roots);
    float minX = std::min(p1.x, p2.x), maxX = std::max(p1.x, p2.x);
    float minY = std::min(p1.y, p2.y), maxY = std::max(p1.y, p2.y);
    float len = p1.distance(p2);
    for (float t : roots) {
        Vec2 q = get(t);
        // The roots belong to the endless line through p1 and p2; this box test keeps those on the
        // segment. A hit at (1, 0) on (0, 0) to (4, 0) gets s = 0.25.
        if (BezierUtil::between(q.x, minX, maxX) && BezierUtil::between(q.y, minY, maxY)) {
            out->push_back(Vec2(t, q.distance(p1) / len));
        }
    }
}

void Bezier::curveIntersects(std::vector<Bezier*>* c1, std::vector<Bezier*>* c2, std::vector<Vec2>* out) {
    std::vector<LinePair> pairs;
    for (Bezier* l : *c1) {
        for (Bezier* r : *c2) {
            // The cheap overlap test limits the costly iteration to pairs that can meet. The
            // curves stay the caller's.
            if (l->overlaps(r)) pairs.push_back(LinePair{l, r});
        }
    }
    for (LinePair& pr : pairs) {
        std::vector<Vec2> found;
        BezierUtil::pair_iteration(pr.left, pr.right, &found);
        out->insert(out->end(), found.begin(), found.end());
    }
}

void Bezier::selfIntersects(std::vector<Vec2>* out) {
    std::vector<Bezier*> parts;
    reduce(&parts);
    const size_t n = parts.size();
    // Neighbouring parts share an end point that would count as a crossing, so each part is
    // compared from the second one after it: with four parts, 0 with 2 and 3, then 1 with 3. Fewer
    // than three parts give no result.
    for (size_t i = 0; i + 2 < n; i++) {
        std::vector<Bezier*> left(1, parts[i]);
        std::vector<Bezier*> right(parts.begin() + i + 2, parts.end());
        curveIntersects(&left, &right, out);
    }
    freeAll(&parts);
}

} // namespace Core
} // namespace ZKVideoEngine

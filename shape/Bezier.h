#pragma once

#include <vector>

#include "shape/Line.h"

namespace ZKVideoEngine {
namespace Core {

// A quadratic (order 2) or cubic (order 3) Bezier segment. Evaluated by
// parameter with exact Bezier mathematics; searched by x through a sampled
// look-up table. A new curve is clean: its constructor builds the cache.
class Bezier : public Line {
public:
    Bezier(float x1, float y1, float x2, float y2, float x3, float y3);
    Bezier(float x1, float y1, float x2, float y2, float x3, float y3, float x4, float y4);
    Bezier(Vec2 p0, Vec2 p1, Vec2 p2);
    Bezier(Vec2 p0, Vec2 p1, Vec2 p2, Vec2 p3);
    // Four points make a cubic, three a quadratic.
    explicit Bezier(std::vector<Vec2>* points);
    ~Bezier() override;

    void cache() override;
    Rect getBbox() override;
    Vec2 get(float t) override;
    Vec2 point(int i) override;
    Line* duplicate() override;
    bool on(Vec2 p, float* t, float error) override;
    Vec2 project(Vec2 p, float* t, float* distance) override;
    Vec2 normal(float t) override;
    bool overlaps(Line* other) override;
    float length() override;
    std::pair<Line*, Line*> split(float t) override;
    void transform(Affine affine) override;
    void offset(Vec2 v) override;
    void rotate(Vec2 center, float degrees) override;
    void scale(float s) override;
    float getTForX(float x, int steps) override;
    // Null other: the curve against itself. Results are parameter pairs.
    void intersects(Line* other, std::vector<Vec2>* out) override;
    bool isBezier() override;

    Vec2 compute(float t);
    Vec2 derivative(float t);
    static Vec2 derivative(float t, Bezier* curve);
    // Rebuilt on every call; valid until the next call or change.
    std::vector<Vec2>* getLut(int steps);
    // perDimension points to two lists (x, y); combined may be null.
    void extrema(std::vector<float>* perDimension, std::vector<float>* combined);
    void hull(float t, std::vector<Vec2>* out);
    void inflections(std::vector<float>* out);
    bool simple();
    // A new cubic of the same shape (a copy for a cubic).
    Bezier* raise();
    bool computeDirection();

    static void getABC(int n, Vec2 S, Vec2 B, Vec2 E, Vec2* A, Vec2* Bout, Vec2* C, float t);
    static Bezier* quadraticFromPoints(Vec2 p1, Vec2 p2, Vec2 p3, float t);
    static Bezier* cubicFromPoints(Vec2 S, Vec2 B, Vec2 E, float t);

    // Intersection and reduction.
    void reduce(std::vector<Bezier*>* out);
    // Appends (t on the curve, s along the segment) pairs.
    void lineCurveIntersects(Vec2 p1, Vec2 p2, std::vector<Vec2>* out);
    static void curveIntersects(std::vector<Bezier*>* c1, std::vector<Bezier*>* c2, std::vector<Vec2>* out);
    void selfIntersects(std::vector<Vec2>* out);

private:
    void init(const std::vector<Vec2>& points);
    void freeDerivatives();
    void rebuild();

    std::vector<std::vector<Vec2>*> mDerivatives;
    std::vector<Vec2> mLut;
    bool mCaching;
};

} // namespace Core
} // namespace ZKVideoEngine

#pragma once

#include <utility>
#include <vector>

#include "core/Affine.h"
#include "core/CacheableObject.h"
#include "core/Rect.h"
#include "core/Vec2.h"
#include "shape/Path2Direction.h"

namespace ZKVideoEngine {
namespace Core {

class Line;

// One contour: segments in drawing order (owned), a closed flag, a winding
// role, a start point and the pen position. Lengths and box are cached.
// Also read as a function y(x) by ease and time-stretch curves.
class Path : public CacheableObject {
public:
    Path();
    // Deep copy; the copy recomputes its cache on first use.
    Path(const Path& other);
    Path& operator=(const Path& other);
    ~Path() override;

    // Deep copy including the cached values and the dirty flag.
    Path* duplicate() const;

    // Only on a clean path without segments: the first pen operation.
    void moveTo(Vec2 p);
    void lineTo(Vec2 p);
    void bezierTo(Vec2 c1, Vec2 c2, Vec2 p);
    // Stored as the equivalent cubic.
    void quadTo(Vec2 c, Vec2 p);
    void closePath();

    static Path* line(Vec2 a, Vec2 b);
    static Path* bezier(Vec2 p0, Vec2 c1, Vec2 c2, Vec2 p1);
    static Path* rect(Rect r);
    static Path* segmentCircle(Vec2 center, float radius, int segments);
    static Path* lineStrip(const std::vector<Vec2>& points);
    // A chain of cubics fitted through the points; null for no points.
    static Path* smoothLineStrip(const std::vector<Vec2>& points, bool closed, float error);

    Vec2 getFirstPoint() const { return mStartPoint; }
    Vec2 getLastPoint() const { return mCurrentPoint; }
    bool isClosed() const { return closed; }
    float getLength();
    Rect getBbox();
    // The point at a fraction of the total length.
    Vec2 getPointAt(float t);
    // y of the first segment whose x range holds x; false when none does.
    bool getYForX(float x, float* y, int steps);
    void intersects(Path* other, std::vector<Vec2>* out);
    // (left, right) cut at a fraction of the length; both owned by the caller.
    std::pair<Path*, Path*> split(float t);
    Path* split(float t1, float t2);

    void transform(const Affine& affine);
    void offset(Vec2 v);
    void rotate(Vec2 center, float degrees);
    void scale(float s);
    // Reverses the drawing order: the segments and each segment's points.
    void reversePath();
    void setDirection(Path2Direction d) { direction = d; }
    // From the winding of the segment end points (y downward).
    void setDirection();
    void markPathDirty();
    void markPathSegmentDirty(unsigned long i);

    void cache() override;

    // Least-squares fitting steps of smoothLineStrip.
    static void fitCubic(const std::vector<Vec2>& points, std::vector<Vec2>* out, float error, int first,
                         int last, Vec2 tan1, Vec2 tan2);
    static std::vector<float> chordLengthParameterize(const std::vector<Vec2>& points, int first, int last);
    static std::vector<Vec2> generateBezier(const std::vector<Vec2>& points, int first, int last,
                                            const std::vector<float>& u, Vec2 tan1, Vec2 tan2);
    static Vec2 evaluate(int degree, const std::vector<Vec2>& curve, float t);
    static float findRoot(const std::vector<Vec2>& curve, Vec2 p, float u);
    static void addCurve(std::vector<Vec2>* out, Vec2 c0, Vec2 c1, Vec2 c2, Vec2 c3);
    // (squared distance, index of the worst point).
    static Vec2 findMaxError(const std::vector<Vec2>& points, int first, int last,
                             const std::vector<Vec2>& curve, const std::vector<float>& u);
    static bool reparameterize(const std::vector<Vec2>& points, int first, int last, std::vector<float>* u,
                               const std::vector<Vec2>& curve);

private:
    std::vector<float> mFractions;

public:
    bool closed;
    std::vector<Line*> segments;

private:
    Vec2 mCurrentPoint;

public:
    Path2Direction direction;

private:
    void copyFrom(const Path& other);
    void findSegment(float t, int* index, float* local);

    Vec2 mStartPoint;
    std::vector<float> mLengths;
    float mLength;
    Rect mBbox;
};

} // namespace Core
} // namespace ZKVideoEngine

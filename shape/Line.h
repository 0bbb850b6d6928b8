#pragma once

#include <utility>
#include <vector>

#include "core/Affine.h"
#include "core/CacheableObject.h"
#include "core/Rect.h"
#include "core/Vec2.h"

namespace ZKVideoEngine {
namespace Core {

// One segment of a contour. A Line is straight (order 1); Bezier derives from
// it for quadratic and cubic segments, and every segment operation is virtual
// so contours treat both kinds alike. Box and length are cached and rebuilt
// on the first read after a change.
class Line : public CacheableObject {
public:
    Line(float x1, float y1, float x2, float y2);
    Line(Vec2 a, Vec2 b);
    // Takes the first two points of the vector (which holds at least two).
    explicit Line(std::vector<Vec2>* points);
    Line();
    ~Line() override;

    Line(const Line&) = delete;
    Line& operator=(const Line&) = delete;

    void cache() override;
    virtual Rect getBbox();
    virtual Vec2 get(float t);
    virtual Vec2 point(int i);
    virtual Line* duplicate();
    virtual bool on(Vec2 p, float* t, float error);
    virtual Vec2 project(Vec2 p, float* t, float* distance);
    virtual Vec2 normal(float t);
    virtual bool overlaps(Line* other);
    virtual float length();
    virtual std::pair<Line*, Line*> split(float t);
    virtual void transform(Affine affine);
    virtual void offset(Vec2 v);
    virtual void rotate(Vec2 center, float degrees);
    virtual void scale(float s);
    // −1 below the segment's x range, 2 above it; inside, the smoothstep of
    // the normalised x, read from the start point towards the end point.
    virtual float getTForX(float x, int steps);
    virtual void intersects(Line* other, std::vector<Vec2>* out);
    virtual bool isBezier();

    Vec2 startPoint() const;
    Vec2 lastPoint() const;
    // The part between the parameters a and b (a below 1), of the receiver's
    // kind; owned by the caller.
    Line* subline(float a, float b);

    int getOrder() const { return mOrder; }
    std::vector<Vec2>* getPoints() { return mPoints; }
    float getT1() const { return mT1; }
    void setT1(float t) { mT1 = t; }
    float getT2() const { return mT2; }
    void setT2(float t) { mT2 = t; }

protected:
    // The halves of a split at t take their parts of this segment's range.
    void setSplitRange(float t, Line* left, Line* right) const;

    std::vector<Vec2>* mPoints;
    int mOrder;
    float mT1;
    float mT2;
    Rect mBbox;
    float mLength;
};

} // namespace Core
} // namespace ZKVideoEngine

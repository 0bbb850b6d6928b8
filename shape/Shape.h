#pragma once

#include <list>
#include <utility>
#include <vector>

#include <rapidjson/document.h>

#include "core/Affine.h"
#include "core/CacheableObject.h"
#include "core/Rect.h"
#include "core/Vec2.h"
#include "shape/Path2Direction.h"

namespace ZKVideoEngine {
namespace Core {

class Mat4;
class Path;

// Which corners of a rounded rectangle are rounded (y grows downward).
enum RoundRectType {
    RoundRectTopLeft = 1,
    RoundRectTopRight = 2,
    RoundRectBottomLeft = 4,
    RoundRectBottomRight = 8,
    RoundRectAll = 15,
};

// The squared distance from (px, py) to the segment (qx, qy)–(rx, ry).
float DeDistPtSegS(float px, float py, float qx, float qy, float rx, float ry);

// A vector figure: an ordered list of contours (owned), built with
// canvas-like operations. Lengths, length fractions and the box are cached.
class Shape : public CacheableObject {
public:
    Shape();
    Shape(const Shape& other);
    Shape& operator=(const Shape& other);
    ~Shape() override;

    Shape* duplicate() const;
    // Becomes a deep copy of source, cached values included.
    void copy(Shape* source);
    void clear();

    void moveTo(float x, float y);
    void moveTo(Vec2 p);
    void lineTo(float x, float y);
    void lineTo(Vec2 p);
    void bezierTo(float c1x, float c1y, float c2x, float c2y, float x, float y);
    void bezierTo(Vec2 c1, Vec2 c2, Vec2 p);
    void quadTo(float cx, float cy, float x, float y);
    void quadTo(Vec2 c, Vec2 p);
    // Tangent arc at the corner (x1, y1) towards (x2, y2).
    void arcTo(float x1, float y1, float x2, float y2, float radius);
    // Angles in radians; dir 2 sweeps towards growing angles, 1 the other way.
    void arc(float cx, float cy, float r, float a0, float a1, int dir);
    void closePath();
    void rect(float x, float y, float w, float h);
    void rect(const Rect& r);
    void roundRect(float x, float y, float w, float h, float r, RoundRectType type);
    void roundRect(const Rect& rc, float r, RoundRectType type);
    void ellipse(float cx, float cy, float rx, float ry);
    void ellipse(Vec2 c, float rx, float ry);
    void circle(float cx, float cy, float r);
    void circle(Vec2 c, float r);
    void segmentCircle(Vec2 c, float r, int segments);
    void lineStrip(const std::vector<Vec2>& points);
    void smoothLineStrip(const std::vector<Vec2>& points, bool closed, float error);
    // Takes ownership of the path.
    void appendPath(Path* path);

    // Appends the contours of one mask outline: an array of
    // {"hole", "open", "lines"} objects.
    void addPathFromJson(const rapidjson::Value& value);

    Path2Direction getBackPathDirection() const;
    void setBackPathDirection();
    void setBackPathDirection(Path2Direction d);
    void setPathDirection(Path2Direction d, unsigned index);

    void transform(Affine affine);
    void applyMatrix(Mat4* matrix);
    void rotate(float degrees);
    void translate(float dx, float dy);
    void scale(float scaleX, float scaleY);

    void cache() override;
    float getLength();
    Rect getBbox();
    void commitShape();
    void markShapeDirty();
    void markShapePathDirty(unsigned long index);
    const std::list<Path*>& getPaths() const { return mPaths; }

    // (first part, second part) cut at a fraction of the total length.
    std::pair<Shape*, Shape*> split(float t);
    Shape* split(float a, float b);

    static Shape* create();
    static Shape* createRect(Rect r);
    static Shape* createRect(float x, float y, float w, float h);
    static Shape* createRoundRect(float x, float y, float w, float h, float r, RoundRectType type);
    static Shape* createArc(float cx, float cy, float r, float a0, float a1, int dir);
    static Shape* createCircle(Vec2 c, float r);
    static Shape* createCircle(float cx, float cy, float r);
    static Shape* createEllipse(Vec2 c, float rx, float ry);
    static Shape* createEllipse(float cx, float cy, float rx, float ry);
    static Shape* createSegmentCircle(Vec2 c, float r, int segments);
    static Shape* createLine(const Vec2& p0, const Vec2& p1);
    static Shape* createLine(float x0, float y0, float x1, float y1);

private:
    void deletePaths();
    void appendWholePath(Path* path);
    void applyAffine(const Affine& affine);
    Path* backPath() const;

    std::list<Path*> mPaths;
    std::vector<float> mLengths;
    std::vector<float> mFractions;
    float mLength;
    Rect mBbox;
    Path* mCurrentPath;
};

} // namespace Core
} // namespace ZKVideoEngine

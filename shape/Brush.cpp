/*
 * Builds and edits the paint of a shape as one style number plus shared fields whose meaning
 * depends on that style. The factories set the geometry and feed fixed colours through
 * insertColorRecord; later edits through the style-specific setters check the style first and
 * refuse a mismatch. Colours and stops live in two parallel arrays, with a map from stop to array
 * index, and all three must change together. Complex gradients start with no colours and get them
 * from complexGradientAddColorStop.
 */
#include "shape/Brush.h"

#include "core/Affine.h"

namespace ZKVideoEngine {
namespace Core {

namespace {

float clampUnit(float v) {
    // Writing the test as v <= 0 would let NaN through, since ordered comparisons with NaN are
    // false.
    if (!(v > 0)) return 0;  // NaN too
    return v > 1 ? 1 : v;
}

} // namespace

Brush::Brush()
    : mXform(true), mExtent(-1, -1), mRadius(0), mTexture(), mComplexPoint(0, 0), mAlpha(1.0f),
      mStyle(StyleSolid) {
    mColors.reserve(kMaxStops);
    mStops.reserve(kMaxStops);
}

Brush::~Brush() {}

Brush* Brush::solidColor(Color c) {
    Brush* b = new Brush();
    b->insertColorRecord(0, c);
    return b;
}

Brush* Brush::linearGradient(float x0, float y0, float x1, float y1, Color c0, Color c1) {
    // Equal colours change the style to solid, so the simple-gradient setters will later refuse
    // this brush.
    if (c0.equal(c1)) return solidColor(c0);
    Brush* b = new Brush();
    b->mStyle = StyleLinear;
    b->mComplexPoint = Vec2(x0, y0);
    b->mExtent = Vec2(x1, y1);
    b->insertColorRecord(0, c0);
    b->insertColorRecord(1, c1);
    return b;
}

Brush* Brush::radialGradient(float cx, float cy, float r, Color c0, Color c1) {
    if (c0.equal(c1)) return solidColor(c0);
    Brush* b = new Brush();
    b->mStyle = StyleRadial;
    b->mComplexPoint = Vec2(cx, cy);
    b->mRadius = r;
    b->insertColorRecord(0, c0);
    b->insertColorRecord(1, c1);
    return b;
}

Brush* Brush::sweepGradient(float cx, float cy, Color c0, Color c1) {
    if (c0.equal(c1)) return solidColor(c0);
    Brush* b = new Brush();
    b->mStyle = StyleSweep;
    b->mComplexPoint = Vec2(cx, cy);
    b->insertColorRecord(0, c0);
    b->insertColorRecord(1, c1);
    return b;
}

Brush* Brush::complexLinearGradient(float x0, float y0, float x1, float y1) {
    Brush* b = new Brush();
    b->mStyle = StyleComplexLinear;
    b->mComplexPoint = Vec2(x0, y0);
    b->mExtent = Vec2(x1, y1);
    return b;
}

Brush* Brush::complexRadialGradient(float cx, float cy, float fx, float fy, float r) {
    Brush* b = new Brush();
    b->mStyle = StyleComplexRadial;
    b->mComplexPoint = Vec2(cx, cy);
    // mExtent holds the focal point here, not a size: the shader measures from it towards the
    // circle of mRadius around mComplexPoint.
    b->mExtent = Vec2(fx, fy);
    b->mRadius = r;
    return b;
}

Brush* Brush::complexSweepGradient(float cx, float cy) {
    Brush* b = new Brush();
    b->mStyle = StyleComplexSweep;
    b->mComplexPoint = Vec2(cx, cy);
    return b;
}

Brush* Brush::imagePattern(GLTexture texture, const Vec2& size, const Rect& rect, float angle, float alpha) {
    Brush* b = new Brush();
    b->mStyle = StyleImagePattern;
    b->setTile(texture, size, rect, angle, alpha);
    return b;
}

void Brush::setTile(GLTexture texture, const Vec2& size, const Rect& rect, float angle, float alpha) {
    const Rect tile = rect.isEmpty() ? Rect(0, 0, size.x, size.y) : rect;
    Affine a(true);
    a.rotate(angle);
    // The origin is written after the rotation, so the tile turns about its own origin and its
    // position is not rotated. An empty rect with size 64 x 32 gives the tile (0, 0, 64, 32).
    a.m02 = tile.getPoint().x;
    a.m12 = tile.getPoint().y;
    mXform = Mat4(true);
    mXform.setWithAffine(a);
    mExtent = tile.getSize();
    mAlpha = clampUnit(alpha);
    mTexture = texture;
}

void Brush::setAlpha(float alpha) { mAlpha = clampUnit(alpha); }

void Brush::setImagePattern(GLTexture texture, const Vec2& size, const Rect& rect, float angle, float alpha) {
    if (mStyle != StyleImagePattern) return;
    setTile(texture, size, rect, angle, alpha);
}

void Brush::setImagePattern(GLTexture texture) {
    if (mStyle != StyleImagePattern) return;
    mTexture = texture;
}

GLTexture Brush::getImagePattern() const {
    if (mStyle != StyleImagePattern) return GLTexture();
    return mTexture;
}

bool Brush::colorAt(unsigned short index, Color& c) const {
    if (index >= mColors.size()) return false;
    c = mColors[index];
    return true;
}

bool Brush::getSolidColor(Color& c) const {
    if (mStyle != StyleSolid) return false;
    return colorAt(0, c);
}

bool Brush::setSolidColor(const Color& c) {
    if (mStyle != StyleSolid) return false;
    // Stop 0 is the key of the solid colour, so a repeated call overwrites that record rather than
    // appending. A default-constructed brush has no record yet and gains one here.
    insertColorRecord(0, c);
    return true;
}

bool Brush::getSimpleGradientStartColor(Color& c) const {
    if (!isSimpleGradient()) return false;
    return colorAt(0, c);
}

bool Brush::setSimpleGradientStartColor(const Color& c) {
    if (!isSimpleGradient()) return false;
    insertColorRecord(0, c);
    return true;
}

bool Brush::getSimpleGradientEndColor(Color& c) const {
    if (!isSimpleGradient()) return false;
    return colorAt(1, c);
}

bool Brush::setSimpleGradientEndColor(const Color& c) {
    if (!isSimpleGradient()) return false;
    insertColorRecord(1, c);
    return true;
}

bool Brush::complexGradientTransform(const Mat4& xform) {
    if (!isComplexGradient()) return false;
    mXform = xform;
    return true;
}

bool Brush::complexGradientAddColorStop(Color c, float stop) {
    // Refusing at 21 keeps the arrays within the shader's fixed size. The clamp below also turns
    // NaN into 0, which matters because a NaN key has no valid order in std::map.
    if (!isComplexGradient() || mStopMap.size() >= kMaxStops) return false;
    insertColorRecord(clampUnit(stop), c);
    return true;
}

bool Brush::getStopForComplexGradientAtIndex(unsigned short index, float& stop) const {
    if (!isComplexGradient() || index >= mStopMap.size() || index >= mStops.size()) return false;
    stop = mStops[index];
    return true;
}

bool Brush::setStopForComplexGradientAtIndex(unsigned short index, float stop) {
    if (!isComplexGradient() || index >= mStopMap.size()) return false;
    setColorStopAtIndex(index, stop);
    return true;
}

bool Brush::getColorForComplexGradientAtIndex(unsigned short index, Color& c) const {
    if (!isComplexGradient() || index >= mStopMap.size()) return false;
    return colorAt(index, c);
}

bool Brush::setColorForComplexGradientAtIndex(unsigned short index, const Color& c) {
    if (!isComplexGradient() || index >= mStopMap.size()) return false;
    setColorAtIndex(index, c);
    return true;
}

void Brush::insertColorRecord(float stop, const Color& c) {
    auto it = mStopMap.find(stop);
    if (it != mStopMap.end()) {
        mColors[it->second] = c;
        return;
    }
    // The index must be taken before push_back: with two colours stored, the new one gets index 2.
    mStopMap[stop] = static_cast<int>(mColors.size());
    mColors.push_back(c);
    mStops.push_back(stop);
}

void Brush::setColorAtIndex(unsigned short index, const Color& c) {
    if (index >= mColors.size()) return;
    mColors[index] = c;
}

void Brush::setColorStopAtIndex(unsigned short index, float stop) {
    if (index >= mColors.size()) return;
    mStops[index] = stop;
    // The old entry is found by index because mStops[index] is already overwritten. Removing it
    // before the lookup below lets a colour be set to the stop it already has without colliding
    // with itself.
    for (auto it = mStopMap.begin(); it != mStopMap.end(); ++it) {
        if (it->second == index) {
            mStopMap.erase(it);
            break;
        }
    }
    if (mStopMap.find(stop) == mStopMap.end()) {
        mStopMap[stop] = index;
        return;
    }
    // Another colour owns this stop: the moved one goes. It leaves the arrays
    // too, since the shader walks the first stop-map-size entries of them and
    // would otherwise paint the dropped colour and lose the last one.
    mColors.erase(mColors.begin() + index);
    mStops.erase(mStops.begin() + index);
    // Indices past the removed one move down. Moving index 1 of stops 0, 0.5, 1 to stop 1 leaves
    // stops 0, 1, and the map entry for stop 1 now points at index 1 instead of 2.
    for (auto& entry : mStopMap) {
        if (entry.second > index) entry.second--;
    }
}

} // namespace Core
} // namespace ZKVideoEngine

#pragma once

#include <map>
#include <vector>

#include "core/Color.h"
#include "core/Mat4.h"
#include "core/Rect.h"
#include "core/Vec2.h"
#include "engine/gl/GLTexture.h"

namespace ZKVideoEngine {
namespace Core {

// The paint of a shape's fill or stroke: a solid colour, a two-colour linear,
// radial or sweep gradient, a multi-stop linear, focal radial or sweep
// gradient of up to 21 stops, or a repeating image pattern.
//
// Colours and stops keep the order in which they were added (the shader
// walks them in that order); the stop map only finds a colour by its stop,
// and its size is the number of colours the shader uses.
class Brush {
public:
    enum Style {
        StyleSolid = 0,
        StyleLinear = 1,
        StyleRadial = 2,
        StyleSweep = 3,
        StyleComplexLinear = 4,
        StyleComplexRadial = 5,
        StyleComplexSweep = 6,
        StyleImagePattern = 7,
    };

    // The shader's colour and stop arrays hold this many entries.
    static constexpr int kMaxStops = 21;

    Brush();
    virtual ~Brush();

    // Factories: the caller owns the brush. Two equal colours give a solid
    // brush of that colour.
    static Brush* solidColor(Color c);
    static Brush* linearGradient(float x0, float y0, float x1, float y1, Color c0, Color c1);
    static Brush* radialGradient(float cx, float cy, float r, Color c0, Color c1);
    static Brush* sweepGradient(float cx, float cy, Color c0, Color c1);
    static Brush* complexLinearGradient(float x0, float y0, float x1, float y1);
    static Brush* complexRadialGradient(float cx, float cy, float fx, float fy, float r);
    static Brush* complexSweepGradient(float cx, float cy);
    // The tile is rect, or (0, 0, size) when rect is empty, rotated by angle
    // degrees about its origin.
    static Brush* imagePattern(GLTexture texture, const Vec2& size, const Rect& rect, float angle, float alpha);

    int getStyle() const { return mStyle; }
    Mat4 getXform() const { return mXform; }
    float getAlpha() const { return mAlpha; }
    void setAlpha(float alpha);

    // Image patterns only; other brushes are left as they are.
    void setImagePattern(GLTexture texture, const Vec2& size, const Rect& rect, float angle, float alpha);
    void setImagePattern(GLTexture texture);
    // The null texture for other styles.
    GLTexture getImagePattern() const;

    // The accessors that return bool refuse (false, nothing changed) a style
    // or an index that does not fit.
    bool getSolidColor(Color& c) const;
    bool setSolidColor(const Color& c);
    bool getSimpleGradientStartColor(Color& c) const;
    bool setSimpleGradientStartColor(const Color& c);
    bool getSimpleGradientEndColor(Color& c) const;
    bool setSimpleGradientEndColor(const Color& c);

    bool complexGradientTransform(const Mat4& xform);
    // The stop is clamped to [0, 1]; a stop already present gets the new colour.
    bool complexGradientAddColorStop(Color c, float stop);
    bool getStopForComplexGradientAtIndex(unsigned short index, float& stop) const;
    bool setStopForComplexGradientAtIndex(unsigned short index, float stop);
    bool getColorForComplexGradientAtIndex(unsigned short index, Color& c) const;
    bool setColorForComplexGradientAtIndex(unsigned short index, const Color& c);

    // A stop already in the map has its colour replaced; otherwise the colour
    // and the stop are appended.
    void insertColorRecord(float stop, const Color& c);
    void setColorAtIndex(unsigned short index, const Color& c);
    // Moves a colour to another stop. When another colour already sits at
    // that stop, the moved colour is dropped altogether.
    void setColorStopAtIndex(unsigned short index, float stop);

    // What the painter uploads.
    const std::vector<Color>& getColors() const { return mColors; }
    const std::vector<float>& getStops() const { return mStops; }
    int getStopCount() const { return static_cast<int>(mStopMap.size()); }
    Vec2 getExtent() const { return mExtent; }
    float getRadius() const { return mRadius; }
    Vec2 getComplexPoint() const { return mComplexPoint; }
    GLTexture getTexture() const { return mTexture; }

private:
    Brush(const Brush&) = delete;
    Brush& operator=(const Brush&) = delete;

    bool isSimpleGradient() const { return mStyle >= StyleLinear && mStyle <= StyleSweep; }
    bool isComplexGradient() const { return mStyle >= StyleComplexLinear && mStyle <= StyleComplexSweep; }
    bool colorAt(unsigned short index, Color& c) const;
    void setTile(GLTexture texture, const Vec2& size, const Rect& rect, float angle, float alpha);

    Mat4 mXform;
    Vec2 mExtent;
    float mRadius;
    GLTexture mTexture;
    Vec2 mComplexPoint;
    std::map<float, int> mStopMap;
    std::vector<Color> mColors;
    std::vector<float> mStops;
    float mAlpha;
    int mStyle;
};

} // namespace Core
} // namespace ZKVideoEngine

/*
 * Covers the layer with a grid of tiles, each showing a drawn shape or another layer's picture,
 * and moves, turns, scales and fades the tiles a transition has reached. prepareForFrame() reads
 * the parameters bound by loadParams(), clamps them and flags a rebuild when a choice that is
 * written into the shader text changes. drawSelf() then lays out the tiles, rebuilds the program
 * if flagged, and draws them in one call. The vertices carry just grid place and origin; the
 * distortion happens per pixel in the fragment shader, so a tile's content shows only within its
 * own rectangle.
 */
#include "effects/stylized/SuperPattern.h"

#include "core/Log.h"
#include "core/RenderSettings.h"
#include "effects/basic/EffectFrame.h"
#include "effects/stylized/SuperMosaic.h"
#include "engine/gl/Driver.h"
#include "engine/gl/GLShader.h"
#include "engine/render/LayerSizeExtendData.h"
#include "engine/render/RenderAVLayer.h"
#include "engine/render/RenderManager.h"
#include "engine/render/ShaderTemplate.h"

#include <algorithm>
#include <cmath>

namespace ZKVideoEngine {
namespace Core {

namespace {

const char kName[] = "VE_Super_Pattern";
const float kRadians = 0.017453292f;

// Maps layer pixels with y down to clip space: for a 200 x 100 viewport, (0, 0) becomes (-1, 1)
// and (200, 100) becomes (1, -1). Column, row and origin are equal on the six vertices of a tile,
// so interpolation hands them on unchanged.
const char kVertex[] = R"(attribute vec2 position;
attribute vec4 inCoords;
uniform vec2 viewPort;
varying vec2 vGrid;
varying vec2 vOrigin;
void main() {
    vGrid = inCoords.xy;
    vOrigin = inCoords.zw;
    gl_Position = vec4((position.x - viewPort.x * 0.5) / (viewPort.x * 0.5), (viewPort.y * 0.5 - position.y) / (viewPort.y * 0.5), 0.0, 1.0);
})";

// Layer pixels with y down; the slots pick the tile mapping, the shape, the
// affect and the clipping.
const char kFragment[] = R"(varying vec2 vGrid;
varying vec2 vOrigin;
uniform sampler2D videoTexture;
uniform lowp float flip;
uniform vec2 viewPort;
uniform vec4 contentColor;
uniform vec2 textureSize;
uniform float edgeSize;
uniform vec2 shapeSize;
uniform vec2 gridSpace;
uniform vec2 mirror;
uniform float dissolveTransitionPercent;
uniform float dissolveFeather;
uniform float linearTransitionAngle;
uniform vec2 linearTransitionStartPoint;
uniform vec4 linearTransitionCorner;
uniform float affectRandomSeed;
uniform vec2 offsetTrans;
uniform float offsetRandom;
uniform float offsetDirection;
uniform float offsetRandomSeed;
uniform float opacity;
uniform float opacityRandom;
uniform float opacityRandomSeed;
uniform float scale;
uniform float scaleRandom;
uniform float scaleRandomSeed;
uniform float rotation;
uniform float rotationRandom;
uniform float rotationRandomSeed;
const float PI = 3.14159265;
float nrand(vec2 n) { return fract(sin(dot(n, vec2(12.9898, 78.233))) * 43758.5453); }
float affectRand(vec2 c) { return nrand(c + 0.07 * fract(0.12 * affectRandomSeed)); }
float srand(vec2 c, float s) { return nrand(c + 0.07 * fract(3.1415 * s)); }
mat2 turn(float a) { return mat2(cos(a), -sin(a), sin(a), cos(a)); }
float lineDistance(vec2 p, vec2 a, vec2 b) {
    vec2 d = b - a;
    return abs(d.x * (a.y - p.y) - (a.x - p.x) * d.y) / max(length(d), 1e-6);
}
float inside(vec2 u) { return step(0.0, u.x) * step(0.0, u.y) * (1.0 - step(1.0, u.x)) * (1.0 - step(1.0, u.y)); }
float soft(float v, float e) { return 1.0 - smoothstep(-e, 0.0, v); }
float polygon(vec2 P, float offset, float sector, float radius, float e) {
    float a = atan(P.x, P.y) + offset;
    return soft(cos(floor(0.5 + a / sector) * sector - a) * length(P) - radius, e);
}
vec2 tileUV(vec2 q, vec2 o, vec2 g) {
    vec2 Z = max(shapeSize, vec2(1.0));
    vec2 k = max(textureSize, vec2(1.0));
    {{UV}}
}
vec4 content(vec2 uv, float e) {
    vec2 P = vec2(0.5) - uv;
    {{CONTENT}}
}
float affect(vec2 m, vec2 g) {
    float t = dissolveTransitionPercent;
    {{AFFECT}}
}
vec4 colour(vec2 uv, vec2 q, vec2 o, float e, float fade) {
    vec2 Z = max(shapeSize, vec2(1.0));
    {{COLOUR}}
}
void main() {
    vec2 p = vec2(gl_FragCoord.x, viewPort.y - gl_FragCoord.y);
    vec2 g = vGrid;
    vec2 o = vOrigin;
    vec2 Z = shapeSize;
    vec2 m = o + Z * 0.5;
    float a = affect(m, g);
    vec2 T = a * offsetTrans;
    T -= T * offsetRandom * srand(g, offsetRandomSeed);
    T.x *= srand(g * 0.298, offsetRandomSeed) >= 0.5 ? offsetDirection : 1.0;
    T.y *= srand(g * 0.531, offsetRandomSeed) >= 0.5 ? offsetDirection : 1.0;
    float r = a * rotation;
    r -= r * rotationRandom * srand(g * 3.0, rotationRandomSeed);
    float s = a * scale;
    s -= s * scaleRandom * srand(g * 3.0, scaleRandomSeed);
    s += 1.0;
    s = abs(s) < 1e-4 ? 1e-4 : s;
    vec2 q = turn(r) * (p - m - T) * (1.0 / s) + m;
    float e = edgeSize * abs(1.0 / s);
    float fade = a * opacity;
    fade -= fade * opacityRandom * srand(g * 2.0, opacityRandomSeed);
    if (mod(g.x, 2.0) == 1.0 && mirror.x == 1.0) q.x = o.x + Z.x - (q.x - o.x);
    if (mod(g.y, 2.0) == 1.0 && mirror.y == 1.0) q.y = o.y + Z.y - (q.y - o.y);
    gl_FragColor = colour(tileUV(q, o, g), q, o, e, fade);
})";

// Body of tileUV(), so the text may use q, o, g, Z and k. With a 100 x 50 tile and a 200 x 200
// picture, the default takes the smaller factor 0.25 and shows a centred 50 x 50 picture with
// bars, while mode 2 takes 0.5 and covers the tile with 100 x 100.
const char* uvText(int fit) {
    switch (fit) {
    case 2: return "float f = max(Z.x / k.x, Z.y / k.y); return (q - (o + (Z - k * f) * 0.5)) / (k * f);";
    case 3: return "return (q - o) / Z;";
    // One picture spans the whole layer. Subtracting the gaps before each tile keeps the picture
    // continuous from tile to tile.
    case 4: return "return (q - g * gridSpace) / max(viewPort, vec2(1.0));";
    default: return "float f = min(Z.x / k.x, Z.y / k.y); return (q - (o + (Z - k * f) * 0.5)) / (k * f);";
    }
}

// Body of content(). P runs from the point to the tile centre in units of the tile, and e is the
// width of the soft edge. The shapes are distance tests that are negative inside, turned into
// alpha by soft(); the colour comes from contentColor, except for shape 11.
const char* contentText(int shape) {
    switch (shape) {
    // A ring: the max() of the two terms is negative only between radius 0.3 and radius 0.5.
    case 2: return "return vec4(contentColor.rgb, soft(max(length(P) - 0.5, -(length(P) - 0.3)), e));";
    case 3:
        return "vec2 st = (vec2(1.0) - 2.0 * uv) * 0.6;"
               " st.y = -0.1 - 1.2 * st.y + abs(st.x) * (1.0 - abs(st.x));"
               " return vec4(contentColor.rgb, smoothstep(-e, 0.0, 0.5 - length(st)));";
    // max(abs(x - 0.3), abs(x + 0.3)) equals abs(x) + 0.3. The test therefore keeps points whose
    // smaller coordinate is at most 0.1 and whose larger one is at most 0.4, a plus sign; the
    // factor 0.70710678 turns it by 45 degrees into an X.
    case 4:
        return "float x = 0.70710678 * (P.x - P.y); float y = 0.70710678 * (P.x + P.y);"
               " return vec4(contentColor.rgb, soft(max(min(max(abs(x - 0.3), abs(x + 0.3)), max(abs(y - 0.3), abs(y + 0.3))),"
               " max(abs(x), abs(y))) - 0.4, e));";
    // polygon() measures to the nearest side, so the sector sets the number of sides and the
    // radius is the distance from the centre to a side: three sides here, six and eight in shapes
    // 7 and 8.
    case 5: return "return vec4(contentColor.rgb, polygon(P, PI / 3.0, 2.0 * PI / 3.0, 0.25, e));";
    case 6:
        return "float d = max(max(-uv.x, uv.x - 1.0), max(-uv.y, uv.y - 1.0));"
               " return vec4(contentColor.rgb, soft(d, e));";
    case 7: return "return vec4(contentColor.rgb, polygon(P, PI / 6.0, PI / 3.0, 0.4, e));";
    case 8: return "return vec4(contentColor.rgb, polygon(P, PI / 8.0, PI / 4.0, 0.4, e));";
    // A T upside down. The bar is where x lies within 0.1 of 0.2, the stem where abs(y) is at most
    // 0.1, and both are cut to a square reaching 0.3 from the centre.
    case 9:
        return "float x = -P.y; float y = P.x;"
               " return vec4(contentColor.rgb, soft(max(min(max(abs(x), abs(x - 0.4)), max(abs(y - 0.2), abs(y + 0.2))),"
               " max(abs(x), abs(y))) - 0.3, e));";
    // A square with one quadrant cut away, turned by 45 degrees: a chevron pointing right in a
    // tile that is not mirrored.
    case 10:
        return "float x = 0.70710678 * (P.x - P.y); float y = 0.70710678 * (P.x + P.y);"
               " return vec4(contentColor.rgb, soft(max(max(abs(x), abs(y)) - 0.3, -(max(abs(x - 0.3), abs(y - 0.3)) - 0.3)), e));";
    // Handles both row orders without a branch: flip 1 gives 1 - uv.y, and flip -1 gives -(1 -
    // uv.y) + 1, which is uv.y.
    case 11: return "return texture2D(videoTexture, vec2(uv.x, (1.0 - uv.y) * sign(flip) + step(flip, 0.0)));";
    default: return "return vec4(contentColor.rgb, 1.0 - smoothstep(0.5 - e, 0.5, length(uv - 0.5)));";
    }
}

// Body of affect(), which returns how far the transition has reached a tile, 0 to 1. In the wipe
// the feather F is added to the length D, so that the ramp can leave the layer: with D 300 and F
// 100 the far side lies at 0.75 and the ramp is 0.25 wide, so at t = 1 that side is just fully
// reached. In the random case t = 0 picks no tile and t = 1 picks them all.
const char* affectText(int transition) {
    if (transition == 1)
        return "vec2 on = turn(-linearTransitionAngle) * vec2(0.0, 1.0);"
               " float D = lineDistance(linearTransitionCorner.xy, vec2(0.0), on) + lineDistance(linearTransitionCorner.zw, vec2(0.0), on);"
               " float F = dissolveFeather;"
               " float l = lineDistance(m, linearTransitionStartPoint, linearTransitionStartPoint + on) / max(D + F, 1e-6);"
               " float edge = max(F / max(D + F, 1e-6), 1e-5);"
               " return 1.0 - smoothstep(t - edge, t, l);";
    // Drawn per tile, so a preview picks the tiles the full picture picks.
    return "return affectRand(g) < t ? 1.0 : 0.0;";
}

// Body of colour(). Clipping makes the pixel transparent outside the picture or outside the tile;
// without it, mod() repeats the picture instead. A fade of 1 makes the pixel fully transparent
// either way.
const char* colourText(bool clip) {
    if (clip) return "vec4 c = content(uv, e); c.a *= inside(uv) * inside((q - o) / Z) * (1.0 - fade); return c;";
    return "vec2 u = mod(uv, 1.0); vec4 c = content(u, e); c.a *= inside(u) * (1.0 - fade); return c;";
}

// Indices of the settings, in the order of the members they feed.
const int kIndices[] = {1, 2, 3, 4, 5, 6, 7, 8, 10, 11, 12, 13, 14, 16, 17, 18, 19,
                        20, 23, 24, 25, 28, 29, 30, 33, 34, 35, 39, 40, 43, 44, 45, 46};

} // namespace

void CalculatePatternLineTransitionCorner(GLShader* shader, float angleDegrees, const Vec2i& size,
                                          const std::string& startName, const std::string& cornerName) {
    // Outside 0 .. 360 the start point used to stay unset: wrapped, as the mosaic does.
    CalculateLineTransitionCorner(shader, angleDegrees, size, startName, cornerName);
}

SuperPattern::SuperPattern(RenderLayer* layer) : GeneralEffectBase(layer) {}

// The parameters are bound again, so that mParams is filled from this object's own lookup.
// mProgram and mVertexBuffer are not carried over: the destructor deletes both, and a shared one
// would be deleted twice.
SuperPattern::SuperPattern(const SuperPattern& other) : GeneralEffectBase(other) {
    loadParams();
}

// The buffer is 0 until the first draw, in which case GL is not called. Otherwise a GL context has
// to be current here.
SuperPattern::~SuperPattern() {
    delete mProgram;
    if (mVertexBuffer) Driver::GL()->glDeleteBuffers(1, &mVertexBuffer);
}

// The base class has to load first, because loadParams() looks up what it has loaded.
void SuperPattern::loadFromJson(const rapidjson::Value& value, Config* config) {
    GeneralEffectBase::loadFromJson(value, config);
    loadParams();
    if (numParams() == 0) androidLogW("Effect %s: no parameters; the pattern keeps its defaults", kName);
}

void SuperPattern::loadParams() {
    // Emptied first, so that a second load leaves neither duplicates nor pointers from the earlier
    // one.
    mParams.clear();
    for (int index : kIndices) mParams.push_back({index, paramForIndex(index)});
}

// The indices have gaps, hence a search instead of direct indexing. An index missing from kIndices
// yields null even if the template sets it, so a parameter newly read in prepareForFrame() has to
// be added there too.
GeneralEffectParam1* SuperPattern::param(int index) const {
    for (const Binding& b : mParams)
        if (b.index == index) return b.param;
    return nullptr;
}

void SuperPattern::prepareForFrame(const TimeUnit& time) {
    const long f = static_cast<long>(time.frame(false));
    using P = GeneralEffectParam1;
    // A missing parameter keeps the member's default.
    // Counts, shape and fit mode are read as given and clamped into their
    // own members, so the next frame compares with what the template said.
    bool given = P::LoadParamValueForFrame(param(1), f, &mGiven.columns, false);
    // |= runs its right side even when `given` is already true; a short-circuit || would skip
    // reading the remaining parameters.
    given |= P::LoadParamValueForFrame(param(2), f, &mGiven.rows, false);
    given |= P::LoadParamValueForFrame(param(3), f, &mGiven.shape, false);
    P::LoadParamValueForFrame(param(4), f, &mContentColor);
    P::LoadParamValueForFrame(param(5), f, &mPatternLayer);
    given |= P::LoadParamValueForFrame(param(6), f, &mGiven.fit, false);
    P::LoadParamValueForFrame(param(7), f, &mClipToTile);
    P::LoadParamValueForFrame(param(8), f, &mMirrorMode, false);
    const bool transition = P::LoadParamValueForFrame(param(10), f, &mTransition, false);
    P::LoadParamValueForFrame(param(11), f, &mWipeAngle, false);
    P::LoadParamValueForFrame(param(12), f, &mProgress, false);
    P::LoadParamValueForFrame(param(13), f, &mFeather, false);
    P::LoadParamValueForFrame(param(14), f, &mAffectSeed, false);
    P::LoadParamValueForFrame(param(16), f, &mOffsetX, false);
    P::LoadParamValueForFrame(param(17), f, &mOffsetY, false);
    P::LoadParamValueForFrame(param(18), f, &mOffsetRandom, false);
    P::LoadParamValueForFrame(param(19), f, &mOffsetFlip);
    P::LoadParamValueForFrame(param(20), f, &mOffsetSeed, false);
    P::LoadParamValueForFrame(param(23), f, &mRotation, false);
    P::LoadParamValueForFrame(param(24), f, &mRotationRandom, false);
    P::LoadParamValueForFrame(param(25), f, &mRotationSeed, false);
    P::LoadParamValueForFrame(param(28), f, &mScale, false);
    P::LoadParamValueForFrame(param(29), f, &mScaleRandom, false);
    P::LoadParamValueForFrame(param(30), f, &mScaleSeed, false);
    P::LoadParamValueForFrame(param(33), f, &mOpacity, false);
    P::LoadParamValueForFrame(param(34), f, &mOpacityRandom, false);
    P::LoadParamValueForFrame(param(35), f, &mOpacitySeed, false);
    P::LoadParamValueForFrame(param(39), f, &mShiftAxis, false);
    P::LoadParamValueForFrame(param(40), f, &mShift, false);
    P::LoadParamValueForFrame(param(43), f, &mColumnOrder, false);
    P::LoadParamValueForFrame(param(44), f, &mRowOrder, false);
    P::LoadParamValueForFrame(param(45), f, &mSpacingX, false);
    P::LoadParamValueForFrame(param(46), f, &mSpacingY, false);
    // Counts drive the tile list: kept within 0 .. kMaxSide. Shapes and fit
    // modes without a program piece draw circles, fitted.
    const Given& g = mGiven;
    const bool shapeKnown = g.shape >= 1 && g.shape <= 11, fitKnown = g.fit >= 1 && g.fit <= 4;
    // Tied to `given`, so that a bad value does not write a log line on each frame.
    if (given && (g.columns < 0 || g.columns > kMaxSide || g.rows < 0 || g.rows > kMaxSide || !shapeKnown || !fitKnown))
        androidLogW("Effect %s: %d x %d tiles, shape %d or fit mode %d out of range; clamped", kName, g.columns, g.rows,
                    g.shape, g.fit);
    // Zero stays allowed: it gives an empty grid, and drawSelf() then draws no tiles.
    mColumns = std::min(std::max(g.columns, 0), kMaxSide);
    mRows = std::min(std::max(g.rows, 0), kMaxSide);
    mShape = shapeKnown ? g.shape : 1;
    mFitMode = fitKnown ? g.fit : 1;
    // Only fit mode 4 can go unclipped; modes 1 to 3 place the picture in a tile and are clipped
    // whatever the parameter says.
    const bool clip = mClipToTile || mFitMode != 4;
    // The flag is only raised here and lowered by buildShader(), so a change survives a frame that
    // is prepared but not drawn.
    if (transition || clip != mBuiltClip || mShape != mBuiltShape || mFitMode != mBuiltFit ||
        mTransition != mBuiltTransition)
        mRebuild = true;
    // Recorded here and not in buildShader() like the other three, because fragmentText() reads
    // the clip choice from mBuiltClip.
    mBuiltClip = clip;
    // Preview sizes go into members of their own. The unscaled ones keep the template's value, so
    // scaling cannot pile up over frames.
    mScaledOffsetX = EffectFrame::scaled(*this, mOffsetX), mScaledOffsetY = EffectFrame::scaled(*this, mOffsetY);
    mScaledShift = EffectFrame::scaled(*this, mShift);
    mScaledSpacingX = EffectFrame::scaled(*this, mSpacingX), mScaledSpacingY = EffectFrame::scaled(*this, mSpacingY);
    RenderEffect::prepareForFrame(time);
}

// Reads the layer id for the requested time into a local, so mPatternLayer keeps the value of the
// prepared frame. The parent itself is left out, and the type bit is tested before the cast, which
// does no check of its own.
void SuperPattern::generateSourceTime(const TimeUnit& time, std::map<std::string, std::vector<double>>& times) {
    std::string id = mPatternLayer;
    GeneralEffectParam1::LoadParamValueForFrame(param(5), static_cast<long>(time.frame(false)), &id);
    RenderLayer* layer = getLayerFromParam(id, time);
    if (layer && layer != parent() && (layer->layerType() & RenderLayer::kTypeAV))
        static_cast<RenderAVLayer*>(layer)->generateSourceTime(time, times);
}

// Whole pixels, rounded down: 1000 pixels in 3 columns give 333. A count of 0 gives 0 and avoids
// the division.
Vec2i SuperPattern::shapeSize(const Vec2i& V) const {
    return Vec2i(mColumns > 0 ? V.x / mColumns : 0, mRows > 0 ? V.y / mRows : 0);
}

// Modes 1 to 4 give (0, 0), (1, 0), (0, 1) and (1, 1). In the shader a 1 flips the odd columns or
// the odd rows.
Vec2 SuperPattern::mirrorVector() const {
    return Vec2(static_cast<float>((mMirrorMode - 1) % 2 != 0 ? 1 : 0), mMirrorMode < 3 ? 0.0f : 1.0f);
}

// Two triangles, six floats a vertex: position, column and row, tile origin. drawSelf() describes
// this same layout to GL with a stride of 24 bytes, so the two have to change together.
void SuperPattern::InitRectData(RectData& tile, const Vec2& o, float w, float h, int column, int row) {
    const Vec2 corners[6] = {o, o + Vec2(0, h), o + Vec2(w, h), o + Vec2(w, h), o + Vec2(w, 0), o};
    for (int i = 0; i < 6; ++i) {
        float* v = tile.vertices + 6 * i;
        v[0] = corners[i].x, v[1] = corners[i].y, v[2] = static_cast<float>(column), v[3] = static_cast<float>(row);
        v[4] = o.x, v[5] = o.y;
    }
}

void SuperPattern::CreateRectData(std::vector<RectData>& list, const Vec2& P, const Vec2& S, const Vec2& A, int column,
                                  int row, float width, float height) {
    // Odd rows take the x part of the shift and odd columns the y part; buildGrid() sets one of
    // the two to 0.
    Vec2 Q = P + Vec2(S.x * static_cast<float>(row % 2), S.y * static_cast<float>(column % 2));
    // A tile pushed wholly out of the area comes back on the other side.
    if ((Q.x >= A.x || Q.y >= A.y || Q.x + width <= 0 || Q.y + height <= 0) && A.x > 0 && A.y > 0) {
        // With an area 330 wide, x = 350 becomes 20, and a tile 100 wide at -120 becomes 210.
        // fmod() keeps the sign, hence the additions. The test above also keeps the divisors
        // positive, which strongly negative spacing could otherwise break.
        Q.x = std::fmod(Q.x, A.x);
        Q.y = std::fmod(Q.y, A.y);
        if (Q.x < 0) Q.x += A.x;
        if (Q.y < 0) Q.y += A.y;
    }
    RectData tile;
    // A wrapped tile keeps its own column and row, so its random draws and its mirroring do not
    // change when it jumps to the other side.
    InitRectData(tile, Q, width, height, column, row);
    list.push_back(tile);
}

// Lays the tiles out anew on each draw, from the scaled spacing and shift that prepareForFrame()
// left behind.
void SuperPattern::buildGrid(const Vec2i& V) {
    mTiles.clear();
    const int C = mColumns, R = mRows;
    if (C <= 0 || R <= 0) return;
    mTiles.reserve(static_cast<size_t>(C) * R);
    // Divided as floats, so the tiles fill the layer without a remainder: 1000 pixels in 3 columns
    // give 333.33 each.
    const float w = static_cast<float>(V.x) / C, h = static_cast<float>(V.y) / R;
    const float gx = mScaledSpacingX, gy = mScaledSpacingY;
    const Vec2 S = mShiftAxis == 1 ? Vec2(mScaledShift, 0) : Vec2(0, mScaledShift);
    // The period for wrapping, which includes a gap after the last tile. For a 300 pixel layer
    // with 3 columns and gaps of 10 the pitch is 110 and the area 330, so a wrapped tile lands in
    // step with the others.
    const Vec2 A(static_cast<float>(V.x) + gx * C, static_cast<float>(V.y) + gy * R);
    for (int jj = 0; jj < R; ++jj) {
        // The order settings change the sequence in the list, not the places: with 3 rows, order 1
        // lists rows 2, 1, 0. Later tiles are drawn later, which shows where negative spacing
        // makes them overlap.
        const int j = mRowOrder == 1 ? R - 1 - jj : jj;
        for (int ii = 0; ii < C; ++ii) {
            const int i = mColumnOrder == 1 ? C - 1 - ii : ii;
            CreateRectData(mTiles, Vec2(i * (w + gx), j * (h + gy)), S, A, i, j, w, h);
        }
    }
}

// Relies on prepareForFrame() having clamped shape and fit mode and set mBuiltClip.
std::string SuperPattern::fragmentText() const {
    return ShaderTemplate::fill(kFragment, {{"UV", uvText(mFitMode)},
                                            {"CONTENT", contentText(mShape)},
                                            {"AFFECT", affectText(mTransition)},
                                            {"COLOUR", colourText(mBuiltClip)}});
}

// Compiling is costly, so the program is kept until mRebuild is raised. The first draw finds no
// program and builds one regardless.
void SuperPattern::buildShader() {
    if (mProgram && !mRebuild) return;
    delete mProgram;
    const std::string fragment = fragmentText();
    // The text is captured by value, so it lives as long as the lambda does and not just until
    // this method returns.
    mProgram = new PassProgram([fragment] { return ShaderSource{kVertex, fragment}; });
    // Records what the text was made from, for prepareForFrame() to compare with.
    mBuiltShape = mShape, mBuiltFit = mFitMode, mBuiltTransition = mTransition;
    mRebuild = false;
}

void SuperPattern::drawSelf(GLTexture texture, const TimeUnit& time) {
    RenderLayer* layer = parent();
    if (texture.id == 0 || !layer) return;
    OpenGLSuite* gl = Driver::GL();
    if (mVertexBuffer == 0) gl->glGenBuffers(1, &mVertexBuffer);
    // Stand in when there is no source layer to show; the drawn shapes do not sample the picture.
    GLTexture picture = manager() ? manager()->defaultTexture() : GLTexture();
    Vec2 textureSize(100, 100);
    if (mShape == 11 && !mPatternLayer.empty() && !isStandalone()) {
        RenderLayer* source = getLayerFromParam(mPatternLayer, time);
        if (source && (source->layerType() & RenderLayer::kTypeAV)) {
            RenderAVLayer* av = static_cast<RenderAVLayer*>(source);
            textureSize = Vec2(static_cast<float>(av->width(true)), static_cast<float>(av->height(true)));
            // An adjustment layer that names itself shows the picture handed to this effect, not a
            // source texture of its own.
            if (source == layer && layer->isAdjustmentLayer()) {
                picture = texture;
            } else {
                // The source layer is brought to this time before its texture is fetched, or the
                // texture could belong to another frame.
                av->prepareForFrame(time);
                picture = av->getPureSourceTexture();
            }
        }
    }
    Vec2i V = layer->layerSizeExtendData().size;
    if (manager()) V = manager()->getSettings()->convertByResolutionRatio(V);
    buildGrid(V);
    buildShader();
    const Vec2i Z = shapeSize(V);
    // About one pixel in uv units, for the soft edges. In fit mode 4 uv spans the layer, so 1280 x
    // 720 gives 1/720; otherwise it spans a tile, and 50 x 80 gives 0.02. The inner max() guards
    // against a size of 0.
    const float edge = mFitMode == 4 ? 1.0f / std::max(std::min(V.x, V.y), 1)
                                     : 1.0f / std::max(std::min(Z.x, Z.y), 1);
    const Vec2 mirror = mirrorVector();
    drawProgram(*mProgram, {{"videoTexture", picture.id}},
                [&](GLShader& shader) {
                    shader.setUniform1f("flip", picture.flipped ? -1.0f : 1.0f);
                    shader.setUniform2f("viewPort", static_cast<float>(V.x), static_cast<float>(V.y));
                    shader.setUniform4f("contentColor", mContentColor);
                    shader.setUniform2f("textureSize", textureSize);
                    shader.setUniform1f("edgeSize", edge);
                    shader.setUniform2f("shapeSize", static_cast<float>(Z.x), static_cast<float>(Z.y));
                    shader.setUniform2f("gridSpace", mScaledSpacingX, mScaledSpacingY);
                    shader.setUniform2f("mirror", mirror);
                    shader.setUniform1f("dissolveTransitionPercent", mProgress / 100);
                    shader.setUniform1f("dissolveFeather", EffectFrame::scaled(*this, mFeather));
                    shader.setUniform1f("linearTransitionAngle", mWipeAngle * kRadians);
                    CalculatePatternLineTransitionCorner(&shader, mWipeAngle, V, "linearTransitionStartPoint",
                                                         "linearTransitionCorner");
                    shader.setUniform1f("affectRandomSeed", static_cast<float>(mAffectSeed));
                    shader.setUniform2f("offsetTrans", mScaledOffsetX, mScaledOffsetY);
                    shader.setUniform1f("offsetRandom", mOffsetRandom / 100);
                    // With -1 the shader reverses the offset on either axis for tiles picked at
                    // random; with 1 that step has no effect.
                    shader.setUniform1f("offsetDirection", mOffsetFlip ? -1.0f : 1.0f);
                    shader.setUniform1f("offsetRandomSeed", static_cast<float>(mOffsetSeed));
                    // This is how much is taken away: 30 makes a fully reached tile 30 percent
                    // more transparent, and 100 hides it.
                    shader.setUniform1f("opacity", mOpacity / 100);
                    shader.setUniform1f("opacityRandom", mOpacityRandom / 100);
                    shader.setUniform1f("opacityRandomSeed", static_cast<float>(mOpacitySeed));
                    // Added to 1 in the shader, so 50 draws a fully reached tile at 1.5 times its
                    // size and -50 at half.
                    shader.setUniform1f("scale", mScale / 100);
                    shader.setUniform1f("scaleRandom", mScaleRandom / 100);
                    shader.setUniform1f("scaleRandomSeed", static_cast<float>(mScaleSeed));
                    shader.setUniform1f("rotation", mRotation * kRadians);
                    shader.setUniform1f("rotationRandom", mRotationRandom / 100);
                    shader.setUniform1f("rotationRandomSeed", static_cast<float>(mRotationSeed));
                },
                [&](GLShader& shader) {
                    if (mTiles.empty()) return;
                    gl->glBindBuffer(GL_ARRAY_BUFFER, mVertexBuffer);
                    // Uploaded on each draw, since buildGrid() has just made a new list. RectData
                    // must hold nothing but its 36 floats, because GL steps through the tiles at
                    // 24 bytes a vertex.
                    gl->glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(mTiles.size() * sizeof(RectData)),
                                     mTiles.data(), GL_DYNAMIC_DRAW);
                    // With a buffer bound, these pointers are byte offsets into it: the position
                    // starts at 0, and column, row and origin follow its two floats at byte 8. The
                    // binding above therefore has to come first.
                    shader.setAttribute2fv(0, nullptr, 24);
                    shader.setAttribute4fv(1, reinterpret_cast<const float*>(8), 24);
                    gl->glDrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(6 * mTiles.size()));
                });
}

} // namespace Core
} // namespace ZKVideoEngine

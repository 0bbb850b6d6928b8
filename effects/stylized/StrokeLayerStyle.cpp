#include "effects/stylized/StrokeLayerStyle.h"

#include "core/RenderSettings.h"
#include "engine/gl/GLFrameBufferManager.h"
#include "engine/gl/GLRenderDestination.h"
#include "engine/gl/Driver.h"
#include "engine/gl/GLShader.h"
#include "engine/render/BlendModes.h"
#include "engine/render/RenderAVLayer.h"
#include "engine/render/RenderComp.h"
#include "engine/render/RenderManager.h"
#include "engine/render/ShaderTemplate.h"

#include <algorithm>
#include <cmath>

#include <string>
#include <vector>

namespace ZKVideoEngine {
namespace Core {

namespace {

// The stroke reads its three textures the way they lie; only the picture
// beneath the layer may be stored the other way up ("flip").
const char kVertex[] = R"(attribute vec2 position;
attribute vec2 inCoords;
varying vec2 textureCoords;
void main() {
    gl_Position = vec4(position, 0.0, 1.0);
    textureCoords = inCoords;
})";

// The ring pass draws the tiles the reach map leaves open, and only them:
// one point a tile, of the tile's size, put outside the frame when the tile
// is closed. "position" is the point's centre in pixels (moved inwards for
// a tile the frame's edge cuts, so that its centre stays in the frame; the
// pixels it then draws again are drawn the same), "inCoords" the tile's
// centre in the map.
const char kTileVertex[] = R"(attribute vec2 position;
attribute vec2 inCoords;
uniform sampler2D reachTexture;
uniform vec2 iResolution;
uniform float asksAbove;
uniform float asksUnder;
varying vec2 textureCoords;
void main() {
    vec4 m = texture2DLod(reachTexture, inCoords, 0.0);
    bool open = (asksAbove > 0.5 && m.b > 0.0 && m.r > 0.0) || (asksUnder > 0.5 && m.a > 0.0 && m.g > 0.0);
    textureCoords = vec2(0.0);
    gl_PointSize = {{TILE}}.0;
    gl_Position = open ? vec4(position / iResolution * 2.0 - 1.0, 0.0, 1.0) : vec4(2.0, 2.0, 0.0, 1.0);
})";

// Without NO_RING a pixel reads the ring where its own alpha leaves the
// answer open; with it, the answer is taken as settled (the reach map shows
// where it is, and the ring pass draws the rest again).
const char kFragment[] = R"({{DEFINES}}
varying vec2 textureCoords;
uniform sampler2D layerResultTexture;
uniform sampler2D layerPreviousTexture;
uniform sampler2D previousTexture;
uniform vec4 color;
uniform float hasPrevious;
uniform float WIDTH;
uniform vec2 iResolution;
uniform int strokePosition;
uniform lowp float flip;
{{BLEND_DEFINE}}
{{INPUT_FILTER}}
void main() {
#if defined(POINTS)
    vec2 t = gl_FragCoord.xy / iResolution;
#else
    vec2 t = textureCoords;
#endif
    vec4 c = texture2D(layerResultTexture, t);
    float w = WIDTH;
    if (strokePosition == 3) w *= 0.5;
    float minA = c.a;
    float maxA = c.a;
    // Only two thresholds of the ring's alphas are asked: whether any is
    // above 0 (outside and centre strokes, decided by this pixel unless it
    // is transparent) and whether any is under 0.99 (inside and centre,
    // decided unless it is whole). The ring is read only where they are
    // open, and no further than until they are settled.
    bool wantMax = c.a <= 0.0 && (strokePosition == 1 || strokePosition == 3);
    bool wantMin = c.a >= 0.99 && (strokePosition == 2 || strokePosition == 3);
    vec4 p = texture2D(previousTexture, t);
#ifdef HAS_INPUT_FILTER
    p = inputFilter(p);
#endif
#if !defined(NO_RING)
    if (wantMax || wantMin) {
        for (int i = 0; i < 32; ++i) {
            float angle = float(i) * 6.2831852 / 32.0;
            vec2 q = clamp((t * iResolution + w * vec2(cos(angle), sin(angle))) / iResolution, 0.0, 1.0);
            float a = texture2D(layerResultTexture, q).a;
            minA = min(minA, a);
            maxA = max(maxA, a);
            if ((!wantMax || maxA > 0.0) && (!wantMin || minA < 0.99)) break;
        }
    }
#endif
    vec4 s = vec4(0.0);
    if (strokePosition == 3) {
        if (maxA > 0.0 && minA < 0.99) s = color;
    } else if (strokePosition == 1) {
        float fa = c.a + (1.0 - c.a) * color.a;
        // The layer's own pixel laid normally over the stroke colour.
        if (maxA > 0.0 && fa > 0.0) s = vec4((1.0 - c.a / fa) * color.rgb + (c.a / fa) * c.rgb, fa);
    } else if (strokePosition == 2) {
        if (c.a > 0.0 && minA < 0.99) s = vec4(color.rgb, c.a * color.a);
    }
    if (s.a == 0.0) {
        gl_FragColor = p;
        return;
    }
    if (hasPrevious > 0.0) {
        vec4 b = texture2D(layerPreviousTexture, vec2(t.x, t.y * sign(flip) + step(flip, 0.0)));
        gl_FragColor = vec4((1.0 - b.a) * s.rgb + b.a * {{BLEND_NAME}}(b.rgb, s.rgb), s.a);
    } else {
        gl_FragColor = s;
    }
})";

// The reach map is made in steps. The first: per 4 x 4 texels of the
// layer, red 1 when any alpha is above 0, green 1 when any is under 0.99,
// blue 1 when any is 0 and alpha 1 when any is 0.99 or more (a pixel there
// asks the ring whether any alpha is above 0 or under 0.99), each texel
// read at its centre (exactly its value); the layer may lie the other way
// up ("flipLayer").
const char kFirstStepFragment[] = R"(varying vec2 textureCoords;
uniform sampler2D texture;
uniform highp vec2 sizeFrom;
uniform highp vec2 sizeTo;
uniform lowp float flipLayer;
float alphaAt(highp vec2 texel) {
    highp vec2 at = texel / sizeFrom;
    return texture2D(texture, vec2(at.x, at.y * sign(flipLayer) + step(flipLayer, 0.0))).a;
}
void main() {
    highp vec2 first = floor(textureCoords * sizeTo) * {{BLOCK}}.0 + 0.5;
    float highest = 0.0;
    float lowest = 1.0;
    float a;
{{READS}}    gl_FragColor = vec4(highest > 0.0 ? 1.0 : 0.0, lowest < 0.99 ? 1.0 : 0.0, lowest <= 0.0 ? 1.0 : 0.0,
                        highest >= 0.99 ? 1.0 : 0.0);
})";

// The next halvings: flags of 0 or 1 read at the corner of 2 x 2 texels,
// their mean, which is above 0 exactly when one of them is set.
const char kHalvingFragment[] = R"(varying vec2 textureCoords;
uniform sampler2D texture;
uniform highp vec2 sizeFrom;
uniform highp vec2 sizeTo;
void main() {
    highp vec2 corner = (floor(textureCoords * sizeTo) * 2.0 + 1.0) / sizeFrom;
    vec4 m = texture2D(texture, corner);
    gl_FragColor = vec4(m.r > 0.0 ? 1.0 : 0.0, m.g > 0.0 ? 1.0 : 0.0, m.b > 0.0 ? 1.0 : 0.0, m.a > 0.0 ? 1.0 : 0.0);
})";

// The flags of what the ring may read (red, green) spread over {{REACH}}
// tiles along one axis, or both at once for a short reach: set when any
// tile within reach has them; what the tile's own pixels ask (blue, alpha)
// stays the tile's.
const char kSpreadFragment[] = R"(varying vec2 textureCoords;
uniform sampler2D texture;
uniform highp vec2 tileStep;
void main() {
    vec4 own = texture2D(texture, textureCoords);
    vec4 m = own;
{{TAPS}}    gl_FragColor = vec4(m.rg, own.ba);
})";

} // namespace

StrokeLayerStyle::StrokeLayerStyle(RenderAVLayer* layer)
    : RenderLayerStyle(layer, kStyleOrder), mRows("frameFX/enabled", {BlendModeNormal, 0, 0, 0, 1, 5, Outside}) {}

StrokeLayerStyle::StrokeLayerStyle(const StrokeLayerStyle& other)
    : RenderLayerStyle(other), mRows(other.mRows), mCurrent(other.mCurrent), mScaledSize(other.mScaledSize) {}

StrokeLayerStyle::~StrokeLayerStyle() {
    deleteReach();
    releaseTiles();
}

void StrokeLayerStyle::deleteReach() {
    for (GLRenderDestination*& reach : mReach) {
        delete reach;
        reach = nullptr;
    }
}

void StrokeLayerStyle::loadFromJson(const rapidjson::Value& value, Config* config) {
    mRows.load(value, config);
}

void StrokeLayerStyle::prepareForFrame(const TimeUnit& time) {
    RenderPass::prepareForFrame(time);
    if (const float* row = mRows.row(time.frame(false))) {
        mCurrent.blendMode = LayerStyleRows::blendMode(row);
        mCurrent.color.set(row[1], row[2], row[3], row[4]);
        mCurrent.size = row[5];
        // A position the stroke does not know draws no stroke; checked
        // before the cast so that no float is cast past the integers.
        mCurrent.position = row[6] >= Outside && row[6] <= Centre ? static_cast<int>(row[6]) : 0;
    }
    RenderManager* manager = mParent ? mParent->manager() : nullptr;
    mScaledSize = manager ? manager->getSettings()->convertByResolutionRatio(mCurrent.size) : mCurrent.size;
    mQuad.make(PassQuad::fullScreenFan());
    if (mCurrent.blendMode != mProgramMode) {
        mProgramMode = mCurrent.blendMode;
        for (PassProgram& program : mPrograms) program.markStale();
    }
}

ShaderSource StrokeLayerStyle::shaderSource(Part part) const {
    std::string defines = part == NoRing ? "#define NO_RING 1" : part == Ring ? "#define POINTS 1" : "";
    if (!mFilterBuilt.empty()) defines += "\n#define HAS_INPUT_FILTER 1";
    return {part == Ring ? ShaderTemplate::fill(kTileVertex, {{"TILE", std::to_string(kReachTile)}}) : kVertex,
            ShaderTemplate::fill(kFragment, {{"DEFINES", defines},
                                                      {"BLEND_DEFINE", BlendModes::GetBlendDefineStr(mProgramMode)},
                                                      {"INPUT_FILTER", mFilterBuilt},
                                                      {"BLEND_NAME", BlendModes::GetBlendName(mProgramMode)},
                                                      {"TILE", std::to_string(kReachTile)}})};
}

ShaderSource StrokeLayerStyle::firstHalvingSource() {
    // Written out: llvmpipe runs a loop of reads far slower.
    std::string reads;
    for (int j = 0; j < kFirstBlock; ++j) {
        for (int i = 0; i < kFirstBlock; ++i) {
            reads += "    a = alphaAt(first + vec2(" + std::to_string(i) + ".0, " + std::to_string(j) + ".0));\n";
            reads += "    highest = max(highest, a);\n    lowest = min(lowest, a);\n";
        }
    }
    return {ShaderTemplate::fullScreenVertex(),
            ShaderTemplate::fill(kFirstStepFragment, {{"BLOCK", std::to_string(kFirstBlock)}, {"READS", reads}})};
}

ShaderSource StrokeLayerStyle::halvingSource() {
    return {ShaderTemplate::fullScreenVertex(), kHalvingFragment};
}

ShaderSource StrokeLayerStyle::spreadSource() const {
    std::string taps;
    if (mSpreadReach <= kSpreadBoth) {
        for (int j = -mSpreadReach; j <= mSpreadReach; ++j) {
            for (int i = -mSpreadReach; i <= mSpreadReach; ++i) {
                if (i == 0 && j == 0) continue;
                taps += "    m = max(m, texture2D(texture, textureCoords + vec2(" + std::to_string(i) + ".0, " +
                        std::to_string(j) + ".0) * tileStep));\n";
            }
        }
    } else {
        for (int i = 1; i <= mSpreadReach; ++i) {
            const std::string step = std::to_string(i) + ".0 * tileStep";
            taps += "    m = max(m, max(texture2D(texture, textureCoords + " + step +
                    "), texture2D(texture, textureCoords - " + step + ")));\n";
        }
    }
    return {ShaderTemplate::fullScreenVertex(),
            ShaderTemplate::fill(kSpreadFragment, {{"REACH", std::to_string(mSpreadReach)}, {"TAPS", taps}})};
}

static_assert((StrokeLayerStyle::kFirstBlock << (StrokeLayerStyle::kHalvings - 2)) == StrokeLayerStyle::kReachTile,
              "the first step and the halvings after it make the tiles");

uint32_t StrokeLayerStyle::drawReach(int w, int h) {
    GLFrameBufferManager* buffers = mParent ? mParent->frameBufferManager() : nullptr;
    if (!buffers || w <= 0 || h <= 0) return 0;
    // Texels a ring read can touch lie within the width and one texel of the
    // pixel on each axis: from any pixel of a tile, within this many tiles.
    const float reach = std::ceil((mScaledSize * (mCurrent.position == Centre ? 0.5f : 1.0f) + 1) / kReachTile);
    if (!(reach <= kMaxReach)) return 0;
    if (static_cast<int>(reach) != mSpreadReach) {
        mSpreadReach = static_cast<int>(reach);
        mSpread.markStale();
    }
    auto push = [&](GLRenderDestination*& own, int tw, int th) {
        if (own && own->width() == tw && own->height() == th) {
            buffers->pushDestination(own);
        } else {
            delete own;
            own = buffers->pushDestination(tw, th);
        }
    };
    // Blending is off and every pass covers every pixel: no clears needed.
    int fromW = w, fromH = h;
    uint32_t from = mLayerTexture.id;
    const int steps = kHalvings - 1;
    for (int level = 0; level < steps; ++level) {
        const int by = level == 0 ? kFirstBlock : 2;
        const int toW = (fromW + by - 1) / by, toH = (fromH + by - 1) / by;
        push(mReach[level], toW, toH);
        drawQuad(level == 0 ? mFirstHalving : mHalving, mQuad, {{"texture", from}}, [&](GLShader& shader) {
            shader.setUniform1f("flip", 1.0f);
            shader.setUniform1f("flipLayer", mLayerTexture.flipped ? -1.0f : 1.0f);
            shader.setUniform2f("sizeFrom", float(fromW), float(fromH));
            shader.setUniform2f("sizeTo", float(toW), float(toH));
        });
        buffers->popDestination(false);
        from = mReach[level]->grabTextureForRead(false);
        fromW = toW;
        fromH = toH;
    }
    const int tw = fromW, th = fromH;
    GLRenderDestination*& tiles = mReach[steps - 1];
    auto spread = [&](float dx, float dy) {
        return [=](GLShader& shader) {
            shader.setUniform1f("flip", 1.0f);
            shader.setUniform2f("tileStep", dx / float(tw), dy / float(th));
        };
    };
    push(mReach[steps], tw, th);
    if (mSpreadReach <= kSpreadBoth) {
        drawQuad(mSpread, mQuad, {{"texture", tiles->grabTextureForRead(false)}}, spread(1, 1));
        buffers->popDestination(false);
        return mReach[steps]->grabTextureForRead(false);
    }
    drawQuad(mSpread, mQuad, {{"texture", tiles->grabTextureForRead(false)}}, spread(1, 0));
    buffers->popDestination(false);
    push(tiles, tw, th);
    drawQuad(mSpread, mQuad, {{"texture", mReach[steps]->grabTextureForRead(false)}}, spread(0, 1));
    buffers->popDestination(false);
    return tiles->grabTextureForRead(false);
}

void StrokeLayerStyle::drawSelf(GLTexture input, const TimeUnit&) {
    if (mLayerTexture.id == 0 || !mQuad.made()) return;
    RenderComp* comp = mParent ? mParent->parentComp() : nullptr;
    const float w = comp ? static_cast<float>(comp->width(true)) : 1.0f;
    const float h = comp ? static_cast<float>(comp->height(true)) : 1.0f;
    const GLTexture previous = mBackgroundTexture;
    RenderManager* manager = mParent ? mParent->manager() : nullptr;
    const bool whole = manager && manager->wholeFrameDrawing();
    // Whole-frame drawing reads the ring wherever the pixel leaves it open.
    const uint32_t reach =
        whole || mCurrent.position == 0 ? 0 : drawReach(static_cast<int>(w), static_cast<int>(h));
    mLastReached = reach != 0;
    int tw = static_cast<int>(w), th = static_cast<int>(h);
    for (int level = 0; level < kHalvings; ++level) {
        tw = (tw + 1) / 2;
        th = (th + 1) / 2;
    }
    if (mInputFilter.glsl != mFilterBuilt) {
        mFilterBuilt = mInputFilter.glsl;
        for (PassProgram& program : mPrograms) program.markStale();
    }
    const PassTextures textures = {{"layerResultTexture", mLayerTexture.id},
                                   {"layerPreviousTexture", previous.id},
                                   {"previousTexture", input.id},
                                   {"reachTexture", reach}};
    auto uniforms = [&](GLShader& shader) {
        shader.setUniform1f("hasPrevious", static_cast<float>(previous.id));
        shader.setUniform1f("flip", previous.flipped ? -1.0f : 1.0f);
        shader.setUniform2f("iResolution", w, h);
        shader.setUniform4f("color", mCurrent.color);
        shader.setUniform1f("WIDTH", mScaledSize);
        shader.setUniform1i("strokePosition", mCurrent.position);
        if (mInputFilter.uniforms) mInputFilter.uniforms(shader);
    };
    if (!reach) {
        drawQuad(mPrograms[All], mQuad, textures, uniforms);
        return;
    }
    // Every pixel as if its ring settled nothing, then the open tiles again
    // with the ring.
    drawQuad(mPrograms[NoRing], mQuad, textures, uniforms);
    makeTiles(static_cast<int>(w), static_cast<int>(h), tw, th);
    drawProgram(mPrograms[Ring], textures,
                [&](GLShader& shader) {
                    uniforms(shader);
                    shader.setUniform1f("asksAbove", mCurrent.position == Outside || mCurrent.position == Centre ? 1.0f : 0.0f);
                    shader.setUniform1f("asksUnder", mCurrent.position == Inside || mCurrent.position == Centre ? 1.0f : 0.0f);
                },
                [&](GLShader& shader) {
                    OpenGLSuite* gl = Driver::GL();
                    gl->glBindBuffer(GL_ARRAY_BUFFER, mTileBuffer);
                    shader.setAttribute2fv(0, nullptr, 16);
                    shader.setAttribute2fv(1, reinterpret_cast<const float*>(8), 16);
                    gl->glDrawArrays(GL_POINTS, 0, mTileCount[0] * mTileCount[1]);
                });
}

void StrokeLayerStyle::makeTiles(int w, int h, int tw, int th) {
    if (mTileBuffer && mTileCount[0] == tw && mTileCount[1] == th && mTileFrame[0] == w && mTileFrame[1] == h) return;
    releaseTiles();
    std::vector<float> vertices;
    vertices.reserve(static_cast<size_t>(tw) * th * 4);
    const float half = kReachTile / 2.0f;
    for (int y = 0; y < th; ++y) {
        for (int x = 0; x < tw; ++x) {
            vertices.push_back(std::max(std::min(x * kReachTile + half, w - half), half));
            vertices.push_back(std::max(std::min(y * kReachTile + half, h - half), half));
            vertices.push_back((x + 0.5f) / tw);
            vertices.push_back((y + 0.5f) / th);
        }
    }
    OpenGLSuite* gl = Driver::GL();
    gl->glGenBuffers(1, &mTileBuffer);
    gl->glBindBuffer(GL_ARRAY_BUFFER, mTileBuffer);
    gl->glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vertices.size() * sizeof(float)), vertices.data(),
                     GL_STATIC_DRAW);
    gl->glBindBuffer(GL_ARRAY_BUFFER, 0);
    mTileCount[0] = tw;
    mTileCount[1] = th;
    mTileFrame[0] = w;
    mTileFrame[1] = h;
}

void StrokeLayerStyle::releaseTiles() {
    if (mTileBuffer) Driver::GL()->glDeleteBuffers(1, &mTileBuffer);
    mTileBuffer = 0;
    mTileCount[0] = mTileCount[1] = 0;
}

void StrokeLayerStyle::unprepare() {
    RenderPass::unprepare();
    for (PassProgram& program : mPrograms) program.release();
    releaseTiles();
    mFirstHalving.release();
    mHalving.release();
    mSpread.release();
    mQuad.release();
    deleteReach();
}

} // namespace Core
} // namespace ZKVideoEngine

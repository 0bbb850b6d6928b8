/*
 * Repeats the layer's picture as a grid of tiles and resizes the layer's area to hold the result.
 * willExtendLayerSize does the per-frame work: it turns the frame's row into mCurrent and reports
 * the new size and offset through the layer's extend data. prepareForFrame calls it before the
 * draw, and setUniforms then combines mCurrent with that extend data. Sizes stay in full-size
 * pixels until setUniforms converts them to the render resolution.
 */
#include "effects/basic/MotionTileEffect.h"

#include "core/Affine.h"
#include "core/Json.h"
#include "core/Log.h"
#include "core/RenderSettings.h"
#include "effects/basic/EffectFrame.h"
#include "engine/gl/GLShader.h"
#include "engine/render/LayerSizeExtendData.h"
#include "engine/render/RenderLayer.h"
#include "engine/render/RenderManager.h"

#include <algorithm>
#include <cmath>

namespace ZKVideoEngine {
namespace Core {

namespace {

// Output pixels with y down; the tile holding the centre is (0, 0). Oddness
// is mod(index, 2) != 0 so negative odd tiles count as odd too.
const char kFragment[] = R"(uniform sampler2D texture;
uniform lowp float flip;
uniform vec2 origin;
uniform vec2 sourceSize;
uniform float affine[6];
uniform vec2 center;
uniform vec2 viewPort;
uniform vec2 tileSize;
uniform float offsetPhase;
uniform float direction;
uniform float isMirror;
bool odd(float i) { return mod(i, 2.0) != 0.0; }
void main() {
    vec2 pixel = vec2(gl_FragCoord.x, viewPort.y - gl_FragCoord.y);
    vec2 e = pixel - origin - center + tileSize * 0.5;
    vec2 grid = sign(e) * (floor(abs(e) / tileSize) + step(e, vec2(0.0)));
    vec2 p = pixel - origin;
    vec2 q = vec2(affine[0] * p.x + affine[1] * p.y + affine[2], affine[3] * p.x + affine[4] * p.y + affine[5]);
    q = mod(q, sourceSize) / sourceSize;
    q.y = 1.0 - q.y;
    if (direction > 0.5) {
        if (odd(grid.y)) q.x = mod(q.x - offsetPhase + 2.0, 2.0);
        if (isMirror > 0.5) {
            if (odd(grid.y)) q.y = 1.0 - q.y;
            if (!odd(grid.x) && mod(q.x, 2.0) > 1.0) q.x = 1.0 - mod(q.x, 1.0);
            if (odd(grid.x) && mod(q.x, 2.0) < 1.0) q.x = 1.0 - mod(q.x, 1.0);
        }
    } else {
        if (odd(grid.x)) q.y = q.y + offsetPhase;
        if (isMirror > 0.5) {
            if (odd(grid.x)) q.x = 1.0 - q.x;
            if (!odd(grid.y) && mod(q.y, 2.0) > 1.0) q.y = 1.0 - mod(q.y, 1.0);
            if (odd(grid.y) && mod(q.y, 2.0) < 1.0) q.y = 1.0 - mod(q.y, 1.0);
        }
    }
    q = mod(q, 1.0);
    gl_FragColor = texture2D(texture, vec2(q.x, q.y * sign(flip) + step(flip, 0.0)));
})";

// Tiles and outputs below 1 % would divide by (nearly) zero or leave no
// picture; outputs past 1000 % are bounded again by kMaxOutputSide.
std::vector<EffectValue> rowValues() {
    // The order is a contract with willExtendLayerSize, which reads the values by position, from
    // row[0] for the centre's x to row[8] for the shift direction.
    return {{"centre x", 0, -1e6f, 1e6f},     {"centre y", 0, -1e6f, 1e6f},     {"tile width", 100, 1, 10000},
            {"tile height", 100, 1, 10000},   {"output width", 100, 1, 1000},   {"output height", 100, 1, 1000},
            {"mirror edges", 0, -1e9f, 1e9f}, {"phase", 0, -1e9f, 1e9f},        {"horizontal shift", 0, -1e9f, 1e9f}};
}

} // namespace

MotionTileEffect::MotionTileEffect(RenderLayer* layer)
    : FullScreenEffect(layer), mRows("ADBE Tile", EffectRows::Form::Array, rowValues(), 9) {}

MotionTileEffect::~MotionTileEffect() = default;

// The phase wraps at two tiles, not one, because a mirrored pattern repeats only every second
// tile. The second fmod brings negative phases into range: -90 degrees is -0.25, plus 2 gives
// 1.75, while 810 degrees is 2.25 and wraps to 0.25.
float MotionTileEffect::offsetPhase(float phaseDegrees) {
    return static_cast<float>(std::fmod(std::fmod(phaseDegrees / 360.0, 2.0) + 2.0, 2.0));
}

void MotionTileEffect::loadFromJson(const rapidjson::Value& value, Config* config) {
    mRows.loadOrLog(Json::member(value, "data"), config, "data", "it keeps its defaults");
}

long MotionTileEffect::parameterFrame(const TimeUnit& time) const {
    return static_cast<long>(EffectFrame::sourceFrame(*this, time));
}

void MotionTileEffect::prepareForFrame(const TimeUnit& time) {
    // The returned flag is not needed here; the call matters for filling mCurrent and the extend
    // data that setUniforms reads.
    if (parent()) willExtendLayerSize(parent()->layerSizeExtendData(), parameterFrame(time));
    RenderEffect::prepareForFrame(time);
}

// Returns true only if the layer's size changes. mCurrent is filled before the layer is looked at,
// so the tiling values are up to date even when the size stays. Without a row, both mCurrent and
// data are left alone.
bool MotionTileEffect::willExtendLayerSize(LayerSizeExtendData& data, long frame) {
    const float* row = mRows.row(frame);
    if (!row) return false;
    mCurrent.tileCenter = Vec2(row[0], row[1]);
    mCurrent.tileWidth = row[2] / 100;
    mCurrent.tileHeight = row[3] / 100;
    mCurrent.outputWidth = row[4] / 100;
    mCurrent.outputHeight = row[5] / 100;
    // Read as whole numbers: any value but 0 switches on.
    mCurrent.mirrorEdges = static_cast<long long>(row[6]) != 0;
    mCurrent.phase = row[7];
    // The cast drops the fraction, so 0.5 counts as 0. Off does not mean no stagger: the shader
    // then shifts every other column by the phase instead of every other row.
    mCurrent.horizontalPhaseShift = static_cast<long long>(row[8]) != 0;
    RenderLayer* layer = parent();
    if (!layer || layer->isCollapse() || layer->isAdjustmentLayer()) return false;
    const int w = data.inputSize.x, h = data.inputSize.y;
    // The cap applies after scaling: 200 % of a side of 10000 would be 20000 and becomes 16384.
    const int newW = std::min(static_cast<int>(mCurrent.outputWidth * static_cast<float>(w)), kMaxOutputSide);
    const int newH = std::min(static_cast<int>(mCurrent.outputHeight * static_cast<float>(h)), kMaxOutputSide);
    if (newW == w && newH == h) return false;
    // Half the growth goes on each side: 1000 wide at 150 % becomes 1500 with an offset of 250.
    // Integer division keeps the offset on whole pixels, and a smaller output gives a negative
    // one.
    const Vec2 d(static_cast<float>((newW - w) / 2), static_cast<float>((newH - h) / 2));
    data.offset = data.offset + d;
    data.stepOffset = d;
    data.size = Vec2i(newW, newH);
    return true;
}

std::string MotionTileEffect::fragmentShader() const {
    return kFragment;
}

void MotionTileEffect::setUniforms(GLShader& shader, GLTexture) {
    Vec2 origin, centre = mCurrent.tileCenter;
    Vec2i source, view;
    if (RenderLayer* layer = parent()) {
        const LayerSizeExtendData& d = layer->layerSizeExtendData();
        origin = d.offset;
        source = d.inputSize;
        view = d.size;
    }
    // The four values have to be converted together, since the shader mixes them with
    // gl_FragCoord, which counts rendered pixels.
    if (RenderManager* renderer = manager()) {
        const RenderSettings* s = renderer->getSettings();
        origin = s->convertByResolutionRatio(origin);
        source = s->convertByResolutionRatio(source);
        view = s->convertByResolutionRatio(view);
        centre = s->convertByResolutionRatio(centre);
    }
    // At least 1, because the shader divides by the source size.
    const float sw = static_cast<float>(std::max(source.x, 1)), sh = static_cast<float>(std::max(source.y, 1));
    Affine a;
    // Maps an output pixel to a source pixel, with the tile centre landing on the source's middle.
    // For a source 400 wide, a tile width of 50 % and a centre at x 200, pixel 300 maps to 200 +
    // (300 - 200) * 2 = 400, which wraps to 0: a tile edge, 100 pixels from the centre.
    a.set(centre, Vec2(sw * 0.5f, sh * 0.5f), Vec2(1 / mCurrent.tileWidth, 1 / mCurrent.tileHeight), 0);
    const float affine[6] = {a.m00, a.m01, a.m02, a.m10, a.m11, a.m12};
    shader.setUniform2f("origin", origin);
    shader.setUniform2f("sourceSize", sw, sh);
    shader.setUniform1fv("affine", affine, 6);
    shader.setUniform2f("center", centre);
    shader.setUniform2f("viewPort", static_cast<float>(view.x), static_cast<float>(view.y));
    shader.setUniform2f("tileSize", mCurrent.tileWidth * sw, mCurrent.tileHeight * sh);
    shader.setUniform1f("offsetPhase", offsetPhase(mCurrent.phase));
    // The switches travel as floats, which the shader compares with 0.5.
    shader.setUniform1f("direction", mCurrent.horizontalPhaseShift ? 1.0f : 0.0f);
    shader.setUniform1f("isMirror", mCurrent.mirrorEdges ? 1.0f : 0.0f);
}

} // namespace Core
} // namespace ZKVideoEngine

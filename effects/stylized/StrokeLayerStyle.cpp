#include "effects/stylized/StrokeLayerStyle.h"

#include "core/RenderSettings.h"
#include "engine/gl/GLShader.h"
#include "engine/render/BlendModes.h"
#include "engine/render/RenderAVLayer.h"
#include "engine/render/RenderComp.h"
#include "engine/render/RenderManager.h"
#include "engine/render/ShaderTemplate.h"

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

const char kFragment[] = R"(varying vec2 textureCoords;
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
void main() {
    vec2 t = textureCoords;
    vec4 c = texture2D(layerResultTexture, t);
    vec4 p = texture2D(previousTexture, t);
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

} // namespace

StrokeLayerStyle::StrokeLayerStyle(RenderAVLayer* layer)
    : RenderLayerStyle(layer, kStyleOrder), mRows("frameFX/enabled", {BlendModeNormal, 0, 0, 0, 1, 5, Outside}) {}

StrokeLayerStyle::StrokeLayerStyle(const StrokeLayerStyle& other)
    : RenderLayerStyle(other), mRows(other.mRows), mCurrent(other.mCurrent), mScaledSize(other.mScaledSize) {}

StrokeLayerStyle::~StrokeLayerStyle() = default;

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
        mProgram.markStale();
    }
}

ShaderSource StrokeLayerStyle::shaderSource() const {
    return {kVertex, ShaderTemplate::fill(kFragment, {{"BLEND_DEFINE", BlendModes::GetBlendDefineStr(mProgramMode)},
                                                      {"BLEND_NAME", BlendModes::GetBlendName(mProgramMode)}})};
}

void StrokeLayerStyle::drawSelf(GLTexture input, const TimeUnit&) {
    if (mLayerTexture.id == 0 || !mQuad.made()) return;
    RenderComp* comp = mParent ? mParent->parentComp() : nullptr;
    const float w = comp ? static_cast<float>(comp->width(true)) : 1.0f;
    const float h = comp ? static_cast<float>(comp->height(true)) : 1.0f;
    const GLTexture previous = mBackgroundTexture;
    drawQuad(mProgram, mQuad,
             {{"layerResultTexture", mLayerTexture.id}, {"layerPreviousTexture", previous.id},
              {"previousTexture", input.id}},
             [&](GLShader& shader) {
                 shader.setUniform1f("hasPrevious", static_cast<float>(previous.id));
                 shader.setUniform1f("flip", previous.flipped ? -1.0f : 1.0f);
                 shader.setUniform2f("iResolution", w, h);
                 shader.setUniform4f("color", mCurrent.color);
                 shader.setUniform1f("WIDTH", mScaledSize);
                 shader.setUniform1i("strokePosition", mCurrent.position);
             });
}

void StrokeLayerStyle::unprepare() {
    RenderPass::unprepare();
    mProgram.release();
    mQuad.release();
}

} // namespace Core
} // namespace ZKVideoEngine

#include "effects/stylized/DirectionalBlurEffect.h"

#include "core/Json.h"
#include "core/Log.h"
#include "core/RenderSettings.h"
#include "effects/basic/EffectFrame.h"
#include "effects/basic/GaussianKernel.h"
#include "engine/gl/Driver.h"
#include "engine/gl/GLFrameBufferManager.h"
#include "engine/gl/GLRenderDestination.h"
#include "engine/gl/GLShader.h"
#include "engine/render/LayerSizeExtendData.h"
#include "engine/render/RenderLayer.h"
#include "engine/render/RenderManager.h"

#include <algorithm>
#include <cmath>

namespace ZKVideoEngine {
namespace Core {

namespace {

// tapCoords: the same place in the premultiplied copy, which has a
// transparent border of one texel on every side.
const char kVertex[] = R"(attribute vec2 position;
attribute vec2 inCoords;
uniform vec2 offset;
uniform vec2 texSize;
uniform mat4 projection;
uniform lowp float flip;
uniform vec2 tapScale;
uniform vec2 tapOrigin;
varying vec2 textureCoords;
varying vec2 tapCoords;
void main() {
    vec2 v = vec2(position.x - texSize.x * 0.5 + offset.x, texSize.y * 0.5 - position.y + offset.y);
    gl_Position = projection * vec4(v, 0.0, 1.0);
    textureCoords = vec2(inCoords.x, flip < 0.0 ? 1.0 - inCoords.y : inCoords.y);
    tapCoords = textureCoords * tapScale + tapOrigin;
})";

// The jitter of a tap depends on the exact texture coordinates, so they stay
// what they always were; the taps read the nearest texel of the bordered
// copy, whose clamped border is transparent, so a tap past the picture
// needs no test of its own.
// A sum with no alpha at all is transparent black rather than a division by
// zero.
const char kFragment[] = R"(varying vec2 textureCoords;
varying vec2 tapCoords;
uniform sampler2D texture;
uniform vec2 direction;
uniform vec2 tapScale;
uniform float blur;
float random(vec2 p) {
    return fract(sin(dot(vec3(textureCoords, 0.0) + 151.7182, vec3(p, 0.0))) * 43758.5453 + 151.7182);
}
void main() {
    vec4 colour = texture2D(texture, tapCoords);
    float total = 1.0;
    if (blur >= 1.0) {
        float stride = blur / min(16.0, blur);
        vec2 along = direction * tapScale;
        for (int k = 0; k < 16; ++k) {
            float i = 1.0 + float(k) * stride;
            if (i > blur) break;
            float t = (i + random(textureCoords + vec2(i, i)) * stride) / blur - 0.5;
            float w = 1.0 - abs(t);
            vec2 d = along * t;
            colour += (texture2D(texture, tapCoords + d) + texture2D(texture, tapCoords - d)) * w;
            total += 2.0 * w;
        }
    }
    vec4 c = colour / total;
    gl_FragColor = c.a > 0.0 ? vec4(c.rgb / c.a, c.a) : vec4(0.0);
})";

// The reference form, drawn for short smears and whole-frame drawing: every
// tap is filtered and tests that it lies inside the unbordered copy.
const char kExactVertex[] = R"(attribute vec2 position;
attribute vec2 inCoords;
uniform vec2 offset;
uniform vec2 texSize;
uniform mat4 projection;
uniform lowp float flip;
varying vec2 textureCoords;
void main() {
    vec2 v = vec2(position.x - texSize.x * 0.5 + offset.x, texSize.y * 0.5 - position.y + offset.y);
    gl_Position = projection * vec4(v, 0.0, 1.0);
    textureCoords = vec2(inCoords.x, flip < 0.0 ? 1.0 - inCoords.y : inCoords.y);
})";

const char kExactFragment[] = R"(varying vec2 textureCoords;
uniform sampler2D texture;
uniform vec2 direction;
uniform float blur;
float inside(vec2 p) {
    return step(0.0, p.x) * step(0.0, p.y) * (1.0 - step(1.0, p.x)) * (1.0 - step(1.0, p.y));
}
vec4 tap(vec2 p) {
    return texture2D(texture, p) * inside(p);
}
float random(vec2 p) {
    return fract(sin(dot(vec3(textureCoords, 0.0) + 151.7182, vec3(p, 0.0))) * 43758.5453 + 151.7182);
}
void main() {
    vec4 colour = tap(textureCoords);
    float total = 1.0;
    if (blur >= 1.0) {
        float stride = blur / min(16.0, blur);
        for (int k = 0; k < 16; ++k) {
            float i = 1.0 + float(k) * stride;
            if (i > blur) break;
            float t = (i + random(textureCoords + vec2(i, i)) * stride) / blur - 0.5;
            float w = 1.0 - abs(t);
            vec2 a = textureCoords + direction * t;
            vec2 b = textureCoords - direction * t;
            colour += (tap(a) + tap(b)) * w;
            total += 2.0 * w;
        }
    }
    vec4 c = colour / total;
    gl_FragColor = c.a > 0.0 ? vec4(c.rgb / c.a, c.a) : vec4(0.0);
})";

// The input premultiplied into a copy one texel larger on every side, the
// border transparent: the fan covers the whole copy, its coordinates
// reaching one texel past the picture on every side.
const char kBorderedVertex[] = R"(attribute vec2 position;
attribute vec2 inCoords;
uniform lowp float flip;
uniform vec2 inputSize;
varying vec2 textureCoords;
void main() {
    gl_Position = vec4(position, 0.0, 1.0);
    vec2 uv = (inCoords * (inputSize + 2.0) - 1.0) / inputSize;
    textureCoords = vec2(uv.x, flip < 0.0 ? 1.0 - uv.y : uv.y);
})";

const char kBorderedFragment[] = R"(uniform sampler2D texture;
varying vec2 textureCoords;
void main() {
    vec2 p = textureCoords;
    vec4 c = texture2D(texture, p);
    float inside = step(0.0, p.x) * step(0.0, p.y) * step(p.x, 1.0) * step(p.y, 1.0);
    gl_FragColor = vec4(c.rgb * c.a, c.a) * inside;
})";

ShaderSource premultiplySource() {
    return {GaussianKernel::flipVertexShader(), GaussianKernel::premultiplyFragment()};
}
ShaderSource borderedSource() {
    return {kBorderedVertex, kBorderedFragment};
}
ShaderSource smearSource() {
    return {kVertex, kFragment};
}
ShaderSource exactSource() {
    return {kExactVertex, kExactFragment};
}

} // namespace

DirectionalBlurEffect::DirectionalBlurEffect(RenderLayer* layer)
    : RenderEffect(layer),
      mRows("ADBE Motion Blur", EffectRows::Form::Array, {{"direction", 0, -1e6f, 1e6f}, {"length", 0, 0, kMaxLength}}, 2),
      mProgram(smearSource), mExact(exactSource), mPremultiply(premultiplySource), mBordered(borderedSource) {}

DirectionalBlurEffect::DirectionalBlurEffect(const DirectionalBlurEffect& other)
    : RenderEffect(other),
      mRows(other.mRows),
      mProgram(smearSource), mExact(exactSource), mPremultiply(premultiplySource), mBordered(borderedSource) {}

DirectionalBlurEffect::~DirectionalBlurEffect() {
    if (mVertexBuffer) Driver::GL()->glDeleteBuffers(1, &mVertexBuffer);
    delete mPremultiplied;
}

void DirectionalBlurEffect::unprepare() {
    mPremultiply.release();
    mBordered.release();
    mCopyQuad.release();
    delete mPremultiplied;
    mPremultiplied = nullptr;
    RenderEffect::unprepare();
}

GLTexture DirectionalBlurEffect::premultiplied(GLTexture texture, const Vec2i& size, bool bordered) {
    GLFrameBufferManager* buffers = parent() ? parent()->frameBufferManager() : nullptr;
    if (!buffers) return GLTexture();
    if (mPremultiplied && mPremultiplied->width() == size.x && mPremultiplied->height() == size.y) {
        buffers->pushDestination(mPremultiplied);
    } else {
        delete mPremultiplied;
        mPremultiplied = buffers->pushDestination(size.x, size.y);
    }
    // The bordered copy is read unfiltered: a tap's nearest texel is then a
    // transparent border texel exactly where the reference tests it outside.
    OpenGLSuite* gl = Driver::GL();
    const GLint filter = bordered ? GL_NEAREST : GL_LINEAR;
    gl->glBindTexture(GL_TEXTURE_2D, mPremultiplied->grabTextureForRead(false));
    gl->glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filter);
    gl->glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter);
    gl->glBindTexture(GL_TEXTURE_2D, 0);
    mCopyQuad.make(PassQuad::fullScreenFan());
    // Every pixel, the border too, is drawn with blending off: no clear needed.
    drawQuad(bordered ? mBordered : mPremultiply, mCopyQuad, {{"texture", texture.id}}, [&](GLShader& shader) {
        shader.setUniform1f("flip", EffectFrame::flipOf(texture));
        if (bordered) shader.setUniform2f("inputSize", static_cast<float>(size.x - 2), static_cast<float>(size.y - 2));
    });
    buffers->popDestination(false);
    return GLTexture(mPremultiplied->grabTextureForRead(false), false);
}

void DirectionalBlurEffect::loadFromJson(const rapidjson::Value& value, Config* config) {
    mRows.loadOrLog(Json::member(value, "data"), config, "data", "the layer is not blurred");
}

void DirectionalBlurEffect::pickRow(int64_t frame) {
    // Rows start at frame 0: earlier frames take the first.
    if (const float* row = mRows.row(std::max<int64_t>(frame, 0))) {
        mDirection = row[0];
        mLength = row[1];
    }
}

long DirectionalBlurEffect::parameterFrame(const TimeUnit& time) const {
    return static_cast<long>(EffectFrame::sourceFrame(*this, time));
}

void DirectionalBlurEffect::prepareForFrame(const TimeUnit& time) {
    // The layer grows before the destination is sized, so the smear fits.
    if (parent()) {
        willExtendLayerSize(parent()->layerSizeExtendData(), parameterFrame(time));
    } else {
        pickRow(parameterFrame(time));
    }
    RenderEffect::prepareForFrame(time);
}

bool DirectionalBlurEffect::willExtendLayerSize(LayerSizeExtendData& data, long frame) {
    // The frame's own row, so a prediction before any draw grows as drawing will.
    pickRow(frame);
    RenderLayer* layer = parent();
    if (!layer || layer->isCollapse() || layer->isAdjustmentLayer()) return false;
    const long a = std::lround(mLength);
    if (a < 1) return false;
    const Vec2i previous = data.size;
    const float fa = static_cast<float>(a);
    data.offset = data.offset + Vec2(fa, fa);
    data.stepOffset = Vec2(fa, fa);
    data.size = Vec2i(previous.x + 2 * static_cast<int>(a), previous.y + 2 * static_cast<int>(a));
    Vec2i scaled = data.size;
    if (RenderManager* renderer = manager()) scaled = renderer->getSettings()->convertByResolutionRatio(scaled);
    // Once per size, not once per frame.
    if ((scaled.x > 4096 || scaled.y > 4096) && data.size != mWarnedSize) {
        mWarnedSize = data.size;
        androidLogW("(%s extended size:[%d, %d], Origin Size:[%d, %d]).It is not recommended that the material size "
                    "exceed 4096.",
                    matchName().c_str(), data.size.x, data.size.y, previous.x, previous.y);
    }
    return true;
}

void DirectionalBlurEffect::drawSelf(GLTexture texture, const TimeUnit&) {
    RenderLayer* layer = parent();
    if (texture.id == 0 || !layer) return;
    const LayerSizeExtendData& d = layer->layerSizeExtendData();
    Vec2i T = d.inputSize, S = d.size;
    Vec2 t = d.stepOffset;
    RenderManager* renderer = manager();
    const RenderSettings* settings = renderer ? renderer->getSettings() : nullptr;
    if (settings) {
        T = settings->convertByResolutionRatio(T);
        S = settings->convertByResolutionRatio(S);
        t = settings->convertByResolutionRatio(t);
    }
    if (T.x <= 0 || T.y <= 0 || S.x <= 0 || S.y <= 0) return;
    const float length = settings ? settings->convertByResolutionRatio(mLength) : mLength;
    const float e = static_cast<float>(std::lround(length * 0.5f));
    const float tx = static_cast<float>(T.x), ty = static_cast<float>(T.y);
    const float quad[16] = {tx + e, -e,     1 + e / tx, 1 + e / ty, tx + e, ty + e, 1 + e / tx, -e / ty,
                            -e,     -e,     -e / tx,    1 + e / ty, -e,     ty + e, -e / tx,    -e / ty};
    OpenGLSuite* gl = Driver::GL();
    if (mVertexBuffer == 0) gl->glGenBuffers(1, &mVertexBuffer);
    const float theta = (mDirection - 270) * 0.017453292f;
    // A long smear reads the nearest texel of a bordered copy; a short one,
    // and whole-frame drawing, keep the reference form: filtered taps, each
    // tested for lying inside the copy.
    const bool fast = length >= kNearestBlur && !(renderer && renderer->wholeFrameDrawing());
    const Vec2i copy = fast ? fitTemporary(Vec2i(T.x + 2, T.y + 2)) : fitTemporary(T);
    if (fast && (copy.x < 3 || copy.y < 3)) return;
    const GLTexture input = premultiplied(texture, copy, fast);
    if (input.id == 0) return;
    const float innerX = static_cast<float>(copy.x - 2), innerY = static_cast<float>(copy.y - 2);
    drawProgram(fast ? mProgram : mExact, {{"texture", input.id}},
                [&](GLShader& shader) {
                    shader.setUniform2f("offset", t.x, -t.y);
                    shader.setUniformMatrix4f("projection", &mProjection.of(S), 1);
                    shader.setUniform1f("flip", 1.0f);
                    shader.setUniform2f("texSize", static_cast<float>(S.x), static_cast<float>(S.y));
                    // The preview length over the preview size, so a preview
                    // smears the same share of the picture as the full size.
                    shader.setUniform2f("direction", length * std::cos(theta) / tx, length * std::sin(theta) / ty);
                    shader.setUniform1f("blur", length);
                    if (fast) {
                        shader.setUniform2f("tapScale", innerX / (innerX + 2), innerY / (innerY + 2));
                        shader.setUniform2f("tapOrigin", 1 / (innerX + 2), 1 / (innerY + 2));
                    }
                },
                [&](GLShader& shader) {
                    gl->glBindBuffer(GL_ARRAY_BUFFER, mVertexBuffer);
                    gl->glBufferData(GL_ARRAY_BUFFER, sizeof(quad), quad, GL_DYNAMIC_DRAW);
                    shader.setAttribute2fv(0, nullptr, 16);
                    shader.setAttribute2fv(1, reinterpret_cast<const float*>(8), 16);
                    gl->glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
                });
}

} // namespace Core
} // namespace ZKVideoEngine

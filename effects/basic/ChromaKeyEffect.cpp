#include "effects/basic/ChromaKeyEffect.h"

#include "core/Log.h"
#include "effects/basic/EffectFrame.h"
#include "engine/gl/GLShader.h"
#include "engine/render/RenderLayer.h"
#include "engine/render/ShaderTemplate.h"

#include <algorithm>

namespace ZKVideoEngine {
namespace Core {

namespace {

const char kChroma[] = R"(
vec2 chromaOf(vec3 c) {
    return vec2(dot(c, vec3(-0.100644, -0.338572, 0.439216)) + 0.501961,
                dot(c, vec3(0.439216, -0.398942, -0.040274)) + 0.501961);
}
)";

const char kKeyFragment[] = R"(varying vec2 textureCoords;
uniform sampler2D texture;
uniform vec2 chroma_key;
uniform vec2 pixel_size;
uniform float similarity;
uniform float smoothness;
uniform float spill;
{{CHROMA}}
float keyDistance(vec4 c) {
    return distance(chroma_key, chromaOf(c.rgb));
}
void main() {
    vec4 c = texture2D(texture, textureCoords);
    vec2 p0 = vec2(pixel_size.x, pixel_size.y / 2.0);
    vec2 p1 = vec2(pixel_size.x / 2.0, -pixel_size.y);
    float d = (2.0 * (keyDistance(texture2D(texture, textureCoords - p0)) +
                      keyDistance(texture2D(texture, textureCoords + p0)) +
                      keyDistance(texture2D(texture, textureCoords - p1)) +
                      keyDistance(texture2D(texture, textureCoords + p1))) + keyDistance(c)) / 9.0;
    float base = d - similarity;
    float fullMask = pow(clamp(base / smoothness, 0.0, 1.0), 1.5);
    float spillValue = pow(clamp(base / spill, 0.0, 1.0), 1.5);
    float luma = dot(c.rgb, vec3(0.2126, 0.7152, 0.0722));
    gl_FragColor = vec4(clamp(luma, 0.0, 1.0) * (1.0 - spillValue) + c.rgb * spillValue, c.a * fullMask);
})";

float clampThousandths(float v) {
    return std::min(std::max(v, 1.0f), 1000.0f);
}

ShaderSource keyText() {
    return ShaderSource{ShaderTemplate::fullScreenVertex(),
                            ShaderTemplate::fill(kKeyFragment, {{"CHROMA", kChroma}})};
}

} // namespace

ChromaKeyEffect::ChromaKeyEffect(RenderLayer* layer) : GeneralEffectBase(layer), mKeyProgram(keyText) {
    setKeyColor(Color(0, 1, 0, 1));
}

ChromaKeyEffect::ChromaKeyEffect(RenderManager* renderer, bool useNewDestination)
    : GeneralEffectBase(renderer, useNewDestination), mKeyProgram(keyText) {
    setKeyColor(Color(0, 1, 0, 1));
}

ChromaKeyEffect::ChromaKeyEffect(const ChromaKeyEffect& other)
    : GeneralEffectBase(other),
      mKeyProgram(keyText),
      mKeyCbCr(other.mKeyCbCr),
      mKeyColor(other.mKeyColor),
      mSimilarity(other.mSimilarity),
      mSmoothness(other.mSmoothness),
      mSpillReduce(other.mSpillReduce),
      mEdgeThin(other.mEdgeThin),
      mEdgeFeather(other.mEdgeFeather) {
    loadParams();
}

ChromaKeyEffect::~ChromaKeyEffect() = default;

const char* ChromaKeyEffect::chromaGLSL() {
    return kChroma;
}

Vec2 ChromaKeyEffect::chromaOf(const Color& c) {
    return Vec2(-0.100644f * c.r() - 0.338572f * c.g() + 0.439216f * c.b() + 0.501961f,
                0.439216f * c.r() - 0.398942f * c.g() - 0.040274f * c.b() + 0.501961f);
}

void ChromaKeyEffect::loadParams() {
    for (int i = 0; i < 6; ++i) mLinks[i] = paramForIndex(i + 1);
}

void ChromaKeyEffect::loadFromJson(const rapidjson::Value& value, Config* config) {
    GeneralEffectBase::loadFromJson(value, config);
    loadParams();
}

void ChromaKeyEffect::setKeyColor(const Color& color) {
    mKeyColor = color;
    mKeyCbCr = chromaOf(color);
}

void ChromaKeyEffect::setSimilarity(float value) {
    mSimilarity = clampThousandths(value);
}

void ChromaKeyEffect::setSmoothness(float value) {
    mSmoothness = clampThousandths(value);
}

void ChromaKeyEffect::setSpillReduce(float value) {
    mSpillReduce = clampThousandths(value);
}

void ChromaKeyEffect::setEdgeThin(float value) {
    mEdgeThin = std::min(std::max(value, 0.0f), 10.0f);
}

void ChromaKeyEffect::setEdgeFeather(int value) {
    mEdgeFeather = static_cast<float>(std::min(std::max(value, 0), 10));
}

void ChromaKeyEffect::prepareForFrame(const TimeUnit& time) {
    const long frame = static_cast<long>(time.frame(false));
    if (mLinks[0]) {
        GeneralEffectParam1::LoadParamValueForFrame(mLinks[0], frame, &mKeyColor);
        setKeyColor(mKeyColor);
    }
    float* values[5] = {&mSimilarity, &mSmoothness, &mSpillReduce, &mEdgeThin, &mEdgeFeather};
    for (int i = 0; i < 5; ++i) GeneralEffectParam1::LoadParamValueForFrame(mLinks[i + 1], frame, values[i], false);
    // Template values go in as they are, except where the key would divide
    // by zero or the edge passes would read without bound.
    const float similarity = clampThousandths(mSimilarity);
    const float smoothness = clampThousandths(mSmoothness);
    const float spill = clampThousandths(mSpillReduce);
    const float thin = std::min(std::max(mEdgeThin, 0.0f), kMaxTemplateEdge);
    const float feather = std::min(std::max(mEdgeFeather, 0.0f), kMaxTemplateEdge);
    if (!mRangeLogged && (similarity != mSimilarity || smoothness != mSmoothness || spill != mSpillReduce ||
                          thin != mEdgeThin || feather != mEdgeFeather)) {
        androidLogW("Effect %s: key settings out of range; clamped", matchName().c_str());
        mRangeLogged = true;
    }
    mSimilarity = similarity;
    mSmoothness = smoothness;
    mSpillReduce = spill;
    mEdgeThin = thin;
    mEdgeFeather = feather;
    mFrameThin = EffectFrame::scaled(*this, mEdgeThin);
    mFrameFeather = EffectFrame::scaled(*this, mEdgeFeather);
    RenderEffect::prepareForFrame(time);
}

void ChromaKeyEffect::unprepare() {
    mEdges.unprepare();
    RenderEffect::unprepare();
}

void ChromaKeyEffect::drawSelf(GLTexture texture, const TimeUnit&) {
    if (texture.id == 0) return;
    const Vec2i size = EffectFrame::drawSize(*this);
    if (size.x <= 0 || size.y <= 0) return;
    GLFrameBufferManager* manager = parent() ? parent()->frameBufferManager() : nullptr;
    mQuad.make(PassQuad::fullScreenFan());
    // The neighbours the key averages lie a full-size pixel away, so the
    // preview keys the same edges as the export.
    const Vec2i full = EffectFrame::fullSize(*this);
    const Vec2 pixel(1.0f / std::max(full.x, 1), 1.0f / std::max(full.y, 1));
    mEdges.draw(mQuad, size, mFrameThin, mFrameFeather, manager, [&] {
        drawQuad(mKeyProgram, mQuad, {{"texture", texture.id}}, [&](GLShader& shader) {
            shader.setUniform1f("flip", EffectFrame::flipOf(texture));
            shader.setUniform2f("chroma_key", mKeyCbCr);
            shader.setUniform2f("pixel_size", pixel);
            shader.setUniform1f("similarity", mSimilarity / 1000.0f);
            shader.setUniform1f("smoothness", mSmoothness / 1000.0f);
            shader.setUniform1f("spill", mSpillReduce / 1000.0f);
        });
    });
}

} // namespace Core
} // namespace ZKVideoEngine

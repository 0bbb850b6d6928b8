/*
 * Makes pixels near a key colour transparent by comparing chroma only, and turns those close to it
 * toward grey to remove colour spill. loadParams ties six template parameters to the key colour
 * and five settings, and prepareForFrame reads, limits and scales them for the frame. drawSelf
 * then passes the key drawing as a callback to mEdges, which is also given the thinning and
 * feathering amounts. The key colour is held both as a colour and as its chroma pair, which must
 * change together.
 */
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

// Must use the same numbers as the C++ chromaOf, or key and pixels would be compared on different
// scales. The weights of each row add up to 0, so every grey lands on 0.501961 in both parts and
// brightness alone does not change the distance.
const char kChroma[] = R"(
vec2 chromaOf(vec3 c) {
    return vec2(dot(c, vec3(-0.100644, -0.338572, 0.439216)) + 0.501961,
                dot(c, vec3(0.439216, -0.398942, -0.040274)) + 0.501961);
}
)";

// The distance is a mean over four neighbours weighted 2 and the centre weighted 1, hence the
// division by 9. With similarity 0.4 and smoothness 0.1, a distance of 0.45 gives 0.5 to the power
// 1.5, so about 0.35 of the alpha stays. A distance at or below similarity gives alpha 0.
// smoothness and spill are divisors and must be above 0.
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

ShaderSource keyText() {
    return ShaderSource{ShaderTemplate::fullScreenVertex(),
                            ShaderTemplate::fill(kKeyFragment, {{"CHROMA", kChroma}})};
}

} // namespace

ChromaKeyEffect::ChromaKeyEffect(RenderLayer* layer) : GeneralEffectBase(layer), mKeyProgram(keyText) {
    // Goes through the setter so that the chroma pair matches the default green from the start.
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
      mSettings(other.mSettings) {
    // The links are looked up on this object and not taken from the other one, so the copy follows
    // its own parameters.
    loadParams();
}

ChromaKeyEffect::~ChromaKeyEffect() = default;

const char* ChromaKeyEffect::chromaGLSL() {
    return kChroma;
}

// Pure green gives about (0.163, 0.103).
Vec2 ChromaKeyEffect::chromaOf(const Color& c) {
    return Vec2(-0.100644f * c.r() - 0.338572f * c.g() + 0.439216f * c.b() + 0.501961f,
                0.439216f * c.r() - 0.398942f * c.g() - 0.040274f * c.b() + 0.501961f);
}

void ChromaKeyEffect::loadParams() {
    // Parameters count from 1 and links from 0: link 0 is the key colour, links 1 to 5 the
    // settings in the order prepareForFrame lists them.
    for (int i = 0; i < 6; ++i) mLinks[i] = paramForIndex(i + 1);
}

void ChromaKeyEffect::loadFromJson(const rapidjson::Value& value, Config* config) {
    // The base has to load first, because loadParams looks up the parameters afterwards.
    GeneralEffectBase::loadFromJson(value, config);
    loadParams();
}

void ChromaKeyEffect::setKeyColor(const Color& color) {
    mKeyColor = color;
    mKeyCbCr = chromaOf(color);
}

// This and the setters below hold until prepareForFrame, which writes linked values straight into
// the fields and then limits them.
void ChromaKeyEffect::setSimilarity(float value) {
    mSettings.setSimilarity(value);
}

void ChromaKeyEffect::setSmoothness(float value) {
    mSettings.setSmoothness(value);
}

void ChromaKeyEffect::setSpillReduce(float value) {
    mSettings.setSpillReduce(value);
}

void ChromaKeyEffect::setEdgeThin(float value) {
    mSettings.setEdgeThin(value);
}

void ChromaKeyEffect::setEdgeFeather(int value) {
    mSettings.setEdgeFeather(value);
}

void ChromaKeyEffect::prepareForFrame(const TimeUnit& time) {
    const long frame = static_cast<long>(time.frame(false));
    if (mLinks[0]) {
        GeneralEffectParam1::LoadParamValueForFrame(mLinks[0], frame, &mKeyColor);
        // The parameter was read into mKeyColor alone, so the setter is called to bring the chroma
        // pair in line.
        setKeyColor(mKeyColor);
    }
    KeySettings& k = mSettings;
    // The order must match links 1 to 5, as each value is read from the link one place further on.
    float* values[5] = {&k.similarity, &k.smoothness, &k.spillReduce, &k.edgeThin, &k.edgeFeather};
    for (int i = 0; i < 5; ++i) GeneralEffectParam1::LoadParamValueForFrame(mLinks[i + 1], frame, values[i], false);
    // Template values go in as they are, except where the key would divide
    // by zero or the edge passes would read without bound.
    const KeySettings read = k;
    k.similarity = KeySettings::thousandths(k.similarity);
    k.smoothness = KeySettings::thousandths(k.smoothness);
    k.spillReduce = KeySettings::thousandths(k.spillReduce);
    k.edgeThin = std::min(std::max(k.edgeThin, 0.0f), kMaxTemplateEdge);
    k.edgeFeather = std::min(std::max(k.edgeFeather, 0.0f), kMaxTemplateEdge);
    // Logged once per effect, since an out-of-range template value would otherwise be reported on
    // every frame.
    if (!mRangeLogged && (read.similarity != k.similarity || read.smoothness != k.smoothness ||
                          read.spillReduce != k.spillReduce || read.edgeThin != k.edgeThin ||
                          read.edgeFeather != k.edgeFeather)) {
        androidLogW("Effect %s: key settings out of range; clamped", matchName().c_str());
        mRangeLogged = true;
    }
    // The scaled amounts go into fields of their own. Scaling the settings in place would shrink a
    // value again on each frame that does not read it anew.
    mFrameThin = EffectFrame::scaled(*this, k.edgeThin);
    mFrameFeather = EffectFrame::scaled(*this, k.edgeFeather);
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
    // Held to at least 1 to avoid dividing by zero. At a full width of 1920 the step is 1/1920 of
    // the picture, whatever the preview size.
    const Vec2 pixel(1.0f / std::max(full.x, 1), 1.0f / std::max(full.y, 1));
    // The thinning and feathering amounts are those of the last prepareForFrame, already in
    // preview pixels.
    mEdges.draw(mQuad, size, mFrameThin, mFrameFeather, manager, [&] {
        drawQuad(mKeyProgram, mQuad, {{"texture", texture.id}}, [&](GLShader& shader) {
            shader.setUniform1f("flip", EffectFrame::flipOf(texture));
            shader.setUniform2f("chroma_key", mKeyCbCr);
            shader.setUniform2f("pixel_size", pixel);
            mSettings.setUniforms(shader);
        });
    });
}

} // namespace Core
} // namespace ZKVideoEngine

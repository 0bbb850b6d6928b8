/*
 * Makes pixels transparent by how close their chroma lies to the nearest of three key slots, and
 * greys out the key colour's spill. The setters store clamped settings and turn key colours into
 * chroma slots. prepareForFrame scales the edge sizes for the current resolution, and drawSelf
 * hands the key pass to mEdges, which is given the thinning and feathering sizes along with it.
 */
#include "effects/basic/MultipleColorKeyEffect.h"

#include "effects/basic/ChromaKeyEffect.h"
#include "effects/basic/EffectFrame.h"
#include "engine/gl/GLShader.h"
#include "engine/render/RenderLayer.h"
#include "engine/render/ShaderTemplate.h"

#include <algorithm>

namespace ZKVideoEngine {
namespace Core {

namespace {

// With similarity 0.15, smoothness 0.07 and spill 0.3, a distance of 0.185 leaves a base of 0.035.
// The mask is 0.5 ^ 1.5, about 0.35, and the spill value about 0.04, so the pixel is mostly its
// own luma. At or below the similarity, alpha is 0.
const char kKeyFragment[] = R"(varying vec2 textureCoords;
uniform sampler2D texture;
uniform vec2 chroma_key[3];
uniform vec2 pixel_size;
uniform float similarity;
uniform float smoothness;
uniform float spill;
{{CHROMA}}
void main() {
    vec4 c = texture2D(texture, textureCoords);
    vec2 chroma = chromaOf(c.rgb);
    float d = min(distance(chroma_key[0], chroma), min(distance(chroma_key[1], chroma), distance(chroma_key[2], chroma)));
    float base = d - similarity;
    float fullMask = pow(clamp(base / smoothness, 0.0, 1.0), 1.5);
    float spillValue = pow(clamp(base / spill, 0.0, 1.0), 1.5);
    float luma = dot(c.rgb, vec3(0.2126, 0.7152, 0.0722));
    gl_FragColor = vec4(clamp(luma, 0.0, 1.0) * (1.0 - spillValue) + c.rgb * spillValue, c.a * fullMask);
})";

// The shader's chroma conversion comes from ChromaKeyEffect, as does the one setKeyColor uses;
// distances mean something only while the two agree.
ShaderSource keyText() {
    return ShaderSource{ShaderTemplate::fullScreenVertex(),
                            ShaderTemplate::fill(kKeyFragment, {{"CHROMA", ChromaKeyEffect::chromaGLSL()}})};
}

} // namespace

MultipleColorKeyEffect::MultipleColorKeyEffect(RenderLayer* layer) : RenderEffect(layer), mKeyProgram(keyText) {
    setKeyColor({Color(0, 1, 0, 1)});
}

// The stand-alone form starts with smoothness and spill at their least
// (the key divides by them) until the setters run.
MultipleColorKeyEffect::MultipleColorKeyEffect(RenderManager* renderer, bool useNewDestination)
    : RenderEffect(renderer, useNewDestination), mKeyProgram(keyText) {
    // In thousandths, like the setters' values: 1 reaches the shader as 0.001.
    mSettings.similarity = 10;
    mSettings.smoothness = 1;
    mSettings.spillReduce = 1;
    setKeyColor({Color(0, 1, 0, 1)});
}

// The program is built anew, and the edge passes and frame sizes start fresh, so a copy needs its
// own prepareForFrame before it draws with edges.
MultipleColorKeyEffect::MultipleColorKeyEffect(const MultipleColorKeyEffect& other)
    : RenderEffect(other),
      mKeyProgram(keyText),
      mKeyColors(other.mKeyColors),
      mSettings(other.mSettings) {
    for (int i = 0; i < 3; ++i) mKeySlots[i] = other.mKeySlots[i];
}

MultipleColorKeyEffect::~MultipleColorKeyEffect() = default;

// All slots are emptied first, so a shorter list leaves no old key behind: one colour fills slot
// 0, and slots 1 and 2 never win the nearest-key test. An empty list keys nothing.
void MultipleColorKeyEffect::setKeyColor(const std::vector<Color>& colors) {
    for (Vec2& slot : mKeySlots) slot = Vec2(kEmptySlot, kEmptySlot);
    mKeyColors.assign(colors.begin(), colors.begin() + static_cast<std::ptrdiff_t>(std::min<size_t>(colors.size(), 3)));
    for (size_t i = 0; i < mKeyColors.size(); ++i) mKeySlots[i] = ChromaKeyEffect::chromaOf(mKeyColors[i]);
}

void MultipleColorKeyEffect::setSimilarity(float value) {
    mSettings.setSimilarity(value);
}

// The clamp turns 0 into 1, which keeps the shader's divisor above zero.
void MultipleColorKeyEffect::setSmoothness(float value) {
    mSettings.setSmoothness(value);
}

void MultipleColorKeyEffect::setSpillReduce(float value) {
    mSettings.setSpillReduce(value);
}

void MultipleColorKeyEffect::setEdgeThin(float value) {
    mSettings.setEdgeThin(value);
}

void MultipleColorKeyEffect::setEdgeFeather(int value) {
    mSettings.setEdgeFeather(value);
}

void MultipleColorKeyEffect::prepareForFrame(const TimeUnit& time) {
    // Full-size pixels, so the preview thins and feathers the same share of
    // the picture as the export.
    mFrameThin = EffectFrame::scaled(*this, mSettings.edgeThin);
    mFrameFeather = EffectFrame::scaled(*this, mSettings.edgeFeather);
    RenderEffect::prepareForFrame(time);
}

void MultipleColorKeyEffect::unprepare() {
    mEdges.unprepare();
    RenderEffect::unprepare();
}

void MultipleColorKeyEffect::drawSelf(GLTexture texture, const TimeUnit&) {
    if (texture.id == 0) return;
    const Vec2i size = EffectFrame::drawSize(*this);
    // The uniforms below divide by the size.
    if (size.x <= 0 || size.y <= 0) return;
    GLFrameBufferManager* manager = parent() ? parent()->frameBufferManager() : nullptr;
    mQuad.make(PassQuad::fullScreenFan());
    // The callbacks capture locals by reference, so they must run before drawSelf returns.
    mEdges.draw(mQuad, size, mFrameThin, mFrameFeather, manager, [&] {
        drawQuad(mKeyProgram, mQuad, {{"texture", texture.id}}, [&](GLShader& shader) {
            const float slots[6] = {mKeySlots[0].x, mKeySlots[0].y, mKeySlots[1].x,
                                    mKeySlots[1].y, mKeySlots[2].x, mKeySlots[2].y};
            shader.setUniform1f("flip", EffectFrame::flipOf(texture));
            // The count is in vec2 elements, not floats: 3 for the six values.
            shader.setUniform2fv("chroma_key", slots, 3);
            shader.setUniform2f("pixel_size", 1.0f / size.x, 1.0f / size.y);
            mSettings.setUniforms(shader);
        });
    });
}

} // namespace Core
} // namespace ZKVideoEngine

/*
 * Draws an effect as one full-screen quad whose fragment text and uniforms come from the derived
 * class. drawSelf gathers the textures and hands them to drawQuad with a callback that sets the
 * uniforms, while the program takes its text from programSource. An empty fragment text switches
 * both sides to plain copying: programSource substitutes the copy shader, and mCopying holds back
 * the effect's own textures and uniforms.
 */
#include "effects/stylized/GeneralFullScreenEffect.h"

#include "effects/basic/EffectFrame.h"
#include "engine/gl/GLShader.h"
#include "engine/render/LayerSizeExtendData.h"
#include "engine/render/RenderLayer.h"
#include "engine/render/ShaderTemplate.h"

namespace ZKVideoEngine {
namespace Core {

namespace {

const char kCopyFragment[] = R"(varying vec2 textureCoords;
uniform sampler2D texture;
void main() {
    gl_FragColor = texture2D(texture, textureCoords);
})";

} // namespace

GeneralFullScreenEffect::GeneralFullScreenEffect(RenderLayer* layer)
    : GeneralEffectBase(layer), mProgram([this] { return programSource(); }) {}

GeneralFullScreenEffect::GeneralFullScreenEffect(RenderManager* renderer, bool useNewDestination)
    : GeneralEffectBase(renderer, useNewDestination), mProgram([this] { return programSource(); }) {}

// The program's callback captures this, so a copy builds its own program instead of taking over
// one that would ask the other object for its text.
GeneralFullScreenEffect::GeneralFullScreenEffect(const GeneralFullScreenEffect& other)
    : GeneralEffectBase(other), mProgram([this] { return programSource(); }) {}

GeneralFullScreenEffect::~GeneralFullScreenEffect() = default;

ShaderSource GeneralFullScreenEffect::programSource() const {
    const std::string fragment = fragmentShader();
    return ShaderSource{vertexShader(), fragment.empty() ? std::string(kCopyFragment) : fragment};
}

std::string GeneralFullScreenEffect::vertexShader() const {
    return ShaderTemplate::fullScreenVertex();
}

PassTextures GeneralFullScreenEffect::extraTextures(GLTexture, const TimeUnit&) {
    return {};
}

void GeneralFullScreenEffect::drawSelf(GLTexture texture, const TimeUnit& time) {
    if (texture.id == 0) return;
    // Checked before drawQuad, while the program still counts as stale. A derived class whose text
    // changes must call markShaderStale, or mCopying keeps describing the old text.
    if (mProgram.stale()) mCopying = fragmentShader().empty();
    PassTextures textures{{"texture", texture.id}};
    if (!mCopying) {
        for (const PassTexture& extra : extraTextures(texture, time)) textures.push_back(extra);
    }
    mQuad.make(PassQuad::fullScreenFan());
    drawQuad(mProgram, mQuad, textures, [&](GLShader& shader) {
        shader.setUniform1f("flip", texture.flipped ? -1.0f : 1.0f);
        // The copy shader declares none of the effect's uniforms.
        if (!mCopying) setUniforms(shader, texture);
    });
}

float GeneralFullScreenEffect::scaled(float value) const {
    return EffectFrame::scaled(*this, value);
}

Vec2 GeneralFullScreenEffect::viewSize() {
    const Vec2i size = EffectFrame::drawSize(*this);
    return Vec2(static_cast<float>(size.x), static_cast<float>(size.y));
}

Vec2 GeneralFullScreenEffect::contentOffset() const {
    if (isStandalone() || !parent()) return Vec2();
    return parent()->layerSizeExtendData().offset;
}

} // namespace Core
} // namespace ZKVideoEngine

#include "engine/render/AEBlendPass2.h"

#include "engine/gl/Driver.h"
#include "engine/gl/GLShader.h"
#include "engine/render/BlendPassShader.h"

namespace ZKVideoEngine {
namespace Core {

namespace {

const char* kVertexTemplate = R"(
{{DEFINES}}
attribute vec2 position;
attribute vec2 inCoords;
uniform mat4 projection;
uniform mat4 transform;
uniform vec2 size;
uniform float flip_source;
varying vec2 textureCoords;
#ifdef HAS_PREVIOUS
varying vec4 location;
#endif
void main() {
    gl_Position = projection * transform * vec4(position * size * 0.5, 0.0, 1.0);
#ifdef HAS_PREVIOUS
    location = gl_Position;
#endif
    textureCoords = vec2(inCoords.x, inCoords.y * sign(flip_source) + step(flip_source, 0.0));
}
)";

// A transparent layer pixel leaves the picture beneath out of it altogether,
// which also keeps the mix from dividing by a zero combined alpha.
const char* kFragmentTemplate = R"(
{{DEFINES}}
varying vec2 textureCoords;
uniform sampler2D texture;
uniform float alpha;
#ifdef HAS_PREVIOUS
varying vec4 location;
uniform sampler2D previousTexture;
uniform float flip_previous;
{{BLEND_FUNCTIONS}}
#endif
void main() {
    vec4 source = texture2D(texture, textureCoords);
    float sourceAlpha = source.a;
    source.a = source.a * alpha;
#ifndef HAS_PREVIOUS
    gl_FragColor = source;
#else
    if (source.a <= 0.0) {
        gl_FragColor = source;
        return;
    }
    vec2 screen = location.xy / location.w / 2.0 + 0.5;
    screen.y = screen.y * sign(flip_previous) + step(flip_previous, 0.0);
    vec4 previous = texture2D(previousTexture, screen);
    float fa = source.a + previous.a * (1.0 - source.a);
    vec3 rgb = (1.0 - source.a / fa) * previous.rgb
             + (source.a / fa) * ((1.0 - previous.a) * source.rgb + previous.a * {{BLEND}}(previous.rgb, source.rgb));
#ifdef ALPHA_TO_OUTPUT
    gl_FragColor = vec4(rgb, source.a);
#else
    gl_FragColor = vec4(rgb, sourceAlpha);
#endif
#endif
}
)";

// The square -1..1, y up: x, y, u, v.
const float kQuad[] = {
    1, 1, 1, 1,
    1, -1, 1, 0,
    -1, 1, 0, 1,
    -1, -1, 0, 0,
};

} // namespace

AEBlendPass2::AEBlendPass2(RenderLayer* parent) : RenderPass(parent, false, 0, 0) {}

AEBlendPass2::AEBlendPass2(const AEBlendPass2& other)
    : RenderPass(other),
      mPreviousTexture(other.mPreviousTexture),
      mBlendMode(other.mBlendMode),
      mAlphaToOutput(other.mAlphaToOutput),
      mAlpha(other.mAlpha),
      mTransform(other.mTransform),
      mProjection(other.mProjection),
      mSourceSize(other.mSourceSize) {}

AEBlendPass2::~AEBlendPass2() {
    releaseQuad(mShader, mVertexBuffer);
}

void AEBlendPass2::setPreviousTexture(GLTexture previous) {
    // The flip flag is stored even for the same id (see AEBlendPass).
    if ((previous.id == 0) != (mPreviousTexture.id == 0)) mShaderStale = true;
    mPreviousTexture = previous;
}

void AEBlendPass2::setBlendMode(BlendMode mode) {
    if (mode == mBlendMode) return;
    mBlendMode = mode;
    mShaderStale = true;
}

void AEBlendPass2::setAlpha(float alpha, bool alphaToOutput) {
    mAlpha = alpha;
    if (alphaToOutput == mAlphaToOutput) return;
    mAlphaToOutput = alphaToOutput;
    mShaderStale = true;
}

void AEBlendPass2::prepareForFrame(const TimeUnit&) {
    makeQuadBuffer(mVertexBuffer, kQuad, sizeof(kQuad));
}

void AEBlendPass2::unprepare() {
    RenderPass::unprepare();
    releaseQuad(mShader, mVertexBuffer);
    mShaderStale = true;
}

void AEBlendPass2::drawSelf(GLTexture texture, const TimeUnit&) {
    if (texture.id == 0 || !mVertexBuffer) return;
    OpenGLSuite* gl = Driver::GL();
    gl->glDisable(GL_BLEND);
    gl->glDisable(GL_DEPTH_TEST);

    const bool hasPrevious = mPreviousTexture.id != 0;
    if (!mShader || mShaderStale) {
        delete mShader;
        std::string defines;
        if (hasPrevious) defines += "#define HAS_PREVIOUS 1\n";
        if (mAlphaToOutput) defines += "#define ALPHA_TO_OUTPUT 1\n";
        mShader = BlendPassShader::create(kVertexTemplate, kFragmentTemplate, defines, mBlendMode);
        mShaderStale = false;
    }
    mShader->useProgram();

    BlendPassShader::setTextures(mShader, texture, mPreviousTexture);
    mShader->setUniformMatrix4f("projection", &mProjection, 1);
    mShader->setUniformMatrix4f("transform", &mTransform, 1);
    mShader->setUniform2f("size", mSourceSize);
    mShader->setUniform1f("alpha", mAlpha);

    drawQuad(mShader, mVertexBuffer, GL_TRIANGLE_STRIP);
}

} // namespace Core
} // namespace ZKVideoEngine

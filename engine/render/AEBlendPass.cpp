#include "engine/render/AEBlendPass.h"

#include "engine/gl/Driver.h"
#include "engine/gl/GLShader.h"
#include "engine/render/BlendPassShader.h"

namespace ZKVideoEngine {
namespace Core {

namespace {

// The layer quad in layer pixels (y down) placed by the affine transform,
// then moved into the composition's centred, y-up frame.
const char* kVertexTemplate = R"(
{{DEFINES}}
attribute vec2 position;
attribute vec2 inCoords;
uniform float affine[6];
uniform mat4 projection;
uniform vec2 size;
uniform vec2 viewPort;
uniform float flip_source;
varying vec2 textureCoords;
#ifdef HAS_PREVIOUS
varying vec4 location;
#endif
void main() {
    vec2 p = position * size;
    vec2 q = vec2(affine[0] * p.x + affine[2] * p.y + affine[4],
                  affine[1] * p.x + affine[3] * p.y + affine[5]);
    gl_Position = projection * vec4(q.x - viewPort.x / 2.0, viewPort.y / 2.0 - q.y, 0.0, 1.0);
#ifdef HAS_PREVIOUS
    location = gl_Position;
#endif
    textureCoords = vec2(inCoords.x, inCoords.y * sign(flip_source) + step(flip_source, 0.0));
}
)";

// Straight colours throughout. Where layer and picture beneath are both fully
// transparent there is nothing to mix, and the result is transparent black.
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
    source.a = source.a * alpha;
#ifndef HAS_PREVIOUS
    gl_FragColor = source;
#else
    vec2 screen = location.xy / location.w / 2.0 + 0.5;
    screen.y = screen.y * sign(flip_previous) + step(flip_previous, 0.0);
    vec4 previous = texture2D(previousTexture, screen);
    float fa = source.a + previous.a * (1.0 - source.a);
    if (fa <= 0.0) {
        gl_FragColor = vec4(0.0);
        return;
    }
    vec3 rgb = (1.0 - source.a / fa) * previous.rgb
             + (source.a / fa) * ((1.0 - previous.a) * source.rgb + previous.a * {{BLEND}}(previous.rgb, source.rgb));
    gl_FragColor = vec4(rgb, fa);
#endif
}
)";

// Unit square, y down: x, y, u, v.
const float kQuad[] = {
    1, 0, 1, 1,
    1, 1, 1, 0,
    0, 0, 0, 1,
    0, 1, 0, 0,
};

Mat4 viewProjection(int width, int height) {
    Mat4 projection;
    projection.setOrtho(-width / 2.0f, width / 2.0f, height / 2.0f, -height / 2.0f, -1, 100);
    return projection;
}

} // namespace

AEBlendPass::AEBlendPass(RenderLayer* parent) : RenderPass(parent, false, 0, 0) {
    mProjection.setOrtho(-0.5f, 0.5f, 0.5f, -0.5f, -1, 100);
}

AEBlendPass::AEBlendPass(const AEBlendPass& other)
    : RenderPass(other),
      mPreviousTexture(other.mPreviousTexture),
      mBlendMode(other.mBlendMode),
      mAlpha(other.mAlpha),
      mTransform(other.mTransform) {
    mSourceSize[0] = other.mSourceSize[0];
    mSourceSize[1] = other.mSourceSize[1];
    mViewSize[0] = other.mViewSize[0];
    mViewSize[1] = other.mViewSize[1];
    if (mViewSize[0] == 0 && mViewSize[1] == 0) mProjection.setIdentity();
    else mProjection = viewProjection(mViewSize[0], mViewSize[1]);
}

AEBlendPass::~AEBlendPass() {
    releaseQuad(mShader, mVertexBuffer);
}

void AEBlendPass::setViewSize(int width, int height) {
    if (width == mViewSize[0] && height == mViewSize[1]) return;
    mViewSize[0] = width;
    mViewSize[1] = height;
    mProjection = viewProjection(width, height);
}

void AEBlendPass::setPreviousTexture(GLTexture previous) {
    // The flip flag is stored even when the id is the same: a texture name
    // re-used for a picture of the other orientation must be read that way.
    if ((previous.id == 0) != (mPreviousTexture.id == 0)) mShaderStale = true;
    mPreviousTexture = previous;
}

void AEBlendPass::setBlendMode(BlendMode mode) {
    if (mode == mBlendMode) return;
    mBlendMode = mode;
    mShaderStale = true;
}

void AEBlendPass::setSourceTextureSize(int width, int height) {
    mSourceSize[0] = width;
    mSourceSize[1] = height;
}

void AEBlendPass::prepareForFrame(const TimeUnit&) {
    makeQuadBuffer(mVertexBuffer, kQuad, sizeof(kQuad));
}

void AEBlendPass::unprepare() {
    RenderPass::unprepare();
    releaseQuad(mShader, mVertexBuffer);
    mShaderStale = true;
}

void AEBlendPass::drawSelf(GLTexture texture, const TimeUnit&) {
    if (texture.id == 0 || !mVertexBuffer) return;
    OpenGLSuite* gl = Driver::GL();
    gl->glDisable(GL_BLEND);
    gl->glDisable(GL_DEPTH_TEST);

    const bool hasPrevious = mPreviousTexture.id != 0;
    if (!mShader || mShaderStale) {
        delete mShader;
        const std::string defines = hasPrevious ? "#define HAS_PREVIOUS 1" : "";
        mShader = BlendPassShader::create(kVertexTemplate, kFragmentTemplate, defines, mBlendMode);
        mShaderStale = false;
    }
    mShader->useProgram();

    BlendPassShader::setTextures(mShader, texture, mPreviousTexture);
    const float affine[6] = {mTransform.m00, mTransform.m10, mTransform.m01,
                             mTransform.m11, mTransform.m02, mTransform.m12};
    mShader->setUniform1fv("affine", affine, 6);
    mShader->setUniformMatrix4f("projection", &mProjection, 1);
    mShader->setUniform2f("size", static_cast<float>(mSourceSize[0]), static_cast<float>(mSourceSize[1]));
    mShader->setUniform2f("viewPort", static_cast<float>(mViewSize[0]), static_cast<float>(mViewSize[1]));
    mShader->setUniform1f("alpha", mAlpha);

    drawQuad(mShader, mVertexBuffer, GL_TRIANGLE_STRIP);
}

} // namespace Core
} // namespace ZKVideoEngine

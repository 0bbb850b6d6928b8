#include "engine/render/FullScreenRenderPass.h"

#include "engine/gl/Driver.h"
#include "engine/gl/GLRenderDestination.h"
#include "engine/gl/GLShader.h"

namespace ZKVideoEngine {
namespace Core {

namespace {

const char* kVertexShader =
    "attribute vec2 position;\n attribute vec2 inCoords;\n varying vec2 textureCoords;\n uniform float flip;\n"
    "void main(){gl_Position = vec4(position, 0.0, 1.0); "
    "textureCoords = vec2(inCoords.x, inCoords.y * sign(flip) + step(flip, 0.0));}";

const char* kCopyFragmentShader = R"(varying vec2 textureCoords;
uniform sampler2D texture;
void main(){
   gl_FragColor = texture2D(texture, textureCoords);
})";

// The texture over the background colour. Where both are fully transparent
// the mix has no weight at all, and the result is transparent black.
const char* kBackgroundFragmentShader = R"(varying vec2 textureCoords;
uniform vec4 color;
uniform sampler2D texture;
void main(){
   vec4 sourceColor = texture2D(texture, textureCoords);
   float frag_alpha = sourceColor.a + color.a * (1.0 - sourceColor.a);
   if (frag_alpha <= 0.0) {
       gl_FragColor = vec4(0.0);
       return;
   }
   gl_FragColor = vec4((1.0 - sourceColor.a / frag_alpha) * color.rgb + sourceColor.a / frag_alpha * ((1.0 - color.a) * sourceColor.rgb + color.a * sourceColor.rgb), frag_alpha);
})";

// x, y, u, v as a triangle fan over the whole viewport.
const float kQuad[] = {
    -1, 1, 0, 1,
    -1, -1, 0, 0,
    1, -1, 1, 0,
    1, 1, 1, 1,
};

} // namespace

FullScreenRenderPass::FullScreenRenderPass(RenderLayer* parent, bool flipVertically,
                                           unsigned customOutputTexture, int customOutputFramebuffer)
    : RenderPass(parent, false, 0, 0),
      mCustomOutputTexture(customOutputTexture),
      mCustomOutputFramebuffer(customOutputFramebuffer),
      mFlipVertically(flipVertically) {}

FullScreenRenderPass::~FullScreenRenderPass() {
    delete mCustomDestination;
    releaseQuad(mShader, mVertexBuffer);
}

void FullScreenRenderPass::setJustCopy(bool justCopy) {
    if (justCopy == mJustCopy) return;
    mJustCopy = justCopy;
    mShaderDirty = true;
}

void FullScreenRenderPass::setCustomOutput(unsigned texture) {
    if (mCustomDestination) {
        mCustomDestination->setTexture(texture, false, false);
        return;
    }
    mCustomOutputTexture = texture;
}

bool FullScreenRenderPass::useCustomOutputDestination() const {
    return mCustomOutputTexture != 0 || mCustomOutputFramebuffer >= 0;
}

GLRenderDestination* FullScreenRenderPass::getDestination() {
    if (useCustomOutputDestination()) return mCustomDestination;
    return RenderPass::getDestination();
}

GLTexture FullScreenRenderPass::getOutputTexture() {
    if (mCustomOutputTexture != 0) return GLTexture(mCustomOutputTexture, false);
    if (mCustomDestination) return GLTexture(mCustomDestination->grabTextureForRead(false), false);
    return RenderPass::getOutputTexture();
}

void FullScreenRenderPass::makeCustomDestination() {
    if (mCustomDestination) return;
    mCustomDestination = new GLRenderDestination(width(true), height(true), static_cast<int>(mCustomOutputTexture),
                                                 false, mCustomOutputFramebuffer);
}

void FullScreenRenderPass::prepareForFrame(const TimeUnit&) {
    if (useCustomOutputDestination()) makeCustomDestination();
}

void FullScreenRenderPass::unprepare() {
    RenderPass::unprepare();
    delete mCustomDestination;
    mCustomDestination = nullptr;
    releaseQuad(mShader, mVertexBuffer);
}

void FullScreenRenderPass::drawSelf(GLTexture texture, const TimeUnit&) {
    if (texture.id == 0) return;
    OpenGLSuite* gl = Driver::GL();

    // The custom output is the host's: its frame buffer and viewport are
    // given back as they were found.
    GLint previousFramebuffer = 0;
    GLint previousViewport[4] = {0, 0, 0, 0};
    bool boundCustom = false;
    if (useCustomOutputDestination() && !drawToBoundDestination) {
        makeCustomDestination();
        gl->glGetIntegerv(GL_FRAMEBUFFER_BINDING, &previousFramebuffer);
        gl->glGetIntegerv(GL_VIEWPORT, previousViewport);
        mCustomDestination->bindDestination();
        gl->glClearColor(0, 0, 0, 0);
        gl->glClear(GL_COLOR_BUFFER_BIT);
        boundCustom = true;
    }
    gl->glDisable(GL_BLEND);

    makeQuadBuffer(mVertexBuffer, kQuad, sizeof(kQuad));
    if (mShader && mShaderDirty) {
        delete mShader;
        mShader = nullptr;
    }
    if (!mShader) {
        mShader = new GLShader(kVertexShader, mJustCopy ? kCopyFragmentShader : kBackgroundFragmentShader);
        mShader->addAttributeBinding("position", 0);
        mShader->addAttributeBinding("inCoords", 1);
        mShaderDirty = false;
    }

    mShader->useProgram();
    mShader->setUniformTexture("texture", GL_TEXTURE_2D, static_cast<int>(texture.id), 0);
    mShader->setUniform4f("color", mBackgroundColor);
    mShader->setUniform1f("flip", texture.flipped == mFlipVertically ? 1.0f : -1.0f);

    drawQuad(mShader, mVertexBuffer, GL_TRIANGLE_FAN);

    if (boundCustom) {
        gl->glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(previousFramebuffer));
        gl->glViewport(previousViewport[0], previousViewport[1], previousViewport[2], previousViewport[3]);
    }
}

} // namespace Core
} // namespace ZKVideoEngine

/*
 * Draws a texture over the whole viewport, either as a plain copy or laid over a background
 * colour. Without a custom output it draws into whatever is bound and leaves destination and
 * output texture to the base class. With one, prepareForFrame or drawSelf makes a destination
 * around it, which lasts until unprepare or the destructor deletes it.
 */
#include "engine/render/FullScreenRenderPass.h"

#include "engine/gl/Driver.h"
#include "engine/gl/GLRenderDestination.h"
#include "engine/gl/GLShader.h"
#include "engine/render/HostBinding.h"
#include "engine/render/ShaderTemplate.h"

#include <memory>

namespace ZKVideoEngine {
namespace Core {

namespace {

const char* kCopyFragmentShader = R"(varying vec2 textureCoords;
uniform sampler2D texture;
void main(){
   gl_FragColor = texture2D(texture, textureCoords);
})";

// The texture over the background colour.
const char* kBackgroundFragmentShader = R"(varying vec2 textureCoords;
uniform vec4 color;
uniform sampler2D texture;
{{OVER}}
void main(){
   vec4 sourceColor = texture2D(texture, textureCoords);
   gl_FragColor = over(sourceColor, sourceColor.rgb, color, sourceColor.a);
})";

} // namespace

FullScreenRenderPass::FullScreenRenderPass(RenderLayer* parent, bool flipVertically,
                                           unsigned customOutputTexture, int customOutputFramebuffer)
    : RenderPass(parent, false, 0, 0),
      mCustomOutputTexture(customOutputTexture),
      mCustomOutputFramebuffer(customOutputFramebuffer),
      mFlipVertically(flipVertically) {}

FullScreenRenderPass::~FullScreenRenderPass() {
    delete mCustomDestination;
}

// mProgram reaches this through the lambda it is given in the class, so mJustCopy decides which
// fragment shader goes into the program.
ShaderSource FullScreenRenderPass::shaderSource() const {
    return {ShaderTemplate::fullScreenVertex(),
            mJustCopy ? kCopyFragmentShader : ShaderTemplate::fill(kBackgroundFragmentShader, {})};
}

void FullScreenRenderPass::setJustCopy(bool justCopy) {
    if (justCopy == mJustCopy) return;
    mJustCopy = justCopy;
    // The program was built for the other value of the flag and would go on drawing with that
    // shader.
    mProgram.markStale();
}

void FullScreenRenderPass::setCustomOutput(unsigned texture) {
    if (mCustomDestination) {
        mCustomDestination->setTexture(texture, false, false);
        return;
    }
    mCustomOutputTexture = texture;
}

// Texture 0 and a negative frame buffer both stand for none, while frame buffer 0 counts as an
// output: (0, -1) gives false, (0, 0) gives true.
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
    // Later calls keep the first destination, so width and height are read only when it is made.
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
    // Cleared so that the next frame makes a new destination and the destructor does not delete
    // this one again.
    mCustomDestination = nullptr;
    mQuad.release();
    mProgram.release();
}

void FullScreenRenderPass::drawSelf(GLTexture texture, const TimeUnit&) {
    // Returning before the clear leaves the output as it was when there is no texture to draw.
    if (texture.id == 0) return;
    // The custom output is the host's: its frame buffer and viewport are
    // given back as they were found.
    std::unique_ptr<HostBinding> host;
    if (useCustomOutputDestination() && !drawToBoundDestination) {
        makeCustomDestination();
        // Must come before bindDestination, or it would save the pass's own frame buffer instead
        // of the host's. It lives to the end of the function, so the host's state returns only
        // after the quad is drawn.
        host.reset(new HostBinding());
        mCustomDestination->bindDestination();
        OpenGLSuite* gl = Driver::GL();
        gl->glClearColor(0, 0, 0, 0);
        gl->glClear(GL_COLOR_BUFFER_BIT);
    }
    drawFullScreen(mProgram, mQuad, texture, texture.flipped != mFlipVertically,
                   [this](GLShader& shader) { shader.setUniform4f("color", mBackgroundColor); });
}

} // namespace Core
} // namespace ZKVideoEngine

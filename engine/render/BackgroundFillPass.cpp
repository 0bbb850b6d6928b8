/*
 * Gives drawProgram two callbacks, one to set the uniforms and one to draw the quad with GL
 * blending switched on just around it.
 */
#include "engine/render/BackgroundFillPass.h"

#include "engine/gl/Driver.h"
#include "engine/gl/GLShader.h"
#include "engine/render/ShaderTemplate.h"

namespace ZKVideoEngine {
namespace Core {

namespace {

const char* kColourFragmentShader = R"(uniform vec4 color;
void main(){
   gl_FragColor = color;
})";

} // namespace

BackgroundFillPass::BackgroundFillPass(RenderLayer* parent)
    : RenderPass(parent, false, 0, 0),
      mProgram([] { return ShaderSource{ShaderTemplate::fullScreenVertex(), kColourFragmentShader}; }) {}

void BackgroundFillPass::unprepare() {
    mProgram.release();
    RenderPass::unprepare();
}

void BackgroundFillPass::drawSelf(GLTexture, const TimeUnit&) {
    OpenGLSuite* gl = Driver::GL();
    mQuad.make(PassQuad::fullScreenFan());
    drawProgram(
        mProgram, {},
        [this](GLShader& shader) {
            shader.setUniform1f("flip", 1.0f);
            shader.setUniform4f("color", mColor);
        },
        [this, gl](GLShader& shader) {
            // Beneath: what the picture leaves uncovered takes the colour.
            gl->glEnable(GL_BLEND);
            // Where the destination alpha is 0.25, the result is 0.75 of the fill plus 0.25 of the
            // stored colour, so the stored colour must be straight, not premultiplied. The ONE and
            // ZERO pair replaces the stored alpha with the fill's own.
            gl->glBlendFuncSeparate(GL_ONE_MINUS_DST_ALPHA, GL_DST_ALPHA, GL_ONE, GL_ZERO);
            mQuad.draw(shader);
            gl->glDisable(GL_BLEND);
        });
}

} // namespace Core
} // namespace ZKVideoEngine

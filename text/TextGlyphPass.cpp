/*
 * Draws glyphs from an atlas with the source's program and afterwards converts the blended result
 * to straight colours with a program of its own. drawGlyphs has to come first, into a texture that
 * resolve then reads while another destination is bound.
 */
#include "text/TextGlyphPass.h"

#include "engine/gl/Driver.h"
#include "engine/render/ShaderTemplate.h"

#include <utility>

namespace ZKVideoEngine {
namespace Core {

namespace {

// Transparent pixels leave before the division by alpha. Premultiplied (0.25, 0, 0, 0.5) comes out
// as (0.5, 0, 0, 0.5).
const char* kResolveFragment = R"(varying vec2 textureCoords;
uniform sampler2D texture;
{{OVER}}
void main() {
    vec4 c = texture2D(texture, textureCoords);
    if (isTransparent(c.a)) {
        gl_FragColor = vec4(0.0);
        return;
    }
    gl_FragColor = vec4(min(c.rgb / c.a, vec3(1.0)), c.a);
})";

} // namespace

TextGlyphPass::TextGlyphPass(std::function<ShaderSource()> source)
    : RenderPass(nullptr, false, 0, 0),
      mProgram(std::move(source)),
      mResolve([] { return ShaderSource{ShaderTemplate::fullScreenVertex(), ShaderTemplate::fill(kResolveFragment, {})}; }) {}

void TextGlyphPass::resolve(uint32_t premultiplied) {
    drawFullScreen(mResolve, mQuad, GLTexture(premultiplied, false), false, nullptr);
}

void TextGlyphPass::drawGlyphs(uint32_t atlas, const Step& uniforms, const Step& geometry) {
    drawProgram(mProgram, {{"texture", atlas}}, uniforms, [&geometry](GLShader& shader) {
        OpenGLSuite* gl = Driver::GL();
        gl->glEnable(GL_BLEND);
        // The source factor is GL_ONE because the colours already contain their alpha.
        gl->glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
        geometry(shader);
        gl->glDisable(GL_BLEND);
    });
}

} // namespace Core
} // namespace ZKVideoEngine

#include "text/TextGlyphPass.h"

#include "engine/gl/Driver.h"

#include <utility>

namespace ZKVideoEngine {
namespace Core {

TextGlyphPass::TextGlyphPass(std::function<ShaderSource()> source)
    : RenderPass(nullptr, false, 0, 0), mProgram(std::move(source)) {}

void TextGlyphPass::drawGlyphs(uint32_t atlas, const Step& uniforms, const Step& geometry) {
    drawProgram(mProgram, {{"texture", atlas}}, uniforms, [&geometry](GLShader& shader) {
        OpenGLSuite* gl = Driver::GL();
        gl->glEnable(GL_BLEND);
        gl->glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
        geometry(shader);
        gl->glDisable(GL_BLEND);
    });
}

} // namespace Core
} // namespace ZKVideoEngine

/*
 * Compares the GL state after a pass with the state a pass has to leave behind. Construct the
 * object before the pass and ask it afterwards, with the same context current: the constructor
 * stores the frame buffer and viewport, and both public questions lead to one check that measures
 * everything else against fixed values. Differences are gathered as text, and empty text means
 * success.
 */
#include "support/GLStateContract.h"

#include "engine/gl/Driver.h"

#include <sstream>

using ZKVideoEngine::Core::Driver;
using ZKVideoEngine::Core::OpenGLSuite;

namespace zktest {

// GL_FRAMEBUFFER_BINDING is the draw binding. The read binding is not stored, but the check
// expects it to equal this one, so both should match before the pass.
GLStateContract::GLStateContract() {
    OpenGLSuite* gl = Driver::GL();
    gl->glGetIntegerv(GL_FRAMEBUFFER_BINDING, &mFramebuffer);
    gl->glGetIntegerv(GL_VIEWPORT, mViewport);
}

::testing::AssertionResult GLStateContract::holds() const {
    return check(true, 0);
}

::testing::AssertionResult GLStateContract::holdsWithFramebuffer(uint32_t framebuffer) const {
    return check(false, framebuffer);
}

::testing::AssertionResult GLStateContract::check(bool bindingAsRecorded, uint32_t framebuffer) const {
    OpenGLSuite* gl = Driver::GL();
    // Nothing returns early, so one failure lists all the differences together.
    std::ostringstream wrong;
    const struct {
        GLenum cap;
        const char* name;
    } kSwitches[] = {
        {GL_BLEND, "blending"},
        {GL_DEPTH_TEST, "depth test"},
        {GL_STENCIL_TEST, "stencil test"},
        {GL_SCISSOR_TEST, "scissor test"},
    };
    for (const auto& s : kSwitches) {
        if (gl->glIsEnabled(s.cap)) wrong << s.name << " left on; ";
    }
    GLint value = 0;
    gl->glGetIntegerv(GL_DEPTH_FUNC, &value);
    // The stream goes back to decimal at once, since hex would stick and garble the names and
    // numbers written later.
    if (value != GL_LESS) wrong << "depth function 0x" << std::hex << value << std::dec << "; ";
    // Starting from false makes a query that writes nothing count as a difference.
    GLboolean mask[4] = {GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE};
    gl->glGetBooleanv(GL_COLOR_WRITEMASK, mask);
    if (!mask[0] || !mask[1] || !mask[2] || !mask[3]) wrong << "colour writes off; ";
    gl->glGetIntegerv(GL_CURRENT_PROGRAM, &value);
    if (value != 0) wrong << "program " << value << " current; ";
    gl->glGetIntegerv(GL_ARRAY_BUFFER_BINDING, &value);
    if (value != 0) wrong << "array buffer " << value << " bound; ";
    gl->glGetIntegerv(GL_RENDERBUFFER_BINDING, &value);
    if (value != 0) wrong << "render buffer " << value << " bound; ";
    gl->glGetIntegerv(GL_ACTIVE_TEXTURE, &value);
    if (value != GL_TEXTURE0) wrong << "texture unit " << value - GL_TEXTURE0 << " active; ";
    // Sampler objects override a texture's own filtering on their unit.
    for (GLenum unit = 0; unit < 4; ++unit) {
        GLint sampler = 0;
        // The sampler binding is kept per texture unit, so each unit has to be made active to be
        // asked.
        gl->glActiveTexture(GL_TEXTURE0 + unit);
        gl->glGetIntegerv(GL_SAMPLER_BINDING, &sampler);
        if (sampler != 0) wrong << "sampler " << sampler << " bound on unit " << unit << "; ";
    }
    // value still holds the active unit read before the loop, which is why the loop uses a
    // variable of its own. Without this call the check itself would leave unit 3 active.
    gl->glActiveTexture(static_cast<GLenum>(value));
    GLfloat clear[4] = {0, 0, 0, 0};
    gl->glGetFloatv(GL_COLOR_CLEAR_VALUE, clear);
    if (clear[0] != 0 || clear[1] != 0 || clear[2] != 0 || clear[3] != 0) {
        wrong << "clear colour (" << clear[0] << ", " << clear[1] << ", " << clear[2] << ", " << clear[3] << "); ";
    }
    gl->glGetIntegerv(GL_FRAMEBUFFER_BINDING, &value);
    // The framebuffer argument counts only when the recorded binding is not wanted; holds passes a
    // 0 that is ignored.
    const GLint expected = bindingAsRecorded ? mFramebuffer : static_cast<GLint>(framebuffer);
    if (value != expected) wrong << "frame buffer " << value << " bound, not " << expected << "; ";
    // A pass that reads from a frame buffer of its own binds the caller's again.
    gl->glGetIntegerv(GL_READ_FRAMEBUFFER_BINDING, &value);
    if (value != expected) wrong << "read frame buffer " << value << " bound, not " << expected << "; ";
    if (bindingAsRecorded) {
        GLint viewport[4] = {0, 0, 0, 0};
        gl->glGetIntegerv(GL_VIEWPORT, viewport);
        for (int i = 0; i < 4; ++i) {
            if (viewport[i] == mViewport[i]) continue;
            wrong << "viewport (" << viewport[0] << ", " << viewport[1] << ", " << viewport[2] << ", " << viewport[3]
                  << "), not (" << mViewport[0] << ", " << mViewport[1] << ", " << mViewport[2] << ", "
                  << mViewport[3] << "); ";
            // The message already shows all four numbers, so one differing entry is enough.
            break;
        }
    }
    const std::string text = wrong.str();
    if (text.empty()) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "GL state contract broken: " << text;
}

} // namespace zktest

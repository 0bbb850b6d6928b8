// The GL state contract of the pass base: a pass that leaves any of the
// state it names behind is caught, and a pass made of its shader text and
// its uniforms on the base's routine keeps it. Colours within 2/255.
#include "engine/gl/Driver.h"
#include "engine/gl/GLRenderDestination.h"
#include "engine/gl/GLShader.h"
#include "engine/render/RenderPass.h"
#include "engine/render/ShaderTemplate.h"
#include "support/GLStateContract.h"
#include "support/GLTestEnv.h"

#include <functional>
#include <string>

using namespace ZKVideoEngine::Core;

namespace {

const int kTolerance = 2;

// Draws nothing; does whatever it is told to the GL state.
class LeakPass : public RenderPass {
public:
    // No parent and no destination of its own, so draw runs the leak against whatever is bound,
    // which lets the frame buffer and viewport rows act on the test's target.
    explicit LeakPass(std::function<void()> leak) : RenderPass(nullptr, false, 0, 0), mLeak(std::move(leak)) {}
    void drawSelf(GLTexture, const TimeUnit&) override { mLeak(); }

private:
    std::function<void()> mLeak;
};

// A pass as an effect stands on the base: its fragment text and its
// uniforms. It scales the input's colour by "gain" over the whole viewport.
class GainPass : public RenderPass {
public:
    GainPass() : RenderPass(nullptr, false, 0, 0) {}
    void drawSelf(GLTexture texture, const TimeUnit&) override {
        // The base's routine does the drawing; the pass hands it program, quad and flip, and the
        // callback sets the uniform. gain is read at each draw, so a change between frames needs
        // no new shader.
        drawFullScreen(mProgram, mQuad, texture, texture.flipped,
                       [this](GLShader& shader) { shader.setUniform1f("gain", gain); });
    }
    float gain = 0.5f;

private:
    // The lambda captures nothing: the shader text is fixed and only the uniform varies. Colour is
    // scaled, alpha passed through.
    PassProgram mProgram{[] {
        return ShaderSource{ShaderTemplate::fullScreenVertex(), R"(varying vec2 textureCoords;
uniform sampler2D texture;
uniform float gain;
void main() {
    vec4 c = texture2D(texture, textureCoords);
    gl_FragColor = vec4(c.rgb * gain, c.a);
})"};
    }};
    PassQuad mQuad{PassQuad::Fan};
};

class GLStateContractTest : public zktest::GLTest {
protected:
    GLStateContractTest() : zktest::GLTest(8, 8) {}
};

} // namespace

// Each row makes one change to the GL state inside a pass and expects the contract to fail with a
// message that names it. The row's text is searched for, so a change reported as something else
// fails too.
TEST_F(GLStateContractTest, EveryLeakOfTheNamedStateIsCaught) {
    OpenGLSuite* gl = Driver::GL();
    GLRenderDestination target(8, 8, -1, true, -1);
    GLRenderDestination other(4, 4, -1, true, -1);
    GLuint buffer = 0;
    gl->glGenBuffers(1, &buffer);
    GLuint renderbuffer = 0;
    gl->glGenRenderbuffers(1, &renderbuffer);
    // Never draws; it only has to link so that it can be made current.
    GLShader program("void main(){gl_Position = vec4(0.0);}", "void main(){gl_FragColor = vec4(1.0);}");
    struct Case {
        const char* name;
        std::function<void()> leak;
        const char* reported;
    };
    const Case kCases[] = {
        {"blending left on", [&] { gl->glEnable(GL_BLEND); }, "blending left on"},
        {"depth test left on", [&] { gl->glEnable(GL_DEPTH_TEST); }, "depth test left on"},
        {"stencil test left on", [&] { gl->glEnable(GL_STENCIL_TEST); }, "stencil test left on"},
        {"scissor test left on", [&] { gl->glEnable(GL_SCISSOR_TEST); }, "scissor test left on"},
        {"depth function", [&] { gl->glDepthFunc(GL_LEQUAL); }, "depth function"},
        {"colour writes", [&] { gl->glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_FALSE); }, "colour writes off"},
        {"program", [&] { program.useProgram(); }, "current"},
        {"array buffer", [&] { gl->glBindBuffer(GL_ARRAY_BUFFER, buffer); }, "array buffer"},
        {"render buffer", [&] { gl->glBindRenderbuffer(GL_RENDERBUFFER, renderbuffer); }, "render buffer"},
        {"texture unit", [&] { gl->glActiveTexture(GL_TEXTURE1); }, "texture unit 1 active"},
        {"clear colour", [&] { gl->glClearColor(0, 0, 1, 1); }, "clear colour"},
        {"frame buffer", [&] { other.bindDestination(); }, "frame buffer"},
        {"viewport", [&] { gl->glViewport(0, 0, 2, 2); }, "viewport"},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        // Undoes the previous row's leak, and the bind after it puts the target back where a row
        // bound another one. Without this a leak would spill into the rows that follow.
        RenderPass::setContractState();
        target.bindDestination();
        zktest::GLStateContract contract;
        // Holds before the pass runs, so the failure below is the leak's doing alone.
        EXPECT_TRUE(contract.holds());
        LeakPass pass(c.leak);
        // Id 1 is just a non-zero number: LeakPass ignores its texture.
        pass.draw(GLTexture(1), TimeUnit());
        ::testing::AssertionResult result = contract.holds();
        EXPECT_FALSE(result);
        EXPECT_NE(std::string(result.message()).find(c.reported), std::string::npos) << result.message();
    }
    // The last row has no next round to undo its leak.
    RenderPass::setContractState();
    gl->glDeleteBuffers(1, &buffer);
    gl->glDeleteRenderbuffers(1, &renderbuffer);
}

TEST_F(GLStateContractTest, PassOfShaderTextAndUniformsKeepsTheContract) {
    uint32_t input = zktest::makeSolidTexture(8, 8, zktest::Rgba8{200, 100, 50, 255});
    GLRenderDestination target(8, 8, -1, true, -1);
    // Outlives both rounds, so the second gain has to reach a program already used with the first.
    GainPass pass;
    for (float gain : {0.5f, 1.0f}) {
        SCOPED_TRACE(gain);
        pass.gain = gain;
        target.bindDestination();
        zktest::GLStateContract contract;
        pass.draw(GLTexture(input), TimeUnit());
        EXPECT_TRUE(contract.holds());
        // Half a unit is added because the cast cuts off. At gain 0.5 the input 200, 100, 50
        // becomes 100, 50, 25, blue being 25.5 cut to 25; at gain 1 it comes back unchanged.
        const zktest::Rgba8 expected{static_cast<uint8_t>(200 * gain + 0.5f), static_cast<uint8_t>(100 * gain + 0.5f),
                                     static_cast<uint8_t>(50 * gain + 0.5f), 255};
        EXPECT_TRUE(zktest::rgbaNear(zktest::readFramebuffer(target.framebuffer(), 8, 8).at(3, 3), expected,
                                     kTolerance));
    }
    zktest::deleteTexture(input);
}

// Lazy program builds, failed builds, and uniform uploads.
// Read-back tolerance: 2/255.

#include "core/Affine.h"
#include "core/Color.h"
#include "core/Mat4.h"
#include "engine/gl/Driver.h"
#include "engine/gl/GLContext.h"
#include "engine/gl/GLProgramCache.h"
#include "engine/gl/GLShader.h"
#include "support/GLTestEnv.h"
#include "support/LogRecorder.h"

#include <gtest/gtest.h>

using namespace ZKVideoEngine::Core;

namespace {

// Allowed difference per colour channel, out of 255, for pixels that went through a shader. The
// tests build GLShader objects from the short texts below, draw into frame buffer 0 and read the
// centre pixel or ask GL about the program. Building waits for the first useProgram(), so that
// call comes before locations, uniforms or attributes have any effect.
const int kTolerance = 2;

const char kVertex[] = R"(
attribute vec2 position;
void main() { gl_Position = vec4(position, 0.0, 1.0); }
)";

const char kFragment[] = R"(
uniform vec4 colour;
void main() { gl_FragColor = colour; }
)";

const char kBrokenFragment[] = R"(
void main() { gl_FragColor = vec4(undeclared, 1.0); }
)";

// Links against kVertex only if the vertex stage wrote the varying.
const char kUnlinkableFragment[] = R"(
varying vec4 neverWritten;
void main() { gl_FragColor = neverWritten; }
)";

// Four corners in clip space as x, y pairs, in triangle strip order. The two triangles cover the
// whole viewport, so the centre pixel is drawn whatever the window size.
const float kFullScreen[] = {-1, -1, 1, -1, -1, 1, 1, 1};

class GLShaderTest : public zktest::GLTest {
protected:
    // Draws a full-screen quad with the shader's "colour".
    void drawQuad(GLShader& shader, const Color& colour) {
        // This comes first because it builds the program if needed and makes it current; before
        // that the names below have no locations. After a failed build the same sequence still
        // runs and must draw nothing, which the failed-compile test relies on.
        shader.useProgram();
        shader.setUniform4f("colour", colour);
        shader.setAttribute2fv("position", kFullScreen, 0);
        Driver::GL()->glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
        // An enabled array is context state in ES 2 and not part of the program, so it is switched
        // off before another shader draws.
        shader.disableVertexAttributeArray("position");
        shader.unuseProgram();
    }
    zktest::Rgba8 centre() { return zktest::readFramebuffer(0, width(), height()).at(width() / 2, height() / 2); }

    // Any shader or program object left behind in this fresh context.
    int glObjectsAlive() {
        OpenGLSuite* gl = Driver::GL();
        int alive = 0;
        // GL has no call that lists its objects, so names 1 to 63 are asked one by one, and each
        // answer of 1 or 0 is added up. This counts on the driver handing out small names in a new
        // context. 0 is skipped because it never names an object.
        for (GLuint name = 1; name < 64; ++name) alive += gl->glIsShader(name) + gl->glIsProgram(name);
        return alive;
    }
};

TEST_F(GLShaderTest, BuildsOnFirstUseAndDraws) {
    GLShader shader(kVertex, kFragment);
    EXPECT_FALSE(shader.isBuilt());
    // -1 is also GL's answer for a name that it does not know, so callers can treat "not built"
    // and "not found" alike.
    EXPECT_EQ(-1, shader.getUniformLocation("colour")) << "nothing is asked of GL before the build";
    // Bindings are given before the first use because GL applies them only when the program is
    // linked. The 3 is checked below both in the shader's own record and in GL.
    shader.addAttributeBinding("position", 3);
    shader.addAttributeBinding("position", 5); // the first index stays

    drawQuad(shader, Color(1, 0.5f, 0, 1));
    EXPECT_TRUE(shader.isBuilt());
    EXPECT_EQ(3, shader.getAttributeLocation("position"));
    EXPECT_EQ(3, Driver::GL()->glGetAttribLocation(shader.program(), "position"));
    EXPECT_NE(-1, shader.getUniformLocation("colour"));
    EXPECT_EQ(-1, shader.getUniformLocation("notInTheProgram"));
    // GL ignores uniform uploads to location -1, so a name missing from the program leaves no
    // error behind.
    shader.setUniform1f("notInTheProgram", 1.f); // harmless
    // Green 0.5 becomes 0.5 * 255 = 127.5, stored as 127 or 128 depending on rounding; both lie
    // within kTolerance of 128.
    EXPECT_TRUE(zktest::rgbaNear(centre(), {255, 128, 0, 255}, kTolerance));
    EXPECT_EQ(0u, zktest::glError());
}

// Used to rebuild (and leak shader objects) on every frame after a failure.
TEST_F(GLShaderTest, FailedCompileLogsDrawsNothingAndIsNotRetried) {
    zktest::LogRecorder log;
    {
        GLShader shader(kVertex, kBrokenFragment);
        // The first draw tries the build; the other two must see that it failed and give up
        // without compiling.
        for (int frame = 0; frame < 3; ++frame) drawQuad(shader, Color(1, 1, 1, 1));
        EXPECT_FALSE(shader.isBuilt());
        EXPECT_TRUE(shader.buildFailed());
        EXPECT_EQ(1u, log.count("Shader frag error:\n")) << "built once, not once per frame";
        EXPECT_EQ(0u, log.count("Shader vert error:"));
        // Nothing may reach the window, so the pixel has to keep its starting value exactly, hence
        // tolerance 0.
        EXPECT_TRUE(zktest::rgbaNear(centre(), {0, 0, 0, 0}, 0));
        // The vertex text compiles, so its shader object too has to be gone once the fragment
        // stage has failed.
        EXPECT_EQ(0, glObjectsAlive());

        // Mended texts are built on the next use.
        shader.setSource(kVertex, kFragment);
        drawQuad(shader, Color(0, 1, 0, 1));
        EXPECT_TRUE(shader.isBuilt());
        EXPECT_TRUE(zktest::rgbaNear(centre(), {0, 255, 0, 255}, kTolerance));
    }
    EXPECT_EQ(0, glObjectsAlive()) << "the destructor deletes the program";
}

TEST_F(GLShaderTest, FailedStagesAndLinksAreLoggedByName) {
    zktest::LogRecorder log;
    GLShader badVertex("void main() { gl_Position = nonsense; }", kFragment);
    badVertex.useProgram();
    EXPECT_EQ(1u, log.count("Shader vert error:\n"));

    GLShader unlinkable(kVertex, kUnlinkableFragment);
    unlinkable.useProgram();
    // Both stages compile, so only the link can fail. The second call must not link again, which
    // keeps the count at 1.
    unlinkable.useProgram();
    EXPECT_EQ(1u, log.count("Program error:\n"));
    EXPECT_FALSE(unlinkable.isBuilt());
    // badVertex and unlinkable are still alive here, so 0 shows that a failed build frees its
    // objects at once and does not leave them to the destructor.
    EXPECT_EQ(0, glObjectsAlive());
    // The same texts again do not count as a change.
    unlinkable.setSource(kVertex, kUnlinkableFragment);
    // If equal texts counted as new, this would turn false, and a caller that sets its source each
    // frame would repeat the failed build each frame.
    EXPECT_TRUE(unlinkable.buildFailed());
}

TEST_F(GLShaderTest, MatricesGoUpColumnMajor) {
    // gl_Position depends on both matrices, because a linker may drop an unused uniform and its
    // location would then be -1.
    const char vertex[] = R"(
attribute vec2 position;
uniform mat3 affine;
uniform mat4 projection;
void main() { gl_Position = projection * vec4((affine * vec3(position, 1.0)).xy, 0.0, 1.0); }
)";
    GLShader shader(vertex, kFragment);
    shader.useProgram();
    ASSERT_TRUE(shader.isBuilt());

    Affine transform;
    transform.m00 = 1;
    transform.m01 = 2;
    transform.m02 = 3;
    transform.m10 = 4;
    transform.m11 = 5;
    transform.m12 = 6;
    shader.setUniformMatrix3f("affine", &transform, 1);
    float m3[9] = {0};
    Driver::GL()->glGetUniformfv(shader.program(), shader.getUniformLocation("affine"), m3);
    // The rows of transform are (1, 2, 3) and (4, 5, 6), while GL reads columns. Each column goes
    // up with its bottom element added: (1, 4, 0), (2, 5, 0) and (3, 6, 1). The translation 3, 6
    // thus ends up in the last column.
    const float expected3[9] = {1, 4, 0, 2, 5, 0, 3, 6, 1};
    for (int i = 0; i < 9; ++i) EXPECT_FLOAT_EQ(expected3[i], m3[i]) << i;

    // Unlike Affine, Mat4 goes up in its stored order, so the values 1 to 16 must come back
    // unchanged.
    Mat4 projection;
    for (int i = 0; i < 16; ++i) projection.m[i] = static_cast<float>(i + 1);
    shader.setUniformMatrix4f("projection", &projection, 1);
    float m4[16] = {0};
    Driver::GL()->glGetUniformfv(shader.program(), shader.getUniformLocation("projection"), m4);
    for (int i = 0; i < 16; ++i) EXPECT_FLOAT_EQ(projection.m[i], m4[i]) << i;
}

TEST_F(GLShaderTest, TextureUnitIsSelectedAndSamplerPointedAtIt) {
    const char fragment[] = R"(
uniform sampler2D picture;
void main() { gl_FragColor = texture2D(picture, vec2(0.5)); }
)";
    GLShader shader(kVertex, fragment);
    uint32_t texture = zktest::makeSolidTexture(2, 2, {10, 200, 30, 255});
    OpenGLSuite* gl = Driver::GL();

    shader.setUniformTexture("picture", GL_TEXTURE_2D, texture, 2); // not built: nothing
    GLint unit = 0;
    gl->glGetIntegerv(GL_ACTIVE_TEXTURE, &unit);
    // Unit 0 still being active shows that the call returned before it selected unit 2.
    EXPECT_EQ(GL_TEXTURE0, unit);

    shader.useProgram();
    shader.setUniformTexture("picture", GL_TEXTURE_2D, texture, 2);
    gl->glGetIntegerv(GL_ACTIVE_TEXTURE, &unit);
    // The argument is a plain index: GL's active unit becomes GL_TEXTURE0 + 2, while the sampler
    // uniform has to hold 2. The colour drawn below is right only if both agree.
    EXPECT_EQ(GL_TEXTURE0 + 2, unit);
    shader.setAttribute2fv("position", kFullScreen, 0);
    gl->glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
    EXPECT_TRUE(zktest::rgbaNear(centre(), {10, 200, 30, 255}, kTolerance));
    // setUniformTexture() leaves its unit active, so unit 0 is selected again before the clean-up.
    gl->glActiveTexture(GL_TEXTURE0);
    zktest::deleteTexture(texture);
}

} // namespace

namespace {

// Each layer compiled its own programs: 2,000 layers held 2,000 copies of
// each. Shaders of one context with the same texts now share one program.
TEST_F(GLShaderTest, SameTextsShareOneProgramPerContext) {
    const EGLContext context = Driver::EGL()->eglGetCurrentContext();
    // The context may already hold programs, so the later counts are compared with this one.
    const size_t before = GLProgramCache::programCount(context);
    // a and b are on the heap so that their lives can end one at a time.
    GLShader* a = new GLShader(kVertex, kFragment);
    GLShader* b = new GLShader(kVertex, kFragment);
    // One extra newline means the same to GLSL but makes another text, and sharing goes by the
    // exact text.
    GLShader other(kVertex, std::string(kFragment) + "\n");
    a->useProgram();
    b->useProgram();
    other.useProgram();
    ASSERT_TRUE(a->isBuilt());
    EXPECT_EQ(a->program(), b->program());
    EXPECT_NE(a->program(), other.program());
    // Three shaders with two different pairs of texts add two programs.
    EXPECT_EQ(GLProgramCache::programCount(context), before + 2);

    // Each user sets its own uniforms before it draws.
    drawQuad(*a, Color(1, 0, 0, 1));
    EXPECT_TRUE(zktest::rgbaNear(centre(), {255, 0, 0, 255}, kTolerance));
    drawQuad(*b, Color(0, 0, 1, 1));
    EXPECT_TRUE(zktest::rgbaNear(centre(), {0, 0, 255, 255}, kTolerance));

    // The program lives while a user does, and goes with the last one.
    const uint32_t shared = a->program();
    delete a;
    EXPECT_EQ(GL_TRUE, Driver::GL()->glIsProgram(shared));
    drawQuad(*b, Color(0, 1, 0, 1));
    EXPECT_TRUE(zktest::rgbaNear(centre(), {0, 255, 0, 255}, kTolerance));
    delete b;
    EXPECT_EQ(GL_FALSE, Driver::GL()->glIsProgram(shared));
    // The one left over is the program of other.
    EXPECT_EQ(GLProgramCache::programCount(context), before + 1);

    // A failed build is not kept: the next user tries (and logs) again.
    zktest::LogRecorder log;
    GLShader broken1(kVertex, kBrokenFragment);
    GLShader broken2(kVertex, kBrokenFragment);
    broken1.useProgram();
    broken2.useProgram();
    // Each of the two shaders tries once, which gives two log lines. A single shader used three
    // times logs one, since it remembers its own failure.
    EXPECT_EQ(log.count("Shader frag error"), 2u);
    EXPECT_EQ(GLProgramCache::programCount(context), before + 1);
}

TEST(GLProgramCache, ContextsKeepTheirOwnProgramsAndTakeThemAlong) {
    // The context is taken by hand and not through GLTestContext, because it has to end while
    // inFirst is still alive.
    GLContext* first = GLContextGet(8, 8, nullptr);
    ASSERT_NE(first, nullptr);
    GLContextMakeCurrent(first);
    GLShader* inFirst = new GLShader(kVertex, kFragment);
    inFirst->useProgram();
    ASSERT_TRUE(inFirst->isBuilt());
    // Copied now because the count is asked for again after the context has ended, when first must
    // no longer be read.
    const EGLContext firstContext = first->context;
    EXPECT_EQ(GLProgramCache::programCount(firstContext), 1u);
    {
        zktest::GLTestContext second(8, 8);
        ASSERT_TRUE(second.ok());
        // Declared after second, so it is destroyed while its context still exists. The texts are
        // those of inFirst, yet it needs a program of its own.
        GLShader inSecond(kVertex, kFragment);
        inSecond.useProgram();
        ASSERT_TRUE(inSecond.isBuilt());
        EXPECT_EQ(GLProgramCache::programCount(second.context()->context), 1u);
    }
    GLContextMakeCurrent(first);
    EXPECT_EQ(GLProgramCache::programCount(firstContext), 1u) << "another context's end leaves this one's";
    // The context goes first: its programs go with it, and the shader that
    // outlives it releases nothing in the context made next.
    GLContextDoneUse(first);
    EXPECT_EQ(GLProgramCache::programCount(firstContext), 0u);
    zktest::GLTestContext third(8, 8);
    ASSERT_TRUE(third.ok());
    GLShader inThird(kVertex, kFragment);
    inThird.useProgram();
    const uint32_t program = inThird.program();
    // Program names are counted per context, so inFirst's old name may well equal program.
    // Deleting by that name now would take away the program of inThird.
    delete inFirst;
    EXPECT_EQ(GL_TRUE, Driver::GL()->glIsProgram(program));
    EXPECT_EQ(GLProgramCache::programCount(third.context()->context), 1u);
}

} // namespace

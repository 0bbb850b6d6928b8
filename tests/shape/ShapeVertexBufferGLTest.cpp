// The shape vertex buffer's GL side on llvmpipe: creation at the first bind,
// whole-vector uploads after changes, release with the buffer.

#include "engine/gl/Driver.h"
#include "shape/ShapeVertexBuffer.h"
#include "support/GLTestEnv.h"

#include <gtest/gtest.h>

using namespace ZKVideoEngine::Core;

namespace {

using ShapeVertexBufferGLTest = zktest::GLTest;

GLint boundBufferSize() {
    GLint size = -1;
    Driver::GL()->glGetBufferParameteriv(GL_ARRAY_BUFFER, GL_BUFFER_SIZE, &size);
    return size;
}

TEST_F(ShapeVertexBufferGLTest, UploadsTheWholeVectorAtTheNextBind) {
    OpenGLSuite* gl = Driver::GL();
    GLuint name = 0;
    {
        ShapeVertexBuffer buf;
        EXPECT_EQ(buf.getBufferName(), -1);
        Range a(0, 4);
        buf.allocShaderVertices(&a);
        ShapeBufferVertex v = {1, 2, 0, 0.5f, 1, 1};
        buf.fillShaderVertices(3, &v, 1);
        buf.bindShaderVertexBuffer();
        ASSERT_NE(buf.getBufferName(), -1);
        name = static_cast<GLuint>(buf.getBufferName());
        EXPECT_TRUE(gl->glIsBuffer(name));
        EXPECT_EQ(boundBufferSize(), 4 * 24);
        EXPECT_FALSE(buf.isDirty());

        Range b(0, 2);
        buf.allocShaderVertices(&b);
        EXPECT_EQ(boundBufferSize(), 4 * 24);  // nothing uploads before the bind
        buf.bindShaderVertexBuffer();
        EXPECT_EQ(boundBufferSize(), 6 * 24);
        EXPECT_EQ(gl->glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    }
    EXPECT_FALSE(gl->glIsBuffer(name));
}

} // namespace

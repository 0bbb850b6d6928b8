/*
 * Draws a frame as a textured strip whose texture coordinates carry the rotation, into a
 * destination sized for the turned picture. The result is read with getRotatedTexture, as the base
 * class knows nothing of this destination. The rotation is fixed at construction, which lets the
 * quad be built once and kept until unprepare.
 */
#include "engine/render/RotateRenderPass.h"

#include "engine/gl/Driver.h"
#include "engine/gl/GLRenderDestination.h"
#include "engine/gl/GLShader.h"
#include "engine/render/ShaderTemplate.h"

namespace ZKVideoEngine {
namespace Core {

namespace {

const char* kFragmentShader = R"(varying vec2 textureCoords;
 uniform sampler2D texture;
void main(){gl_FragColor = texture2D(texture, textureCoords);
})";

// Strip positions (1, 1), (1, -1), (-1, 1), (-1, -1) and, per rotation type,
// the texture coordinates at those corners.
const float kPositions[4][2] = {{1, 1}, {1, -1}, {-1, 1}, {-1, -1}};
// The row is the rotation type, the column the strip corner. For a quarter turn the corner (1, 1)
// reads (0, 1): the input's upper left lands at the upper right, a clockwise turn.
const float kCoords[4][4][2] = {
    {{1, 1}, {1, 0}, {0, 1}, {0, 0}},
    {{0, 1}, {1, 1}, {0, 0}, {1, 0}},
    {{0, 0}, {0, 1}, {1, 0}, {1, 1}},
    {{1, 0}, {0, 0}, {1, 1}, {0, 1}},
};

bool swapsSides(RotationType type) {
    return type == RotationQuarter || type == RotationThreeQuarters;
}

} // namespace

RotationType RotateRenderPass::rotationTypeForDegrees(int degrees) {
    // The remainder of a negative number is negative in C++, hence the added 360: -90 becomes 270
    // and gives three quarters, while 450 becomes 90 and gives a quarter.
    int d = ((degrees % 360) + 360) % 360;
    if (d >= 46 && d <= 135) return RotationQuarter;
    if (d >= 136 && d <= 225) return RotationHalf;
    if (d >= 226 && d <= 315) return RotationThreeQuarters;
    return RotationNone;
}

RotateRenderPass::RotateRenderPass(int width, int height, RotationType type)
    : RenderPass(nullptr, false, 0, 0),
      mRotationType(type),
      mProgram([] { return ShaderSource{ShaderTemplate::fullScreenVertex(), kFragmentShader}; }) {
    // The type indexes kCoords later, so a value outside the enum falls back to no rotation,
    // before the sides are chosen from it.
    if (type < RotationNone || type > RotationThreeQuarters) mRotationType = RotationNone;
    setWidth(swapsSides(mRotationType) ? height : width);
    setHeight(swapsSides(mRotationType) ? width : height);
}

RotateRenderPass::RotateRenderPass(int width, int height, int degrees)
    : RotateRenderPass(width, height, rotationTypeForDegrees(degrees)) {}

RotateRenderPass::~RotateRenderPass() {
    delete mRotatedDestination;
}

void RotateRenderPass::prepareForFrame(const TimeUnit&) {
    if (!mRotatedDestination) mRotatedDestination = new GLRenderDestination(width(false), height(false), -1, true, -1);
}

GLTexture RotateRenderPass::getRotatedTexture() {
    if (!mRotatedDestination) return GLTexture();
    return GLTexture(mRotatedDestination->grabTextureForRead(false), false);
}

void RotateRenderPass::unprepare() {
    RenderPass::unprepare();
    delete mRotatedDestination;
    mRotatedDestination = nullptr;
    mQuad.release();
    mProgram.release();
}

void RotateRenderPass::drawSelf(GLTexture texture, const TimeUnit& time) {
    // An empty input leaves the rotated texture and the frame buffer binding as they were.
    if (texture.id == 0) return;
    if (!mRotatedDestination) prepareForFrame(time);
    // Binds directly instead of pushing on the destination stack, so there is no pop to bring the
    // caller's binding back.
    mRotatedDestination->bindDestination();

    if (!mQuad.made()) {
        float data[16];
        for (int i = 0; i < 4; ++i) {
            data[i * 4 + 0] = kPositions[i][0];
            data[i * 4 + 1] = kPositions[i][1];
            data[i * 4 + 2] = kCoords[mRotationType][i][0];
            data[i * 4 + 3] = kCoords[mRotationType][i][1];
        }
        mQuad.make(data);
    }
    OpenGLSuite* gl = Driver::GL();
    gl->glClearColor(0, 0, 0, 0);
    gl->glClear(GL_COLOR_BUFFER_BIT);
    const float flip = texture.flipped ? -1.0f : 1.0f;
    drawQuad(mProgram, mQuad, {{"texture", texture.id}}, [flip](GLShader& shader) { shader.setUniform1f("flip", flip); });
    gl->glBindFramebuffer(GL_FRAMEBUFFER, 0);
}

} // namespace Core
} // namespace ZKVideoEngine

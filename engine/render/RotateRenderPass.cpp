#include "engine/render/RotateRenderPass.h"

#include "engine/gl/Driver.h"
#include "engine/gl/GLRenderDestination.h"
#include "engine/gl/GLShader.h"

namespace ZKVideoEngine {
namespace Core {

namespace {

const char* kVertexShader =
    "attribute vec2 position;\n attribute vec2 inCoords;\n varying vec2 textureCoords;\nuniform lowp float flip;\n"
    "void main(){gl_Position = vec4(position, 0.0, 1.0); "
    "textureCoords = vec2(inCoords.x, inCoords.y * sign(flip) + step(flip, 0.0));}";

const char* kFragmentShader = R"(varying vec2 textureCoords;
 uniform sampler2D texture;
void main(){gl_FragColor = texture2D(texture, textureCoords);
})";

// Strip positions (1, 1), (1, -1), (-1, 1), (-1, -1) and, per rotation type,
// the texture coordinates at those corners.
const float kPositions[4][2] = {{1, 1}, {1, -1}, {-1, 1}, {-1, -1}};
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
    int d = ((degrees % 360) + 360) % 360;
    if (d >= 46 && d <= 135) return RotationQuarter;
    if (d >= 136 && d <= 225) return RotationHalf;
    if (d >= 226 && d <= 315) return RotationThreeQuarters;
    return RotationNone;
}

RotateRenderPass::RotateRenderPass(int width, int height, RotationType type)
    : RenderPass(nullptr, false, 0, 0), mRotationType(type) {
    if (type < RotationNone || type > RotationThreeQuarters) mRotationType = RotationNone;
    setWidth(swapsSides(mRotationType) ? height : width);
    setHeight(swapsSides(mRotationType) ? width : height);
}

RotateRenderPass::RotateRenderPass(int width, int height, int degrees)
    : RotateRenderPass(width, height, rotationTypeForDegrees(degrees)) {}

RotateRenderPass::~RotateRenderPass() {
    delete mRotatedDestination;
    releaseQuad(mShader, mVertexBuffer);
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
    releaseQuad(mShader, mVertexBuffer);
}

void RotateRenderPass::drawSelf(GLTexture texture, const TimeUnit& time) {
    if (texture.id == 0) return;
    if (!mRotatedDestination) prepareForFrame(time);
    OpenGLSuite* gl = Driver::GL();
    mRotatedDestination->bindDestination();

    if (!mVertexBuffer) {
        float data[16];
        for (int i = 0; i < 4; ++i) {
            data[i * 4 + 0] = kPositions[i][0];
            data[i * 4 + 1] = kPositions[i][1];
            data[i * 4 + 2] = kCoords[mRotationType][i][0];
            data[i * 4 + 3] = kCoords[mRotationType][i][1];
        }
        makeQuadBuffer(mVertexBuffer, data, sizeof(data));
    }
    if (!mShader) {
        mShader = new GLShader(kVertexShader, kFragmentShader);
        mShader->addAttributeBinding("position", 0);
        mShader->addAttributeBinding("inCoords", 1);
    }

    gl->glClearColor(0, 0, 0, 0);
    gl->glClear(GL_COLOR_BUFFER_BIT);
    gl->glDisable(GL_BLEND);

    mShader->useProgram();
    mShader->setUniform1f("flip", texture.flipped ? -1.0f : 1.0f);
    mShader->setUniformTexture("texture", GL_TEXTURE_2D, static_cast<int>(texture.id), 0);
    drawQuad(mShader, mVertexBuffer, GL_TRIANGLE_STRIP);
    gl->glBindFramebuffer(GL_FRAMEBUFFER, 0);
}

} // namespace Core
} // namespace ZKVideoEngine

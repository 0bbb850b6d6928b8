/*
 * Draws the incoming picture unchanged and then one face's landmarks over it as GL points.
 * updateLandmark stores the coordinates on the CPU side only; drawSelf copies the picture through
 * mCopy, uploads the current points and draws them, so new landmarks show at the next draw.
 * unprepare drops the GL objects but keeps the landmarks, and the next draw makes the buffer
 * again.
 */
#include "effects/stylized/FaceLandmarkDisplay.h"

#include "core/Log.h"
#include "core/RenderSettings.h"
#include "engine/gl/Driver.h"
#include "engine/gl/GLShader.h"
#include "engine/render/FullScreenRenderPass.h"
#include "engine/render/RenderLayer.h"
#include "engine/render/RenderManager.h"

namespace ZKVideoEngine {
namespace Core {

namespace {

// Turns pixels counted from the top left, y downward, into centred ones with y upward. In a 100 by
// 50 view with no offset, (0, 0) becomes (-50, 25).
const char kVertex[] = R"(attribute vec2 position;
uniform mat4 projection;
uniform vec2 offset;
uniform vec2 viewPort;
uniform float pointSize;
uniform lowp float flip;
void main() {
    vec2 v = vec2(position.x - viewPort.x / 2.0 + offset.x, viewPort.y / 2.0 - position.y + offset.y);
    vec4 p = projection * vec4(v, 0.0, 1.0);
    gl_Position = vec4(p.x, p.y * flip, p.z, p.w);
    gl_PointSize = pointSize;
})";

const char kFragment[] = R"(void main() {
    gl_FragColor = vec4(0.0, 0.0, 0.0, 1.0);
})";

} // namespace

FaceLandmarkDisplay::FaceLandmarkDisplay(RenderLayer* layer)
    : RenderEffect(layer), mCopy(new FullScreenRenderPass(layer, false, 0, -1)) {
    mCopy->setJustCopy(true);
}

// The copy takes the landmarks and point size but no GL buffer, since both destructors would
// otherwise delete the same one.
FaceLandmarkDisplay::FaceLandmarkDisplay(const FaceLandmarkDisplay& other)
    : RenderEffect(other),
      mLandmarks(other.mLandmarks),
      mPointSize(other.mPointSize),
      mCopy(new FullScreenRenderPass(other.mParent, false, 0, -1)) {
    mCopy->setJustCopy(true);
}

FaceLandmarkDisplay::~FaceLandmarkDisplay() {
    delete mCopy;
    if (mBuffer) Driver::GL()->glDeleteBuffers(1, &mBuffer);
}

// Here count is in floats, two a point: 100 floats give 50 points. A null pointer clears the
// landmarks.
void FaceLandmarkDisplay::updateLandmark(const float* points, unsigned long count) {
    if (!points) count = 0;
    mLandmarks.assign(points, points + count);
    if (count > 0 && count < 2 * kPoints)
        androidLogW("Face landmarks: %lu floats hold fewer than %zu points; only %lu are drawn", count, kPoints,
                    count / 2);
}

size_t FaceLandmarkDisplay::pointCount() const {
    const size_t given = mLandmarks.size() / 2;
    return given < kPoints ? given : kPoints;
}

ShaderSource FaceLandmarkDisplay::pointSource() const {
    return {kVertex, kFragment};
}

void FaceLandmarkDisplay::drawSelf(GLTexture texture, const TimeUnit& time) {
    if (texture.id == 0) return;
    // The pass was built with the layer known at construction, in a copy the source's, so it is
    // given the current one.
    mCopy->setParent(mParent);
    mCopy->draw(texture, time);
    // Points past what was given are never read.
    const size_t count = pointCount();
    if (count == 0 || !mParent) return;
    OpenGLSuite* gl = Driver::GL();
    if (!mBuffer) gl->glGenBuffers(1, &mBuffer);
    gl->glBindBuffer(GL_ARRAY_BUFFER, mBuffer);
    gl->glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(count * 2 * sizeof(float)), mLandmarks.data(),
                     GL_STATIC_DRAW);
    gl->glBindBuffer(GL_ARRAY_BUFFER, 0);

    RenderSettings* settings = mManager ? mManager->getSettings() : nullptr;
    const LayerSizeExtendData& extend = mParent->layerSizeExtendData();
    const Vec2 offset = settings ? settings->convertByResolutionRatio(extend.offset) : extend.offset;
    const Vec2i view = settings ? settings->convertByResolutionRatio(extend.size) : extend.size;
    drawProgram(mPoints, {}, [&](GLShader& shader) {
        shader.setUniform1f("pointSize", mPointSize);
        shader.setUniform2f("offset", offset.x, -offset.y);
        shader.setUniform1f("flip", texture.flipped ? -1.0f : 1.0f);
        shader.setUniformMatrix4f("projection", &mProjection.of(view), 1);
        shader.setUniform2f("viewPort", static_cast<float>(view.x), static_cast<float>(view.y));
    }, [&](GLShader& shader) {
        gl->glBindBuffer(GL_ARRAY_BUFFER, mBuffer);
        // With the buffer bound, the null pointer means offset zero in it; 8 is the bytes of one
        // x, y pair.
        shader.setAttribute2fv(0, nullptr, 8);
        gl->glDrawArrays(GL_POINTS, 0, static_cast<GLsizei>(count));
    });
}

void FaceLandmarkDisplay::unprepare() {
    mCopy->unprepare();
    mPoints.release();
    if (mBuffer) Driver::GL()->glDeleteBuffers(1, &mBuffer);
    // Zero makes the next draw generate a new buffer and keeps the destructor from deleting this
    // one twice.
    mBuffer = 0;
    RenderEffect::unprepare();
}

} // namespace Core
} // namespace ZKVideoEngine

/*
 * Draws a drawable's cached fill or stroke vertices with its brush. updateData derives the mode,
 * the cover quad's offset and the skip flag from the cache, so it has to run again once that cache
 * is rebuilt; drawSelf then refreshes the brush and dispatches. Fills work in two phases: fans
 * mark the shape in the stencil with colour writes off, then coverFill paints through the stencil
 * test. Strokes draw their strips directly. Each program must be in use before submitShaderData
 * sets its uniforms.
 */
#include "shape/ShapePainter.h"

#include <algorithm>

#include "core/Mat4.h"
#include "engine/gl/Driver.h"
#include "shape/Brush.h"
#include "shape/BrushShader.h"
#include "shape/DrawableShape.h"
#include "shape/ShapeBufferVertex.h"
#include "shape/ShapeFillCache.h"
#include "shape/ShapeStrokeCache.h"

namespace ZKVideoEngine {
namespace Core {

namespace {

const int kVertexStride = sizeof(ShapeBufferVertex);
// With a vertex buffer bound, GL reads this pointer as a byte offset: u follows x, y and z, so it
// starts at byte 12.
const float* const kTexCoordOffset = reinterpret_cast<const float*>(3 * sizeof(float));

void disableVertexArrays() {
    OpenGLSuite* gl = Driver::GL();
    gl->glDisableVertexAttribArray(0);
    gl->glDisableVertexAttribArray(1);
}

void setColorMask(bool rgb, bool alpha) { Driver::GL()->glColorMask(rgb, rgb, rgb, alpha); }

// Back to the pass base's state contract after a stencilled fill.
void endStencil() {
    setColorMask(true, true);
    Driver::GL()->glDisable(GL_STENCIL_TEST);
}

} // namespace

// The painter owns both programs but not the brush. The brush program has to exist before the
// first draw, because refreshBrush compares against its features.
ShapePainter::ShapePainter(Brush* brush, DrawableShape* drawable, bool isFill)
    : RenderPass(drawable->parent(), false, 0, 0), mDrawable(drawable), mIsFill(isFill), mPaths(nullptr),
      mCoverOffset(0), mCoverCount(6), mRange(nullptr), mMode(isFill ? ModeStencilFill : ModeStroke), mSkip(true),
      mAntiAlias(drawable->getAntiAlias()), mStrokeMult(1), mBrush(brush), mBrushProgram(nullptr),
      mStencilProgram(nullptr), mFrag(9, 0.0f), mQuadBuffer(0) {
    mBrushProgram = BrushShader::create(BrushShader::getBrushShaderFeatures(brush, mAntiAlias));
    mStencilProgram = BrushShader::create(BrushShader::FeatureStencilOnly);
    updateData(isFill);
}

// Deleting the quad buffer is a GL call, so the context that owns the buffer must be current here.
ShapePainter::~ShapePainter() {
    delete mBrushProgram;
    delete mStencilProgram;
    if (mQuadBuffer != 0) Driver::GL()->glDeleteBuffers(1, &mQuadBuffer);
}

void ShapePainter::updateData(bool isFill) {
    mIsFill = isFill;
    mAntiAlias = mDrawable->getAntiAlias();
    ShapeCache* cache = isFill ? static_cast<ShapeCache*>(mDrawable->getFillCache())
                               : static_cast<ShapeCache*>(mDrawable->getStrokeCache());
    if (isFill) {
        mStrokeMult = 1;
    } else {
        // Half the stroke plus one fringe, converted from shape units to pixels. A stroke of 4
        // with fringe 0.5 at an inverse scale of 0.5 gives (2 + 0.5) / 0.5 = 5.
        mStrokeMult = (cache->getStrokeWidth() * 0.5f + cache->getFringeWidth()) / mDrawable->getInverseScale();
    }

    mPaths = &cache->getCachedPaths();
    mSkip = false;
    if (mPaths->empty()) {
        mSkip = true;
        mRange = nullptr;
        return;
    }
    mRange = cache->getRange();

    if (!isFill) {
        mMode = ModeStroke;
        bool any = false;
        // A stroke is drawn only if at least one run has vertices.
        for (const PathCache& run : *mPaths) any = any || run.fillCount > 0 || run.strokeCount > 0;
        mSkip = !any;
        return;
    }

    // The single-contour convex test matches the one in ShapeFillCache, which chose the fringe's
    // width and u values by it.
    mMode = mPaths->size() == 1 && (*mPaths)[0].convex ? ModeConvexFill : ModeStencilFill;
    if (mMode == ModeConvexFill && (*mPaths)[0].fillCount == 0) mSkip = true;
    const PathCache& last = mPaths->back();
    // The quad lies right behind the last run. For an anti-aliased square with 4 fan and 10 strip
    // vertices that is offset 14; without fringes both stroke values are 0 and the end of the fan,
    // 4, is taken instead.
    mCoverOffset = last.strokeOffset + last.strokeCount;
    if (mCoverOffset == 0) mCoverOffset = last.fillOffset + last.fillCount;
    mCoverCount = 6;
}

// The drawable's brush may have been replaced since the last draw, so it is fetched anew. The
// program is rebuilt only when the required features differ, and a missing brush cancels the draw.
bool ShapePainter::refreshBrush() {
    mBrush = mIsFill ? mDrawable->getFillBrush() : mDrawable->getStrokeBrush();
    if (mBrush == nullptr) return false;
    const int features = BrushShader::getBrushShaderFeatures(mBrush, mAntiAlias);
    if (features != mBrushProgram->features()) {
        delete mBrushProgram;
        mBrushProgram = BrushShader::create(features);
    }
    return true;
}

void ShapePainter::drawSelf(GLTexture, const TimeUnit&) {
    if (mSkip || mRange == nullptr || mPaths == nullptr) return;
    if (!refreshBrush()) return;
    switch (mMode) {
        case ModeStencilFill:
            drawFill();
            break;
        case ModeConvexFill:
            drawConvexFill();
            break;
        default:
            drawStroke();
            break;
    }
    endDraw(1);
}

// Uploads the matrices, brush values and vertex layout for one program. Uniforms belong to a
// program, so drawFill calls this once for each of its two programs.
void ShapePainter::submitShaderData(BrushShader* program) {
    const Mat4 mvp = mDrawable->getMVPTransform();
    program->setUniformMatrix4f("umvp", &mvp, 1);
    program->setUniform2f("viewPort", static_cast<float>(mDrawable->width(false)),
                          static_cast<float>(mDrawable->height(false)));

    // The shader's arrays hold kMaxStops entries; nothing past them goes up.
    const std::vector<Color>& colors = mBrush->getColors();
    mColors.clear();
    for (const Color& c : colors) {
        mColors.push_back(c.r());
        mColors.push_back(c.g());
        mColors.push_back(c.b());
        mColors.push_back(c.a());
    }
    if (!colors.empty()) {
        program->setUniform4fv("ucolors", mColors.data(), std::min<int>(colors.size(), Brush::kMaxStops));
        const std::vector<float>& stops = mBrush->getStops();
        if (!stops.empty()) {
            program->setUniform1fv("ucolorStops", stops.data(), std::min<int>(stops.size(), Brush::kMaxStops));
        }
    }

    Mat4 paint;
    mBrush->getXform().getInverse(paint);
    program->setUniformMatrix4f("paintMat", &paint, 1);

    const Vec2 extent = mBrush->getExtent();
    const Vec2 point = mBrush->getComplexPoint();
    // Nine floats travel as three vec3 values, so their order is a contract with the shader that
    // reads ufrag.
    const float frag[9] = {extent.x, extent.y, mStrokeMult,
                           0, point.x, point.y,
                           mBrush->getRadius(), static_cast<float>(std::min(mBrush->getStopCount(), Brush::kMaxStops)),
                           mBrush->getAlpha()};
    std::copy(frag, frag + 9, mFrag.begin());
    program->setUniform3fv("ufrag", mFrag.data(), 3);

    const GLTexture texture = mBrush->getTexture();
    program->setUniform1f("flip_tex", texture.flipped ? -1.0f : 1.0f);
    program->setUniformTexture("tex", GL_TEXTURE_2D, static_cast<int>(texture.id), 0);

    // The buffer must be bound before the attributes are set, because their pointers are offsets
    // into the bound buffer.
    mDrawable->getVertexBuffer()->bindShaderVertexBuffer();
    program->setAttribute3fv(0, nullptr, kVertexStride);
    program->setAttribute3fv(1, kTexCoordOffset, kVertexStride);
}

namespace {

// Draws vertices of the range only when they lie inside the vertex vector.
void drawArrays(GLenum primitive, int first, int count, int available) {
    if (count <= 0 || first < 0 || first + count > available) return;
    Driver::GL()->glDrawArrays(primitive, first, count);
}

} // namespace

void ShapePainter::drawFills() {
    const int available = static_cast<int>(mDrawable->getVertexBuffer()->getVertices()->size());
    for (const PathCache& run : *mPaths) drawArrays(GL_TRIANGLE_FAN, first(run.fillOffset), run.fillCount, available);
}

void ShapePainter::drawFringes() {
    const int available = static_cast<int>(mDrawable->getVertexBuffer()->getVertices()->size());
    for (const PathCache& run : *mPaths) {
        drawArrays(GL_TRIANGLE_STRIP, first(run.strokeOffset), run.strokeCount, available);
    }
}

void ShapePainter::drawCover() {
    const int available = static_cast<int>(mDrawable->getVertexBuffer()->getVertices()->size());
    drawArrays(GL_TRIANGLES, first(mCoverOffset), mCoverCount, available);
}

// An inverse fill reaches beyond the shape's bounds, so this quad spans the whole destination in
// its own units. It replaces the umvp matrix and the bound vertex buffer, so shape vertices cannot
// be drawn afterwards without submitting the data again. The GL buffer is created on first use and
// kept for later draws.
void ShapePainter::drawFullDestination() {
    OpenGLSuite* gl = Driver::GL();
    const Mat4 projection = mDrawable->getProjection();
    mBrushProgram->setUniformMatrix4f("umvp", &projection, 1);
    if (mQuadBuffer == 0) gl->glGenBuffers(1, &mQuadBuffer);
    gl->glBindBuffer(GL_ARRAY_BUFFER, mQuadBuffer);
    const float w = static_cast<float>(mDrawable->width(false));
    const float h = static_cast<float>(mDrawable->height(false));
    ShapeBufferVertex quad[6];
    SetVertex(&quad[0], 0, 0, 0.5f, 1);
    SetVertex(&quad[1], w, 0, 0.5f, 1);
    SetVertex(&quad[2], 0, h, 0.5f, 1);
    SetVertex(&quad[3], w, 0, 0.5f, 1);
    SetVertex(&quad[4], w, h, 0.5f, 1);
    SetVertex(&quad[5], 0, h, 0.5f, 1);
    gl->glBufferData(GL_ARRAY_BUFFER, sizeof(quad), quad, GL_STATIC_DRAW);
    mBrushProgram->setAttribute3fv(0, nullptr, kVertexStride);
    mBrushProgram->setAttribute3fv(1, kTexCoordOffset, kVertexStride);
    gl->glDrawArrays(GL_TRIANGLES, 0, 6);
}

// Fringes and cover once the stencil holds the shape (non-zero inside, under
// the even-odd rule). Outside the shape only the colour channels are
// written, so the fringes keep their coverage in alpha; nothing is blended.
void ShapePainter::coverFill() {
    OpenGLSuite* gl = Driver::GL();
    const bool inverse = mDrawable->getShapeInverse();
    if (mAntiAlias) {
        setColorMask(true, true);
        // Fringes are limited to the side that will not be filled, so they do not overlap the
        // interior. Colour writes had to be switched on again first, since the stencil phase
        // turned them off.
        gl->glStencilFunc(inverse ? GL_NOTEQUAL : GL_EQUAL, 0, 0xFF);
        drawFringes();
    }
    // The passes below use complementary stencil tests. In a normal fill a pixel of the quad
    // passes exactly one of them: zero takes colour only, non-zero takes colour and alpha.
    setColorMask(true, false);
    if (!inverse) {
        gl->glStencilFunc(GL_EQUAL, 0, 0xFF);
        drawCover();
        setColorMask(true, true);
        gl->glStencilFunc(GL_NOTEQUAL, 0, 0xFF);
        drawCover();
    } else {
        gl->glStencilFunc(GL_NOTEQUAL, 0, 0xFF);
        drawCover();
        setColorMask(true, true);
        gl->glStencilFunc(GL_EQUAL, 0, 0xFF);
        drawFullDestination();
    }
    disableVertexArrays();
    endStencil();
}

namespace {

// Clears the stencil and sets it up so that the fans change only stencil values and no colour.
void beginStencil() {
    OpenGLSuite* gl = Driver::GL();
    gl->glEnable(GL_STENCIL_TEST);
    gl->glClearStencil(0);
    gl->glClear(GL_STENCIL_BUFFER_BIT);
    gl->glStencilMask(0xFF);
    gl->glStencilFunc(GL_ALWAYS, 0, 0xFF);
    setColorMask(false, false);
    // Each triangle flips the stencil bits under it, so a value goes 0, 255, 0. Pixels covered an
    // odd number of times end up non-zero, while a hole covered by both its own fan and the outer
    // one returns to 0. Concave contours work the same way, as surplus fan triangles cancel out.
    gl->glStencilOp(GL_KEEP, GL_KEEP, GL_INVERT);
}

} // namespace

void ShapePainter::drawFill() {
    OpenGLSuite* gl = Driver::GL();
    beginStencil();
    mStencilProgram->useProgram();
    if (mStencilProgram->isBuilt()) {
        submitShaderData(mStencilProgram);
        drawFills();
    }
    disableVertexArrays();
    // From here on the stencil is only read. With the invert operation still set, the fringes and
    // covers would flip the marks they are tested against.
    gl->glStencilOp(GL_KEEP, GL_KEEP, GL_KEEP);
    mBrushProgram->useProgram();
    if (!mBrushProgram->isBuilt()) {
        // Colour writes are off and the stencil test is on at this point; returning without
        // undoing both would affect later passes.
        endStencil();
        return;
    }
    submitShaderData(mBrushProgram);
    coverFill();
}

// Uses the brush program for the stencil phase as well, so one upload serves the fan, fringes and
// cover. Its colours are masked out while the fan is drawn. KEEP must be set before coverFill here
// too.
void ShapePainter::drawConvexFill() {
    OpenGLSuite* gl = Driver::GL();
    beginStencil();
    mBrushProgram->useProgram();
    if (!mBrushProgram->isBuilt()) {
        endStencil();
        return;
    }
    submitShaderData(mBrushProgram);
    drawFills();
    gl->glStencilOp(GL_KEEP, GL_KEEP, GL_KEEP);
    coverFill();
}

// Needs no stencil: the strips alone make up the stroke, and a program that failed to build leaves
// GL state untouched apart from the program selection.
void ShapePainter::drawStroke() {
    mBrushProgram->useProgram();
    if (!mBrushProgram->isBuilt()) return;
    submitShaderData(mBrushProgram);
    drawFringes();
    disableVertexArrays();
}

} // namespace Core
} // namespace ZKVideoEngine

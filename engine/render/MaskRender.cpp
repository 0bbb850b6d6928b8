/*
 * Picks one shape per frame and draws the layer's texture through it with the help of a stencil
 * attachment. Shapes arrive through loadFromJson() or setShapeData() and belong to the mask from
 * then on. prepareForFrame() must run before drawSelf(): it sets the drawable's size and content
 * shape and readies the mask's own stencil. drawSelf() then attaches a stencil to the destination,
 * fills the shape, flips the stencil if asked and detaches it again.
 */
#include "engine/render/MaskRender.h"

#include "core/Rect.h"
#include "core/RenderSettings.h"
#include "engine/config/Config.h"
#include "engine/gl/Driver.h"
#include "engine/gl/GLFrameBufferManager.h"
#include "engine/gl/GLRenderDestination.h"
#include "engine/gl/StencilBuffer.h"
#include "engine/render/FullScreenRenderPass.h"
#include "engine/render/RenderLayer.h"
#include "engine/render/RenderManager.h"
#include "engine/render/TemplateJson.h"
#include "shape/Brush.h"
#include "shape/DrawableShape.h"
#include "shape/Shape.h"

namespace ZKVideoEngine {
namespace Core {

MaskRender::MaskRender(RenderLayer* layer) : RenderPass(layer, true, 0, 0) {
    makeBrushAndDrawable();
}

// Shapes are duplicated because each mask deletes its own list. Stencil settings are not carried
// over: the copy starts with no external stencil and no zero-inside flag.
MaskRender::MaskRender(MaskRender& other)
    : RenderPass(other), mEnable(other.mEnable), mFirstFrame(other.mFirstFrame) {
    for (Shape* shape : other.mShapeData) mShapeData.push_back(shape->duplicate());
    makeBrushAndDrawable();
    if (other.mDrawableShape) mDrawableShape->setShapeInverse(other.mDrawableShape->getShapeInverse());
}

MaskRender::~MaskRender() {
    delete mStencilPass;
    // The drawable goes before the brush and the shapes, since it was handed pointers to both.
    delete mDrawableShape;
    delete mBrush;
    deleteShapes();
    delete mStencilBuffer;
}

void MaskRender::makeBrushAndDrawable() {
    // Both guards let prepareForFrame() call this for every frame. The brush starts with an empty
    // texture; drawSelf() gives it the real one.
    if (!mBrush) mBrush = Brush::imagePattern(GLTexture(), Vec2(0, 0), Rect(), 0, 1);
    if (!mDrawableShape) {
        mDrawableShape = DrawableShape::create(parent(), false);
        mDrawableShape->setAntiAlias(true);
        mDrawableShape->setFillBrush(mBrush);
    }
}

void MaskRender::deleteShapes() {
    for (Shape* shape : mShapeData) delete shape;
    mShapeData.clear();
}

void MaskRender::setParent(RenderLayer* layer) {
    RenderPass::setParent(layer);
    if (mDrawableShape) mDrawableShape->setParent(layer);
}

void MaskRender::contentLoaded() {}

bool MaskRender::isShapeInverse() const {
    return mDrawableShape && mDrawableShape->getShapeInverse();
}

void MaskRender::setShapeInverse(bool inverse) {
    if (mDrawableShape) mDrawableShape->setShapeInverse(inverse);
}

void MaskRender::setShapeData(const std::vector<Shape*>& shapes, bool takeOwnership) {
    // The drawable may still point at one of the shapes deleted next, so it is emptied first.
    if (mDrawableShape) mDrawableShape->setContentShape(nullptr);
    deleteShapes();
    for (Shape* shape : shapes) {
        // Null entries are skipped and close the gap: A, null, B puts B on the second frame, not
        // the third.
        if (!shape) continue;
        // Without takeOwnership the caller keeps its shapes and the mask stores duplicates.
        mShapeData.push_back(takeOwnership ? shape : shape->duplicate());
    }
    mFirstFrame = 0;
}

// Adds to the shapes already held. The value must be an array, which both callers check first.
void MaskRender::appendShapes(const rapidjson::Value& paths, Config* config) {
    RenderManager* renderer = parent() ? parent()->manager() : nullptr;
    // The manager's settings win; those of the config serve only while the layer has no manager.
    // With neither, the paths stay unscaled.
    RenderSettings* settings = renderer ? renderer->getSettings() : config ? config->getSettings() : nullptr;
    for (const rapidjson::Value& path : paths.GetArray()) {
        Shape* shape = Shape::create();
        shape->addPathFromJson(path);
        if (settings) settings->convertByResolutionRatio(shape);
        mShapeData.push_back(shape);
    }
}

void MaskRender::loadFromJson(const rapidjson::Value& value, Config* config) {
    if (value.IsArray()) {
        appendShapes(value, config);
        mFirstFrame = 0;
        return;
    }
    // A file name can only be resolved through the config, so without one it is ignored.
    if (!value.IsString() || !config) return;
    rapidjson::Document doc;
    // A file that does not decode or parse leaves the mask without shapes.
    if (!TemplateJson::readDataFile(config->dataFile(value.GetString()), doc) || !doc.IsObject()) return;
    int first = 0;
    // Without an "index" the first frame keeps its earlier value.
    if (TemplateJson::readInt(doc, "index", first)) mFirstFrame = first;
    const rapidjson::Value* data = TemplateJson::member(doc, "data");
    if (data && data->IsArray() && !data->Empty()) appendShapes(*data, config);
}

Shape* MaskRender::shapeAtFrame(int64_t frame) const {
    if (mShapeData.empty()) return nullptr;
    const int64_t count = static_cast<int64_t>(mShapeData.size());
    // With a first frame of 10 and three shapes, frames up to 10 give the first shape, 11 the
    // second, and 12 and later the third.
    if (frame <= mFirstFrame) return mShapeData.front();
    if (frame < mFirstFrame + count) return mShapeData[static_cast<size_t>(frame - mFirstFrame)];
    return mShapeData.back();
}

void MaskRender::prepareForFrame(const TimeUnit& time) {
    makeBrushAndDrawable();
    if (mShapeData.empty()) {
        // An empty content shape makes drawSelf() return before it touches GL.
        mDrawableShape->setContentShape(nullptr);
    } else {
        // The own stencil is made only for drawing into the own destination; an external one
        // replaces it.
        if (mUseNewDestination && mExternalStencil < 0) {
            const int w = width(true);
            const int h = height(true);
            if (!mStencilBuffer || !mStencilBuffer->suitable(w, h)) {
                // A new size needs a new stencil and a new destination.
                delete mStencilBuffer;
                mStencilBuffer = nullptr;
                delete mDestination;
                mDestination = nullptr;
                GLFrameBufferManager* frameBuffers = parent() ? parent()->frameBufferManager() : nullptr;
                // Whichever branch supplies the stencil, the mask deletes it.
                mStencilBuffer = frameBuffers ? frameBuffers->getStencilBuffer(w, h) : new StencilBuffer(w, h);
            }
        }
        // The shapes were scaled to the preview resolution when they were read.
        mDrawableShape->setWidth(width(true));
        mDrawableShape->setHeight(height(true));
        mDrawableShape->setContentShape(shapeAtFrame(time.frame(false)));
    }
    RenderPass::prepareForFrame(time);
}

void MaskRender::drawSelf(GLTexture texture, const TimeUnit& time) {
    if (!mDrawableShape || !mDrawableShape->getContentShape()) return;
    GLRenderDestination* target = mUseNewDestination && mDestination ? mDestination : nullptr;
    if (!target) {
        GLFrameBufferManager* frameBuffers = parent() ? parent()->frameBufferManager() : nullptr;
        target = frameBuffers ? frameBuffers->currentDestination() : nullptr;
    }
    if (!target) return;
    // Any external value from 0 up takes precedence over the own stencil; -1 stands for neither
    // being there.
    const int32_t stencil = mExternalStencil >= 0 ? mExternalStencil : mStencilBuffer ? mStencilBuffer->renderbuffer : -1;
    if (stencil < 0) return;
    // The returns above come before this line, so an attached stencil always reaches the removal
    // at the end.
    target->setAttachment(GL_STENCIL_ATTACHMENT, stencil, false);
    // The layer picture covers the pass from its top-left corner.
    mBrush->setImagePattern(texture, Vec2(static_cast<float>(width(true)), static_cast<float>(height(true))), Rect(),
                            0, 1);
    mDrawableShape->draw(texture, time);
    // This has to happen while the stencil is still attached and after the fill has written it.
    if (mStencilZeroInside && !isShapeInverse()) invertStencil(texture, time);
    target->removeAttachment(GL_STENCIL_ATTACHMENT);
}

void MaskRender::invertStencil(GLTexture texture, const TimeUnit& time) {
    if (!mStencilPass) {
        mStencilPass = new FullScreenRenderPass(parent(), false, 0, -1);
        mStencilPass->setJustCopy(true);
    }
    OpenGLSuite* gl = Driver::GL();
    // With colour writes off, the full-screen draw changes the stencil and leaves the picture
    // alone.
    gl->glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE);
    gl->glEnable(GL_STENCIL_TEST);
    gl->glStencilMask(0xFF);
    gl->glStencilFunc(GL_ALWAYS, 0, 0xFF);
    // The test passes everywhere, so each covered pixel has all its bits flipped: 0 becomes 0xFF
    // and 0xFF becomes 0.
    gl->glStencilOp(GL_KEEP, GL_KEEP, GL_INVERT);
    mStencilPass->draw(texture, time);
    // State goes back to fixed values, not to what was set before the call; later draws need
    // colour writes on again.
    gl->glStencilOp(GL_KEEP, GL_KEEP, GL_KEEP);
    gl->glDisable(GL_STENCIL_TEST);
    gl->glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
}

void MaskRender::unprepare() {
    if (mStencilPass) mStencilPass->unprepare();
    // Shapes and brush stay, so the next prepareForFrame() can make a new stencil without reading
    // the mask again.
    delete mStencilBuffer;
    mStencilBuffer = nullptr;
    if (mDrawableShape) mDrawableShape->unprepare();
    RenderPass::unprepare();
}

} // namespace Core
} // namespace ZKVideoEngine

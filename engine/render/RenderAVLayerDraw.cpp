// Drawing an AV layer: its source through the mask and the effect chain, the
// collapsed pre-composition pre-pass, the track matte, the compositing pass
// and the layer styles.

#include "engine/render/RenderAVLayer.h"

#include "core/Affine.h"
#include "core/Log.h"
#include "engine/gl/Driver.h"
#include "engine/gl/GLFrameBufferManager.h"
#include "engine/gl/GLRenderDestination.h"
#include "engine/gl/StencilBuffer.h"
#include "engine/render/AEBlendPass.h"
#include "engine/render/AEBlendPass2.h"
#include "media/AVSource.h"
#include "engine/render/CompositeRenderPass.h"
#include "engine/render/MaskRender.h"
#include "engine/render/RenderCameraLayer.h"
#include "engine/render/RenderComp.h"
#include "engine/render/RenderEffect.h"
#include "engine/render/RenderLayerStyle.h"
#include "engine/render/RenderManager.h"
#include "shape/DrawableShape.h"
#include "shape/Shape.h"

#include <typeinfo>

namespace ZKVideoEngine {
namespace Core {

namespace {

// Prepares an AV layer for a frame and then composites it in one of three ways: collapsed,
// adjustment or ordinary. The frame step must come first, because it updates the source and
// produces the matte texture that the draw hands to the compositing pass. With layer styles, the
// compositing pass draws into a borrowed picture, which the style chain then processes and blends
// over the background. Temporary destinations come from the parent composition and are given back
// once they have been read. Pushes and pops of destinations must stay paired, since what lies
// beneath is where the result lands.
Mat4 inverseOf(const Mat4& m) {
    Mat4 out;
    // A matrix without an inverse, such as one scaled to zero, gives identity, so callers have a
    // defined matrix to multiply with.
    if (!m.getInverse(out)) return Mat4::identity();
    return out;
}

} // namespace

// ---- mask ----

bool RenderAVLayer::hasMask() const {
    // A mask can exist and yet be switched off, as setMaskShapeData does for an empty shape list;
    // the drawing code then treats the layer as unmasked.
    return mMask && mMask->isEnable();
}

RenderLayer* RenderAVLayer::maskOwner() {
    // An adjustment layer that has no parent composition yet falls back to itself as owner.
    if (isAdjustmentLayer() && mParentComp) return mParentComp;
    return this;
}

void RenderAVLayer::readMask(const rapidjson::Value& value, Config* config) {
    // A non-empty array or a string is accepted. Other values return early and leave an existing
    // mask as it was, so this does not serve to remove one.
    const bool usable = (value.IsArray() && !value.Empty()) || value.IsString();
    if (!usable) return;
    if (!mMask) mMask = new MaskRender(maskOwner());
    mMask->loadFromJson(value, config);
}

// Meant for a layer that has no mask yet, as the pointer is simply overwritten. The new mask is
// then tied to this layer's owner rather than to the other layer's.
void RenderAVLayer::copyMask(const RenderAVLayer& other) {
    if (!other.mMask) return;
    mMask = new MaskRender(*other.mMask);
    mMask->setParent(maskOwner());
}

void RenderAVLayer::setMaskShapeInverse(bool inverse) {
    if (mMask) mMask->setShapeInverse(inverse);
}

void RenderAVLayer::setMaskShapeTransform(const Affine& transform) {
    // Takes effect only once the mask has a drawable shape; before that the transform is dropped,
    // not remembered.
    if (mMask && mMask->getDrawableShape()) mMask->getDrawableShape()->setLocalTransform(transform);
}

void RenderAVLayer::removeMaskRender() {
    delete mMask;
    mMask = nullptr;
    markCompDirty();
}

void RenderAVLayer::setMaskShapeData(const std::vector<Shape*>& shapes, bool inverse) {
    // No mask and no shapes means nothing changes, so the composition is not marked dirty either.
    if (!mMask && shapes.empty()) return;
    if (!mMask) mMask = new MaskRender(maskOwner());
    mMask->setShapeData(shapes, inverse);
    // An empty list switches the mask off but keeps the object, which a later call with shapes
    // fills and enables again.
    mMask->setEnable(!shapes.empty());
    markCompDirty();
}

// Releases what can be rebuilt while keeping the mask object and its data. The passes deleted here
// are created again on demand by the frame step and the drawing methods, which test for null.
void RenderAVLayer::unprepareDrawing() {
    if (mMask) mMask->unprepare();
    delete mCollapsePass;
    mCollapsePass = nullptr;
    delete mStyleBlendPass;
    mStyleBlendPass = nullptr;
    delete mStyleCopyPass;
    mStyleCopyPass = nullptr;
    mMatteTexture = GLTexture();
    // The destination was borrowed from the parent composition, so it is handed back rather than
    // deleted. This needs the parent to be still set.
    if (mMatteDestination && mParentComp) mParentComp->restoreDestination(mMatteDestination);
    mMatteDestination = nullptr;
}

// Unlike unprepareDrawing this also deletes the mask. Pointers are cleared, so a second call does
// no harm.
void RenderAVLayer::deleteDrawing() {
    delete mMask;
    mMask = nullptr;
    delete mCollapsePass;
    mCollapsePass = nullptr;
    delete mStyleBlendPass;
    mStyleBlendPass = nullptr;
    delete mStyleCopyPass;
    mStyleCopyPass = nullptr;
}

// ---- frame step ----

bool RenderAVLayer::break3DDepthTest() {
    if (!mLayerStyles.empty() || isAdjustmentLayer()) return true;
    const int64_t collapsedPreComp = kTypePreCompSource | kTypeCollapse;
    // Both bits must be set: comparing with the whole pattern keeps out a layer that is merely
    // collapsed or merely a pre-composition, which a nonzero test would let in.
    if ((mLayerType & collapsedPreComp) != collapsedPreComp) return false;
    // A mask or an effect needs the nested composition as one finished picture, so its layers
    // cannot be mixed into the parent's batch.
    return hasMask() || numValidEffects() > 0;
}

void RenderAVLayer::useOITLastDepthTexture(unsigned id) {
    mCompositePass->setOITLastDepthTexture(id);
}

void RenderAVLayer::prepareForFrame(const TimeUnit& time) {
    // The mask is left for drawSelf, which draws it just before the effects run.
    prepareForFrameWithMask(time, false);
}

void RenderAVLayer::prepareForFrameWithMask(const TimeUnit& time, bool drawMask) {
    // Track matte: a plain matte layer hands over its own picture; any other
    // is drawn into a composition-sized destination of its own.
    mMatteTexture = GLTexture();
    RenderLayer* matte = matteLayer();
    // A hidden or empty matte leaves the texture reset above as it is, so the picture of an
    // earlier frame is not used again.
    if (matte && matte->visibleAtCurrentTime() && matte->layerHasContent()) {
        RenderAVLayer* avMatte = dynamic_cast<RenderAVLayer*>(matte);
        // Plain means the matte's own picture needs no more than placement and opacity, which
        // setUpMatte can pass on. A matte that is not an AV layer has no mask or styles to check,
        // hence the null tests.
        const bool plain = !matte->is3D() && !matte->isCollapse() && !(avMatte && avMatte->hasMask()) &&
                           matte->numValidEffects() == 0 && !(avMatte && avMatte->numberLayerStyle() > 0);
        GLFrameBufferManager* frameBuffers = frameBufferManager();
        if (plain) {
            matte->prepareForFrame(time);
            mMatteTexture = matte->getOutputTexture();
        } else if (matte->isCollapse() && (matte->layerType() & kTypePreCompSource) && avMatte &&
                   !avMatte->break3DDepthTest()) {
            androidLogE("Not support collapsed composite as a TrkMat layer");
        } else if (mParentComp && frameBuffers) {
            // Normally drawSelf has given the destination back by now; one still held from a frame
            // step that was not followed by a draw is used again.
            if (!mMatteDestination) mMatteDestination = mParentComp->generateDestination();
            frameBuffers->pushDestination(mMatteDestination);
            // The matte is drawn over nothing, with an empty background, so leftovers in the
            // borrowed destination would become part of the matte.
            GLRenderDestination::clearBound();
            matte->draw(GLTexture(), time);
            frameBuffers->popDestination(false);
            mMatteTexture = GLTexture(mMatteDestination->grabTextureForRead(false), false);
        }
    }

    RenderLayer::prepareForFrame(time);

    if (mSource) {
        const AVSourceType kind = mSource->sourceType();
        if (kind == AVSourceType::Comp && isCollapse() && !break3DDepthTest()) {
            // Its layers draw in the parent's 3D batch: the nested
            // composition only takes the time.
            mSource->update(this, parentTimeToSourceTime(time), false);
        } else if (kind == AVSourceType::Text) {
            // Text is updated with the composition time as it stands, while the other kinds get it
            // converted to source time.
            mSource->update(this, time, true);
            const Vec2 anchor = mSource->getTextAnchorOffset(false);
            // The anchor moves against the text's offset: (12, 30) gives (-12, -30, 0). The
            // transform takes the unscaled offset, and the mask shape below takes the scaled one.
            mTransformManager.setAnchorOffset(Vec3(-anchor.x, -anchor.y, 0));
            if (hasMask() && mMask->getDrawableShape()) {
                const Vec2 scaled = mSource->getTextAnchorOffset(true);
                Affine shift;
                shift.translate(-scaled.x, -scaled.y);
                mMask->getDrawableShape()->setLocalTransform(shift);
            }
            // A text's picture can change size between frames. The layer takes over the new size,
            // and so does the base size kept for size extension.
            if (width(false) != mSource->width(false) || height(false) != mSource->height(false)) {
                setWidth(mSource->width(false));
                setHeight(mSource->height(false));
                mSizeExtend.baseSize = Vec2i(mSource->width(false), mSource->height(false));
                if (hasMask() && mMask->getDrawableShape()) {
                    // Read after the new size is set, so the mask's projection fits the current
                    // text. A scaled size of 400 by 100 spans 200 to each side and 50 up and down.
                    const float w = static_cast<float>(width(true));
                    const float h = static_cast<float>(height(true));
                    Mat4 projection;
                    projection.setOrtho(-w / 2, w / 2, h / 2, -h / 2, -1, 100);
                    mMask->getDrawableShape()->setProjection(projection);
                }
            }
        } else {
            mSource->update(this, parentTimeToSourceTime(time), true);
        }
    }

    if (!mLayerStyles.empty()) {
        if (!mStyleBlendPass) mStyleBlendPass = new AEBlendPass(this);
        if (!mStyleCopyPass) mStyleCopyPass = new AEBlendPass2(this);
    }

    // An adjustment layer is left out because its mask applies to the result of its effects, which
    // exists only during drawSelf.
    if (drawMask && hasMask() && !isAdjustmentLayer()) mMask->draw(getPureSourceTexture(), time);
}

void RenderAVLayer::generateSourceTime(const TimeUnit& t, std::map<std::string, std::vector<double>>& times) {
    RenderAVLayer* matte = dynamic_cast<RenderAVLayer*>(matteLayer());
    // Visibility is tested at t, which need not be the current time. The call recurses, so a matte
    // that has a matte of its own adds that one's times first.
    if (matte && matte->visibleAt(t) && matte->layerHasContent()) matte->generateSourceTime(t, times);
    if (mSource && mSource->sourceType() != AVSourceType::Text) {
        mSource->generateSourceTime(this, parentTimeToSourceTime(t), times);
    }
    for (RenderEffect* effect : mEffects) effect->generateSourceTime(t, times);
}

// ---- drawing ----

bool RenderAVLayer::canBlendInPlace() {
    // The exact type is compared, so a derived class does not pass, as it would with a
    // dynamic_cast.
    if (typeid(*this) != typeid(RenderAVLayer) || is3D() || isCollapse() || isAdjustmentLayer()) return false;
    if (mBlendMode != BlendModeNormal || !mLayerStyles.empty() || numValidEffects() > 0) return false;
    // A matte type with no usable matte layer counts as no matte, in line with setUpMatte.
    return mMatteType == TrackMatteNone || matteLayer() == nullptr;
}

// On success the picture stays pushed until endOfDrawStyle pops it, so the two calls must be
// paired. A null result means nothing was pushed, and callers then skip the second call.
GLRenderDestination* RenderAVLayer::startToDrawStyle(const TimeUnit&) {
    mCompositePass->setDrawAsFinal(false);
    GLFrameBufferManager* frameBuffers = frameBufferManager();
    if (!mParentComp || !frameBuffers) return nullptr;
    GLRenderDestination* picture = mParentComp->generateDestination();
    frameBuffers->pushDestination(picture);
    GLRenderDestination::clearBound();
    return picture;
}

void RenderAVLayer::setUpMatte(RenderLayer* matte) {
    if (mMatteType == TrackMatteNone) return;
    if (!matte) {
        // The layer is shown unmatted when the next layer cannot serve. The pass keeps its
        // settings between draws, so the type has to be reset explicitly.
        mCompositePass->setMatteType(TrackMatteNone);
        return;
    }
    mCompositePass->setMatteType(mMatteType);
    mCompositePass->setMatteTexture(mMatteTexture);
    // A held destination is the sign that the matte was drawn at composition size. Otherwise the
    // texture is the matte layer's bare picture, and its opacity, transform and size must be
    // supplied here.
    if (mMatteDestination && mParentComp) {
        // The matte layer was drawn in place, opacity included.
        mCompositePass->setMatteAlpha(1.0f);
        mCompositePass->setMatteTransform(Mat4::identity());
        mCompositePass->setMatteSize(Vec2(static_cast<float>(mParentComp->width(true)),
                                          static_cast<float>(mParentComp->height(true))));
    } else {
        mCompositePass->setMatteAlpha(matte->getCurrentAlpha());
        mCompositePass->setMatteTransform(matte->getCurrentWorldAETransform(true));
        mCompositePass->setMatteSize(
            Vec2(static_cast<float>(matte->width(true)), static_cast<float>(matte->height(true))));
    }
}

// A 3D layer is seen through the composition's camera, whose inverse world transform is the view;
// a 2D layer uses identity and the orthographic projection. Without the transform, a picture that
// is already placed is not moved a second time.
void RenderAVLayer::setUpPlacement(CompositeRenderPass* pass, bool withTransform) {
    const Mat4 transform = withTransform ? getCurrentWorldTransform(true) : Mat4::identity();
    if (is3D() && mParentComp) {
        RenderCameraLayer* camera = mParentComp->cameraLayer();
        pass->setCamera(inverseOf(camera->getCurrentWorldTransform(true)));
        pass->setTransform(transform);
        pass->setProjection(camera->getProjectionMatrix());
    } else {
        pass->setCamera(Mat4::identity());
        pass->setTransform(transform);
        if (mParentComp) pass->setProjection(mParentComp->compOrthoProjectionMatrix());
    }
}

void RenderAVLayer::drawSelf(GLTexture background, const TimeUnit& time) {
    GLFrameBufferManager* frameBuffers = frameBufferManager();
    if (!mParentComp || !frameBuffers) return;
    // A picture of no area shows nothing: its effects do not run (they would
    // draw at the composition's size over an empty texture, read as opaque
    // black) and the background passes through a transparent picture.
    const bool empty = mSource && (mSource->width(false) <= 0 || mSource->height(false) <= 0);
    RenderLayer* matte = matteLayer();
    const bool adjustment = isAdjustmentLayer();

    if (hasMask() && !adjustment) mMask->draw(getPureSourceTexture(), time);
    // The base class runs the effects. Collapsed and adjustment layers are left out here because
    // their branches run them on another input: the flattened picture, or the background.
    if (!shouldCollapse() && !adjustment && !empty) RenderLayer::drawSelf(getPureSourceTexture(), time);

    // Called once a branch has finished its earlier passes and just before it sets up the
    // compositing pass, because with styles it changes the bound destination that the pass draws
    // into.
    auto setUpStyles = [&]() -> GLRenderDestination* {
        if (mLayerStyles.empty()) {
            mCompositePass->setDrawAsFinal(true);
            return nullptr;
        }
        return startToDrawStyle(time);
    };
    const int compW = mParentComp->width(true);
    const int compH = mParentComp->height(true);

    if (shouldCollapse()) {
        // The layer is first flattened into a picture of composition size, so that its effects
        // work on the placed result.
        GLRenderDestination* picture = mParentComp->generateDestination();
        frameBuffers->pushDestination(picture);
        GLRenderDestination::clearBound();
        if (!mCollapsePass) mCollapsePass = new CompositeRenderPass(this, BlendModeNormal, TrackMatteNone, 0, 0, false);
        if (mLayerType & kTypePreCompSource) {
            // The nested composition is already placed at composition size.
            mCollapsePass->setAlpha(1.0f);
            setUpPlacement(mCollapsePass, false);
            mCollapsePass->setSourceSize(compW, compH);
        } else {
            // Opacity and placement are used up in this pre-pass. The final pass therefore runs
            // with alpha 1 and identity; applying an opacity of 0.5 in both would leave 0.25.
            mCollapsePass->setAlpha(getCurrentAlpha());
            setUpPlacement(mCollapsePass, true);
            mCollapsePass->setSourceSize(width(true), height(true));
        }
        mCollapsePass->setSourceTexture(getSourceTexture());
        mCollapsePass->setMatteType(TrackMatteNone);
        mCollapsePass->setResampleMode(LayerResamplePlain);
        mCollapsePass->setDrawEdge(true);
        mCollapsePass->draw(GLTexture(), time);
        frameBuffers->popDestination(false);

        const GLTexture collapsed(picture->grabTextureForRead(false), false);
        RenderLayer::drawSelf(collapsed, time);
        GLRenderDestination* styled = setUpStyles();
        mCompositePass->setAlpha(1.0f);
        mCompositePass->setCamera(Mat4::identity());
        mCompositePass->setTransform(Mat4::identity());
        mCompositePass->setProjection(mParentComp->compOrthoProjectionMatrix());
        // With no valid effects the flattened picture goes straight to the final pass.
        mCompositePass->setSourceTexture(numValidEffects() > 0 ? RenderLayer::getOutputTexture() : collapsed);
        // The ordinary branch may have left a solid colour in this shared pass.
        mCompositePass->setSolidColour(nullptr);
        mCompositePass->setSourceSize(compW, compH);
        setUpMatte(matte);
        mCompositePass->setResampleMode(mResampleMode);
        mCompositePass->setDrawEdge(false);
        mCompositePass->draw(background, time);
        // Given back only after the compositing pass has read from it. The styles work from their
        // own picture and no longer need it.
        mParentComp->restoreDestination(picture);
        if (styled) endOfDrawStyle(styled, background, time);
    } else if (adjustment) {
        // Fetched before the styles can push a destination of their own, as the stencil is
        // attached to and removed from this one.
        GLRenderDestination* bound = frameBuffers->currentDestination();
        // An adjustment layer has no picture of its own to process: its effects run on what lies
        // below it.
        RenderLayer::drawSelf(background, time);
        const GLTexture chain = RenderLayer::getOutputTexture();
        const bool masked = hasMask() && bound;
        if (masked) {
            DrawableShape* shape = mMask->getDrawableShape();
            // The projection and transform below are set on the shape itself, so a mask that does
            // not have one yet is prepared early.
            if (!shape) {
                mMask->prepareForFrame(time);
                shape = mMask->getDrawableShape();
            }
            if (is3D()) {
                RenderCameraLayer* camera = mParentComp->cameraLayer();
                shape->setProjection(camera->getProjectionMatrix());
                // The mask is built on the composition's picture, so the layer's own placement has
                // to reach the shape through this extra transform, in 3D together with the
                // camera's view.
                shape->setThirdTransform(inverseOf(camera->getCurrentWorldTransform(true)) *
                                         getCurrentWorldTransform(true));
            } else {
                shape->setProjection(mParentComp->compOrthoProjectionMatrix());
                shape->setThirdTransform(getCurrentWorldTransform(true));
            }
            int32_t stencil = -1;
            mMask->setStencilZeroInside(true);
            if (bound == mParentComp->getDestination() && mParentComp->depthRenderbuffer() >= 0) {
                // The composition's own depth-stencil buffer serves.
                stencil = mParentComp->depthRenderbuffer();
                mMask->setExternalStencil(stencil);
                mMask->draw(chain, time);
                // Back to -1, meaning none, so that later mask draws do not keep using the
                // composition's buffer.
                mMask->setExternalStencil(-1);
            } else {
                mMask->draw(chain, time);
                if (mMask->getStencilBuffer()) stencil = mMask->getStencilBuffer()->renderbuffer;
            }
            if (stencil >= 0) bound->setAttachment(GL_STENCIL_ATTACHMENT, stencil, false);
        }
        // Written on each adjustment draw, masked or not, because the setting stays in the pass.
        mCompositePass->setEnableStencil(masked);
        GLRenderDestination* styled = setUpStyles();
        mCompositePass->setAlpha(getCurrentAlpha());
        setUpPlacement(mCompositePass, true);
        mCompositePass->setSourceSize(0, 0);
        mCompositePass->setSourceTexture(masked ? mMask->getOutputTexture() : chain);
        mCompositePass->setSolidColour(nullptr);
        setUpMatte(matte);
        mCompositePass->setDrawEdge(false);
        mCompositePass->setResampleMode(mResampleMode);
        mCompositePass->draw(background, time);
        // The stencil is borrowed for this one composite and must not stay attached for later
        // draws into the same destination.
        if (masked) bound->removeAttachment(GL_STENCIL_ATTACHMENT);
        if (styled) endOfDrawStyle(styled, background, time);
    } else {
        GLRenderDestination* styled = setUpStyles();
        mCompositePass->setAlpha(getCurrentAlpha());
        setUpPlacement(mCompositePass, true);
        mCompositePass->setSourceSize(0, 0);
        if (empty && manager()) {
            mCompositePass->setSourceTexture(manager()->defaultTexture());
        } else {
            mCompositePass->setSourceTexture(numValidEffects() > 0 ? RenderLayer::getOutputTexture()
                                                                   : getSourceTexture());
        }
        // A solid's own picture is one colour: the pass needs only that.
        RenderManager* renderer = manager();
        // Effects or a mask could give the picture more than one colour, so either one rules out
        // the short cut, as does whole-frame drawing.
        const bool solid = mSource && mSource->sourceType() == AVSourceType::Solid && numValidEffects() == 0 &&
                           !hasMask() && renderer && !renderer->wholeFrameDrawing();
        // The colour is handed over by address, so the source must stay alive until the draw below
        // is done. Null clears a colour set earlier.
        mCompositePass->setSolidColour(solid ? &mSource->sourceColor() : nullptr);
        // With styles the pass draws into a cleared picture, which lacks the opaque content that
        // blending in place relies on.
        mCompositePass->setBlendInPlace(mBlendInPlace && !styled);
        setUpMatte(matte);
        mCompositePass->setResampleMode(mResampleMode);
        mCompositePass->draw(background, time);
        mCompositePass->setBlendInPlace(false);
        if (styled) endOfDrawStyle(styled, background, time);
    }

    // Must be null again after the draw: setUpMatte tells the two kinds of matte apart by this
    // pointer, and the matte may be plain in the next frame.
    if (mMatteDestination) {
        mParentComp->restoreDestination(mMatteDestination);
        mMatteDestination = nullptr;
    }
}

void RenderAVLayer::endOfDrawStyle(GLRenderDestination* layerPicture, GLTexture background, const TimeUnit& time) {
    GLFrameBufferManager* frameBuffers = frameBufferManager();
    // A null picture means startToDrawStyle pushed nothing, so there must be no pop either.
    if (!layerPicture || !frameBuffers || !mParentComp) return;
    frameBuffers->popDestination(false);
    if (!mStyleBlendPass) mStyleBlendPass = new AEBlendPass(this);
    if (!mStyleCopyPass) mStyleCopyPass = new AEBlendPass2(this);
    // A style cannot read the texture it is drawing into, so two destinations take turns as input
    // and output.
    GLRenderDestination* ping[2] = {mParentComp->generateDestination(), mParentComp->generateDestination()};
    Driver::GL()->glDisable(GL_DEPTH_TEST);
    const float compW = static_cast<float>(mParentComp->width(true));
    const float compH = static_cast<float>(mParentComp->height(true));
    const GLTexture picture(layerPicture->grabTextureForRead(false), false);
    // The first style reads the layer picture itself, which no style writes
    // to; a style that writes every pixel needs no clear first. Whole-frame
    // drawing copies the picture and clears every destination.
    RenderManager* renderer = manager();
    const bool whole = renderer && renderer->wholeFrameDrawing();
    GLTexture input = picture;
    int k = 0;
    if (whole) {
        frameBuffers->pushDestination(ping[k]);
        GLRenderDestination::clearBound();
        mStyleCopyPass->setBlendMode(BlendModeNormal);
        mStyleCopyPass->setSourceTextureSize(Vec2(compW, compH));
        mStyleCopyPass->setTransForm(Affine());
        mStyleCopyPass->setProjection(mParentComp->compOrthoProjectionMatrix());
        mStyleCopyPass->setPreviousTexture(GLTexture());
        mStyleCopyPass->draw(picture, time);
        frameBuffers->popDestination(false);
        input = GLTexture(ping[k]->grabTextureForRead(false), false);
        // The copy took destination 0, so the first style reads that and writes 1, the second
        // reads 1 and writes 0, and so on.
        k = 1 - k;
    }
    // Besides the running result, styles also get the untouched layer picture and the background.
    for (RenderLayerStyle* style : mLayerStyles) style->setLayerTexture(picture, background);
    // Declared outside the loop because the next style keeps a pointer to it into the following
    // round.
    RenderLayerStyle::InputFilter filter;
    for (size_t i = 0; i < mLayerStyles.size(); ++i) {
        RenderLayerStyle* style = mLayerStyles[i];
        // A style that only changes each pixel of its input (the colour
        // overlay) is done by the next style as that reads its input.
        RenderLayerStyle* next = i + 1 < mLayerStyles.size() ? mLayerStyles[i + 1] : nullptr;
        if (!whole && next && next->takesInputFilter()) {
            // Prepared here because a style that is folded into the next one skips its own draw.
            style->prepareForFrame(time);
            if (style->inputFilter(filter)) {
                next->setInputFilter(&filter);
                // Input and k stay as they are. With styles A, B and C, where B takes over A's
                // filter, B reads the layer picture, filters it while reading and writes
                // destination 0; C then reads 0 and writes 1.
                continue;
            }
        }
        frameBuffers->pushDestination(ping[k]);
        // A program that failed last frame fails again until rebuilt: cleared first.
        const bool cleared = whole || !style->writesEveryPixel() || style->programFailed();
        if (cleared) GLRenderDestination::clearBound();
        style->draw(input, time);
        // A program that did not build drew nothing: the uncleared destination
        // would still show the frame before.
        if (!cleared && style->programFailed()) GLRenderDestination::clearBound();
        // The filter is a local variable of this method, so the style must not keep its address.
        style->setInputFilter(nullptr);
        frameBuffers->popDestination(false);
        input = GLTexture(ping[k]->grabTextureForRead(false), false);
        k = 1 - k;
    }
    mStyleBlendPass->setAlpha(getCurrentAlpha());
    mStyleBlendPass->setBlendMode(BlendModeNormal);
    mStyleBlendPass->setPreviousTexture(background);
    mStyleBlendPass->setViewSize(static_cast<int>(compW), static_cast<int>(compH));
    mStyleBlendPass->setSourceTextureSize(static_cast<int>(compW), static_cast<int>(compH));
    mStyleBlendPass->setProjection(mParentComp->compOrthoProjectionMatrix());
    // The pop at the top left the destination bound that was there before the styles began, so the
    // finished picture lands on it, over the background.
    mStyleBlendPass->draw(input, time);
    // The final blend reads one of these two, so they are returned only now, together with the
    // picture that startToDrawStyle borrowed.
    mParentComp->restoreDestination(ping[0]);
    mParentComp->restoreDestination(ping[1]);
    mParentComp->restoreDestination(layerPicture);
}

} // namespace Core
} // namespace ZKVideoEngine

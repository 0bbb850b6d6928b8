#include "effects/stylized/DropShadowLayerStyle.h"

#include "core/RenderSettings.h"
#include "effects/basic/GaussianBlurEffect.h"
#include "engine/gl/Driver.h"
#include "engine/gl/GLFrameBufferManager.h"
#include "engine/gl/GLRenderDestination.h"
#include "engine/render/AEBlendPass.h"
#include "engine/render/AEBlendPass2.h"
#include "engine/render/RenderAVLayer.h"
#include "engine/render/RenderComp.h"
#include "engine/render/RenderManager.h"

#include <cmath>

namespace ZKVideoEngine {
namespace Core {

DropShadowLayerStyle::DropShadowLayerStyle(RenderAVLayer* layer)
    : RenderLayerStyle(layer, kStyleOrder), mRows("dropShadow/enabled", {BlendModeNormal, 1, 1, 1, 1, 0, 0, 0}) {
    makePasses();
}

DropShadowLayerStyle::DropShadowLayerStyle(const DropShadowLayerStyle& other)
    : RenderLayerStyle(other), mRows(other.mRows), mCurrent(other.mCurrent) {
    makePasses();
}

DropShadowLayerStyle::~DropShadowLayerStyle() {
    deletePasses();
}

void DropShadowLayerStyle::deletePasses() {
    delete mBlur;
    delete mHalfBlur;
    delete mBlend;
    delete mShadowBlend;
    mBlur = nullptr;
    mHalfBlur = nullptr;
    mLastBlur = nullptr;
    mBlend = nullptr;
    mShadowBlend = nullptr;
}

void DropShadowLayerStyle::setParent(RenderLayer* parent) {
    if (parent == mParent) return;
    RenderLayerStyle::setParent(parent);
    deletePasses();
    makePasses();
}

bool DropShadowLayerStyle::makePasses() {
    if (mBlur) return true;
    RenderManager* manager = mParent ? mParent->manager() : nullptr;
    RenderComp* comp = mParent ? mParent->parentComp() : nullptr;
    if (!manager || !comp) return false;
    mBlur = new GaussianBlurEffect(manager, true);
    mBlur->setWidth(comp->width(false));
    mBlur->setHeight(comp->height(false));
    for (size_t i = 0; i < mRows.count(); ++i) mBlur->addAnimation(mRows.row(static_cast<int64_t>(i))[7]);
    mHalfBlur = new GaussianBlurEffect(manager, true);
    mHalfBlur->setWidth((comp->width(false) + 1) / 2);
    mHalfBlur->setHeight((comp->height(false) + 1) / 2);
    for (size_t i = 0; i < mRows.count(); ++i) mHalfBlur->addAnimation(mRows.row(static_cast<int64_t>(i))[7] / 2);
    mBlend = new AEBlendPass(mParent);
    mShadowBlend = new AEBlendPass2(mParent);
    return true;
}

void DropShadowLayerStyle::loadFromJson(const rapidjson::Value& value, Config* config) {
    const size_t before = mRows.count();
    mRows.load(value, config);
    if (!mBlur) {
        makePasses();
        return;
    }
    for (size_t i = before; i < mRows.count(); ++i) {
        mBlur->addAnimation(mRows.row(static_cast<int64_t>(i))[7]);
        mHalfBlur->addAnimation(mRows.row(static_cast<int64_t>(i))[7] / 2);
    }
}

void DropShadowLayerStyle::prepareForFrame(const TimeUnit& time) {
    makePasses();
    Data next = mCurrent;
    if (const float* row = mRows.row(time.frame(false))) {
        next.blendMode = LayerStyleRows::blendMode(row);
        next.color.set(row[1], row[2], row[3], row[4]);
        next.angle = row[5];
        next.distance = row[6];
        next.size = row[7];
    }
    if (!mOffsetMade || next.angle != mCurrent.angle || next.distance != mCurrent.distance) {
        RenderManager* manager = mParent ? mParent->manager() : nullptr;
        const float d = manager ? manager->getSettings()->convertByResolutionRatio(next.distance) : next.distance;
        // The shadow falls away from the light: the angle names where the light is.
        const float a = (next.angle + 180.0f) * 0.017453292f;
        mOffset.setTranslate(d * std::cos(a), d * std::sin(a));
        mOffsetMade = true;
    }
    mCurrent = next;
}

void DropShadowLayerStyle::drawSelf(GLTexture input, const TimeUnit& time) {
    RenderComp* comp = mParent ? mParent->parentComp() : nullptr;
    GLFrameBufferManager* frameBuffers = mParent ? mParent->frameBufferManager() : nullptr;
    if (!comp || !frameBuffers || !mBlur || input.id == 0) return;
    GLRenderDestination* shadow = comp->generateDestination();
    if (!shadow) return;
    // A large blur of the alpha at half size: its first pass reads the
    // layer at the centres of 2 x 2 blocks, their mean.
    RenderManager* manager = mParent->manager();
    const float preview = manager ? manager->getSettings()->convertByResolutionRatio(mCurrent.size) : mCurrent.size;
    const bool half = preview >= kHalfSizeBlur && mHalfBlur && !(manager && manager->wholeFrameDrawing());
    GaussianBlurEffect* blur = half ? mHalfBlur : mBlur;
    mLastBlur = blur;
    blur->setColor(mCurrent.color);
    blur->draw(mLayerTexture, time);

    frameBuffers->pushDestination(shadow);
    OpenGLSuite* gl = Driver::GL();
    gl->glClear(GL_COLOR_BUFFER_BIT);
    const float w = static_cast<float>(comp->width(true));
    const float h = static_cast<float>(comp->height(true));
    mShadowBlend->setAlpha(mCurrent.color.a(), true);
    mShadowBlend->setSourceTextureSize(Vec2(w, h));
    mShadowBlend->setTransForm(mOffset);
    mShadowBlend->setProjection(comp->compOrthoProjectionMatrix());
    mShadowBlend->setPreviousTexture(mBackgroundTexture);
    mShadowBlend->setBlendMode(mCurrent.blendMode);
    mShadowBlend->draw(blur->getOutputTexture(), time);
    frameBuffers->popDestination(false);

    mBlend->setBlendMode(BlendModeNormal);
    mBlend->setAlpha(1.0f);
    mBlend->setPreviousTexture(GLTexture(shadow->grabTextureForRead(false), false));
    mBlend->setViewSize(static_cast<int>(w), static_cast<int>(h));
    mBlend->setSourceTextureSize(static_cast<int>(w), static_cast<int>(h));
    mBlend->setProjection(comp->compOrthoProjectionMatrix());
    mBlend->draw(input, time);
    comp->restoreDestination(shadow);
}

void DropShadowLayerStyle::unprepare() {
    RenderPass::unprepare();
    if (mBlur) mBlur->unprepare();
    if (mHalfBlur) mHalfBlur->unprepare();
    if (mBlend) mBlend->unprepare();
    if (mShadowBlend) mShadowBlend->unprepare();
}

} // namespace Core
} // namespace ZKVideoEngine

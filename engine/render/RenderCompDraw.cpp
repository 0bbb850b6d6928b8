// Drawing a composition: its layers into a pair of ping-pong textures, runs
// of 3D layers against one depth buffer or by depth peeling, collapsed
// pre-compositions inline, and the final flip pass. The composition attaches
// and clears the depth buffers; the depth test itself is the compositing
// pass's, on only for the draw of a 3D layer (the pass base's state contract).

#include "engine/render/RenderComp.h"

#include "core/Log.h"
#include "core/VeSeconds.h"
#include "engine/gl/Driver.h"
#include "engine/gl/GLFrameBufferManager.h"
#include "engine/gl/GLRenderDestination.h"
#include "media/AVSource.h"
#include "engine/render/BackgroundFillPass.h"
#include "engine/render/CompositeRenderPass.h"
#include "engine/render/FullScreenRenderPass.h"
#include "engine/render/RenderAdjustmentLayer.h"
#include "engine/render/RenderCameraLayer.h"
#include "engine/render/RenderManager.h"

#include <unistd.h>

#include <algorithm>
#include <cfloat>
#include <set>
#include <typeinfo>

namespace ZKVideoEngine {
namespace Core {

namespace {

// Upper bound on the passes drawBatchByPeeling makes for one batch; the loop leaves earlier, at
// the first pass whose query reports that no sample passed.
const int kMaxPeels = 20;
// Polls of the occlusion query per peel, with a 1000 microsecond sleep after each miss: roughly
// 0.1 s of waiting before the result is read regardless.
const int kQueryPolls = 100;
// Bound on mReserveDepth, so that a composition collapsed into itself, directly or through others,
// ends the recursion in layersReserve instead of exhausting the stack.
const int kMaxCollapseDepth = 32;

void clearColour() {
    OpenGLSuite* gl = Driver::GL();
    gl->glClearColor(0, 0, 0, 0);
    gl->glClear(GL_COLOR_BUFFER_BIT);
}

// Storage is allocated without data, so the pixels are undefined until a clear or a draw; the
// callers' held areas must then count the whole texture as filled. There are no mipmaps, and GL's
// default minifying filter would leave such a texture incomplete, hence the explicit GL_LINEAR.
unsigned makeColourTexture(int w, int h) {
    OpenGLSuite* gl = Driver::GL();
    GLuint name = 0;
    gl->glGenTextures(1, &name);
    gl->glBindTexture(GL_TEXTURE_2D, name);
    gl->glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    gl->glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    gl->glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    gl->glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    gl->glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    gl->glBindTexture(GL_TEXTURE_2D, 0);
    return name;
}

// Float depth that a shader can sample, unlike the renderbuffer the ordinary depth path uses.
// Filtering is GL_NEAREST because a blend of two depths belongs to neither surface. Leaves texture
// unit 0 active with nothing bound to it.
unsigned makeDepthTexture(int w, int h) {
    OpenGLSuite* gl = Driver::GL();
    gl->glActiveTexture(GL_TEXTURE0);
    GLuint name = 0;
    gl->glGenTextures(1, &name);
    gl->glBindTexture(GL_TEXTURE_2D, name);
    gl->glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT32F, w, h, 0, GL_DEPTH_COMPONENT, GL_FLOAT, nullptr);
    gl->glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    gl->glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    gl->glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    gl->glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    gl->glBindTexture(GL_TEXTURE_2D, 0);
    return name;
}

bool isBare(RenderLayer* layer) {
    RenderAVLayer* av = dynamic_cast<RenderAVLayer*>(layer);
    return av && av->isBareLayer();
}

// Id 0 means no earlier peel to test against. Layers keep the id they were last given, so the
// non-peeling paths pass 0 before each draw to drop one left by a peeled batch.
void useLastDepth(RenderLayer* layer, unsigned id) {
    RenderAVLayer* av = dynamic_cast<RenderAVLayer*>(layer);
    if (av) av->useOITLastDepthTexture(id);
}

// Tested before any swap: an adjustment layer without valid effects leaves the picture as it is,
// so the textures need not trade places for it.
bool drawsNothing(RenderLayer* layer) {
    return layer->isAdjustmentLayer() && layer->numValidEffects() == 0;
}

} // namespace

// Compares exact types, so a subclass of either class answers false even though a dynamic_cast
// would accept it. A true answer lets swapBeforeLayer postpone the clear of the write texture and
// lets settleWriteClear rely on the destination's differing area; a layer that draws in another
// way must not get it.
bool RenderComp::writesWholeComposite(const RenderLayer* layer) {
    const std::type_info& kind = typeid(*layer);
    if (kind != typeid(RenderAVLayer) && kind != typeid(RenderAdjustmentLayer)) return false;
    return static_cast<const RenderAVLayer*>(layer)->numberLayerStyle() == 0;
}

// ---- GL objects ----

void RenderComp::makeDrawingObjects() {
    const int w = width(true);
    const int h = height(true);
    for (int i = 0; i < 2; ++i) {
        // A slot already filled, by an earlier call or by setDistTextures, is kept together with
        // its ownership flag.
        if (mPingPong[i] != 0) continue;
        mPingPong[i] = makeColourTexture(w, h);
        mOwnsPingPong[i] = true;
    }
    // Comes after the textures because the destination is built around the read texture. The held
    // areas take their size from the destination, so forgetHeld can only work once it exists.
    if (!mDestination) {
        mDestination = new GLRenderDestination(w, h, static_cast<int>(readTexture()), false, -1);
        forgetHeld();
    }
    // -1 marks a missing renderbuffer, since the field is a signed int; the textures and the query
    // use 0 for that.
    if (mDepthRenderbuffer == -1) {
        OpenGLSuite* gl = Driver::GL();
        GLuint name = 0;
        gl->glGenRenderbuffers(1, &name);
        gl->glBindRenderbuffer(GL_RENDERBUFFER, name);
        gl->glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8, w, h);
        gl->glBindRenderbuffer(GL_RENDERBUFFER, 0);
        mDepthRenderbuffer = static_cast<int>(name);
    }
}

// Needs the GL context current. Leaves the fields as makeDrawingObjects expects to find them, so
// the objects can be built again. Textures handed in through setDistTextures are forgotten, not
// deleted. The flip and background passes survive and are only unprepared; the copy pass is
// deleted, and swapOITReadAndWrite makes a new one along with the peeling destinations.
void RenderComp::releaseDrawingObjects() {
    OpenGLSuite* gl = Driver::GL();
    if (mDepthRenderbuffer != -1) {
        GLuint name = static_cast<GLuint>(mDepthRenderbuffer);
        gl->glDeleteRenderbuffers(1, &name);
        mDepthRenderbuffer = -1;
    }
    for (int i = 0; i < 2; ++i) {
        if (mPingPong[i] != 0 && mOwnsPingPong[i]) gl->glDeleteTextures(1, &mPingPong[i]);
        mPingPong[i] = 0;
        mOwnsPingPong[i] = true;
        mOwesClear[i] = false;
    }
    delete mDestination;
    mDestination = nullptr;
    for (GLRenderDestination* d : mOITDestinations) delete d;
    mOITDestinations.clear();
    for (unsigned& t : mOITDepthTextures) gl->glDeleteTextures(1, &t);
    mOITDepthTextures.clear();
    for (GLRenderDestination* d : mUsedDestinations) delete d;
    mUsedDestinations.clear();
    for (GLRenderDestination* d : mFreeDestinations) delete d;
    mFreeDestinations.clear();
    if (mOITQuery != 0) gl->glDeleteQueries(1, &mOITQuery);
    mOITQuery = 0;
    delete mCopyPass;
    mCopyPass = nullptr;
    if (mFlipPass) mFlipPass->unprepare();
    if (mBackgroundPass) mBackgroundPass->unprepare();
}

GLRenderDestination* RenderComp::getDestination() {
    return mDestination;
}

// Takes the oldest free destination before making a new one. The composition owns it in either
// list and deletes it in releaseDrawingObjects, so a caller hands it back through
// restoreDestination and must not delete it.
GLRenderDestination* RenderComp::generateDestination() {
    GLRenderDestination* d = nullptr;
    if (!mFreeDestinations.empty()) {
        d = mFreeDestinations.front();
        mFreeDestinations.erase(mFreeDestinations.begin());
    } else {
        d = new GLRenderDestination(width(true), height(true), -1, true, -1);
    }
    mUsedDestinations.push_back(d);
    return d;
}

// A pointer that is not in use is ignored, so returning the same destination twice cannot put it
// on the free list twice and later hand it to two users.
void RenderComp::restoreDestination(GLRenderDestination* d) {
    auto it = std::find(mUsedDestinations.begin(), mUsedDestinations.end(), d);
    if (it == mUsedDestinations.end()) return;
    mUsedDestinations.erase(it);
    mFreeDestinations.push_back(d);
}

// Places the caller's textures by role, not by slot: with mReadIndex at 1, read goes to slot 1 and
// write to slot 0. A slot that already has the wanted name keeps its owner; a replaced texture is
// deleted only if it was made here. The destination is not retargeted until the next swap calls
// setTexture.
void RenderComp::setDistTextures(unsigned read, unsigned write) {
    OpenGLSuite* gl = Driver::GL();
    unsigned wanted[2];
    wanted[mReadIndex] = read;
    wanted[1 - mReadIndex] = write;
    for (int i = 0; i < 2; ++i) {
        if (mPingPong[i] == wanted[i]) continue;
        if (mPingPong[i] != 0 && mOwnsPingPong[i]) gl->glDeleteTextures(1, &mPingPong[i]);
        mPingPong[i] = wanted[i];
        // The caller's textures stay the caller's.
        mOwnsPingPong[i] = false;
        mOwesClear[i] = false;
    }
    // What the caller's textures contain is unknown, so both count as filled all over.
    forgetHeld();
}

// ---- the frame ----

void RenderComp::draw(GLTexture texture, const TimeUnit&) {
    if (NestingScope::nextTooDeep(this)) return;
    NestingScope nesting;
    // The time passed in is not used; the base class draws at this composition's own local time.
    RenderAVLayer::draw(texture, currentLocalTime());
}

// While this is true the shortcuts are off: swaps clear in full at once, no layer is drawn in
// place and the background is left to the flip pass. Without a manager it is false.
bool RenderComp::wholeFrameDrawing() {
    RenderManager* renderer = manager();
    return renderer && renderer->wholeFrameDrawing();
}

// A held area bounds the pixels of a texture that may be other than transparent. Widening it to
// the whole texture is the cautious answer when the contents are unknown; too small an area would
// leave stale pixels behind after a clear.
void RenderComp::forgetHeld() {
    for (GLRenderDestination::PixelArea& held : mHeld) {
        if (mDestination) held = mDestination->wholeArea();
    }
}

// Carries out a clear that a swap postponed, over the held area alone. Expects the composition's
// framebuffer to be bound. The flag and the area are reset first, so a second call does nothing,
// and an empty area means the texture is transparent already.
void RenderComp::settleOwedClear(int index) {
    if (!mOwesClear[index]) return;
    mOwesClear[index] = false;
    const GLRenderDestination::PixelArea held = mHeld[index];
    mHeld[index] = GLRenderDestination::PixelArea();
    if (held.empty() || !mDestination) return;
    if (mPingPong[index] == writeTexture()) {
        GLRenderDestination::clearArea(held, mDestination->wholeArea());
        return;
    }
    // The read texture, attached for its clear only; the destination keeps
    // what it knows about the write texture.
    OpenGLSuite* gl = Driver::GL();
    gl->glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, mPingPong[index], 0);
    GLRenderDestination::clearArea(held, mDestination->wholeArea());
    gl->glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, writeTexture(), 0);
}

// Trades the two textures and readies them at once, or, with clearBoth, starts a frame in which
// neither holds a picture. With clearBoth false the read texture keeps the picture so far and the
// write texture is wiped.
void RenderComp::swapReadAndWrite(bool clearBoth) {
    if (!mDestination) return;
    mReadIndex = 1 - mReadIndex;
    // Textures made here have the destination's size; the caller's need not.
    const bool ownTextures = mOwnsPingPong[0] && mOwnsPingPong[1];
    if (clearBoth && ownTextures && !wholeFrameDrawing()) {
        // The first layer may cover the frame, and the second may copy all
        // of the first: both clears wait until a step needs the pixels.
        mOwesClear[0] = mOwesClear[1] = true;
        mDestination->setTexture(writeTexture(), false, true);
    } else {
        if (clearBoth) {
            mDestination->setTexture(readTexture(), false, true);
            clearColour();
            mOwesClear[mReadIndex] = false;
            mHeld[mReadIndex] = GLRenderDestination::PixelArea();
        } else {
            // The read texture is about to be sampled, so a clear it still owes cannot wait any
            // longer.
            settleOwedClear(mReadIndex);
        }
        mDestination->setTexture(writeTexture(), false, true);
        clearColour();
        mOwesClear[1 - mReadIndex] = false;
        mHeld[1 - mReadIndex] = GLRenderDestination::PixelArea();
    }
    mBothCleared = clearBoth;
    if (!ownTextures) return;
    // Tells the destination where the textures may differ: nowhere when both are transparent or
    // count as such, anywhere once one holds a picture and the other does not.
    mDestination->setPeerTexture(readTexture(), clearBoth ? GLRenderDestination::PixelArea()
                                                           : mDestination->wholeArea());
}

// The closing swap: what the last layer wrote becomes the read texture, which is where drawSelf,
// the flip pass and getOutputTexture look for the result.
void RenderComp::swapAfterLayers() {
    if (!mDestination) return;
    if (!mOwnsPingPong[0] || !mOwnsPingPong[1] || wholeFrameDrawing()) {
        swapReadAndWrite(false);
        return;
    }
    mReadIndex = 1 - mReadIndex;
    // The last picture, or the transparent frame when no layer drew.
    settleOwedClear(mReadIndex);
    mDestination->setTexture(writeTexture(), false, true);
    // Read by nothing before the next frame's start; the flip pass, when
    // there is one, draws over all of it.
    mOwesClear[1 - mReadIndex] = true;
    mBothCleared = false;
    mDestination->setPeerTexture(readTexture(), mDestination->wholeArea());
}

// Say a frame starts with slot 1 as read and both clears owed, and three plain layers follow. The
// first writes slot 1 and passes its clear on to the draw. The second reads slot 1 and writes slot
// 0, whose clear is passed on only if the differing area contains all that slot 0 holds; otherwise
// it runs now. The third finds no clear owed and defers an ordinary one over the old picture.
// Other layers after the first of a frame take the plain swap unless both textures still count as
// cleared.
void RenderComp::swapBeforeLayer(RenderLayer* layer, bool first) {
    const bool ownTextures = mOwnsPingPong[0] && mOwnsPingPong[1];
    const bool cleared = mBothCleared;
    const bool plain = writesWholeComposite(layer);
    if (!mDestination || !ownTextures || wholeFrameDrawing() || (!cleared && (first || !plain))) {
        swapReadAndWrite(false);
        return;
    }
    // Where the two textures differ does not change when they trade places.
    const GLRenderDestination::PixelArea differing = mDestination->differingArea();
    mReadIndex = 1 - mReadIndex;
    // The picture beneath is read and copied from.
    if (!first) settleOwedClear(mReadIndex);
    mDestination->setTexture(writeTexture(), false, true);
    mDestination->setPeerTexture(readTexture(), differing);
    const int write = 1 - mReadIndex;
    if (mOwesClear[write]) {
        mOwesClear[write] = false;
        const GLRenderDestination::PixelArea held = mHeld[write];
        mHeld[write] = GLRenderDestination::PixelArea();
        // The first layer may cover the frame; a later one copies the
        // picture beneath over all that is left when it differs there. Else
        // the clear runs now, over what the texture holds.
        if (plain && (first || differing.contains(held))) {
            // The read texture is transparent at the first layer.
            mDestination->deferClear(first, &held);
        } else {
            GLRenderDestination::clearArea(held, mDestination->wholeArea());
        }
    } else if (!cleared) {
        // Still transparent from the start of the frame: nothing to clear.
        mDestination->deferClear();
    }
    mBothCleared = false;
}

// First half of a pair: settleWriteClear must follow the layer's draw, because a clear deferred
// here may still be open when the draw returns.
void RenderComp::settleBeforeLayer(RenderLayer* layer, bool first) {
    if (!isBare(layer)) {
        swapBeforeLayer(layer, first);
        return;
    }
    // A bare layer draws over what the write texture holds.
    settleOwedClear(0);
    settleOwedClear(1);
    // Nothing has measured what the bare layer will cover, so both held areas go back to the whole
    // texture.
    forgetHeld();
}

// Runs after a layer's draw and does whatever part of the deferred clear the draw left undone,
// before the next swap makes this texture the one that is read. It then works out the held area.
// For the first layer the read texture may still owe its clear, so nothing lies beneath and the
// held area is the differing area alone.
void RenderComp::settleWriteClear(RenderLayer* layer) {
    if (!mDestination) return;
    mDestination->settleDeferredClear(false);
    // Only the compositing pass keeps count of what it changed.
    if (!writesWholeComposite(layer)) mDestination->setDifferingArea(mDestination->wholeArea());
    // Alike outside where they differ: the write texture holds at most what
    // the read one does (nothing, while it owes its clear) and that.
    const int write = 1 - mReadIndex;
    const GLRenderDestination::PixelArea beneath =
        mOwesClear[mReadIndex] ? GLRenderDestination::PixelArea() : mHeld[mReadIndex];
    mHeld[write] = GLRenderDestination::PixelArea::unite(beneath, mDestination->differingArea());
}

void RenderComp::drawSelf(GLTexture, const TimeUnit& time) {
    // The GL version is asked for once and kept.
    if (!mGLVersion) mGLVersion = new int(getOpenGLVersion());
    // Depth peeling needs occlusion queries and float depth textures.
    if (mOIT && *mGLVersion < 3) mOIT = false;
    GLFrameBufferManager* frameBuffers = frameBufferManager();
    if (!frameBuffers || !mDestination) return;

    frameBuffers->pushDestination(mDestination);
    swapReadAndWrite(true);
    mPictureOpaque = false;
    bool first = true;
    LayerBatch batch;
    layersReserve(this, batch, first, time);
    // layersReserve draws a batch only when it meets a layer that cannot join one, so 3D layers at
    // the end of the list are still waiting here. The null layer draws the batch alone.
    drawLayers(batch, nullptr, first, time);
    // Beneath an opaque picture the background would not show.
    const bool backgroundInPlace = paintsBackgroundInPlace();
    // Must come before the last swap, while the finished picture is still in the bound write
    // texture. If first is still true, no layer drew at all.
    if (backgroundInPlace && !mPictureOpaque) paintBackgroundBeneath(first);
    swapAfterLayers();

    // The order of the test matters: shouldDrawFlipVerticalPass can create the flip pass, and it
    // is not asked when the background is already in the picture.
    if (backgroundInPlace || !shouldDrawFlipVerticalPass()) {
        mDestination->setTexture(readTexture(), false, true);
        frameBuffers->popDestination(false);
        mOutputInFlipPass = false;
        return;
    }
    finishWithFlipPass();
}

// Takes the picture from the read texture to its output by one of three routes: into the write
// texture, straight into the pass's own destination, or through the write texture first and then
// copied on. mCopy mode may be left on by the last route, so it is switched off at the start.
void RenderComp::finishWithFlipPass() {
    GLFrameBufferManager* frameBuffers = frameBufferManager();
    const TimeUnit now = currentLocalTime();
    const GLTexture read(readTexture(), false);
    mFlipPass->setJustCopy(false);
    if (!mFlipPass->useCustomOutputDestination()) {
        // Over every pixel of the write texture.
        mFlipPass->draw(read, now);
        mOwesClear[1 - mReadIndex] = false;
        mHeld[1 - mReadIndex] = mDestination->wholeArea();
        // The flipped picture is in the write texture, so the roles change by index alone; the old
        // read texture then owes a clear if both are owned here.
        mReadIndex = 1 - mReadIndex;
        mOwesClear[1 - mReadIndex] = mOwnsPingPong[0] && mOwnsPingPong[1] && !wholeFrameDrawing();
        frameBuffers->popDestination(false);
    } else if (!mDrawToTextureFirst) {
        // Popped before the draw, so that the composition's destination is no longer bound when
        // the pass draws to its own.
        frameBuffers->popDestination(false);
        mFlipPass->draw(read, now);
    } else {
        // First draw goes to the still bound write texture. The swap then makes that result
        // readable, and the second draw only copies it to the custom destination, so the
        // background and the flip are not applied twice.
        mFlipPass->drawToBoundDestination = true;
        mFlipPass->draw(read, now);
        mOwesClear[1 - mReadIndex] = false;
        mHeld[1 - mReadIndex] = mDestination->wholeArea();
        swapAfterLayers();
        mDestination->setTexture(readTexture(), false, true);
        frameBuffers->popDestination(false);
        mFlipPass->drawToBoundDestination = false;
        mFlipPass->setJustCopy(true);
        mFlipPass->draw(GLTexture(readTexture(), false), now);
    }
    mOutputInFlipPass = true;
}

// Walks the layers in order and groups neighbouring 3D layers. For 3D A, 3D B, 2D C, 3D D, the
// batch A and B is drawn when C is met, then C; D stays in the batch for the caller. The batch and
// first are shared through the recursion, so layers of a collapsed composition can intersect those
// around it.
void RenderComp::layersReserve(RenderComp* comp, LayerBatch& batch, bool& first, const TimeUnit& time) {
    if (!comp) return;
    for (RenderLayer* layer : comp->layers()) {
        if (!layer->enabled() || !layer->visibleAtCurrentTime()) continue;
        // Properties are set for this time before the layer is asked about its content or whether
        // it is 3D.
        layer->preparePropertyForFrame(time);
        if (!layer->layerHasContent()) continue;
        RenderAVLayer* av = (layer->layerType() & kTypeAV) ? dynamic_cast<RenderAVLayer*>(layer) : nullptr;
        const int64_t preComp = kTypePreCompSource | kTypeAV;
        // Both bits have to be set; a plain test for non-zero would accept any AV layer.
        const bool showsComp = av && (layer->layerType() & preComp) == preComp;
        // A composition past the nesting bound would show an empty picture:
        // its layer is left out instead.
        if (showsComp && av->layerSource() && NestingScope::nextTooDeep(av->layerSource()->sourceComp())) continue;
        if (showsComp && layer->isCollapse() && !av->break3DDepthTest()) {
            // Drawn inline: its layers join this composition's batches.
            AVSource* source = av->layerSource();
            RenderComp* nested = source ? source->sourceComp() : nullptr;
            if (!nested || mReserveDepth >= kMaxCollapseDepth) {
                if (nested) androidLogE("Composition %s is collapsed into itself; not drawn", nested->name().c_str());
                continue;
            }
            // Updates the source with the converted time before nested->currentLocalTime() is read
            // for the recursion.
            source->update(av, layer->parentTimeToSourceTime(time), false);
            NestingScope nesting;
            ++mReserveDepth;
            layersReserve(nested, batch, first, nested->currentLocalTime());
            --mReserveDepth;
            continue;
        }
        if (!layer->is3D() || layer->isAdjustmentLayer() || (av && av->break3DDepthTest())) {
            drawLayers(batch, layer, first, time);
            batch.clear();
        } else {
            // The time is stored with the layer because a batch can mix layers of several
            // compositions, each with its own local time.
            batch.emplace_back(layer, time);
        }
    }
}

// The batch lies beneath the single layer, so it is drawn first. Peeling is used from two layers
// up; a lone 3D layer takes the plain depth path even with mOIT on.
void RenderComp::drawLayers(const LayerBatch& batch, RenderLayer* single, bool& first, const TimeUnit& time) {
    if (batch.size() >= 2 && mOIT) {
        drawBatchByPeeling(batch, first, time);
    } else if (!batch.empty()) {
        drawBatchWithDepth(batch, first);
    }
    drawSingleLayer(single, first, time);
}

// The layers share one depth buffer, so they hide each other by depth while the colour textures
// still swap for each of them. It is cleared to the far value 1 just once, at the first layer that
// draws; another clear between layers would lose the occlusion.
void RenderComp::drawBatchWithDepth(const LayerBatch& batch, bool& first) {
    OpenGLSuite* gl = Driver::GL();
    mDestination->setAttachment(GL_DEPTH_ATTACHMENT, mDepthRenderbuffer, false);
    bool started = false;
    for (const auto& entry : batch) {
        RenderLayer* layer = entry.first;
        if (drawsNothing(layer)) continue;
        settleBeforeLayer(layer, first);
        if (!started) {
            gl->glClearDepthf(1.0f);
            gl->glClear(GL_DEPTH_BUFFER_BIT);
            started = true;
        }
        useLastDepth(layer, 0);
        layer->draw(first ? GLTexture() : GLTexture(readTexture(), false), entry.second);
        settleWriteClear(layer);
        first = false;
    }
    mDestination->removeAttachment(GL_DEPTH_ATTACHMENT);
    // A batch does not report what it covered, so the picture no longer counts as opaque and the
    // next layer cannot be drawn in place.
    mPictureOpaque = false;
}

void RenderComp::drawSingleLayer(RenderLayer* single, bool& first, const TimeUnit& time) {
    if (!single || drawsNothing(single)) return;
    // Tried before settleBeforeLayer, since a swap would already have moved the picture out of the
    // write texture.
    if (!first && drawInPlace(single, time)) return;
    OpenGLSuite* gl = Driver::GL();
    settleBeforeLayer(single, first);
    if (!single->is3D()) {
        useLastDepth(single, 0);
        RenderAVLayer* av = dynamic_cast<RenderAVLayer*>(single);
        // Coverage is reset just before the draw, so that notePictureOpacity reads the result of
        // this draw and not of an earlier one.
        if (av) av->compositeRenderPass()->forgetCoverage();
        single->draw(first ? GLTexture() : GLTexture(readTexture(), false), time);
        settleWriteClear(single);
        notePictureOpacity(single);
    } else {
        mPictureOpaque = false;
        // A 3D layer drawn alone starts from a fresh depth buffer and is not hidden by batches
        // drawn before it.
        mDestination->setAttachment(GL_DEPTH_ATTACHMENT, mDepthRenderbuffer, false);
        gl->glClearDepthf(1.0f);
        gl->glClear(GL_DEPTH_BUFFER_BIT);
        useLastDepth(single, 0);
        single->draw(first ? GLTexture() : GLTexture(readTexture(), false), time);
        settleWriteClear(single);
        mDestination->removeAttachment(GL_DEPTH_ATTACHMENT);
    }
    first = false;
}

// Draws the whole batch again and again, each pass on top of the last pass's colour and tested
// against its depth texture, until a pass adds no sample. Translucent layers that cut through each
// other thus blend by depth per pixel instead of in layer order.
void RenderComp::drawBatchByPeeling(const LayerBatch& batch, bool& first, const TimeUnit& time) {
    OpenGLSuite* gl = Driver::GL();
    GLFrameBufferManager* frameBuffers = frameBufferManager();

    // Fit the camera's depth range around the batch, so the peels keep
    // their precision.
    float minNear = FLT_MAX;
    float maxFar = 0;
    for (const auto& entry : batch) {
        RenderAVLayer* av = dynamic_cast<RenderAVLayer*>(entry.first);
        if (!av) continue;
        const Vec2 limits = av->getLimitDistanceToCamera(time, true);
        minNear = std::min(minNear, limits.x);
        maxFar = std::max(maxFar, limits.y);
    }
    // For distances 500 to 1500 the range is 1000, the near plane 500 - 100 = 400 and the far
    // plane 1100 + 400 + 1 = 1501, just past the farthest point. A flat layer at 800 gets the
    // minimum range 10, so planes 799 and 811. With geometry behind the camera, say -200 to 300,
    // the near plane stops at 1 and the far plane is 332.
    float range = std::max(maxFar - std::max(minNear, 0.0f), 10.0f);
    const float nearPlane = std::max(minNear - 0.1f * range, 1.0f);
    RenderCameraLayer* camera = cameraLayer();
    camera->setNearFar(nearPlane, 1.1f * range + nearPlane + 1, true);

    swapReadAndWrite(false);
    // A set, because several layers may show the same source; the flag is switched on before the
    // peels and off once they are done.
    std::set<AVSource*> cached;
    for (const auto& entry : batch) {
        RenderAVLayer* av = dynamic_cast<RenderAVLayer*>(entry.first);
        AVSource* source = av ? av->layerSource() : nullptr;
        if (!source || !source->sourceComp()) continue;
        source->setCacheCompTextureForOIT(true);
        cached.insert(source);
        av->prepareForFrame(entry.second);
    }
    swapOITReadAndWrite(true);

    GLuint samples = 0;
    for (int pass = 0; pass < kMaxPeels; ++pass) {
        // Each pass writes the pair at 1 - mOITIndex and reads colour and depth from the pair at
        // mOITIndex, so no texture is sampled while it is drawn to.
        frameBuffers->pushDestination(mOITDestinations[1 - mOITIndex]);
        GLTexture background;
        if (pass == 0) {
            background = first ? GLTexture() : GLTexture(readTexture(), false);
            first = false;
        } else {
            background = GLTexture(mOITDestinations[mOITIndex]->grabTextureForRead(false), false);
        }
        // The target has to hold everything peeled so far before the layers go on top. Without a
        // background, in the first pass only, it is still transparent from
        // swapOITReadAndWrite(true).
        if (background.id != 0) mCopyPass->draw(background, TimeUnit());
        // Depth starts at 0 here, whereas the texture of the first earlier peel starts at 1. A
        // less-than test would let nothing through against 0.
        gl->glClearDepthf(0.0f);
        gl->glClear(GL_DEPTH_BUFFER_BIT);
        GLint active = 0;
        // GL allows one active query per target, so if another is running, as when this draw is
        // itself being measured, a new one must not be begun.
        gl->glGetQueryiv(GL_ANY_SAMPLES_PASSED, GL_CURRENT_QUERY, &active);
        const bool counting = active == 0;
        if (counting) {
            gl->glBeginQuery(GL_ANY_SAMPLES_PASSED, mOITQuery);
        } else {
            androidLogE("OIT Error");
        }
        for (const auto& entry : batch) {
            useLastDepth(entry.first, mOITDepthTextures[mOITIndex]);
            entry.first->draw(background, entry.second);
        }
        if (counting) {
            gl->glEndQuery(GL_ANY_SAMPLES_PASSED);
            GLuint available = 0;
            // Sleeping between polls spares the processor. Running out of polls loses nothing,
            // since reading GL_QUERY_RESULT below waits until the result is there.
            for (int poll = 0; poll < kQueryPolls; ++poll) {
                gl->glGetQueryObjectuiv(mOITQuery, GL_QUERY_RESULT_AVAILABLE, &available);
                if (available) break;
                usleep(1000);
            }
        }
        frameBuffers->popDestination(false);
        // Swapped before the loop may end, so mOITIndex names the newest target afterwards. If
        // that pass added nothing it still holds the copied background, which is the complete
        // picture.
        swapOITReadAndWrite(false);
        if (counting) gl->glGetQueryObjectuiv(mOITQuery, GL_QUERY_RESULT, &samples);
        if (samples == 0) break;
    }

    for (AVSource* source : cached) source->setCacheCompTextureForOIT(false);
    // The peeled picture, with what lay beneath it, goes into the composition's own write texture,
    // where the next layer or the last swap expects it.
    mCopyPass->draw(GLTexture(mOITDestinations[mOITIndex]->grabTextureForRead(false), false), TimeUnit());
    mHeld[1 - mReadIndex] = mDestination->wholeArea();
    mPictureOpaque = false;
    // Undoes the fit to this batch, so that later layers are not cut off by its narrow planes.
    camera->setNearFar(1, 200000, true);
}

// Builds the two peeling targets, the copy pass and the query on first use, so a composition that
// never peels does not pay for them. With clear set, both targets are emptied, ready for a new
// batch.
void RenderComp::swapOITReadAndWrite(bool clear) {
    GLFrameBufferManager* frameBuffers = frameBufferManager();
    if (!frameBuffers) return;
    OpenGLSuite* gl = Driver::GL();
    const int w = width(true);
    const int h = height(true);
    if (mOITDestinations.empty()) {
        for (int i = 0; i < 2; ++i) {
            const unsigned depth = makeDepthTexture(w, h);
            mOITDepthTextures.push_back(depth);
            GLRenderDestination* d = new GLRenderDestination(w, h, -1, true, -1);
            // Pushed so that this destination is the current one while the depth texture is
            // attached to it.
            frameBuffers->pushDestination(d);
            d->setAttachment(GL_DEPTH_ATTACHMENT, static_cast<int>(depth), true);
            frameBuffers->popDestination(false);
            mOITDestinations.push_back(d);
        }
        if (!mCopyPass) {
            mCopyPass = new FullScreenRenderPass(this, false, 0, -1);
            mCopyPass->setJustCopy(true);
        }
        if (mOITQuery == 0) gl->glGenQueries(1, &mOITQuery);
    }
    mOITIndex = 1 - mOITIndex;
    if (!clear) return;
    for (GLRenderDestination* d : mOITDestinations) {
        frameBuffers->pushDestination(d);
        gl->glClearColor(0, 0, 0, 0);
        // The GL clamps the clear value to 1.
        gl->glClearDepthf(2.0f);
        gl->glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        frameBuffers->popDestination(false);
    }
}

// True when an opaque background can go straight into the picture, which saves the extra
// full-frame pass. A translucent colour, a vertical flip or a custom output destination still
// needs the flip pass. The negated comparison also turns down a NaN alpha.
bool RenderComp::paintsBackgroundInPlace() {
    if (!mFlipOutputEnabled || !mDestination || wholeFrameDrawing()) return false;
    if (!(mBackgroundColor.a() >= 1)) return false;
    return !mFlipPass || (!mFlipPass->flipsVertically() && !mFlipPass->useCustomOutputDestination());
}

void RenderComp::paintBackgroundBeneath(bool nothingDrawn) {
    OpenGLSuite* gl = Driver::GL();
    if (nothingDrawn) {
        // The frame is the colour alone, whatever the write texture held.
        gl->glClearColor(mBackgroundColor.r(), mBackgroundColor.g(), mBackgroundColor.b(), mBackgroundColor.a());
        gl->glClear(GL_COLOR_BUFFER_BIT);
        // The clear colour is global GL state; left as it was, it would tint a later clear meant
        // to be transparent.
        gl->glClearColor(0, 0, 0, 0);
    } else {
        if (!mBackgroundPass) mBackgroundPass = new BackgroundFillPass(this);
        mBackgroundPass->setColor(mBackgroundColor);
        mBackgroundPass->draw(GLTexture(), currentLocalTime());
    }
    const int write = 1 - mReadIndex;
    // If no layer drew, the write texture may still owe its clear from the start of the frame.
    // Left standing, it would run in swapAfterLayers and wipe out the colour just painted.
    mOwesClear[write] = false;
    mHeld[write] = mDestination->wholeArea();
    mDestination->setDifferingArea(mDestination->wholeArea());
}

// Blends the layer straight onto an opaque picture. False means nothing was touched and the caller
// goes on with the usual swap. Layers of a collapsed composition are refused because their parent
// is another composition.
bool RenderComp::drawInPlace(RenderLayer* layer, const TimeUnit& time) {
    if (!mPictureOpaque || !mDestination || layer->parentComp() != this || isBare(layer) || wholeFrameDrawing()) {
        return false;
    }
    RenderAVLayer* av = dynamic_cast<RenderAVLayer*>(layer);
    if (!av || !av->canBlendInPlace()) return false;
    // The write texture holds the picture and stays bound: no swap, no copy.
    useLastDepth(layer, 0);
    av->compositeRenderPass()->forgetCoverage();
    av->setBlendInPlace(true);
    layer->draw(GLTexture(), time);
    // Switched off again at once, since the same layer may take the swapping path in its next
    // draw.
    av->setBlendInPlace(false);
    settleWriteClear(layer);
    return true;
}

// Keeps mPictureOpaque current after a 2D layer. An opaque layer over the full frame sets it, a
// translucent logo on top leaves it set, and an adjustment layer drops it, as effects may change
// the alpha.
void RenderComp::notePictureOpacity(RenderLayer* layer) {
    RenderAVLayer* av = dynamic_cast<RenderAVLayer*>(layer);
    const bool plain = av && typeid(*layer) == typeid(RenderAVLayer) && layer->parentComp() == this &&
                       !layer->is3D() && !layer->isAdjustmentLayer() && !layer->isCollapse() &&
                       av->numberLayerStyle() == 0;
    if (!plain) {
        mPictureOpaque = false;
        return;
    }
    // "Over" an opaque picture leaves it opaque, whatever the layer's alpha,
    // matte or blend mode.
    if (av->compositeRenderPass()->lastDrawCoveredOpaquely()) mPictureOpaque = true;
}

// Does more than answer: with a background alpha above 0 it creates the flip pass if needed and
// hands it the colour. With alpha 0 a pass is wanted only if it already exists and flips or has
// its own destination.
bool RenderComp::shouldDrawFlipVerticalPass() {
    if (!mFlipOutputEnabled) return false;
    if (VeSecondsGreaterThan(mBackgroundColor.a(), 0, true)) {
        if (!mFlipPass) mFlipPass = new FullScreenRenderPass(this, false, 0, -1);
        mFlipPass->setBackgroundColor(mBackgroundColor);
        return true;
    }
    return mFlipPass && (mFlipPass->flipsVertically() || mFlipPass->useCustomOutputDestination());
}

GLTexture RenderComp::getOutputTexture() {
    if (mOutputInFlipPass && mFlipPass && mFlipPass->useCustomOutputDestination()) {
        const GLTexture flipped = mFlipPass->getOutputTexture();
        // With mDrawToTextureFirst the finished picture is also in the read texture, so that one
        // stands in while the custom output has no texture.
        if (!mDrawToTextureFirst || flipped.id != 0) return flipped;
    }
    if (!mDestination) {
        androidLogW("Comp %s cannot get the output texture! Do not reuse collapsed comp!", mName.c_str());
        return GLTexture();
    }
    return GLTexture(readTexture(), false);
}

void RenderComp::generateSourceTime(const TimeUnit& t, std::map<std::string, std::vector<double>>& times) {
    // Compositions can show each other: a walk already inside stops.
    NestingScope nesting;
    if (mWalking || nesting.tooDeep()) return;
    // Set only after the early return, so a call that was turned away does not reset the flag of
    // the walk still running.
    mWalking = true;
    for (RenderLayer* layer : layers()) {
        if (!layer->enabled() || !layer->visibleAt(t) || !layer->layerHasContent()) continue;
        if ((layer->layerType() & kTypeAV) == 0) continue;
        RenderAVLayer* av = dynamic_cast<RenderAVLayer*>(layer);
        if (av) av->generateSourceTime(t, times);
    }
    mWalking = false;
}

// Finds the next layer after the given one, matched by id, that would be drawn at the current
// time. The match is tested after the return, so the layer itself is not the answer. Null if
// nothing follows or the id is not in this composition.
RenderLayer* RenderComp::nextDrawingLayer(RenderLayer* layer, unsigned) {
    if (!layer) return nullptr;
    bool after = false;
    for (RenderLayer* candidate : layers()) {
        if (after && candidate->enabled() && candidate->layerHasContent() && candidate->visibleAtCurrentTime()) {
            return candidate;
        }
        if (candidate->layerID() == layer->layerID()) after = true;
    }
    return nullptr;
}

} // namespace Core
} // namespace ZKVideoEngine

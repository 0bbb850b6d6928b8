#pragma once

#include "core/Color.h"
#include "core/Mat4.h"
#include "core/TimeUnit.h"
#include "engine/render/LayerManager.h"
#include "engine/gl/GLRenderDestination.h"
#include "engine/render/RenderAVLayer.h"

#include <map>
#include <string>
#include <utility>
#include <vector>

namespace ZKVideoEngine {
namespace Core {

class DynamicSourceComp;
class BackgroundFillPass;
class FullScreenRenderPass;
class GLRenderDestination;
class RenderCameraLayer;
struct TimeData;

enum CompType : int {
    CompTypeNormal = 0,
    CompTypeMain = 1,
};

// A composition: a timeline of layers with its own size, frame rate,
// duration and background colour. It is itself an AV layer, so compositions
// nest: a layer of one composition shows another through a composition
// source. The scene renderer at the root of the parent chain derives from it.
//
// This holds the structure: the layer list in six groups, the camera layers,
// the JSON reader, time keeping, copies and searches. Drawing the layers into
// the composition's picture builds on it.
class RenderComp : public RenderAVLayer, public LayerManager {
public:
    // A main composition (the scene renderer's root), with its flip pass.
    RenderComp(RenderComp* parent, std::string name, bool flipVertically, unsigned customOutputTexture,
               int customOutputFramebuffer);
    RenderComp(RenderComp* parent, bool flipVertically, int width, int height, unsigned long durationFrames,
               std::string name, unsigned customOutputTexture, int customOutputFramebuffer);
    // An ordinary composition; it registers itself with the scene renderer.
    RenderComp(RenderComp* parent, std::string name);
    RenderComp(RenderComp* parent, int width, int height, unsigned long durationFrames, std::string name);
    // A copy under a new name; every layer copy lands in group 3.
    RenderComp(const RenderComp& other);
    // A copy whose layers show copies of the sources, each source copied
    // once: reusedSources maps old source ids to the new ones.
    RenderComp(RenderComp* other, std::map<std::string, std::string>& reusedSources);
    ~RenderComp() override;

    // ---- RenderPass ----
    void contentLoaded() override;
    void unprepare() override;
    // Chooses the active camera and prepares the layers that are never drawn.
    void prepareForFrame(const TimeUnit& time) override;
    void loadFromJson(const rapidjson::Value& value, Config* config) override;
    bool hasAnimation() override;
    // ---- RenderLayer ----
    TimeUnit currentLocalTime() override;

    // ---- drawing (RenderCompDraw.cpp) ----
    // Draws every layer into the ping-pong textures and hands the result
    // over; the texture argument is not used.
    void drawSelf(GLTexture texture, const TimeUnit& time) override;
    // Always at the time last set with setCurrentCompTime.
    void draw(GLTexture texture, const TimeUnit& time) override;
    GLRenderDestination* getDestination() override;
    GLTexture getOutputTexture() override;
    // Every enabled, visible AV layer with content reports.
    void generateSourceTime(const TimeUnit& t, std::map<std::string, std::vector<double>>& times) override;

    using LayerBatch = std::vector<std::pair<RenderLayer*, TimeUnit>>;
    // Walks comp's layers (this composition or a collapsed nested one) and
    // draws them, collecting runs of 3D layers into the batch.
    void layersReserve(RenderComp* comp, LayerBatch& batch, bool& first, const TimeUnit& time);
    // The pending 3D batch, then the single layer (may be null).
    void drawLayers(const LayerBatch& batch, RenderLayer* single, bool& first, const TimeUnit& time);
    void swapReadAndWrite(bool clearBoth);
    unsigned readTexture() const { return mPingPong[mReadIndex]; }
    unsigned writeTexture() const { return mPingPong[1 - mReadIndex]; }
    // Draws into the caller's textures from now on; the caller keeps them.
    void setDistTextures(unsigned read, unsigned write);
    void swapOITReadAndWrite(bool clear);
    bool shouldDrawFlipVerticalPass();
    // Composition-sized destinations lent for one frame.
    GLRenderDestination* generateDestination();
    void restoreDestination(GLRenderDestination* destination);
    RenderLayer* nextDrawingLayer(RenderLayer* layer, unsigned unused);
    // Layers whose picture goes straight onto the composition through their
    // compositing pass, which writes every pixel of it: the picture beneath
    // is copied or blended wherever the layer is not opaque. The swap before
    // such a layer need not clear the texture it draws into.
    static bool writesWholeComposite(const RenderLayer* layer);

    // The depth-stencil render buffer; -1 until the first frame.
    int depthRenderbuffer() const { return mDepthRenderbuffer; }
    size_t pooledDestinations() const { return mUsedDestinations.size() + mFreeDestinations.size(); }

    // ---- added ----
    void layerAdded(RenderLayer* layer) override;
    void layerRemoved(RenderLayer* layer) override;
    virtual bool isDynamic() const;
    // True when the time lies inside the composition.
    virtual bool setCurrentCompTime(const TimeUnit& time);
    virtual unsigned long durationFrame() const;

    void setCompSize(int width, int height);
    void setCompDuration(unsigned long frames);
    void setCompDuration(const TimeUnit& duration);
    double duration() const;
    // The composition's own rate, or its renderer's when it has none.
    double frameRate() const;
    void setFrameRate(double fps);
    void setBackgroundColor(const Color& color);
    const Color& backgroundColor() const { return mBackgroundColor; }
    const std::string& name() const { return mName; }
    void setCompType(CompType type) { mCompType = type; }
    bool isMainComp() const { return mCompType == CompTypeMain; }
    void markContentDirty(bool dirty) { mContentDirty = dirty; }
    bool isContentDirty() const;
    void setOITBlend(bool on) { mOIT = on; }
    bool oitBlend() const { return mOIT; }
    void setCurrentOwner(RenderAVLayer* owner) { mCurrentOwner = owner; }
    RenderAVLayer* currentOwner() const { return mCurrentOwner; }
    void setDrawToTextureFirst(bool first) { mDrawToTextureFirst = first; }
    const Mat4& compOrthoProjectionMatrix() const { return mOrthoProjection; }
    FullScreenRenderPass* flipVerticalPass() const { return mFlipPass; }

    // The camera of this composition or, for a collapsed pre-composition,
    // of the composition it is drawn into; never null.
    RenderCameraLayer* cameraLayer();
    RenderCameraLayer* getDefaultCamera();
    const std::vector<RenderCameraLayer*>& cameras() const { return mCameras; }
    RenderCameraLayer* activeCamera() const { return mActiveCamera; }
    // The layer is no camera of this composition any more (it left the list).
    void forgetCamera(RenderLayer* layer);

    // Searches by UI key; the dig forms descend into composition sources.
    RenderLayer* getLayerByUIKey(const std::string& key) const;
    void digLayersByUIKey(const std::string& key, std::vector<RenderLayer*>& out) const;
    void getLayersWithUIKeyStartWith(const std::string& prefix, std::vector<RenderLayer*>& out) const;
    void digLayersWithUIKeyStartWith(const std::string& prefix, std::vector<RenderLayer*>& out) const;
    // Every distinct dynamic source composition shown below this one (by
    // name), with the layer that shows it; descends into plain compositions
    // and into dynamic parts other than sources.
    void digCompForDynamicSources(std::vector<DynamicSourceComp*>& comps, std::vector<RenderAVLayer*>& layers);
    // Where each source is seen inside the window, by source id; composition
    // sources add the spans of what they show, inside their own span.
    void sourceTimeRange(std::map<std::string, std::vector<TimeData>>& out, const TimeData& window);

    // Compositions nested deeper than this (one showing the next through a
    // composition source) are neither drawn nor walked: each level takes
    // several kilobytes of the drawing thread's stack, and a secondary
    // thread on Android has about a megabyte.
    static constexpr int kMaxNestingDepth = 48;

protected:
    // One level of composition nesting on this thread for the life of the
    // object; tooDeep() once the bound is passed.
    class NestingScope {
    public:
        NestingScope();
        ~NestingScope();
        NestingScope(const NestingScope&) = delete;
        NestingScope& operator=(const NestingScope&) = delete;
        bool tooDeep() const;
        // One more level would pass the bound; logs once for the composition.
        static bool nextTooDeep(RenderComp* nested);
    };

    void rebuildOrthoProjection();
    // Copies other's layers into this list (group 3); with a map, AV layers
    // share the mapped sources instead of duplicating their own.
    void copyLayersOf(const RenderComp& other, const std::map<std::string, std::string>* reusedSources);
    void registerWithRenderer();
    // GL objects of the drawing (RenderCompDraw.cpp).
    void makeDrawingObjects();
    void releaseDrawingObjects();
    void drawBatchWithDepth(const LayerBatch& batch, bool& first);
    void drawBatchByPeeling(const LayerBatch& batch, bool& first, const TimeUnit& time);
    void drawSingleLayer(RenderLayer* single, bool& first, const TimeUnit& time);
    void finishWithFlipPass();

    bool mDrawToTextureFirst = false;
    bool mContentDirty = true;
    CompType mCompType;
    double mFrameRate = 0;
    unsigned long mDurationFrames = 0;
    std::string mName;
    Color mBackgroundColor;
    TimeUnit mCurrentTime;
    Mat4 mOrthoProjection;
    bool mOIT = false;
    RenderAVLayer* mCurrentOwner = nullptr;
    FullScreenRenderPass* mFlipPass = nullptr;
    bool mFlipOutputEnabled;
    bool mOutputInFlipPass = false;
    std::vector<RenderCameraLayer*> mCameras;
    RenderCameraLayer* mActiveCamera = nullptr;
    RenderCameraLayer* mDefaultCamera = nullptr;
    int* mGLVersion = nullptr;
    unsigned mPingPong[2] = {0, 0};
    bool mOwnsPingPong[2] = {true, true};
    int mReadIndex = 0;
    int mDepthRenderbuffer = -1;
    std::vector<GLRenderDestination*> mOITDestinations;
    std::vector<unsigned> mOITDepthTextures;
    unsigned mOITQuery = 0;
    int mOITIndex = 0;
    FullScreenRenderPass* mCopyPass = nullptr;
    std::vector<GLRenderDestination*> mUsedDestinations;
    std::vector<GLRenderDestination*> mFreeDestinations;
    // Compositions can show each other collapsed; the inline walk stops.
    int mReserveDepth = 0;

private:
    // The plain swap before a layer that is not bare; the write texture's
    // clear waits for the layer when its drawing overwrites every pixel.
    void swapBeforeLayer(RenderLayer* layer, bool first);
    // That swap, or for a bare layer, the clears owed by both textures.
    void settleBeforeLayer(RenderLayer* layer, bool first);
    // After the layer drew: runs the clear the swap put off when the layer
    // left it, and forgets where the textures differ when it cannot be known.
    void settleWriteClear(RenderLayer* layer);
    // The read texture is still the transparent one of the frame's start.
    bool mBothCleared = false;
    // A ping-pong texture still holds an earlier frame where it should be
    // transparent: the frame's start owes it a clear, run by the first step
    // that needs its pixels unless a draw overwrites all of them first.
    bool mOwesClear[2] = {false, false};
    // Where each ping-pong texture may hold anything but transparent black
    // (an owed clear covers only that); nothing known is the whole texture.
    GLRenderDestination::PixelArea mHeld[2] = {{0, 0, 1 << 20, 1 << 20}, {0, 0, 1 << 20, 1 << 20}};
    void forgetHeld();
    bool wholeFrameDrawing();
    // Runs the clear the texture at index owes, if any.
    void settleOwedClear(int index);
    // The swap after the last layer: the last picture becomes the read
    // texture; the other one owes a clear.
    void swapAfterLayers();
    // The picture being drawn is opaque all over: a layer filled the frame
    // with an opaque colour and every layer since kept it so.
    bool mPictureOpaque = false;
    // A 2D layer drawn straight into the write texture, over the opaque
    // picture it holds; false (nothing drawn) where that would not be exact.
    bool drawInPlace(RenderLayer* layer, const TimeUnit& time);
    // Whether the picture stays (or becomes) opaque after the layer drew.
    void notePictureOpacity(RenderLayer* layer);
    // An opaque background is painted beneath the picture in place, by one
    // colour quad, rather than by the flip pass reading the whole texture;
    // the flip pass stays for flips, custom outputs and translucent ones.
    bool paintsBackgroundInPlace();
    void paintBackgroundBeneath(bool nothingDrawn);
    BackgroundFillPass* mBackgroundPass = nullptr;
    // Walks that follow composition sources stop at a composition they are
    // already inside: templates can make compositions show each other.
    mutable bool mWalking = false;
    // The nesting bound was logged for this composition.
    bool mDepthLogged = false;
    void digByUIKey(const std::string& key, bool prefix, std::vector<RenderLayer*>& out) const;
};

} // namespace Core
} // namespace ZKVideoEngine

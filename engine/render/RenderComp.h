#pragma once

#include "core/Color.h"
#include "core/Mat4.h"
#include "core/TimeUnit.h"
#include "engine/render/LayerManager.h"
#include "engine/render/RenderAVLayer.h"

#include <map>
#include <string>
#include <vector>

namespace ZKVideoEngine {
namespace Core {

class FullScreenRenderPass;
class RenderCameraLayer;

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

    // Searches by UI key; the dig forms descend into composition sources.
    RenderLayer* getLayerByUIKey(const std::string& key) const;
    void digLayersByUIKey(const std::string& key, std::vector<RenderLayer*>& out) const;
    void getLayersWithUIKeyStartWith(const std::string& prefix, std::vector<RenderLayer*>& out) const;
    void digLayersWithUIKeyStartWith(const std::string& prefix, std::vector<RenderLayer*>& out) const;

protected:
    void rebuildOrthoProjection();
    // Copies other's layers into this list (group 3); with a map, AV layers
    // share the mapped sources instead of duplicating their own.
    void copyLayersOf(const RenderComp& other, const std::map<std::string, std::string>* reusedSources);
    void registerWithRenderer();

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

private:
    // Walks that follow composition sources stop at a composition they are
    // already inside: templates can make compositions show each other.
    mutable bool mWalking = false;
    void digByUIKey(const std::string& key, bool prefix, std::vector<RenderLayer*>& out) const;
};

} // namespace Core
} // namespace ZKVideoEngine

#pragma once

#include "core/Color.h"
#include "core/Semaphore.h"
#include "core/TimeUnit.h"

#include <functional>
#include <map>
#include <string>
#include <vector>

namespace ZKVideoEngine {
namespace Core {

class BaseVideoSourceProvider;
class Config;
class FaceTouch;
class LayerColorKeySetting;
class RenderAVLayer;
class RenderAdjustmentLayer;
class RenderComp;
class RenderContext;
class RenderEffect;

// The live camera picture of a template renderer, alone as a full-screen
// layer or framed by a camera template. The host stages a template from
// any thread; the renderer swaps it in on the GL thread at the start of a
// frame. Optional beauty filter over the camera picture and chroma key on
// every camera layer.
//
// Locks, always in this order: the renderer's draw lock, then mLock (count
// 1). mLock guards the staged copy, the removal request and the on-applied
// function; the swap at the frame start holds both while it changes the
// root layer list, before the frame takes the draw lock. enableBeauty takes
// the draw lock alone. The on-applied function runs after both are let go.
class CameraTemplateManager {
public:
    // The beauty filter's settings when it is made.
    struct BeautyPreset {
        float blurAmount = 5;
        float whiten = 30;
        float redden = 40;
        float pinking = 40;
        float skinColorRange = 10;
    };

    explicit CameraTemplateManager(RenderContext* renderer);
    virtual ~CameraTemplateManager();
    CameraTemplateManager(const CameraTemplateManager&) = delete;
    CameraTemplateManager& operator=(const CameraTemplateManager&) = delete;

    // Registers the camera source "camera_source"; with makeLayer also a
    // layer showing it over the whole scene. The provider stays the caller's.
    void setProvider(BaseVideoSourceProvider* provider, bool makeLayer);
    // Stages a copy of a camera template (true), or asks for the shown one
    // to go (false, also for null or a configuration that is not a camera
    // template). onApplied runs once, on the GL thread, after the next
    // staged template is shown.
    bool setTemplate(Config* config, std::function<void()> onApplied);
    // The swap at frame start (GL thread).
    void checkTemplateChange();
    void removeTemplate();
    void addTemplate();
    void loadCameraTemplate(Config* config);
    void setCameraLayerFitType(RenderComp* comp, RenderAVLayer* layer);
    // The time mapping of the template's main composition.
    bool setCurrentTime(RenderComp* comp, const TimeUnit& time);
    void replaceCameraSourceId(const std::string& id);
    std::map<std::string, std::vector<RenderAVLayer*>> cameraLayers() const { return mCameraLayers; }

    void enableBeauty();
    void disableBeauty();
    // The beauty filter, null until enableBeauty made one.
    FaceTouch* getBeautyFilter() const { return mBeautyFilter; }
    RenderAdjustmentLayer* beautyLayer() const { return mBeautyLayer; }
    static const BeautyPreset& beautyPreset();

    void enableChromaKey();
    void disableChromaKey();
    // The setting of the index-th camera layer of the shown template, or null.
    LayerColorKeySetting* getChromaKeyEffect(int index);
    void setKeyColor(const Color& color);
    // Each clamps its value to 1 ... 1000.
    void setSimilarity(float value);
    void setSmoothness(float value);
    void setSpillReduce(float value);
    Color getKeyColor() const { return mKeyColor; }
    float getSimilarity() const { return mSimilarity; }
    float getSmoothness() const { return mSmoothness; }
    float getSpillReduce() const { return mSpillReduce; }
    void updateParams();

    // The shown template's copy, null when none (GL thread).
    const Config* currentConfig() const { return mCurrent; }
    RenderAVLayer* templateLayer() const { return mTemplateLayer; }
    RenderAVLayer* cameraLayer() const { return mCameraLayer; }
    const std::string& cameraSourceId() const { return mCameraSourceId; }
    // The blurred copy behind a camera layer, null when it has none.
    RenderAVLayer* blurredBackground(RenderAVLayer* cameraLayer) const;

private:
    // The camera layers of the shown template, in discovery order.
    std::vector<RenderAVLayer*> currentCameraLayers() const;
    void dropBlurredBackground(RenderAVLayer* cameraLayer);
    void addBlurredBackground(RenderComp* comp, RenderAVLayer* cameraLayer);

    RenderContext* mRenderer;
    Config* mCurrent = nullptr;
    Config* mStaged = nullptr;
    std::string mCameraSourceId;
    std::map<std::string, std::vector<RenderComp*>> mComps;
    std::map<std::string, std::vector<std::string>> mSources;
    std::map<std::string, std::vector<RenderAVLayer*>> mCameraLayers;
    // Camera layer to the blurred copy beneath it (both in the template).
    std::map<RenderAVLayer*, RenderAVLayer*> mBackgrounds;
    RenderAVLayer* mCameraLayer = nullptr;
    RenderAVLayer* mTemplateLayer = nullptr;
    Semaphore mLock{1};
    bool mRemovalRequested = false;
    std::map<std::string, LayerColorKeySetting*> mKeySettings;
    RenderAdjustmentLayer* mBeautyLayer = nullptr;
    FaceTouch* mBeautyFilter = nullptr;
    Color mKeyColor = Color(0, 1, 0, 1);
    float mSimilarity = 70;
    float mSmoothness = 50;
    float mSpillReduce = 50;
    bool mChromaKeyOn = false;
    std::function<void()> mOnApplied;
};

} // namespace Core
} // namespace ZKVideoEngine

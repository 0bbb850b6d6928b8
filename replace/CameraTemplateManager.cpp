/*
 * Shows the camera picture inside a template, or on a plain layer when there is none, with
 * optional beauty and chroma key. setTemplate only stages a copy of a config; checkTemplateChange
 * later swaps it in, taking down the old template before it loads the new one. The loaded main
 * composition sends its time to setCurrentTime, which maps it to the template's loops. Where both
 * locks are held, the draw lock is taken before mLock, and new code must keep that order to avoid
 * a deadlock.
 */
#include "replace/CameraTemplateManager.h"

#include "core/Json.h"
#include "core/Log.h"
#include "core/MathUtil.h"
#include "core/SemaphoreLock.h"
#include "effects/basic/GaussianBlurEffect.h"
#include "effects/stylized/FaceTouch.h"
#include "engine/config/Config.h"
#include "engine/render/LayerGroupType.h"
#include "engine/render/RenderAVLayer.h"
#include "engine/render/RenderAdjustmentLayer.h"
#include "engine/render/RenderContext.h"
#include "engine/render/RenderEffectManager.h"
#include "media/AVSource.h"
#include "media/BaseVideoSourceProvider.h"
#include "replace/CameraMainComp.h"
#include "replace/LayerColorKeySetting.h"

#include <algorithm>
#include <cmath>

namespace ZKVideoEngine {
namespace Core {

namespace {

const float kKeyMin = 1;
const float kKeyMax = 1000;
const float kBackgroundBlur = 20;
// The plain camera layer lasts for as long as any scene.
const int64_t kCameraLayerFrames = 999999999;

// Into the key range; a value that is not a number takes the lower end.
float clampKey(float value) {
    // The negated test also catches NaN, since comparisons with NaN are false. NaN and 0.2 both
    // give 1, and 2500 gives 1000.
    if (!(value >= kKeyMin)) return kKeyMin;
    return std::min(value, kKeyMax);
}

// These numbers are compared with the filling value of the template's camera data, so renumbering
// them would change how existing templates are fitted.
enum FitType : int {
    FitCover = 0,
    FitContainOverBlur = 1,
    FitContain = 2,
    FitWidth = 3,
    FitWidthOverBlur = 4,
    FitHeight = 5,
    FitHeightOverBlur = 6,
};

} // namespace

CameraTemplateManager::CameraTemplateManager(RenderContext* renderer) : mRenderer(renderer) {}

// The draw lock is held to the end, over the removal of the plain and beauty layers too, while
// mLock covers just the template state.
CameraTemplateManager::~CameraTemplateManager() {
    SemaphoreLock drawing(*mRenderer->drawLock());
    {
        SemaphoreLock lock(mLock);
        mRemovalRequested = true;
        delete mStaged;
        mStaged = nullptr;
        removeTemplate();
    }
    // Every layer made here goes with the manager: the renderer would
    // otherwise draw a camera nobody feeds.
    if (mCameraLayer) {
        mRenderer->removeLayer(mCameraLayer);
        delete mCameraLayer;
        mCameraLayer = nullptr;
    }
    if (mBeautyLayer) {
        mRenderer->removeLayer(mBeautyLayer);
        delete mBeautyLayer;
        mBeautyLayer = nullptr;
        mBeautyFilter = nullptr;
    }
}

const CameraTemplateManager::BeautyPreset& CameraTemplateManager::beautyPreset() {
    static const BeautyPreset preset;
    return preset;
}

void CameraTemplateManager::setProvider(BaseVideoSourceProvider* provider, bool makeLayer) {
    if (!provider) return;
    mCameraSourceId = mRenderer->createCustomVideoProviderSource(provider, "camera_source", 0);
    if (!makeLayer || mCameraSourceId.empty() || mCameraLayer) return;
    const VideoSourceMetadata& meta = provider->getMetadata();
    const float pw = static_cast<float>(meta.width);
    const float ph = static_cast<float>(meta.height);
    RenderAVLayer* layer = new RenderAVLayer(mRenderer);
    layer->setSourceID(mCameraSourceId, true);
    const double fps = mRenderer->frameRate();
    layer->setLayerInPoint(TimeUnit(int64_t(0), fps));
    layer->setLayerDuration(TimeUnit(kCameraLayerFrames, fps));
    const float rw = static_cast<float>(mRenderer->width(false));
    const float rh = static_cast<float>(mRenderer->height(false));
    // Scales the picture to cover the render area: 640x480 on 1080x1920 gives max(1.6875, 4) = 4,
    // so it becomes 2560x1920 and its sides are cut. Without a known size the scale is 1.
    const float s = pw > 0 && ph > 0 ? std::max(rw / pw, rh / ph) : 1.0f;
    layer->setTransformAtTime(Vec3(pw / 2, ph / 2, 0), Vec3(rw / 2, rh / 2, 0), Vec3(0, 0, 0), Vec3(s, s, 1), 0);
    mRenderer->addLayer(layer, true, LayerGroupCameraTemplate);
    layer->contentLoaded();
    mCameraLayer = layer;
}

// True means a copy is staged, so the caller keeps its own config. A null, invalid or non-camera
// config asks for the current template to be removed and gives false. Without a camera source the
// answer is also false, but the current template stays.
bool CameraTemplateManager::setTemplate(Config* config, std::function<void()> onApplied) {
    SemaphoreLock lock(mLock);
    // Stored under the lock: the swap reads it on the GL thread.
    mOnApplied = std::move(onApplied);
    if (mCameraSourceId.empty()) {
        androidLogE("no camera provider");
        return false;
    }
    // A copy staged earlier and not shown yet is superseded.
    delete mStaged;
    mStaged = nullptr;
    if (config && config->isValid() && (config->templateType() & TemplateTypeCameraTemplate) != 0) {
        mStaged = new Config(*config);
        return true;
    }
    mRemovalRequested = true;
    return false;
}

// Carries out what setTemplate left pending. If the draw lock is not obtained, the staged config
// stays for a later call. With nothing pending, the remove and add steps return at once and only
// the key settings are refreshed.
void CameraTemplateManager::checkTemplateChange() {
    std::function<void()> applied;
    {
        // The swap changes the root layer list, which host threads change
        // under the draw lock too (stickers, beauty).
        SemaphoreLock drawing(*mRenderer->drawLock());
        if (!drawing.held()) return;
        SemaphoreLock lock(mLock);
        const bool swapping = mStaged != nullptr;
        removeTemplate();
        addTemplate();
        if (mChromaKeyOn) enableChromaKey();
        updateParams();
        // Called once the lock is let go, so that it may stage again.
        if (swapping && mTemplateLayer && mOnApplied) {
            // Moved out and cleared so that it runs once per stored callback; a removal without a
            // successor does not call it.
            applied = std::move(mOnApplied);
            mOnApplied = nullptr;
        }
    }
    if (applied) applied();
}

// Acts only when a removal is requested or a successor is staged. The template's layer goes before
// the compositions and sources behind it, and mCurrent goes last, because its main composition
// name is the key into the maps.
void CameraTemplateManager::removeTemplate() {
    if (!mRemovalRequested && !mStaged) return;
    mRemovalRequested = false;
    if (mTemplateLayer) {
        mRenderer->removeLayer(mTemplateLayer);
        delete mTemplateLayer;
        mTemplateLayer = nullptr;
    }
    for (auto& entry : mKeySettings) delete entry.second;
    mKeySettings.clear();
    mBackgrounds.clear();
    const std::string name = mCurrent ? mCurrent->mainCompName() : std::string();
    auto comps = mComps.find(name);
    if (comps != mComps.end()) {
        for (RenderComp* comp : comps->second) mRenderer->removeComp(comp->name(), true);
        mComps.erase(comps);
    }
    auto sources = mSources.find(name);
    if (sources != mSources.end()) {
        for (const std::string& id : sources->second) mRenderer->removeSource(id, true);
        mSources.erase(sources);
    }
    mCameraLayers.erase(name);
    if (mCameraLayer) mCameraLayer->setEnabled(true);
    delete mCurrent;
    mCurrent = nullptr;
}

void CameraTemplateManager::addTemplate() {
    if (mTemplateLayer || !mStaged) return;
    // Ownership passes from mStaged to mCurrent. This must come before the load, which reads the
    // camera data through mCurrent.
    mCurrent = mStaged;
    mStaged = nullptr;
    loadCameraTemplate(mCurrent);
    RenderAVLayer* layer = new RenderAVLayer(mRenderer);
    layer->setSourceID(mCurrent->mainCompName(), true);
    const double fps = mRenderer->frameRate();
    const TimeUnit now = mRenderer->currentLocalTime();
    layer->setLayerInPoint(now);
    // In point and start time are both the current time, so the template begins at its own start
    // when it appears and not part of the way in.
    layer->setLayerStartTime(now);
    layer->setLayerDuration(TimeUnit(static_cast<int64_t>(mRenderer->durationFrame()), fps));
    if (mCameraLayer) {
        mRenderer->insetLayerAbove(layer, mCameraLayer);
    } else {
        mRenderer->addLayer(layer, true, LayerGroupCameraTemplate);
    }
    layer->contentLoaded();
    mTemplateLayer = layer;
    // The template shows the camera itself, so the plain layer is switched off until
    // removeTemplate switches it on again.
    if (mCameraLayer) mCameraLayer->setEnabled(false);
}

// Builds the compositions from the config's JSON, loads the assets, then connects the camera.
// Unreadable JSON gives no compositions, though the assets are still loaded. What is made here is
// filed under the main composition name for removeTemplate to find.
void CameraTemplateManager::loadCameraTemplate(Config* config) {
    if (!config) return;
    const std::string& mainName = config->mainCompName();
    std::vector<RenderComp*>& comps = mComps[mainName];
    rapidjson::Document doc;
    const rapidjson::Value* records = nullptr;
    if (Json::parse(config->configContent(), doc) && doc.IsObject()) records = Json::member(doc, "comps");
    if (records && records->IsArray()) {
        for (const rapidjson::Value& record : records->GetArray()) {
            std::string name;
            if (!record.IsObject() || !Json::readString(record, "name", name)) continue;
            // A name the renderer already has is skipped and not recorded, so removeTemplate will
            // not take away a composition that was made elsewhere.
            if (mRenderer->comp(name)) {
                androidLogE("Camera template composition %s exists already; not loaded again", name.c_str());
                continue;
            }
            RenderComp* comp = nullptr;
            if (name == mainName) {
                comp = new CameraMainComp(mRenderer, name, this);
                const std::string id = mRenderer->createCompSource(comp, mainName, "");
                if (!id.empty()) mSources[mainName] = {id};
            } else {
                comp = new RenderComp(mRenderer, name);
            }
            comp->loadFromJson(record, config);
            comps.push_back(comp);
        }
    }
    const std::vector<std::string> ids = RenderManager::loadTemplateAsset(mRenderer, config);
    std::vector<std::string>& sources = mSources[mainName];
    sources.insert(sources.end(), ids.begin(), ids.end());

    const CameraTemplateData* camera = mCurrent ? mCurrent->cameraData() : nullptr;
    for (RenderComp* comp : comps) {
        if (camera) {
            for (RenderLayer* layer : comp->layers()) {
                if ((layer->layerType() & RenderLayer::kTypeAV) == 0) continue;
                RenderAVLayer* av = dynamic_cast<RenderAVLayer*>(layer);
                // Only layers whose source is the template's camera key are switched to the live
                // source. These are the layers that fitting, chroma key and source replacement
                // work on later.
                if (!av || av->sourceID() != camera->cameraKey) continue;
                av->setSourceID(mCameraSourceId, true);
                setCameraLayerFitType(comp, av);
                mCameraLayers[mainName].push_back(av);
            }
        }
        comp->setOITBlend(false);
        comp->contentLoaded();
    }
}

RenderAVLayer* CameraTemplateManager::blurredBackground(RenderAVLayer* cameraLayer) const {
    auto it = mBackgrounds.find(cameraLayer);
    return it == mBackgrounds.end() ? nullptr : it->second;
}

void CameraTemplateManager::dropBlurredBackground(RenderAVLayer* cameraLayer) {
    auto it = mBackgrounds.find(cameraLayer);
    if (it == mBackgrounds.end()) return;
    RenderAVLayer* background = it->second;
    mBackgrounds.erase(it);
    if (RenderComp* comp = background->parentComp()) comp->removeLayer(background);
    delete background;
}

// Adds a blurred copy of the camera layer that covers the whole composition. It divides by the
// picture size, which setCameraLayerFitType has checked to be above zero before calling.
void CameraTemplateManager::addBlurredBackground(RenderComp* comp, RenderAVLayer* cameraLayer) {
    // A re-fit replaces the copy made before instead of stacking another.
    dropBlurredBackground(cameraLayer);
    AVSource* shown = cameraLayer->layerSource();
    if (!shown) return;
    const float w = static_cast<float>(shown->width(false));
    const float h = static_cast<float>(shown->height(false));
    const float cw = static_cast<float>(comp->width(false));
    const float ch = static_cast<float>(comp->height(false));
    RenderAVLayer* background = new RenderAVLayer(comp);
    background->setSourceID(cameraLayer->sourceID(), true);
    background->setLayerStartTime(cameraLayer->layerStartTime());
    background->setLayerInPoint(cameraLayer->layerInPoint());
    background->setLayerDuration(cameraLayer->layerDuration());
    const float cover = std::max(cw / w, ch / h);
    background->setTransformAtTime(Vec3(w / 2, h / 2, 0), Vec3(cw / 2, ch / 2, 0), Vec3(0, 0, 0),
                                   Vec3(cover, cover, 1), 0);
    comp->insertLayerAt(background, 0, LayerGroupNormal);
    RenderEffect* made = RenderEffectManager::createEffect("VE_Gaussian_Blur", background);
    if (GaussianBlurEffect* blur = dynamic_cast<GaussianBlurEffect*>(made)) {
        blur->setBlurScale(kBackgroundBlur);
        background->addEffect(blur);
    } else {
        delete made;
    }
    background->contentLoaded();
    mBackgrounds[cameraLayer] = background;
}

void CameraTemplateManager::setCameraLayerFitType(RenderComp* comp, RenderAVLayer* layer) {
    if (!comp || !layer) return;
    const CameraTemplateData* camera = mCurrent ? mCurrent->cameraData() : nullptr;
    const int fit = camera ? camera->filling : FitContain;
    AVSource* shown = layer->layerSource();
    const float w = shown ? static_cast<float>(shown->width(false)) : 0;
    const float h = shown ? static_cast<float>(shown->height(false)) : 0;
    if (w <= 0 || h <= 0) {
        androidLogE("Camera layer %s has no picture size; not fitted", layer->layerID().c_str());
        return;
    }
    const float cw = static_cast<float>(comp->width(false));
    const float ch = static_cast<float>(comp->height(false));
    const float cx = cw / w;
    const float cy = ch / h;
    float s = 0;
    bool blurred = false;
    switch (fit) {
    case FitCover: s = std::max(cx, cy); break;
    case FitContainOverBlur: s = std::min(cx, cy); blurred = true; break;
    case FitContain: s = std::min(cx, cy); break;
    case FitWidth: s = cx; break;
    case FitWidthOverBlur: s = cx; blurred = true; break;
    case FitHeight: s = cy; break;
    case FitHeightOverBlur: s = cy; blurred = true; break;
    // An unknown fit leaves s at 0, so the layer is centred but keeps its scale.
    default: break;
    }
    layer->setAnchorAtTime(Vec3(w / 2, h / 2, 0), 0);
    layer->setPositionAtTime(Vec3(cw / 2, ch / 2, 0), 0);
    if (s > 0) layer->setScaleAtTime(Vec3(s, s, 1), 0);
    if (blurred) {
        addBlurredBackground(comp, layer);
    } else {
        dropBlurredBackground(layer);
    }
}

// Maps a time of the main composition to the frame to show. Without camera data the composition
// repeats over its duration; loopType 1 repeats it with a pause after each pass; other types
// repeat only the section from startTime to endTime, between an intro and an outro.
bool CameraTemplateManager::setCurrentTime(RenderComp* comp, const TimeUnit& time) {
    if (!comp) return true;
    int64_t b = time.frame(false);
    const int64_t d = static_cast<int64_t>(comp->durationFrame());
    const CameraTemplateData* camera = mCurrent ? mCurrent->cameraData() : nullptr;
    if (!camera) {
        b = wrapNonNegative(b, d);
    } else if (camera->loopType == 1) {
        // With d = 100 and an interval of 20 the period is 120: frame 110 shows 99, and frame 125
        // shows 5.
        b = wrapNonNegative(b, d + camera->interval);
        // The last frame holds through the interval.
        if (b >= d) b = std::max<int64_t>(d - 1, 0);
    } else {
        const int64_t s = camera->startTime;
        const int64_t e = camera->endTime;
        // One pass of the section plus its pause. With s = 30, e = 90, interval 10, loopNum 2 and
        // d = 150, l is 70 and loops is 140, so the whole run takes 290 frames before it starts
        // over.
        const int64_t l = e - s + camera->interval;
        const int64_t loops = l * camera->loopNum;
        if (!camera->loop) b = wrapNonNegative(b, loops + d);
        if (b > s) {
            // After the last pass the outro plays: in the same example frame 240 lies beyond 90 +
            // 140 = 230 and shows 100. An endless loop has no outro.
            if (!camera->loop && b > e + loops) {
                b -= loops;
            } else {
                // Still in that example, frame 110 is 80 past s, wraps to 10 and shows 40. Frame
                // 95 gives 65, more than the section's 60, so it holds frame 90 through the pause.
                const int64_t m = wrapNonNegative(b - s, l);
                b = m > e - s ? e : s + m;
            }
        }
    }
    // The qualified name calls the base version directly. A virtual call would reach
    // CameraMainComp::setCurrentCompTime, which calls back here without end.
    comp->RenderComp::setCurrentCompTime(TimeUnit(b, comp->frameRate()));
    return true;
}

// The new source may have another picture size, so the layers are fitted again, which also remakes
// a blurred copy with the new source.
void CameraTemplateManager::replaceCameraSourceId(const std::string& id) {
    for (auto& entry : mCameraLayers) {
        for (RenderAVLayer* layer : entry.second) {
            layer->setSourceID(id, true);
            setCameraLayerFitType(layer->parentComp(), layer);
        }
    }
}

// The layer is made on the first call and kept; later calls only switch it on, just as
// disableBeauty only switches it off.
void CameraTemplateManager::enableBeauty() {
    if (mBeautyLayer) {
        mBeautyLayer->setEnabled(true);
        return;
    }
    SemaphoreLock drawing(*mRenderer->drawLock());
    RenderAdjustmentLayer* layer = new RenderAdjustmentLayer(mRenderer);
    const double fps = mRenderer->frameRate();
    layer->setLayerInPoint(TimeUnit(int64_t(0), fps));
    layer->setLayerDuration(TimeUnit(static_cast<int64_t>(mRenderer->durationFrame()), fps));
    mRenderer->addLayer(layer, false, LayerGroupCameraTemplate);
    RenderEffect* made = RenderEffectManager::createEffect("VE_Face_Touch", layer);
    mBeautyFilter = dynamic_cast<FaceTouch*>(made);
    if (mBeautyFilter) {
        const BeautyPreset& preset = beautyPreset();
        mBeautyFilter->setWidth(mRenderer->width(false));
        mBeautyFilter->setHeight(mRenderer->height(false));
        mBeautyFilter->setBlurAmount(preset.blurAmount);
        mBeautyFilter->setWhiten(preset.whiten);
        mBeautyFilter->setRedden(preset.redden);
        mBeautyFilter->setPinking(preset.pinking);
        mBeautyFilter->setSkinColorRange(preset.skinColorRange);
        layer->addEffect(mBeautyFilter);
    } else {
        delete made;
    }
    layer->contentLoaded();
    mBeautyLayer = layer;
}

void CameraTemplateManager::disableBeauty() {
    if (mBeautyLayer) mBeautyLayer->setEnabled(false);
}

std::vector<RenderAVLayer*> CameraTemplateManager::currentCameraLayers() const {
    if (!mCurrent) return {};
    auto it = mCameraLayers.find(mCurrent->mainCompName());
    return it == mCameraLayers.end() ? std::vector<RenderAVLayer*>() : it->second;
}

// The flag outlives a template: while it is set, checkTemplateChange calls this again, so the
// layers of a newly loaded template get a key too. A layer that has a setting is attached again
// and not given a second one.
void CameraTemplateManager::enableChromaKey() {
    mChromaKeyOn = true;
    for (RenderAVLayer* layer : currentCameraLayers()) {
        auto found = mKeySettings.find(layer->layerID());
        if (found != mKeySettings.end()) {
            found->second->attach();
            continue;
        }
        LayerColorKeySetting* setting = new LayerColorKeySetting();
        mKeySettings[layer->layerID()] = setting;
        setting->setup(layer);
    }
}

// Detaches the settings but keeps them for the next enable; removeTemplate is what deletes them.
void CameraTemplateManager::disableChromaKey() {
    mChromaKeyOn = false;
    for (RenderAVLayer* layer : currentCameraLayers()) {
        auto found = mKeySettings.find(layer->layerID());
        if (found != mKeySettings.end()) found->second->detach();
    }
}

// The index counts the current template's camera layers in the order they were found. Null means
// it is out of range or the layer has no key yet. The manager owns the result and deletes it with
// the template.
LayerColorKeySetting* CameraTemplateManager::getChromaKeyEffect(int index) {
    const std::vector<RenderAVLayer*> layers = currentCameraLayers();
    if (index < 0 || static_cast<size_t>(index) >= layers.size()) return nullptr;
    auto found = mKeySettings.find(layers[static_cast<size_t>(index)]->layerID());
    return found == mKeySettings.end() ? nullptr : found->second;
}

// The value is stored before it is passed on, so it also reaches settings made later, through
// updateParams in checkTemplateChange.
void CameraTemplateManager::setKeyColor(const Color& color) {
    mKeyColor = color;
    updateParams();
}

void CameraTemplateManager::setSimilarity(float value) {
    mSimilarity = clampKey(value);
    updateParams();
}

void CameraTemplateManager::setSmoothness(float value) {
    mSmoothness = clampKey(value);
    updateParams();
}

void CameraTemplateManager::setSpillReduce(float value) {
    mSpillReduce = clampKey(value);
    updateParams();
}

void CameraTemplateManager::updateParams() {
    for (RenderAVLayer* layer : currentCameraLayers()) {
        auto found = mKeySettings.find(layer->layerID());
        if (found != mKeySettings.end()) found->second->apply(mKeyColor, mSimilarity, mSmoothness, mSpillReduce);
    }
}

} // namespace Core
} // namespace ZKVideoEngine

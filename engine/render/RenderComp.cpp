/*
 * Keeps a composition's layers, clock, size and cameras, and builds, copies and searches
 * compositions that show one another through sources. Layers come from a template in loadFromJson
 * or from another composition in copyLayersOf; for each frame prepareForFrame picks the camera and
 * readies the layers without a picture. The recursive searches and queries share two guards:
 * mWalking stops a composition from being entered again while a walk is inside it, and a
 * per-thread counter bounds the depth. The size must be set before layers are added, since camera
 * and adjustment layers read it when they are made or attached.
 */
#include "engine/render/RenderComp.h"

#include "engine/render/BackgroundFillPass.h"

#include "core/Log.h"
#include "core/Unique.h"
#include "core/VeSeconds.h"
#include "core/VersionManager.h"
#include "engine/config/Config.h"
#include "engine/render/BackgroundFillPass.h"
#include "engine/render/DynamicComp.h"
#include "engine/render/FullScreenRenderPass.h"
#include "engine/render/RenderAdjustmentLayer.h"
#include "engine/render/RenderCameraLayer.h"
#include "engine/render/RenderManager.h"
#include "engine/render/RenderNullLayer.h"
#include "engine/render/TemplateJson.h"
#include "engine/render/TimeData.h"
#include "media/AVSource.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

namespace ZKVideoEngine {
namespace Core {

namespace {

// 0.36002216 is tan(19.8 degrees): a horizontal angle of view of 39.6 degrees.
const float kDefaultCameraHalfTangent = 0.36002216f;

// Compositions entered on this thread's stack by draws and walks.
thread_local int tNestingDepth = 0;

} // namespace

RenderComp::NestingScope::NestingScope() {
    ++tNestingDepth;
}

// Undoing the count in the destructor covers the early returns of the walks as well.
RenderComp::NestingScope::~NestingScope() {
    --tNestingDepth;
}

bool RenderComp::NestingScope::tooDeep() const {
    // The scope has already counted itself: 48 open scopes are within the bound, the 49th is too
    // deep.
    return tNestingDepth > kMaxNestingDepth;
}

bool RenderComp::NestingScope::nextTooDeep(RenderComp* nested) {
    // Asked before a scope is opened, hence the different comparison from tooDeep: at a count of
    // 48 one more level would make 49. A null composition is refused too, but without a message.
    if (tNestingDepth < kMaxNestingDepth) return false;
    if (nested && !nested->mDepthLogged) {
        androidLogE("Composition %s is nested deeper than %d levels; not drawn", nested->name().c_str(),
                    kMaxNestingDepth);
        nested->mDepthLogged = true;
    }
    return true;
}

// ---- construction ----

RenderComp::RenderComp(RenderComp* parent, std::string name, bool flipVertically, unsigned customOutputTexture,
                       int customOutputFramebuffer)
    : RenderAVLayer(parent), mCompType(CompTypeMain), mName(std::move(name)), mFlipOutputEnabled(true) {
    // Only these main constructors make a flip pass, and they do not register the composition with
    // the renderer. Other code therefore has to test mFlipPass for null.
    mFlipPass = new FullScreenRenderPass(this, flipVertically, customOutputTexture, customOutputFramebuffer);
}

RenderComp::RenderComp(RenderComp* parent, bool flipVertically, int width, int height, unsigned long durationFrames,
                       std::string name, unsigned customOutputTexture, int customOutputFramebuffer)
    : RenderComp(parent, std::move(name), flipVertically, customOutputTexture, customOutputFramebuffer) {
    setCompSize(width, height);
    mDurationFrames = durationFrames;
}

RenderComp::RenderComp(RenderComp* parent, std::string name)
    : RenderAVLayer(parent), mCompType(CompTypeNormal), mName(std::move(name)), mFlipOutputEnabled(false) {
    registerWithRenderer();
}

RenderComp::RenderComp(RenderComp* parent, int width, int height, unsigned long durationFrames, std::string name)
    : RenderAVLayer(parent), mCompType(CompTypeNormal), mName(std::move(name)), mFlipOutputEnabled(false) {
    setCompSize(width, height);
    mDurationFrames = durationFrames;
    // Comes last, so that the renderer is handed a composition whose name, size and duration are
    // already set.
    registerWithRenderer();
}

// The copy gets a generated name, so it can be registered beside the original, and its clock
// starts at frame 0. The flip pass and the textures are not taken over, and the camera list starts
// empty for copyLayersOf to fill with the copied cameras.
RenderComp::RenderComp(const RenderComp& other)
    : RenderAVLayer(other),
      LayerManager(),
      mCompType(other.mCompType),
      mFrameRate(other.mFrameRate),
      mDurationFrames(other.mDurationFrames),
      mName(Unique::GenerateID()),
      mBackgroundColor(other.mBackgroundColor),
      mCurrentTime(int64_t(0), other.frameRate()),
      mOrthoProjection(other.mOrthoProjection),
      mOIT(other.mOIT),
      mFlipOutputEnabled(other.mFlipOutputEnabled) {
    registerWithRenderer();
    // The size has to precede the layers: a copied adjustment layer takes it as soon as it gets
    // its parent.
    setCompSize(other.width(false), other.height(false));
    copyLayersOf(other, nullptr);
}

// Works in two phases: first each source shown by the layers is duplicated and entered in
// reusedSources, then the layers are copied and pointed at the duplicates. The map is shared with
// the nested copies and may already hold entries from the caller.
RenderComp::RenderComp(RenderComp* other, std::map<std::string, std::string>& reusedSources)
    : RenderAVLayer(*other),
      LayerManager(),
      mCompType(other->mCompType),
      mFrameRate(other->mFrameRate),
      mDurationFrames(other->mDurationFrames),
      mName(Unique::GenerateID()),
      mBackgroundColor(other->mBackgroundColor),
      mCurrentTime(int64_t(0), other->frameRate()),
      mOrthoProjection(other->mOrthoProjection),
      mOIT(other->mOIT),
      mFlipOutputEnabled(other->mFlipOutputEnabled) {
    registerWithRenderer();
    setCompSize(other->width(false), other->height(false));
    RenderManager* renderer = manager();
    // Compositions that show each other would be copied without end.
    other->mWalking = true;
    for (RenderLayer* layer : other->layers()) {
        if (!renderer || (layer->layerType() & kTypeAV) == 0) continue;
        RenderAVLayer* av = dynamic_cast<RenderAVLayer*>(layer);
        AVSource* source = av ? av->layerSource() : nullptr;
        // A source already in the map is not copied again, so two layers showing the same source
        // also share its copy.
        if (!source || reusedSources.count(av->sourceID())) continue;
        std::string id;
        RenderComp* nested = source->sourceType() == AVSourceType::Comp ? source->sourceComp() : nullptr;
        if (nested) {
            // The flag is set while a composition's sources are being copied further up the call
            // chain. Such a source stays out of the map.
            if (nested->mWalking) {
                androidLogE("Composition %s shows itself through its sources; not copied again", nested->name().c_str());
                continue;
            }
            // The nested composition is copied with the same map, then wrapped in a new
            // composition source that the copied layers can refer to.
            RenderComp* copy = renderer->comp(renderer->duplicateCompWithReusedSource(nested, reusedSources));
            if (copy) id = renderer->createCompSource(copy, Unique::GenerateID(), "");
        } else {
            id = renderer->duplicateSource(av->sourceID());
        }
        // An empty id means there is no duplicate; the source stays unmapped and copyLayersOf does
        // not redirect its layers.
        if (!id.empty()) reusedSources.emplace(av->sourceID(), id);
    }
    // If the mark stayed on, every later guarded walk would stop at the original.
    other->mWalking = false;
    copyLayersOf(*other, &reusedSources);
}

void RenderComp::registerWithRenderer() {
    RenderManager* renderer = manager();
    // The renderer is itself a composition and must not be added to its own list.
    if (renderer && renderer != this) renderer->addComp(this);
}

// The order of the type tests matters. A camera also carries the null bit, so it is tested before
// plain null layers, and an adjustment layer is an AV layer by class, so it is tested before
// those. Otherwise the copy would be made as the more general class and lose its special
// behaviour.
void RenderComp::copyLayersOf(const RenderComp& other, const std::map<std::string, std::string>* reusedSources) {
    for (RenderLayer* layer : other.layers()) {
        const int64_t type = layer->layerType();
        RenderLayer* copy = nullptr;
        if ((type & kTypeNull) && (type & kTypeCamera)) {
            RenderCameraLayer* camera = dynamic_cast<RenderCameraLayer*>(layer);
            if (camera) {
                RenderCameraLayer* cameraCopy = new RenderCameraLayer(*camera);
                mCameras.push_back(cameraCopy);
                copy = cameraCopy;
            }
        } else if (type & kTypeNull) {
            RenderNullLayer* null = dynamic_cast<RenderNullLayer*>(layer);
            if (null) copy = new RenderNullLayer(*null);
        } else if (type & kTypeAdjustment) {
            RenderAdjustmentLayer* adjustment = dynamic_cast<RenderAdjustmentLayer*>(layer);
            if (adjustment) copy = new RenderAdjustmentLayer(*adjustment);
        } else if (type & kTypeAV) {
            RenderAVLayer* av = dynamic_cast<RenderAVLayer*>(layer);
            if (av && reusedSources) {
                // The sources were copied once above; sharing avoids a second,
                // unused duplicate per layer.
                RenderAVLayer* avCopy = new RenderAVLayer(av);
                auto mapped = reusedSources->find(av->sourceID());
                // Only layers whose source has a duplicate are redirected; the others keep the
                // source the constructor gave them.
                if (mapped != reusedSources->end()) avCopy->setSourceID(mapped->second, true);
                copy = avCopy;
            } else if (av) {
                copy = new RenderAVLayer(*av);
            }
        }
        // A layer of another type, or one whose class does not match its type bits, is left out of
        // the copy.
        if (!copy) continue;
        copy->setParentComp(this);
        addLayer(copy, false, LayerGroupNormal);
    }
    // Runs only once all the copies are in the list and have their parent.
    for (RenderLayer* layer : layers()) layer->contentLoaded();
}

RenderComp::~RenderComp() {
    releaseDrawingObjects();
    delete mGLVersion;
    delete mFlipPass;
    delete mBackgroundPass;
    // The default camera is never put in the layer list, so it has to be deleted separately.
    delete mDefaultCamera;
    // The cameras here are also layers of the list and go with it. The extra pointers are dropped
    // first, so that none outlives its layer.
    mCameras.clear();
    mActiveCamera = nullptr;
    deleteLayers();
}

// ---- layers ----

void RenderComp::layerAdded(RenderLayer* layer) {
    layer->setParentComp(this);
    mContentDirty = true;
}

void RenderComp::layerRemoved(RenderLayer* layer) {
    mContentDirty = true;
    // Otherwise cameraLayer could go on returning a camera that has left the composition.
    forgetCamera(layer);
}

// The layer is only compared by address, so any layer can be passed, camera or not.
void RenderComp::forgetCamera(RenderLayer* layer) {
    if (layer == mActiveCamera) mActiveCamera = nullptr;
    mCameras.erase(std::remove(mCameras.begin(), mCameras.end(), layer), mCameras.end());
}

bool RenderComp::isDynamic() const {
    return false;
}

// ---- time ----

double RenderComp::frameRate() const {
    const RenderComp* comp = this;
    // A rate of 0 means none of its own, and the search moves to the renderer. It ends at the
    // renderer itself or where there is none, so the result can still be 0 and callers that divide
    // must check it.
    while (comp->mFrameRate == 0) {
        RenderManager* renderer = const_cast<RenderComp*>(comp)->manager();
        if (!renderer || renderer == comp) break;
        comp = renderer;
    }
    return comp->mFrameRate;
}

void RenderComp::setFrameRate(double fps) {
    mFrameRate = fps;
    // Times are carried over by their seconds, so the current position and the layers stay where
    // they were on the clock while their frame numbers change: 2 seconds is frame 60 at 30 fps and
    // frame 50 at 25.
    mCurrentTime = TimeUnit(mCurrentTime.seconds(), fps);
    for (RenderLayer* layer : layers()) {
        layer->setLayerStartTime(TimeUnit(layer->layerStartTime().seconds(), fps));
        layer->setLayerInPoint(TimeUnit(layer->layerInPoint().seconds(), fps));
        layer->setLayerDuration(TimeUnit(layer->layerDuration().seconds(), fps));
    }
}

TimeUnit RenderComp::currentLocalTime() {
    return mCurrentTime;
}

// Times outside the composition are clamped and reported with false. With 90 frames at 30 fps,
// frame 89 is accepted, while 3 seconds is frame 90 and becomes frame 89.
bool RenderComp::setCurrentCompTime(const TimeUnit& time) {
    const double fps = frameRate();
    if (time.seconds() < 0) {
        mCurrentTime = TimeUnit(int64_t(0), fps);
        return false;
    }
    if (time.frame(false) >= 0 && static_cast<unsigned long>(time.frame(false)) < durationFrame()) {
        mCurrentTime = TimeUnit(time.seconds(), fps);
        return true;
    }
    // An empty composition has no last frame: it stays at frame 0, not -1.
    const unsigned long frames = durationFrame();
    mCurrentTime = TimeUnit(static_cast<int64_t>(frames > 0 ? frames - 1 : 0), fps);
    return false;
}

unsigned long RenderComp::durationFrame() const {
    return mDurationFrames;
}

void RenderComp::setCompDuration(unsigned long frames) {
    mDurationFrames = frames;
}

void RenderComp::setCompDuration(const TimeUnit& duration) {
    int64_t frames = VeSeconds2Frames(duration.seconds(), frameRate(), true);
    // A negative count would wrap to a huge unsigned duration, so it becomes 0.
    mDurationFrames = frames > 0 ? static_cast<unsigned long>(frames) : 0;
}

double RenderComp::duration() const {
    const double fps = frameRate();
    // The rate can be 0 when neither the composition nor its renderer has one; the duration is
    // then 0 rather than infinite.
    return fps > 0 ? static_cast<double>(mDurationFrames) / fps : 0.0;
}

// ---- size and look ----

void RenderComp::setCompSize(int width, int height) {
    setWidth(width);
    setHeight(height);
    rebuildOrthoProjection();
}

void RenderComp::rebuildOrthoProjection() {
    const float w = static_cast<float>(this->width(true));
    const float h = static_cast<float>(this->height(true));
    // The origin lies in the middle of the picture: 1920 by 1080 spans -960 to 960 across. The
    // vertical bounds are passed positive first, the reverse of the camera's frustum. Nothing
    // follows later size changes by itself, which is why setCompSize calls this.
    mOrthoProjection.setOrtho(-w / 2, w / 2, h / 2, -h / 2, -1, 100);
}

void RenderComp::setBackgroundColor(const Color& color) {
    mBackgroundColor = color;
    // The flip pass is told separately, as it does not read mBackgroundColor from here.
    if (mFlipPass) mFlipPass->setBackgroundColor(color);
}

bool RenderComp::isContentDirty() const {
    // The composition's own flag settles the question without a walk. Otherwise it counts as dirty
    // as soon as one nested composition is, at any depth within the bound.
    if (mContentDirty) return true;
    NestingScope nesting;
    if (mWalking || nesting.tooDeep()) return false;
    mWalking = true;
    bool dirty = false;
    for (RenderLayer* layer : layers()) {
        if ((layer->layerType() & kTypeAV) == 0) continue;
        RenderAVLayer* av = dynamic_cast<RenderAVLayer*>(layer);
        AVSource* source = av ? av->layerSource() : nullptr;
        RenderComp* nested = source ? source->sourceComp() : nullptr;
        if (nested && nested->isContentDirty()) {
            dirty = true;
            // Leaves the loop rather than the method, so that mWalking is cleared below.
            break;
        }
    }
    mWalking = false;
    return dirty;
}

bool RenderComp::hasAnimation() {
    NestingScope nesting;
    // A composition met again inside its own walk answers false, which is harmless because the
    // outer call is still looking at its layers.
    if (mWalking || nesting.tooDeep()) return false;
    mWalking = true;
    bool animated = false;
    for (RenderLayer* layer : layers()) {
        if (layer->hasAnimation()) {
            animated = true;
            break;
        }
    }
    mWalking = false;
    return animated;
}

// ---- cameras ----

RenderCameraLayer* RenderComp::getDefaultCamera() {
    // Made on first use and then kept with the size of that moment; unprepare drops it so that the
    // next use builds it for the current size.
    if (mDefaultCamera) return mDefaultCamera;
    const int w = width(false);
    const int h = height(false);
    mDefaultCamera = new RenderCameraLayer(this);
    mDefaultCamera->setFilmSize(w, h, false);
    // Half the width over the half tangent gives the distance at which the film's width exactly
    // fills the view: for 1920 it is 960 / 0.36002216, about 2666.5. The film size is set without
    // a rebuild just before, because this call does the rebuild.
    mDefaultCamera->setFocalLength(mDefaultCamera->getFilmWidth() * 0.5f / kDefaultCameraHalfTangent, true);
    // The camera stands over the centre, one focal length in front of the plane z = 0, so that a
    // layer lying in that plane appears at its own pixel size.
    mDefaultCamera->setTransformAtTime(Vec3(0, 0, 0), Vec3(w / 2.0f, h / 2.0f, -mDefaultCamera->getFocalLength()),
                                       Vec3(0, 0, 0), Vec3(1, 1, 1), 0);
    return mDefaultCamera;
}

RenderCameraLayer* RenderComp::cameraLayer() {
    RenderComp* comp = this;
    // A collapsed pre-composition is drawn with the camera of the composition
    // it is drawn into. The walk is bounded: owners are set at draw time.
    for (int depth = 0; depth < 64; ++depth) {
        RenderAVLayer* owner = comp->mCurrentOwner;
        // Climbs only while the composition is shown by a collapsed layer that has a parent. An
        // ordinary pre-composition stops at once and uses its own camera.
        if (!owner || !owner->isCollapse() || !owner->parentComp()) break;
        comp = owner->parentComp();
    }
    return comp->mActiveCamera ? comp->mActiveCamera : comp->getDefaultCamera();
}

// ---- pass ----

void RenderComp::contentLoaded() {
    for (RenderLayer* layer : layers()) layer->contentLoaded();
}

void RenderComp::unprepare() {
    // Compositions past the nesting bound were never drawn: nothing to release there.
    NestingScope nesting;
    if (!nesting.tooDeep()) {
        for (RenderLayer* layer : layers()) layer->unprepare();
    }
    releaseDrawingObjects();
    delete mDefaultCamera;
    // Must be null after the delete, since getDefaultCamera takes any other value for a live
    // camera.
    mDefaultCamera = nullptr;
    if (mFlipPass) mFlipPass->unprepare();
    mCurrentOwner = nullptr;
    mContentDirty = true;
    RenderAVLayer::unprepare();
}

void RenderComp::prepareForFrame(const TimeUnit& time) {
    // Searched from the back, so of several cameras visible at the same time the one added last
    // wins.
    for (auto it = mCameras.rbegin(); it != mCameras.rend(); ++it) {
        RenderCameraLayer* camera = *it;
        if (camera && camera->enabled() && camera->visibleAt(time)) {
            mActiveCamera = camera;
            break;
        }
    }
    for (RenderLayer* layer : layers()) {
        if (!layer->visibleAt(time)) {
            // Layers outside their time span give up what they had prepared; they are set up again
            // once they come into view.
            layer->unprepare();
        } else if (!layer->layerHasContent()) {
            // Null and camera layers are never drawn: this is where they see the frame.
            layer->prepareForFrame(time);
        }
    }
    makeDrawingObjects();
}

void RenderComp::loadFromJson(const rapidjson::Value& value, Config* config) {
    if (!value.IsObject()) return;
    const rapidjson::Value* v = TemplateJson::member(value, "fps");
    if (v) {
        if (v->IsInt64() || v->IsUint64()) {
            setFrameRate(v->GetDouble());
        } else if (v->IsDouble() && std::fabs(v->GetDouble()) <= FLT_MAX) {
            // Passes only values that fit a float: the comparison is false for NaN, and infinity
            // is above the limit. With an unusable rate the composition keeps the one it had.
            setFrameRate(v->GetDouble());
        }
    }
    // A negative or fractional duration is not a Uint64 and leaves the present value alone.
    if ((v = TemplateJson::member(value, "duration")) && v->IsUint64()) mDurationFrames = v->GetUint64();
    if ((v = TemplateJson::member(value, "size")) && v->IsArray() && v->Size() >= 2 && (*v)[0].IsInt() &&
        (*v)[1].IsInt()) {
        // Read before the layers because a camera takes its film size from the composition in its
        // constructor.
        setCompSize((*v)[0].GetInt(), (*v)[1].GetInt());
    }
    mCameras.clear();
    v = TemplateJson::member(value, "layers");
    if (!v || !v->IsArray()) return;

    RenderManager* renderer = manager();
    // The renderer's configuration, where there is one, decides the template version; the one
    // passed in is only the fallback.
    Config* versionConfig = renderer && renderer->config() ? renderer->config() : config;
    const bool oldCameraScale =
        versionConfig && VersionManager::compareVersion(versionConfig->version(), "1.4.0", false) == -1;
    for (const rapidjson::Value& record : v->GetArray()) {
        int64_t type = 0;
        if (!TemplateJson::readInt64(record, "type", type)) {
            androidLogW("A layer of composition %s has no type; skipped", mName.c_str());
            continue;
        }
        RenderLayer* layer = nullptr;
        if (type & kTypeNull) {
            layer = new RenderNullLayer(this);
        } else if (type & kTypeAdjustment) {
            layer = new RenderAdjustmentLayer(this);
        } else if (type & kTypeCamera) {
            RenderCameraLayer* camera = new RenderCameraLayer(this);
            // Kept in both lists: the layer list owns the camera, while this one serves the choice
            // of the active camera.
            mCameras.push_back(camera);
            layer = camera;
        } else if (type & kTypeAV) {
            layer = new RenderAVLayer(this);
        } else {
            androidLogW("Layer type %lld of composition %s is not known; skipped", static_cast<long long>(type),
                        mName.c_str());
            continue;
        }
        // The constructor has set only the bits of the layer's kind, so the 3D and collapse bits
        // are carried over from the record, before the layer reads its own keys.
        if (type & kType3D) layer->setLayerType(kType3D, true);
        if (type & kTypeCollapse) layer->setLayerType(kTypeCollapse, true);
        layer->loadFromJson(record, config);
        if ((type & kTypeCamera) && oldCameraScale) {
            // Templates written before 1.4.0 baked a scale into camera keyframes
            // that the camera must not apply.
            for (auto& entry : layer->transformManager()->transforms()) entry.second->setScale(Vec3(1, 1, 1));
        }
        addLayer(layer, false, LayerGroupNormal);
    }
}

// ---- searches ----

RenderLayer* RenderComp::getLayerByUIKey(const std::string& key) const {
    // Layers without a key would all match an empty one.
    if (key.empty()) return nullptr;
    for (RenderLayer* layer : layers()) {
        if (layer->uiKey() == key) return layer;
    }
    return nullptr;
}

// Appends matches depth first: a layer comes before the matches inside the composition it shows.
// The mark stops only cycles, so a composition shown by two layers is searched twice and its
// matches appear twice in out.
void RenderComp::digByUIKey(const std::string& key, bool prefix, std::vector<RenderLayer*>& out) const {
    NestingScope nesting;
    if (mWalking || nesting.tooDeep()) return;
    mWalking = true;
    for (RenderLayer* layer : layers()) {
        const std::string& k = layer->uiKey();
        // The length is checked first, so a key shorter than the prefix cannot match: "ab" fails
        // against "abc", while "abcd" passes.
        bool match = prefix ? (k.size() >= key.size() && k.compare(0, key.size(), key) == 0) : k == key;
        if (match) out.push_back(layer);
        if ((layer->layerType() & kTypeAV) == 0) continue;
        RenderAVLayer* av = dynamic_cast<RenderAVLayer*>(layer);
        AVSource* source = av ? av->layerSource() : nullptr;
        RenderComp* nested = source && source->sourceType() == AVSourceType::Comp ? source->sourceComp() : nullptr;
        if (nested) nested->digByUIKey(key, prefix, out);
    }
    mWalking = false;
}

void RenderComp::digLayersByUIKey(const std::string& key, std::vector<RenderLayer*>& out) const {
    if (!key.empty()) digByUIKey(key, false, out);
}

void RenderComp::getLayersWithUIKeyStartWith(const std::string& prefix, std::vector<RenderLayer*>& out) const {
    // An empty prefix would match every layer, so it finds nothing. The search stays in this
    // composition.
    if (prefix.empty()) return;
    for (RenderLayer* layer : layers()) {
        const std::string& k = layer->uiKey();
        if (k.size() >= prefix.size() && k.compare(0, prefix.size(), prefix) == 0) out.push_back(layer);
    }
}

void RenderComp::digLayersWithUIKeyStartWith(const std::string& prefix, std::vector<RenderLayer*>& out) const {
    if (!prefix.empty()) digByUIKey(prefix, true, out);
}

// ---- walks over composition sources ----

void RenderComp::digCompForDynamicSources(std::vector<DynamicSourceComp*>& comps,
                                          std::vector<RenderAVLayer*>& layers) {
    NestingScope nesting;
    if (mWalking || nesting.tooDeep()) return;
    mWalking = true;
    for (RenderLayer* layer : this->layers()) {
        if ((layer->layerType() & kTypeAV) == 0) continue;
        RenderAVLayer* av = dynamic_cast<RenderAVLayer*>(layer);
        AVSource* source = av ? av->layerSource() : nullptr;
        RenderComp* nested = source ? source->sourceComp() : nullptr;
        if (!nested) continue;
        DynamicComp* part = nested->isDynamic() ? dynamic_cast<DynamicComp*>(nested) : nullptr;
        // Anything but a source slot is searched for slots further down. A slot itself is
        // collected and not entered.
        if (!part || part->dynamicElement() != DynamicElementSource) {
            nested->digCompForDynamicSources(comps, layers);
            continue;
        }
        DynamicSourceComp* slot = dynamic_cast<DynamicSourceComp*>(part);
        if (!slot) continue;
        // The same slot can be reached by several routes. Only the first is kept, so comps and
        // layers stay parallel: each entry of layers shows the slot at the same index.
        const bool known = std::any_of(comps.begin(), comps.end(),
                                       [slot](const DynamicSourceComp* c) { return c->name() == slot->name(); });
        if (known) continue;
        comps.push_back(slot);
        layers.push_back(av);
    }
    mWalking = false;
}

void RenderComp::sourceTimeRange(std::map<std::string, std::vector<TimeData>>& out, const TimeData& window) {
    NestingScope nesting;
    if (mWalking || nesting.tooDeep()) return;
    mWalking = true;
    // Converts this composition's time to the time of the outermost window. With inPoint 10 and
    // start 2 the shift is 8: what happens here at second 2 is seen at second 10.
    const double shift = window.inPoint - window.start;
    for (RenderLayer* layer : layers()) {
        if ((layer->layerType() & kTypeAV) == 0) continue;
        RenderAVLayer* av = dynamic_cast<RenderAVLayer*>(layer);
        AVSource* source = av ? av->layerSource() : nullptr;
        const double inPoint = layer->layerInPoint().seconds();
        // The layer's span is moved by the shift and cut to the window. For a window from 10 to 15
        // with shift 8, a layer entering at 3 and lasting 4 seconds covers 11 to 15.
        const double a = std::max(window.inPoint, inPoint + shift);
        const double b = std::min(window.outPoint, inPoint + layer->layerDuration().seconds() + shift);
        // Spans of a hundredth of a second or less are dropped, as are those that miss the window,
        // where b is less than a.
        if (!source || !(b - a > 0.01)) continue;
        const VeReplaceableAssetInfo& attributes = source->sourceExtraAttribute();
        // Remapped or stretched time plays the sound at another speed: it is muted.
        const bool plainTime = !layer->getTimeRemapper() && std::fabs(layer->stretch() - 1) <= 1e-6;
        TimeData span;
        span.inPoint = a;
        span.outPoint = b;
        // How far into the source the span begins. Continuing the example, a layer start time of 1
        // gives 11 - (1 + 8) = 2.
        span.start = a - (layer->layerStartTime().seconds() + shift);
        span.clipStart = attributes.clipStart;
        span.clipEnd = attributes.clipEnd;
        span.flag = attributes.loop == 1;
        span.volume = plainTime ? attributes.volume : 0.0f;
        out[source->key()].push_back(span);
        RenderComp* nested = source->sourceType() == AVSourceType::Comp ? source->sourceComp() : nullptr;
        // The span serves as the nested window: its shift is 11 - 2 = 9, so second 0 of the nested
        // composition falls on second 9 outside, and its layers are cut to 11 to 15.
        if (nested) nested->sourceTimeRange(out, span);
    }
    mWalking = false;
}

} // namespace Core
} // namespace ZKVideoEngine

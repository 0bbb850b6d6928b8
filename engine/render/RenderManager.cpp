/*
 * Runs the root composition of a scene: it keeps the registries of sources and compositions, the
 * frame-buffer stack and the draw lock, and turns a point in time into a drawn frame. A draw
 * stores the time, takes the lock, resets GL state and hands over to the composition's own
 * drawing. Registered objects belong to this class and are deleted with it; each registry has its
 * own mutex, held just for work on the map. A configuration that fails the size or rate checks
 * leaves mValid false, and drawing, stepping and registry changes then do nothing.
 */
#include "engine/render/RenderManager.h"

#include "core/Log.h"
#include "core/SemaphoreLock.h"
#include "engine/config/Config.h"
#include "engine/gl/GLFrameBufferManager.h"
#include "engine/gl/Driver.h"
#include "engine/render/DynamicSegmentComp.h"
#include "media/AVSource.h"
#include "media/SourceManager.h"
#include "replace/ReplaceSourceManager.h"

#include <algorithm>
#include <atomic>

namespace ZKVideoEngine {
namespace Core {

namespace {

// The base class is constructed before construct can look at config, so null is handled here and
// gives an empty name.
std::string mainCompName(Config* config) {
    return config ? config->mainCompName() : std::string();
}

} // namespace

RenderManager::RenderManager(Config* config, GLContext* context, bool flipVertically, unsigned customOutputTexture,
                             int customOutputFramebuffer)
    : RenderComp(nullptr, mainCompName(config), flipVertically, customOutputTexture, customOutputFramebuffer),
      mGLContext(context) {
    construct(config);
}

RenderManager::RenderManager(Config* config, bool flipVertically, unsigned customOutputTexture,
                             int customOutputFramebuffer)
    : RenderComp(nullptr, mainCompName(config), flipVertically, customOutputTexture, customOutputFramebuffer) {
    construct(config);
}

void RenderManager::construct(Config* config) {
    mConfig = config;
    mFrameBufferManager = new GLFrameBufferManager();
    mReplaceSourceManager = new ReplaceSourceManager(this);
    if (config) mSettings = *config->getSettings();
    // Zero sides fail here, negative or oversized ones in the range check below: 1920 x 0 is
    // rejected without a message, -5 x 10 with a log line.
    mValid = config && config->mainCompWidth() != 0 && config->mainCompHeight() != 0 && config->frameRate() > 0;
    if (mValid && !sizeInRange(config->mainCompWidth(), config->mainCompHeight())) {
        androidLogE("Scene size %d x %d is out of range; nothing is drawn", config->mainCompWidth(),
                    config->mainCompHeight());
        mValid = false;
    }
    // A rejected configuration still passes on its size, duration and rate, so they can be queried
    // though nothing is drawn. contentLoaded runs once they are in place.
    if (!config) return;
    setCompSize(config->mainCompWidth(), config->mainCompHeight());
    setCompDuration(config->duration());
    setFrameRate(config->frameRate());
    setBackgroundColor(config->backgroundColor());
    contentLoaded();
}

RenderManager::~RenderManager() {
    deleteAudioManager();
    RenderComp::unprepare();
    clearLayerSource();
    // Compositions go before sources, since the layers in them may still reach a source while
    // being deleted.
    for (auto& entry : mComps) delete entry.second;
    mComps.clear();
    for (auto& entry : mSources) delete entry.second;
    mSources.clear();
    // Joins the loader threads; every source has left the cache by now.
    delete mSourceManager;
    mSourceManager = nullptr;
    if (mEmptyTexture != 0) Driver::GL()->glDeleteTextures(1, &mEmptyTexture);
    mEmptyTexture = 0;
    // The root's own layers go now, while the frame-buffer stack they reach
    // through this renderer still exists.
    deleteLayers();
    delete mFrameBufferManager;
    mFrameBufferManager = nullptr;
    delete mReplaceSourceManager;
    mReplaceSourceManager = nullptr;
}

bool RenderManager::sizeInRange(int width, int height) {
    return width >= 0 && height >= 0 && width <= Config::kMaxCompositionSide && height <= Config::kMaxCompositionSide;
}

int RenderManager::largestSide() {
    // Asked once, of the first context current here; every context of a
    // device shares its driver's limit.
    static std::atomic<int> glLimit{0};
    // A failed query is not stored, so a later call asks again. Threads that meet here at the same
    // time may each ask, and they store the same number.
    int limit = glLimit.load();
    if (limit <= 0) {
        GLint answered = 0;
        Driver::GL()->glGetIntegerv(GL_MAX_TEXTURE_SIZE, &answered);
        // No context (or an error) answers 0: the composition bound holds alone.
        if (answered > 0) glLimit.store(answered);
        limit = answered;
    }
    return limit > 0 ? std::min(limit, Config::kMaxCompositionSide) : Config::kMaxCompositionSide;
}

GLFrameBufferManager* RenderManager::frameBufferManager() {
    return mFrameBufferManager;
}

RenderManager* RenderManager::manager() {
    return this;
}

int RenderManager::width(bool scaled) const {
    if (scaled && mConfig) return mConfig->outputWidth();
    return RenderComp::width(scaled);
}

int RenderManager::height(bool scaled) const {
    if (scaled && mConfig) return mConfig->outputHeight();
    return RenderComp::height(scaled);
}

DynamicConstructResult* RenderManager::dynamicConstructResult(unsigned long) {
    return nullptr;
}

// ---- the frame ----

void RenderManager::draw(GLTexture target) {
    // Runs before the validity check, so the default texture is set up even for a scene that draws
    // nothing.
    initDefaultTexture();
    if (!mValid) return;
    draw(target, currentLocalTime());
    if (!mSourceManager) return;
    const int64_t frame = currentLocalTime().frame(false);
    // Announces the coming frame once this one is drawn, but none past the end: of 100 frames,
    // drawing 98 announces 99 and drawing 99 announces nothing.
    if (frame + 1 < static_cast<int64_t>(durationFrame())) mSourceManager->setFrameIndex(frame + 1);
}

void RenderManager::draw(GLTexture target, const TimeUnit& time) {
    mCurrentTime = time;
    // A failed wait is logged by the semaphore; drawing without the lock
    // could meet a scene change half done.
    SemaphoreLock drawing(mDrawLock);
    if (!drawing.held()) return;
    beginFrame();
    RenderComp::draw(target, time);
}

// GL state is shared with whatever used the context before, so it is set anew for each frame.
// Culling is off because a mirrored layer reverses its triangles' winding and could vanish.
void RenderManager::beginFrame() {
    Driver::GL()->glDisable(GL_CULL_FACE);
    setContractState();
    mGrownAreas.startFrame();
}

// Brackets a scene change together with signalDrawLock, keeping draw out in between. Each wait
// needs its signal, or later frames do not get the lock.
void RenderManager::waitDrawLock() {
    mDrawLock.wait();
}

void RenderManager::signalDrawLock() {
    mDrawLock.signal();
}

// The last frame already counts as the end: with 100 frames, frame 99 gives 100 >= 100. An invalid
// scene is at its end from the start, so a playback loop stops.
bool RenderManager::isComeToEnd() {
    if (!mValid) return true;
    return currentLocalTime().frame(false) + 1 >= static_cast<int64_t>(durationFrame());
}

bool RenderManager::stepForward() {
    if (!mValid) return false;
    return setCurrentCompTime(TimeUnit(currentLocalTime().frame(false) + 1, frameRate()));
}

// Steps are whole frames at the composition's rate, with no range test here: going back from frame
// 0 asks for frame -1, and setCurrentCompTime decides the answer.
bool RenderManager::stepBackward() {
    if (!mValid) return false;
    return setCurrentCompTime(TimeUnit(currentLocalTime().frame(false) - 1, frameRate()));
}

// ---- sources ----

void RenderManager::addSource(AVSource* source) {
    if (!source || !mValid) return;
    std::lock_guard<std::mutex> lock(mSourcesMutex);
    // emplace leaves an existing entry alone, so the first source under a key stays. A refused one
    // is not owned here, and its caller learns of it by looking the key up.
    if (!mSources.emplace(source->key(), source).second) {
        androidLogE("Source id %s is taken; the new source is not registered", source->key().c_str());
    }
}

AVSource* RenderManager::source(const std::string& id) {
    std::lock_guard<std::mutex> lock(mSourcesMutex);
    auto it = mSources.find(id);
    return it == mSources.end() ? nullptr : it->second;
}

void RenderManager::removeSource(const std::string& id, bool deleteIt) {
    if (!mValid || id.empty()) return;
    AVSource* removed = nullptr;
    {
        std::lock_guard<std::mutex> lock(mSourcesMutex);
        auto it = mSources.find(id);
        if (it == mSources.end()) return;
        removed = it->second;
        mSources.erase(it);
    }
    // Deleted after the mutex is released: std::mutex is not recursive, so a destructor that came
    // back to the registry would deadlock. With deleteIt false the caller takes over the source.
    if (deleteIt) delete removed;
}

std::string RenderManager::duplicateSource(const std::string& id) {
    AVSource* original = nullptr;
    {
        // The lock must end before the copy is made, because the copy's registration takes the
        // same mutex.
        std::lock_guard<std::mutex> lock(mSourcesMutex);
        auto it = mSources.find(id);
        if (it != mSources.end()) original = it->second;
    }
    if (!original || !mValid) return "";
    // The copy registers itself under its new id.
    AVSource* copy = new AVSource(*original);
    // Compares pointers, since a lookup by key alone would also succeed for another source that
    // already held the id.
    if (source(copy->key()) != copy) {
        delete copy;
        return "";
    }
    return copy->key();
}

// ---- compositions ----

void RenderManager::addComp(RenderComp* comp) {
    if (!comp || !mValid) return;
    std::lock_guard<std::mutex> lock(mCompsMutex);
    if (!mComps.emplace(comp->name(), comp).second) {
        androidLogE("Composition name %s is taken; the new composition is not registered", comp->name().c_str());
    }
}

RenderComp* RenderManager::comp(const std::string& name) {
    std::lock_guard<std::mutex> lock(mCompsMutex);
    auto it = mComps.find(name);
    return it == mComps.end() ? nullptr : it->second;
}

void RenderManager::removeComp(const std::string& name, bool deleteIt) {
    if (!mValid || name.empty()) return;
    RenderComp* removed = nullptr;
    {
        std::lock_guard<std::mutex> lock(mCompsMutex);
        auto it = mComps.find(name);
        if (it == mComps.end()) return;
        removed = it->second;
        mComps.erase(it);
    }
    // Deleting a composition reaches back into the registry (its layers'
    // sources look themselves up), so it happens outside the lock.
    if (deleteIt) delete removed;
}

void RenderManager::getCompForUIKey(const std::string& uiKey, std::vector<RenderComp*>& out) {
    // Without this test an empty key would match every composition that has no UI key. Matches are
    // appended to out, which is not cleared.
    if (uiKey.empty()) return;
    std::lock_guard<std::mutex> lock(mCompsMutex);
    for (auto& entry : mComps) {
        if (entry.second->uiKey() == uiKey) out.push_back(entry.second);
    }
}

std::string RenderManager::createPreComp(int width, int height, unsigned long durationFrames, double fps,
                                         std::string name) {
    if (!mValid) return "";
    if (comp(name)) {
        androidLogE("Composition name %s is taken; no composition made", name.c_str());
        return "";
    }
    // Its destination could not be made: every frame it is in would fail.
    const int side = largestSide();
    if (width < 0 || height < 0 || width > side || height > side) {
        androidLogE("Composition %s of %d x %d is past the largest side %d; no composition made", name.c_str(), width,
                    height, side);
        return "";
    }
    RenderComp* created = new RenderComp(this, width, height, durationFrames, std::move(name));
    // The name is read back from the object because the parameter was moved from above.
    if (comp(created->name()) != created) {
        delete created;
        return "";
    }
    created->setFrameRate(fps);
    created->contentLoaded();
    return created->name();
}

std::string RenderManager::duplicateComp(const std::string& name) {
    RenderComp* original = comp(name);
    if (!original || !mValid) return "";
    return duplicateComp(*original);
}

std::string RenderManager::duplicateComp(const RenderComp& original) {
    if (!mValid) return "";
    RenderComp* copy = nullptr;
    // Dynamic parts are copied as what they are, so a copied segment still
    // finds its slots.
    if (original.isDynamic()) {
        // These casts are unchecked: they rely on dynamicElement matching the object's real class.
        // A kind not named here is copied as a plain DynamicComp, without whatever a subclass
        // adds.
        const DynamicComp& part = static_cast<const DynamicComp&>(original);
        if (part.dynamicElement() == DynamicElementSource) {
            copy = new DynamicSourceComp(static_cast<const DynamicSourceComp&>(part));
        } else if (part.dynamicElement() == DynamicElementSegment) {
            copy = new DynamicSegmentComp(static_cast<const DynamicSegmentComp&>(part));
        } else {
            copy = new DynamicComp(part);
        }
    } else {
        copy = new RenderComp(original);
    }
    if (comp(copy->name()) != copy) {
        delete copy;
        return "";
    }
    return copy->name();
}

std::string RenderManager::duplicateCompWithReusedSource(const std::string& name,
                                                         std::map<std::string, std::string>& reused) {
    RenderComp* original = comp(name);
    if (!original || !mValid) return "";
    return duplicateCompWithReusedSource(original, reused);
}

// Same dispatch as duplicateComp, so a new dynamic kind has to be added to both. The map goes by
// reference into the constructor, so one map can serve several calls.
std::string RenderManager::duplicateCompWithReusedSource(RenderComp* original,
                                                         std::map<std::string, std::string>& reused) {
    if (!original || !mValid) return "";
    RenderComp* copy = nullptr;
    if (original->isDynamic()) {
        DynamicComp* part = static_cast<DynamicComp*>(original);
        if (part->dynamicElement() == DynamicElementSource) {
            copy = new DynamicSourceComp(static_cast<DynamicSourceComp*>(part), reused);
        } else if (part->dynamicElement() == DynamicElementSegment) {
            copy = new DynamicSegmentComp(static_cast<DynamicSegmentComp*>(part), reused);
        } else {
            copy = new DynamicComp(part, reused);
        }
    } else {
        copy = new RenderComp(original, reused);
    }
    if (comp(copy->name()) != copy) {
        delete copy;
        return "";
    }
    return copy->name();
}

} // namespace Core
} // namespace ZKVideoEngine

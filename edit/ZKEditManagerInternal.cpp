/*
 * Runs a whole edit: the manager is itself the root composite and also holds the other composites
 * by id, next to the renderer, its config, the seek predictor and the audio manager. initEdit()
 * builds the render side, clean() tears it down with the composites, and loadFromJson() runs both
 * around a document, which is also how a resize is done. Setting the time only stores a frame
 * number; draw() hands it to the composites, runs the queued tasks and then renders. Deleting a
 * composite goes through that same queue, so the object outlives its removal from the map.
 */
#include "edit/ZKEditManagerInternal.h"

#include "core/Json.h"
#include "core/Log.h"
#include "core/RenderSettings.h"
#include "core/TimeUnit.h"
#include "core/VeSeconds.h"
#include "edit/VeEditRender.h"
#include "edit/ZKAudioManagerImpl.h"
#include "edit/ZKTimeSeekPredictor.h"
#include "engine/config/Config.h"
#include "engine/gl/GLFrameBufferManager.h"
#include "engine/render/FullScreenRenderPass.h"
#include "media/SourceManager.h"

#include <rapidjson/stringbuffer.h>

namespace ZKEdit {

using namespace ZKVideoEngine::Core;

// Names the root's render config. The root is not in mComposites, so createCompositeFromJson()
// checks for this name separately.
const char* const ZKEditManagerInternal::kMainCompName = "zk_edit_manager_2111";

ZKEditManagerInternal::ZKEditManagerInternal(const ZKVEOptions& options, bool flipVertical, unsigned outputTexture,
                                             int outputFramebuffer)
    : ZKCompositeImpl(this),
      mFlipVertical(flipVertical),
      mOutputTexture(outputTexture),
      mOutputFramebuffer(outputFramebuffer),
      mOptions(options) {
    initEdit();
}

ZKEditManagerInternal::ZKEditManagerInternal(const ZKVEOptions& options, const std::string& json, bool flipVertical,
                                             unsigned outputTexture, int outputFramebuffer)
    : ZKCompositeImpl(this),
      mFlipVertical(flipVertical),
      mOutputTexture(outputTexture),
      mOutputFramebuffer(outputFramebuffer),
      mOptions(options) {
    rapidjson::Document doc;
    // A document that cannot be parsed or is refused still gives a working, empty edit, built from
    // the options alone.
    if (!Json::parse(json, doc) || !doc.IsObject()) {
        androidLogW("ZKVEEditManager:parse json failed!");
        initEdit();
        return;
    }
    if (!documentUsable(doc)) {
        initEdit();
        return;
    }
    loadFromJson(doc);
}

ZKEditManagerInternal::~ZKEditManagerInternal() {
    // The output player stops pulling before the tracks go.
    if (mAudioManager != nullptr) mAudioManager->bindPlayer(nullptr);
    // The audio manager is deleted only after clean(), so it still exists while the tracks are
    // released.
    clean();
    delete mAudioManager;
    mAudioManager = nullptr;
    {
        // clean() stops after a fixed number of rounds. Tasks still queued by now are dropped
        // without running, because the renderer they could need is already deleted.
        std::lock_guard<std::mutex> lock(mTaskMutex);
        mTasks.clear();
    }
    forgetManager();
}

RenderManager* ZKEditManagerInternal::render() const { return mRenderer; }

ZKAudioManagerImpl* ZKEditManagerInternal::audioManagerImpl() {
    // Made on first use; with audio off there is none and audio tracks are refused.
    if (mAudioManager == nullptr && mOptions.audioManagerEnabled()) mAudioManager = new ZKAudioManagerImpl(this);
    return mAudioManager;
}

ZKVEAudioManager* ZKEditManagerInternal::audioManager() { return audioManagerImpl(); }

bool ZKEditManagerInternal::sizeAllowed(int width, int height) const {
    return width > 0 && height > 0 && RenderManager::sizeInRange(width, height);
}

// Overwrites mConfig, mRenderer and mSeekPredictor without deleting what they held, so they must
// be null on entry: either nothing was built yet or clean() has just run. The config comes first
// because the renderer is built from it.
void ZKEditManagerInternal::initEdit() {
    const int width = mOptions.width(false);
    const int height = mOptions.height(false);
    androidLogI("Init ZKEditManagerInternal, w: %d, h: %d, fps : %d", width, height, mOptions.fps());
    mConfig = new Config(width, height, static_cast<double>(mOptions.fps()), 1, kMainCompName, kEditTemplateType);
    RenderSettings* settings = mConfig->getSettings();
    if (mOptions.sourceManagerEnabled()) {
        settings->enableSourceCache(true);
        // The option is scaled by 1048576 to bytes. The cast comes before the multiplication
        // because 4096 already gives 4294967296, which does not fit a 32-bit int.
        settings->setSourceCacheSize(static_cast<long long>(mOptions.sourceManagerCacheSize()) * 1048576LL);
    }
    if (!mOptions.defaultFont().empty()) RenderSettings::setDefaultFont(mOptions.defaultFont());
    // All edit audio goes through the edit's own audio manager.
    settings->templateAudio = false;
    mRenderer = new VeEditRender(this, mConfig, mFlipVertical, mOutputTexture, mOutputFramebuffer);
    setCurrentComp(mRenderer);
    // The context and background colour live in the manager and survive clean(), so a rebuilt
    // renderer gets them again here.
    mRenderer->setGLContext(mGLContext);
    mRenderer->setBackgroundColor(mBackgroundColor);
    applyPreviewScale();
    if (mOptions.sourceManagerEnabled()) {
        mRenderer->createSourceManager();
        mRenderer->startSourceManager();
    }
    mSeekPredictor = new ZKTimeSeekPredictor(static_cast<float>(mOptions.fps()), 0, false);
}

// Takes down all that initEdit() built and all composites, and leaves the pointers null so that
// initEdit() can run again. Options, GL context, background colour, output texture and audio
// manager are kept. Composite pointers handed out earlier are dead afterwards.
void ZKEditManagerInternal::clean() {
    androidLogD("ZKEditManagerInternal release");
    // Composites removed by deleteComposite() are no longer in the map and exist only in their
    // queued task; running the queue first frees them, which the loops below could not.
    forceClearContextSafeTasks();
    clear();
    // Every track that shows a composite goes before any composite does.
    for (auto& entry : mComposites) entry.second->releaseTracks();
    for (auto& entry : mComposites) delete entry.second;
    mComposites.clear();
    // What the deletions queued (the sources of removed tracks) goes while
    // the renderer still exists.
    for (int round = 0; round < 8; ++round) {
        {
            // The mutex is held for the test only: forceClearContextSafeTasks() locks it too, and
            // locking it twice on one thread would hang. Several rounds are needed because a task
            // may queue another; the limit of eight keeps a task that always requeues itself from
            // blocking the teardown.
            std::lock_guard<std::mutex> lock(mTaskMutex);
            if (mTasks.empty()) break;
        }
        forceClearContextSafeTasks();
    }
    // The renderer was built from the config, so it goes first.
    delete mRenderer;
    mRenderer = nullptr;
    delete mConfig;
    mConfig = nullptr;
    delete mSeekPredictor;
    mSeekPredictor = nullptr;
}

void ZKEditManagerInternal::applyPreviewScale() {
    // The edit draws at its full size; only the host's surface, into which
    // the final pass draws the finished frame, has the preview's size.
    FullScreenRenderPass* flip = mRenderer ? mRenderer->flipVerticalPass() : nullptr;
    // Without a custom output there is no host surface to size, and the pass keeps its dimensions.
    if (flip == nullptr || !flip->useCustomOutputDestination()) return;
    const bool full = mOptions.previewScale() == ZKVE_PREVIEW_SCALE_FULL;
    flip->setWidth(full ? 0 : mOptions.width(true));
    flip->setHeight(full ? 0 : mOptions.height(true));
}

// ---- frames and time ----

void ZKEditManagerInternal::setEditorCurrentFrame(long frame) {
    // The source cache and the predictor learn of the frame before the composites move to it. The
    // prediction starts as "none" at index 0, and the cache receives whatever predict() leaves
    // there.
    SourceManager* cache = mRenderer ? mRenderer->sourceManager() : nullptr;
    if (cache && mSeekPredictor) {
        cache->setFrameIndex(frame);
        mSeekPredictor->update(frame);
        VeAssetTimeSeekPredictMode mode = VeAssetTimeSeekPredictNone;
        long long index = 0;
        mSeekPredictor->predict(mode, index);
        cache->setPredictMode(mode);
        cache->setPredictIndex(index);
    }
    ZKCompositeImpl::setCurrentFrame(frame);
}

// The order matters: composites take the stored frame first, then queued tasks run, so a composite
// waiting for deletion is gone before rendering starts. The qualified call runs RenderManager's
// own draw() whatever the renderer overrides.
void ZKEditManagerInternal::draw() {
    setEditorCurrentFrame(static_cast<long>(mCurrentFrame.load()));
    forceClearContextSafeTasks();
    if (mRenderer) mRenderer->RenderManager::draw(GLTexture(0));
}

long ZKEditManagerInternal::currentFrame() { return static_cast<long>(mCurrentFrame.load()); }

// Stores a frame within the edit and returns true only if it was taken unchanged. With 100 frames,
// 99 is stored and gives true, 100 stores 99 and gives false, and -1 stores 0 and gives false.
// With no frames the result is 0 and false. The composites follow at the next draw().
bool ZKEditManagerInternal::setCurrentFrame(long frame) {
    if (frame < 0) {
        mCurrentFrame = 0;
        return false;
    }
    const long count = frames();
    if (frame < count) {
        mCurrentFrame = frame;
        return true;
    }
    mCurrentFrame = count < 2 ? 0 : count - 1;
    return false;
}

bool ZKEditManagerInternal::setCurrentTime(double seconds) {
    // Clamping and the return value are those of setCurrentFrame(), so a time past the end lands
    // on the last frame and gives false.
    return setCurrentFrame(static_cast<long>(VeSeconds2Frames(seconds, static_cast<double>(fps()), false)));
}

// On the last frame this gives false and stays there, so a caller stepping through the edit can
// stop on it: with 10 frames, a step from 9 asks for 10 and is put back to 9.
bool ZKEditManagerInternal::stepForward() { return setCurrentFrame(currentFrame() + 1); }

void ZKEditManagerInternal::setDurationInFrame(long count) {
    // A negative count becomes 0 here because the cast to unsigned would turn it into a huge
    // length. The base class receives the count as given.
    if (mSeekPredictor) mSeekPredictor->updateDuration(count > 0 ? static_cast<unsigned long long>(count) : 0ULL);
    ZKCompositeImpl::setDurationInFrame(count);
}

// ---- the context-safe task queue ----

void ZKEditManagerInternal::addContextSafeTask(const std::function<void()>& task) {
    // Calling an empty std::function throws, so such a task is dropped now instead of failing
    // later inside a draw.
    if (!task) return;
    std::lock_guard<std::mutex> lock(mTaskMutex);
    mTasks.push_back(task);
}

void ZKEditManagerInternal::forceClearContextSafeTasks() {
    // The list is taken out under the mutex and run without it, so a task
    // may queue another (it runs on the next round) and other threads are
    // never held up by a task.
    std::vector<std::function<void()>> tasks;
    {
        std::lock_guard<std::mutex> lock(mTaskMutex);
        tasks.swap(mTasks);
    }
    // Tasks run in the order they were queued, on the calling thread.
    for (auto& task : tasks) task();
}

// ---- composites ----

ZKCompositeImpl* ZKEditManagerInternal::createComposite(int width, int height, long durationInFrames,
                                                        ZKVE_ERROR_CODE* code) {
    // The checks come before anything is allocated, and code is written only on failure; on
    // success it keeps the caller's value.
    if (!sizeAllowed(width, height) || mRenderer == nullptr || !mRenderer->isValid()) {
        androidLogE("createComposite: size %d x %d refused", width, height);
        if (code) *code = ZKVE_ERROR_FAILED;
        return nullptr;
    }
    ZKCompositeImpl* composite = new ZKCompositeImpl(this, width, height, fps(), durationInFrames);
    // The map owns the composite from here on: clean() or a task queued by deleteComposite()
    // deletes it, never the caller.
    mComposites[composite->uuid()] = composite;
    return composite;
}

ZKCompositeImpl* ZKEditManagerInternal::createComposite(long durationInFrames, ZKVE_ERROR_CODE* code) {
    // No size is passed in, so the edit's own size is checked instead.
    if (!sizeAllowed(mOptions.width(false), mOptions.height(false)) || mRenderer == nullptr ||
        !mRenderer->isValid()) {
        androidLogE("createComposite: edit size %d x %d refused", mOptions.width(false), mOptions.height(false));
        if (code) *code = ZKVE_ERROR_FAILED;
        return nullptr;
    }
    ZKCompositeImpl* composite = new ZKCompositeImpl(this, durationInFrames);
    mComposites[composite->uuid()] = composite;
    return composite;
}

ZKCompositeImpl* ZKEditManagerInternal::createCompositeFromJson(const rapidjson::Value& record,
                                                                ZKVE_ERROR_CODE* code) {
    if (!record.IsObject() || mRenderer == nullptr || !mRenderer->isValid()) {
        if (code) *code = ZKVE_ERROR_FAILED;
        return nullptr;
    }
    // A record that follows needs no size of its own. For others width and height start at 0,
    // which sizeAllowed() refuses, so a record has to bring a usable size.
    bool follow = false;
    Json::readBool(record, "follow", follow);
    if (!follow) {
        int w = 0, h = 0;
        Json::readInt(record, "width", w);
        Json::readInt(record, "height", h);
        if (!sizeAllowed(w, h)) {
            androidLogE("createComposite: size %d x %d refused", w, h);
            if (code) *code = ZKVE_ERROR_FAILED;
            return nullptr;
        }
    }
    std::string name;
    // Ids must be unique because they are the map's keys: a second composite under the same id
    // would replace the first pointer, which nobody could then delete. An empty name passes this
    // check.
    if (Json::readString(record, "name", name) && !name.empty() && (mComposites.count(name) || name == kMainCompName)) {
        androidLogE("createComposite: composite id %s is taken", name.c_str());
        if (code) *code = ZKVE_ERROR_FAILED;
        return nullptr;
    }
    ZKCompositeImpl* composite = new ZKCompositeImpl(this, record);
    // A composite that got no render composition could not be drawn; it is deleted before it
    // enters the map.
    if (composite->renderComp() == nullptr) {
        delete composite;
        if (code) *code = ZKVE_ERROR_FAILED;
        return nullptr;
    }
    mComposites[composite->uuid()] = composite;
    return composite;
}

ZKCompositeImpl* ZKEditManagerInternal::composite(const std::string& id) const {
    auto it = mComposites.find(id);
    return it == mComposites.end() ? nullptr : it->second;
}

// Gives false for an unknown id or while the root or another composite still shows this one, so
// its media tracks have to be removed first. The composite itself is left out of the search.
bool ZKEditManagerInternal::deleteComposite(const std::string& id) {
    auto it = mComposites.find(id);
    if (it == mComposites.end()) return false;
    ZKCompositeImpl* doomed = it->second;
    // A media track showing it would keep a pointer to a freed composite.
    if (shows(doomed)) {
        androidLogE("deleteComposite: composite %s is still shown by a media track", id.c_str());
        return false;
    }
    for (auto& entry : mComposites) {
        if (entry.second != doomed && entry.second->shows(doomed)) {
            androidLogE("deleteComposite: composite %s is still shown by a media track", id.c_str());
            return false;
        }
    }
    mComposites.erase(it);
    // The id is free and no longer found at once, but the object lives until the next draw() or
    // clean() runs the queue. The pointer was copied out earlier because erase() ends the
    // iterator.
    addContextSafeTask([doomed]() { delete doomed; });
    return true;
}

// ---- the renderer ----

void ZKEditManagerInternal::setBackgroundColor(const Color& color) {
    mBackgroundColor = color;
    if (mRenderer) mRenderer->setBackgroundColor(color);
}

// False means that nothing changed, either because the size is already set and force is off or
// because it was refused. On success the composites are new objects with the old content, so
// callers must look them up again by id.
bool ZKEditManagerInternal::resetEditSize(int width, int height, bool force) {
    if (!force && width == mOptions.width(false) && height == mOptions.height(false)) return false;
    if (!sizeAllowed(width, height)) {
        androidLogE("resetEditSize: size %d x %d refused", width, height);
        return false;
    }
    // The edit is rebuilt from its own document at the new size; the
    // tracks' positions and scales follow the size ratio.
    rapidjson::StringBuffer buffer;
    ZKJsonWriter writer(buffer);
    toJson(writer);
    rapidjson::Document doc;
    // Reading back and checking happen before the options change and before loadFromJson() calls
    // clean(), so a failure here leaves the edit as it was.
    if (!Json::parse(buffer.GetString(), buffer.GetSize(), doc) || !doc.IsObject() || !documentUsable(doc)) {
        androidLogE("resetEditSize: the edit's document cannot be read back; size kept");
        return false;
    }
    // Set before loading, because loadFromJson() takes the document's size only if the options
    // have none. Going from 1280x720 to 1920x1080, the options hold the new size and
    // mDocumentWidth and mDocumentHeight the old one, a ratio of 1.5.
    mOptions.setSize(width, height);
    loadFromJson(doc);
    return true;
}

// Makes the target that holds the finished frame current for reading: the flip pass's custom
// output if the frame goes through it, otherwise the renderer's own destination. Pair it with
// endReadContent(), which takes the destination off the stack again.
void ZKEditManagerInternal::beginReadContent() {
    if (mRenderer == nullptr || !mRenderer->isValid()) return;
    GLFrameBufferManager* frameBuffers = mRenderer->frameBufferManager();
    FullScreenRenderPass* flip = mRenderer->flipVerticalPass();
    GLRenderDestination* destination = nullptr;
    if (mRenderer->shouldDrawFlipVerticalPass() && flip && flip->useCustomOutputDestination())
        destination = flip->getDestination();
    if (destination == nullptr) destination = mRenderer->getDestination();
    if (frameBuffers && destination) frameBuffers->pushDestination(destination);
}

void ZKEditManagerInternal::endReadContent() {
    if (mRenderer == nullptr || !mRenderer->isValid()) return;
    GLFrameBufferManager* frameBuffers = mRenderer->frameBufferManager();
    if (frameBuffers) frameBuffers->popDestination(false);
}

void ZKEditManagerInternal::setOutputTexture(unsigned texture) {
    if (mRenderer == nullptr) return;
    // Remembered as well as applied, so that a renderer built later by initEdit() draws to the
    // same texture.
    mOutputTexture = texture;
    if (mRenderer->flipVerticalPass()) mRenderer->flipVerticalPass()->setCustomOutput(texture);
    applyPreviewScale();
}

void ZKEditManagerInternal::setDrawToTextureFirst(bool first) {
    if (mRenderer) mRenderer->setDrawToTextureFirst(first);
}

Semaphore* ZKEditManagerInternal::drawLock() { return mRenderer ? mRenderer->drawLock() : nullptr; }

void ZKEditManagerInternal::setGLContext(GLContext* context) {
    mGLContext = context;
    if (mRenderer) mRenderer->setGLContext(context);
}

GLContext* ZKEditManagerInternal::getGLContext() { return mRenderer ? mRenderer->glContext() : mGLContext; }

// ---- the project document ----

void ZKEditManagerInternal::toJson(ZKJsonWriter& writer) {
    // Of the options written here, loadFromJson() takes back only width, height and fps; the
    // others come from the options the manager was made with.
    writer.StartObject();
    writer.Key("options");
    writer.StartObject();
    writer.Key("width");
    writer.Int(mOptions.width(false));
    writer.Key("height");
    writer.Int(mOptions.height(false));
    writer.Key("fps");
    writer.Int(mOptions.fps());
    writer.Key("audio");
    writer.Bool(mOptions.audioManagerEnabled());
    writer.Key("font");
    writer.String(mOptions.defaultFont().c_str());
    writer.Key("scale");
    writer.Int(static_cast<int>(mOptions.previewScale()));
    writer.Key("cache");
    writer.Bool(mOptions.sourceManagerEnabled());
    writer.Key("cahce_s");
    writer.Int(mOptions.sourceManagerCacheSize());
    writer.EndObject();
    writer.Key("composite");
    writer.StartArray();
    for (auto& entry : mComposites) entry.second->toJson(writer);
    writer.EndArray();
    writer.Key("base");
    // The qualified name writes the root's own record; a plain toJson() would call this method
    // again without end.
    ZKCompositeImpl::toJson(writer);
    writer.EndObject();
}

namespace {

// More composites, tracks or groups than an edit could draw: such a
// document is refused before anything of the edit is let go.
constexpr rapidjson::SizeType kMaxRecords = 4096;

bool compositeRecordUsable(const rapidjson::Value& record, const char* where) {
    // A record that is not an object counts as usable here because loading passes over it without
    // harm to the rest.
    if (!record.IsObject()) return true;
    for (const char* key : {"tracks", "groups"}) {
        const rapidjson::Value* list = Json::member(record, key);
        // Exactly 4096 entries still pass. A missing list, or a member that is not an array, is
        // not counted.
        if (list != nullptr && list->IsArray() && list->Size() > kMaxRecords) {
            androidLogE("project document refused: %s holds %u \"%s\" (at most %u)", where, list->Size(), key,
                        kMaxRecords);
            return false;
        }
    }
    return true;
}

} // namespace

// Only reads the document. Callers run it before loadFromJson(), whose first step discards the
// current edit, so a refusal has to come earlier.
bool ZKEditManagerInternal::documentUsable(const rapidjson::Value& root) {
    if (!root.IsObject()) {
        androidLogE("project document refused: its root is not an object");
        return false;
    }
    const rapidjson::Value* composites = Json::member(root, "composite");
    if (composites != nullptr && composites->IsArray()) {
        if (composites->Size() > kMaxRecords) {
            androidLogE("project document refused: %u composites (at most %u)", composites->Size(), kMaxRecords);
            return false;
        }
        for (rapidjson::SizeType i = 0; i < composites->Size(); ++i) {
            if (!compositeRecordUsable((*composites)[i], "a composite")) return false;
        }
    }
    const rapidjson::Value* base = Json::member(root, "base");
    return base == nullptr || compositeRecordUsable(*base, "the root composite");
}

std::string ZKEditManagerInternal::projectJson() {
    rapidjson::StringBuffer buffer;
    ZKJsonWriter writer(buffer);
    toJson(writer);
    return std::string(buffer.GetString(), buffer.GetSize());
}

// Replaces the edit with the document's content. The order is fixed: clean() empties the old
// state, the options must be settled before initEdit() sizes the renderer, and composites can only
// be created once that renderer exists.
void ZKEditManagerInternal::loadFromJson(const rapidjson::Value& root) {
    clean();
    const rapidjson::Value* options = Json::member(root, "options");
    const int docWidth = options ? Json::getInt(*options, "width", 0) : 0;
    const int docHeight = options ? Json::getInt(*options, "height", 0) : 0;
    const int docFps = options ? Json::getInt(*options, "fps", 0) : 0;
    // A size or frame rate the renderer could not take is not taken from the document.
    if (mOptions.width(false) == 0 || mOptions.height(false) == 0) {
        // Reached only if the options lack a width or a height, and then both are replaced
        // together: options of 0x0 with a document of 1280x720 give 1280x720, while options of
        // 1920x1080 stay as they are.
        if (sizeAllowed(docWidth, docHeight)) {
            mOptions.setSize(docWidth, docHeight);
        } else if (docWidth != 0 || docHeight != 0) {
            androidLogE("project document: size %d x %d refused", docWidth, docHeight);
        }
    }
    if (mOptions.fps() == 0) {
        // Frame rates from 1 to 1000 are taken; 0 counts as not given and is passed over without a
        // log line.
        if (docFps > 0 && docFps <= 1000) {
            mOptions.setFps(docFps);
        } else if (docFps != 0) {
            androidLogE("project document: frame rate %d refused", docFps);
        }
    }
    // The document's size is kept even if the options did not take it, since scaling old positions
    // needs the size they were saved at. It is 0 if the document names none.
    mDocumentWidth = docWidth;
    mDocumentHeight = docHeight;
    initEdit();
    const rapidjson::Value* composites = Json::member(root, "composite");
    if (composites && composites->IsArray()) {
        // A record that is refused is skipped and the rest still load; no error code is collected.
        for (rapidjson::SizeType i = 0; i < composites->Size(); ++i) createCompositeFromJson((*composites)[i], nullptr);
    }
    const rapidjson::Value* base = Json::member(root, "base");
    // The root comes last, so the composites its tracks may show are already in the map under
    // their ids.
    if (base && base->IsObject()) ZKCompositeImpl::loadFromJson(*base);
}

} // namespace ZKEdit

/*
 * Carries calls on the public edit root to one internal manager, which holds the state and does
 * the work. The two are created and destroyed together, and the internal one learns of its facade
 * as soon as it exists. Arguments and results pass through unchanged, except where a public type
 * is turned into the engine's, as for colours, texture names and the GL context. Nothing here
 * validates input, so a refusal or an error code comes from the internal manager.
 */
#include "edit/ZKVEEditManager.h"

#include "engine/render/RenderManager.h"
#include "edit/ZKEditManagerInternal.h"

namespace ZKEdit {

ZKVEEditManager::ZKVEEditManager(const ZKVEOptions& options, bool flipVertical, unsigned outputTexture,
                                 int outputFramebuffer)
    : mInternal(new ZKEditManagerInternal(options, flipVertical, outputTexture, outputFramebuffer)) {
    // The internal manager's constructor is not given the facade, so nothing that needs the facade
    // can run in there; it has to wait until this call.
    mInternal->setFacade(this);
}

// Frees the object allocated in the constructor, so a pointer obtained from internal() dangles
// from here on.
ZKVEEditManager::~ZKVEEditManager() { delete mInternal; }

int ZKVEEditManager::width() { return mInternal->width(); }
int ZKVEEditManager::height() { return mInternal->height(); }
int ZKVEEditManager::fps() { return mInternal->fps(); }
long ZKVEEditManager::frames() { return mInternal->frames(); }
double ZKVEEditManager::duration() { return mInternal->duration(); }
double ZKVEEditManager::contentMaxTime(bool excludeAudio) { return mInternal->contentMaxTime(excludeAudio); }
// The facade has no id of its own: it and the internal manager answer to the same one.
std::string ZKVEEditManager::uuid() { return mInternal->uuid(); }

ZKVETrackGroup* ZKVEEditManager::addGroupAtIndex(int index) { return mInternal->addGroupAtIndex(index); }
ZKVETrackGroup* ZKVEEditManager::group(const std::string& id) { return mInternal->group(id); }
ZKVETrackGroup* ZKVEEditManager::groupAtIndex(int index) { return mInternal->groupAtIndex(index); }
void ZKVEEditManager::moveGroupTo(const std::string& id, int index) { mInternal->moveGroupTo(id, index); }
void ZKVEEditManager::deleteGroup(const std::string& id) { mInternal->deleteGroup(id); }
// The vector is returned by value, so adding to it or reordering it leaves the edit as it is; its
// pointers still lead to the live groups.
std::vector<ZKVETrackGroup*> ZKVEEditManager::groups() { return mInternal->groups(); }

// Takes a frame count while setDuration takes seconds: at 30 fps, 90 here and 3.0 there mean the
// same length. No conversion happens at this level.
void ZKVEEditManager::setDurationInFrame(long frames) { mInternal->setDurationInFrame(frames); }
void ZKVEEditManager::setDuration(double seconds) { mInternal->setDuration(seconds); }
bool ZKVEEditManager::setCurrentTime(double seconds) { return mInternal->setCurrentTime(seconds); }
bool ZKVEEditManager::setCurrentFrame(long frame) { return mInternal->setCurrentFrame(frame); }
bool ZKVEEditManager::isComeToEnd() { return mInternal->isComeToEnd(); }
bool ZKVEEditManager::stepForward() { return mInternal->stepForward(); }
long ZKVEEditManager::currentFrame() { return mInternal->currentFrame(); }
void ZKVEEditManager::draw() { mInternal->draw(); }
unsigned ZKVEEditManager::outputTexture() { return mInternal->outputTexture(); }

// Calls the internal overload without a duration instead of passing 0 on, so the choice of default
// length stays in one place. The code pointer is forwarded as it is and never written here.
ZKVEMediaTrack* ZKVEEditManager::createMediaTrack(const ZKVEResource& resource, ZKVE_ERROR_CODE* code) {
    return mInternal->createMediaTrack(resource, code);
}
ZKVEMediaTrack* ZKVEEditManager::createMediaTrack(const ZKVEResource& resource, double duration,
                                                  ZKVE_ERROR_CODE* code) {
    return mInternal->createMediaTrack(resource, duration, code);
}
ZKVEStickerTrack* ZKVEEditManager::createStickerTrack(const ZKVEResource& resource, ZKVE_ERROR_CODE* code) {
    return mInternal->createStickerTrack(resource, code);
}
ZKVEStickerTrack* ZKVEEditManager::createStickerTrack(const ZKVEResource& resource, double duration,
                                                      ZKVE_ERROR_CODE* code) {
    return mInternal->createStickerTrack(resource, duration, code);
}
ZKVETextTrack* ZKVEEditManager::createTextTrack(double duration, ZKVE_ERROR_CODE* code) {
    return mInternal->createTextTrack(duration, code);
}
ZKVEAudioTrack* ZKVEEditManager::createAudioTrack(const ZKVEResource& resource, ZKVE_ERROR_CODE* code) {
    return mInternal->createAudioTrack(resource, code);
}
ZKVEAudioTrack* ZKVEEditManager::createAudioTrack(const ZKVEResource& resource, double duration,
                                                  ZKVE_ERROR_CODE* code) {
    return mInternal->createAudioTrack(resource, duration, code);
}
void ZKVEEditManager::deleteTrack(const std::string& id) { mInternal->deleteTrack(id); }
ZKVETrack* ZKVEEditManager::cloneTrack(const std::string& id) { return mInternal->cloneTrack(id); }
ZKVETrack* ZKVEEditManager::cloneTrack(ZKVETrack* track) { return mInternal->cloneTrack(track); }
ZKVETrack* ZKVEEditManager::track(const std::string& id) { return mInternal->track(id); }
std::map<std::string, ZKVETrack*> ZKVEEditManager::tracks() { return mInternal->tracks(); }

ZKVETrack* ZKVEEditManager::hitTest(float x, float y) { return mInternal->hitTest(x, y); }
ZKVETrack* ZKVEEditManager::hitTest(float x, float y, ZKVETrackType type) { return mInternal->hitTest(x, y, type); }
std::vector<ZKVETrack*> ZKVEEditManager::hitTestEx(float x, float y) { return mInternal->hitTestEx(x, y); }
std::vector<ZKVETrack*> ZKVEEditManager::hitTestEx(float x, float y, ZKVETrackType type) {
    return mInternal->hitTestEx(x, y, type);
}

ZKVEAudioManager* ZKVEEditManager::audioManager() { return mInternal->audioManager(); }
ZKVEOptions* ZKVEEditManager::options() { return mInternal->options(); }
// Copies the channels one by one in the order r, g, b, a into the engine's colour type, without
// clamping them.
void ZKVEEditManager::setBackgroundColor(const ZKVEColor& color) {
    mInternal->setBackgroundColor(ZKVideoEngine::Core::Color(color.r, color.g, color.b, color.a));
}
bool ZKVEEditManager::resetEditSize(int width, int height, bool force) {
    return mInternal->resetEditSize(width, height, force);
}
// No guard object ties this call to endReadContent, so a caller that returns early in between has
// to make the second call itself.
void ZKVEEditManager::beginReadContent() { mInternal->beginReadContent(); }
void ZKVEEditManager::endReadContent() { mInternal->endReadContent(); }
// Waits on the lock object the internal manager hands out; signalDrawLock signals that same object
// with a count of 1.
void ZKVEEditManager::waitDrawLock() { mInternal->drawLock()->wait(); }
void ZKVEEditManager::signalDrawLock() { mInternal->drawLock()->signal(1); }
// GL names are unsigned, so the int is converted: 7 stays 7, while a negative number wraps to a
// very large name.
void ZKVEEditManager::setOutputTexture(int texture) { mInternal->setOutputTexture(static_cast<unsigned>(texture)); }
void ZKVEEditManager::setDrawToTextureFirst(bool first) { mInternal->setDrawToTextureFirst(first); }
// The void pointer keeps the engine's type out of the public header. The cast back is unchecked,
// so the argument must have been a GLContext pointer when it became void; a pointer to a derived
// type has to be converted to GLContext first.
void ZKVEEditManager::setGLContext(void* context) {
    mInternal->setGLContext(static_cast<ZKVideoEngine::Core::GLContext*>(context));
}
void* ZKVEEditManager::getGLContext() { return mInternal->getGLContext(); }
ZKVEComposite* ZKVEEditManager::createComposite(int width, int height, long durationInFrames, ZKVE_ERROR_CODE* code) {
    return mInternal->createComposite(width, height, durationInFrames, code);
}
// Without a width and height the size is left for the internal manager to choose.
ZKVEComposite* ZKVEEditManager::createComposite(long durationInFrames, ZKVE_ERROR_CODE* code) {
    return mInternal->createComposite(durationInFrames, code);
}
ZKVEComposite* ZKVEEditManager::composite(const std::string& id) { return mInternal->composite(id); }
bool ZKVEEditManager::deleteComposite(const std::string& id) { return mInternal->deleteComposite(id); }
bool ZKVEEditManager::exportVideo(const std::string& path, float bitRateControl) {
    return mInternal->exportVideo(path, bitRateControl);
}
// The callback arrives by value and is moved on, so whatever it captured is not copied again here.
// As exportVideo takes no callback, it has to be set beforehand to follow an export from its
// start.
void ZKVEEditManager::setExportVideoCallback(std::function<bool(float, ZKVEExportVideoState)> callback) {
    mInternal->setExportVideoCallback(std::move(callback));
}

} // namespace ZKEdit

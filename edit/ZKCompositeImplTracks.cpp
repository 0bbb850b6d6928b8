// Placeholder until the track classes land: every track operation refuses.
#include "edit/ZKCompositeImpl.h"

#include "edit/ZKEditManagerInternal.h"
#include "edit/ZKTrackGroupImpl.h"
#include "engine/render/RenderManager.h"

namespace ZKEdit {

using namespace ZKVideoEngine::Core;

void ZKCompositeImpl::fileTrack(ZKVETrack*) {}
void ZKCompositeImpl::deleteLater(ZKVETrack*) {}
double ZKCompositeImpl::trackDisplayTimeOf(ZKVETrack*) { return 0; }
void ZKCompositeImpl::writeTracks(ZKJsonWriter&) {}
void ZKCompositeImpl::updateTracksAudio(bool) {}
void ZKCompositeImpl::setAudioExtraData(const ZKAudioExtraData& data) { mAudioExtraData = data; }
bool ZKCompositeImpl::shows(ZKCompositeImpl*) { return false; }

ZKVEMediaTrack* ZKCompositeImpl::createMediaTrack(const ZKVEResource& r, ZKVE_ERROR_CODE* c) {
    return createMediaTrack(r, 0, c);
}
ZKVEMediaTrack* ZKCompositeImpl::createMediaTrack(const ZKVEResource&, double, ZKVE_ERROR_CODE* c) {
    if (c) *c = ZKVE_ERROR_FAILED;
    return nullptr;
}
ZKVEStickerTrack* ZKCompositeImpl::createStickerTrack(const ZKVEResource& r, ZKVE_ERROR_CODE* c) {
    return createStickerTrack(r, 0, c);
}
ZKVEStickerTrack* ZKCompositeImpl::createStickerTrack(const ZKVEResource&, double, ZKVE_ERROR_CODE* c) {
    if (c) *c = ZKVE_ERROR_FAILED;
    return nullptr;
}
ZKVETextTrack* ZKCompositeImpl::createTextTrack(double, ZKVE_ERROR_CODE* c) {
    if (c) *c = ZKVE_ERROR_FAILED;
    return nullptr;
}
ZKVEAudioTrack* ZKCompositeImpl::createAudioTrack(const ZKVEResource& r, ZKVE_ERROR_CODE* c) {
    return createAudioTrack(r, 0, c);
}
ZKVEAudioTrack* ZKCompositeImpl::createAudioTrack(const ZKVEResource&, double, ZKVE_ERROR_CODE* c) {
    if (c) *c = ZKVE_ERROR_AUDIO_DISABLED;
    return nullptr;
}
ZKVETrack* ZKCompositeImpl::createTrackFromJson(const rapidjson::Value&, ZKVE_ERROR_CODE* c) {
    if (c) *c = ZKVE_ERROR_FAILED;
    return nullptr;
}
void ZKCompositeImpl::deleteTrack(const std::string&) {}
ZKVETrack* ZKCompositeImpl::cloneTrack(const std::string&) { return nullptr; }
ZKVETrack* ZKCompositeImpl::cloneTrack(ZKVETrack*) { return nullptr; }
ZKVETrack* ZKCompositeImpl::track(const std::string& id) {
    auto it = mTracks.find(id);
    return it == mTracks.end() ? nullptr : it->second;
}
std::map<std::string, ZKVETrack*> ZKCompositeImpl::tracks() { return mTracks; }
ZKVETrack* ZKCompositeImpl::hitTest(float, float) { return nullptr; }
ZKVETrack* ZKCompositeImpl::hitTest(float, float, ZKVETrackType) { return nullptr; }
std::vector<ZKVETrack*> ZKCompositeImpl::hitTestEx(float, float) { return {}; }
std::vector<ZKVETrack*> ZKCompositeImpl::hitTestEx(float, float, ZKVETrackType) { return {}; }
std::vector<ZKVETrack*> ZKCompositeImpl::hitTracks(float, float, int, bool) { return {}; }
std::vector<std::vector<ZKRenderTrackImpl*>> ZKCompositeImpl::visibleTracks() { return {}; }

void ZKCompositeImpl::generateSourceTime(const TimeUnit&, std::map<std::string, std::vector<double>>&) {}

void ZKCompositeImpl::draw() {
    if (mComp == nullptr) return;
    mComp->RenderComp::draw(GLTexture(0), mComp->currentLocalTime());
}

void ZKCompositeImpl::clear() {
    {
        std::lock_guard<std::mutex> lock(mMutex);
        for (ZKVETrackGroup* g : mGroups) delete g;
        mGroups.clear();
    }
    releaseTransitionObjects();
    if (mComp == nullptr) return;
    if (!mComp->isMainComp()) {
        RenderManager* renderer = mManager ? mManager->render() : nullptr;
        if (renderer != nullptr) renderer->removeComp(mComp->name(), true);
    }
    mComp = nullptr;
}

} // namespace ZKEdit

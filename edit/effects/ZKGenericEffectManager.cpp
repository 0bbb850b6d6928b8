/*
 * Owns an ordered list of effects and, for each frame, chains the visible ones over the track's
 * source texture. Every way of adding ends in insert, and every removal goes through removeWhere,
 * which unlinks under the mutex and leaves the deletion for later. That delay lets draw collect
 * engine effects under the lock and run them after releasing it. draw sets the output texture, so
 * it has to run before getOutputTexture is asked for the frame's picture.
 */
#include "edit/effects/ZKGenericEffectManager.h"

#include "core/Json.h"
#include "edit/ZKEditManagerInternal.h"
#include "edit/ZKRenderTrackImpl.h"
#include "edit/effects/ZKGenericEffectImpl.h"
#include "engine/gl/GLFrameBufferManager.h"
#include "engine/render/RenderComp.h"
#include "engine/render/RenderEffect.h"

using namespace ZKVideoEngine::Core;

namespace ZKEdit {

ZKGenericEffectManager::ZKGenericEffectManager(ZKRenderTrackImpl* track) : ZKTrackEffectManager(track) {}

ZKGenericEffectManager::ZKGenericEffectManager(ZKRenderTrackImpl* track, ZKGenericEffectManager* other)
    : ZKTrackEffectManager(track) {
    std::vector<ZKGenericEffectImpl*> theirs;
    // The other manager's lock is held only while its list is copied out, so the two managers'
    // locks are never held together.
    other->getGenericEffects(theirs);
    for (ZKGenericEffectImpl* effect : theirs) addGenericEffectByCopy(effect, -1);
}

// Deletes directly, without the lock or the task queue, so the list must no longer be in use.
ZKGenericEffectManager::~ZKGenericEffectManager() {
    for (ZKGenericEffectImpl* effect : mEffects) delete effect;
}

// Takes ownership. A null effect passes straight through, so a factory's failure reaches the
// caller as null and the list stays unchanged. With three entries, index 1 goes before the second,
// while 3 or -1 appends.
ZKGenericEffectImpl* ZKGenericEffectManager::insert(ZKGenericEffectImpl* effect, int index) {
    if (!effect) return nullptr;
    std::lock_guard<std::mutex> lock(mMutex);
    if (index < 0 || index >= static_cast<int>(mEffects.size())) {
        mEffects.push_back(effect);
    } else {
        auto at = mEffects.begin();
        std::advance(at, index);
        mEffects.insert(at, effect);
    }
    return effect;
}

ZKGenericEffectImpl* ZKGenericEffectManager::addGenericEffect(ZKVEGenericEffectType kind, int index) {
    // The effect is built, defaults applied, before insert takes the lock, so the list never shows
    // a half-made one.
    return insert(ZKGenericEffectImpl::create(mTrack, kind), index);
}

ZKGenericEffectImpl* ZKGenericEffectManager::addGenericEffectByCopy(ZKGenericEffectImpl* effect, int index) {
    return insert(ZKGenericEffectImpl::copy(mTrack, effect), index);
}

ZKGenericEffectImpl* ZKGenericEffectManager::addGenericEffectFromJson(const rapidjson::Value& record, int index) {
    return insert(ZKGenericEffectImpl::fromJson(mTrack, record), index);
}

// A non-null match is compared by pointer and the uuid is then ignored; otherwise the uuid
// decides. At most one entry goes.
bool ZKGenericEffectManager::removeWhere(const std::string& uuid, ZKGenericEffectImpl* match) {
    ZKGenericEffectImpl* removed = nullptr;
    {
        std::lock_guard<std::mutex> lock(mMutex);
        for (auto it = mEffects.begin(); it != mEffects.end(); ++it) {
            if (match ? *it != match : (*it)->uuid() != uuid) continue;
            removed = *it;
            mEffects.erase(it);
            // The erased iterator is invalid now, so the loop must not advance it.
            break;
        }
    }
    if (!removed) return false;
    // The frame being drawn may still hold its engine effect.
    ZKEditManagerInternal* edit = mTrack ? mTrack->editManager() : nullptr;
    if (edit) {
        edit->addContextSafeTask([removed]() { delete removed; });
    } else {
        // With no edit there is no queue to hand the effect to, so it dies at once on the calling
        // thread.
        delete removed;
    }
    // True means the effect has left the list; the object itself may live until the queued task
    // runs.
    return true;
}

bool ZKGenericEffectManager::removeGenericEffect(const std::string& uuid) { return removeWhere(uuid, nullptr); }

bool ZKGenericEffectManager::removeGenericEffect(ZKGenericEffectImpl* effect) {
    // Null is refused here because removeWhere would take a null match as a search by uuid.
    return effect && removeWhere(std::string(), effect);
}

// The list keeps ownership, so the pointer is good only until the effect is removed or the manager
// is destroyed.
ZKGenericEffectImpl* ZKGenericEffectManager::getGenericEffect(const std::string& uuid) {
    std::lock_guard<std::mutex> lock(mMutex);
    for (ZKGenericEffectImpl* effect : mEffects) {
        if (effect->uuid() == uuid) return effect;
    }
    return nullptr;
}

void ZKGenericEffectManager::getGenericEffects(std::vector<ZKGenericEffectImpl*>& out) {
    std::lock_guard<std::mutex> lock(mMutex);
    out.insert(out.end(), mEffects.begin(), mEffects.end());
}

size_t ZKGenericEffectManager::numGenericEffects() {
    std::lock_guard<std::mutex> lock(mMutex);
    return mEffects.size();
}

// The resource is ignored, as generic effects have no package. A number outside the known kinds
// comes back from create as null.
ZKVETrackEffect* ZKGenericEffectManager::addEffect(const ZKVEResource*, int genericKind, double duration, int index) {
    ZKGenericEffectImpl* effect = ZKGenericEffectImpl::create(mTrack, static_cast<ZKVEGenericEffectType>(genericKind));
    if (!effect) return nullptr;
    // Timed before the list holds it: from then on the frame reads its times.
    effect->setDuration(duration);
    return static_cast<ZKVEGenericEffect*>(insert(effect, index));
}

ZKVETrackEffect* ZKGenericEffectManager::addEffectByCopy(ZKVETrackEffect* effect, int index) {
    // An effect of another family fails the cast, and the null then runs through copy and insert
    // to the caller.
    ZKGenericEffectImpl* copy = addGenericEffectByCopy(dynamic_cast<ZKGenericEffectImpl*>(effect), index);
    return copy ? static_cast<ZKVEGenericEffect*>(copy) : nullptr;
}

ZKVETrackEffect* ZKGenericEffectManager::effect(const std::string& id) {
    ZKGenericEffectImpl* found = getGenericEffect(id);
    return found ? static_cast<ZKVEGenericEffect*>(found) : nullptr;
}

std::vector<ZKVETrackEffect*> ZKGenericEffectManager::effects() {
    std::vector<ZKGenericEffectImpl*> list;
    getGenericEffects(list);
    std::vector<ZKVETrackEffect*> out;
    for (ZKGenericEffectImpl* e : list) out.push_back(static_cast<ZKVEGenericEffect*>(e));
    return out;
}

void ZKGenericEffectManager::updateTimeline() {
    std::lock_guard<std::mutex> lock(mMutex);
    for (ZKGenericEffectImpl* effect : mEffects) effect->updateTimeLine();
}

void ZKGenericEffectManager::unprepare() {
    std::lock_guard<std::mutex> lock(mMutex);
    for (ZKGenericEffectImpl* effect : mEffects) {
        if (RenderEffect* e = effect->internalEffect()) e->unprepare();
    }
}

void ZKGenericEffectManager::generateSourceTime(const TimeUnit& local, SourceTimes& times) {
    // Track time is scaled by the average speed: 2 s at speed 1.5 becomes 3 s. draw does the same,
    // so both test visibility on one time scale.
    const double t = local.seconds() * mTrack->averageSpeed();
    std::lock_guard<std::mutex> lock(mMutex);
    for (ZKGenericEffectImpl* effect : mEffects) {
        if (effect->duration() > 0 && effect->visibleAtTime(t)) {
            effect->generateSourceTime(TimeUnit(t, local.fps()), times);
        }
    }
}

void ZKGenericEffectManager::draw(const TimeUnit& local) {
    // On every early return below, the track's own picture is therefore the output.
    mOutputTexture = mSourceTexture;
    RenderComp* comp = mTrack->getEffectComp();
    if (!comp) return;
    const double t = local.seconds() * mTrack->averageSpeed();
    const TimeUnit at(t, local.fps());

    // Bare pointers used after the lock is released; removal through the edit's queue keeps them
    // alive for this frame.
    std::vector<RenderEffect*> drawn;
    {
        std::lock_guard<std::mutex> lock(mMutex);
        for (ZKGenericEffectImpl* effect : mEffects) {
            RenderEffect* e = effect->internalEffect();
            if (!e) continue;
            if (e->isValid() && effect->visibleAtTime(t)) {
                drawn.push_back(e);
            } else {
                // Skipped effects give their GL objects back every frame.
                e->unprepare();
            }
        }
    }
    if (drawn.empty()) return;

    comp->prepareForFrame(at);
    GLFrameBufferManager* frameBuffers = comp->frameBufferManager();
    // Checked before the push, so no return can leave a destination on the stack.
    if (!frameBuffers || !comp->getDestination()) return;
    frameBuffers->pushDestination(comp->getDestination());
    comp->swapReadAndWrite(false);
    GLTexture input = mSourceTexture;
    // With two effects, the first reads the source picture and the swap turns its result into the
    // read texture, which the second then takes as input. Without the swap an effect would not see
    // the previous one's result.
    for (RenderEffect* e : drawn) {
        e->draw(input, at);
        comp->swapReadAndWrite(false);
        input = GLTexture(comp->readTexture(), false);
    }
    frameBuffers->popDestination(false);
    // The result leaves the composition, so later users of it cannot draw
    // over it.
    mTrack->swapEffectTempTexture();
    // input was reassigned after the last draw, so it names the final result.
    mOutputTexture = input;
}

void ZKGenericEffectManager::loadFromJson(const rapidjson::Value& record) {
    const rapidjson::Value* gens = Json::member(record, "gens");
    if (!gens || !gens->IsArray()) return;
    // Appending keeps the saved order and adds to whatever the list already holds. A record that
    // yields no effect is skipped and the rest still load.
    for (rapidjson::SizeType i = 0; i < gens->Size(); ++i) addGenericEffectFromJson((*gens)[i], -1);
}

void ZKGenericEffectManager::toJson(ZKJsonWriter& writer) {
    writer.StartObject();
    writer.Key("gens");
    writer.StartArray();
    std::vector<ZKGenericEffectImpl*> list;
    // Writing works on a snapshot, so the lock is not held while the effects serialise themselves.
    getGenericEffects(list);
    for (ZKGenericEffectImpl* effect : list) effect->toJson(writer);
    writer.EndArray();
    writer.EndObject();
}

} // namespace ZKEdit

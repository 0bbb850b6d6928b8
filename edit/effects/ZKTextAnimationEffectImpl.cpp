/*
 * Ties a text animation package to the time range of an effect on a text track. setResource opens
 * the package and puts a copy of its animator group in the pending slot; prepare makes that copy
 * current on the next frame. updateTimeLine writes the effect's start, length, loop and speed into
 * the group that getCurrentGroup returns, so it has to run after a change of resource or timing.
 * Records hold the package and not the group, which loading rebuilds through setResource.
 */
#include "edit/effects/ZKTextAnimationEffectImpl.h"
#include "edit/effects/ZKPackageResource.h"

#include "core/Json.h"
#include "core/Log.h"
#include "edit/ZKEditTextAnimatorGroup.h"
#include "edit/ZKTextAnimationPackage.h"
#include "edit/ZKVEResource.h"

namespace Json = ZKVideoEngine::Core::Json;
using ZKVideoEngine::Core::TextAnimatorGroup;

namespace ZKEdit {

ZKTextAnimationEffectImpl::ZKTextAnimationEffectImpl(ZKRenderTrackImpl* track)
    : ZKBaseEffectImpl(track, ZKVE_EFFECT_TEXT_ANIMATION) {}

ZKTextAnimationEffectImpl::ZKTextAnimationEffectImpl(ZKRenderTrackImpl* track, ZKTextAnimationEffectImpl* other)
    : ZKBaseEffectImpl(track, *other) {
    // The package is opened anew from the resource, so each effect owns its package and groups and
    // deletes them alone.
    ZKVEResource* theirs = other->resource();
    setResource(theirs ? ZKVEResource(*theirs) : ZKVEResource(), nullptr);
}

ZKTextAnimationEffectImpl::ZKTextAnimationEffectImpl(ZKRenderTrackImpl* track, const rapidjson::Value& record)
    : ZKBaseEffectImpl(track, ZKVE_EFFECT_TEXT_ANIMATION) {
    loadFromJson(record);
}

ZKTextAnimationEffectImpl::~ZKTextAnimationEffectImpl() {
    delete mPendingGroup;
    delete mCurrentGroup;
    delete mPackage;
}

ZKPackage* ZKTextAnimationEffectImpl::package() {
    std::lock_guard<std::mutex> lock(mMutex);
    return mPackage;
}

ZKVEResource* ZKTextAnimationEffectImpl::resource() {
    std::lock_guard<std::mutex> lock(mMutex);
    return mPackage ? const_cast<ZKVEResource*>(&mPackage->resource()) : nullptr;
}

bool ZKTextAnimationEffectImpl::setResource(const ZKVEResource& resource, ZKVE_ERROR_CODE* code) {
    auto* package = packageOfType<ZKTextAnimationPackage>(resource, ZKVE_RESOURCE_TEXT_ANIMATION, code);
    if (!package) return false;
    // Copied before the lock is taken, so that the mutex covers only the exchange of pointers.
    TextAnimatorGroup* group = package->animation() ? new TextAnimatorGroup(*package->animation()) : nullptr;
    ZKTextAnimationPackage* old = nullptr;
    TextAnimatorGroup* unused = nullptr;
    {
        std::lock_guard<std::mutex> lock(mMutex);
        old = mPackage;
        mPackage = package;
        unused = mPendingGroup;
        mPendingGroup = group;
        mPendingSet = true;
    }
    // The groups copied from it share its animators: nothing the provider
    // still reads goes with the old package.
    delete old;
    delete unused;
    // Runs after the lock is released: updateTimeLine takes mMutex again through getCurrentGroup,
    // and a std::mutex cannot be locked twice by one thread.
    updateTimeLine();
    setCode(code, ZKVE_ERROR_NONE);
    return true;
}

bool ZKTextAnimationEffectImpl::prepare() {
    std::lock_guard<std::mutex> lock(mMutex);
    if (!mPendingSet) return false;
    // A provider's animator list may still name the group deleted here, so the caller has to hand
    // over a new list in the same frame; ZKTextEffectInternal::prepareForFrame does so when this
    // returns true.
    delete mCurrentGroup;
    mCurrentGroup = mPendingGroup;
    mPendingGroup = nullptr;
    mPendingSet = false;
    return true;
}

TextAnimatorGroup* ZKTextAnimationEffectImpl::getCurrentGroup() {
    std::lock_guard<std::mutex> lock(mMutex);
    // Tests the flag and not the pointer: after a package without a group the answer is null, not
    // the group of the package before it.
    return mPendingSet ? mPendingGroup : mCurrentGroup;
}

void ZKTextAnimationEffectImpl::updateTimeLine() {
    ZKBaseEffectImpl::updateTimeLine();
    TextAnimatorGroup* group = getCurrentGroup();
    if (!group) return;
    const double start = rawStartTime();
    const double length = rawDuration();
    double packageSeconds = 0;
    {
        std::lock_guard<std::mutex> lock(mMutex);
        packageSeconds = mPackage ? mPackage->resourceData()->duration : 0;
    }
    group->setStartTime(start);
    group->setDuration(length);
    switch (extendType()) {
    case ZKVE_EFFECT_EXTEND_LOOP_WITH_SPEED:
        group->setLoop(true);
        group->setSpeed(speed());
        break;
    case ZKVE_EFFECT_EXTEND_LOOP:
        group->setLoop(true);
        group->setSpeed(1);
        break;
    case ZKVE_EFFECT_EXTEND_STRETCH:
        // A 2-second package plays at speed 0.5 over a 4-second range and at speed 2 over a
        // 1-second range.
        group->setLoop(false);
        // A range of no length has no speed that stretches the package over it.
        group->setSpeed(packageSeconds > 0 && length > 0 ? static_cast<float>(packageSeconds / length) : 1.0f);
        break;
    case ZKVE_EFFECT_EXTEND_UNCHANGED:
        group->setLoop(false);
        group->setSpeed(1);
        break;
    // An unknown extend type keeps the loop and speed the group already has; only its start and
    // duration are new.
    default:
        break;
    }
}

void ZKTextAnimationEffectImpl::toJson(ZKJsonWriter& writer) {
    writer.StartObject();
    ZKBaseEffectImpl::toJson(writer);
    writer.Key("t_anim");
    writer.StartObject();
    writer.Key("pack");
    {
        std::lock_guard<std::mutex> lock(mMutex);
        if (mPackage) {
            mPackage->toJson(writer);
        } else {
            // Reads back as no package, because loadFromJson accepts only an object here.
            writer.Null();
        }
    }
    writer.EndObject();
    writer.EndObject();
}

void ZKTextAnimationEffectImpl::loadFromJson(const rapidjson::Value& record) {
    // The base fields come first, so that the timing is in place when setResource times the new
    // group.
    ZKBaseEffectImpl::loadFromJson(record);
    const rapidjson::Value* anim = Json::member(record, "t_anim");
    const rapidjson::Value* pack = anim ? Json::member(*anim, "pack") : nullptr;
    if (!pack || !pack->IsObject()) return;
    ZKVEResource resource = ZKPackage::createResourceFromJson(*pack, nullptr);
    if (resource.isValid()) setResource(resource, nullptr);
}

} // namespace ZKEdit

/*
 * Plays a package's baked transform keys on a track, scaled to that track's width. Setting a
 * resource, also from a constructor or a JSON record, installs the package, reads its keys and
 * derives a second set in track units; playback blends only that second set and writes one pose
 * into the caller's transform. The derived keys depend on the track's width and have to be
 * generated again when it changes. The mutex is not recursive, so each step releases it before
 * calling the next one that locks.
 */
#include "edit/effects/ZKTrackAnimationEffectImpl.h"
#include "edit/effects/ZKPackageResource.h"

#include "core/Euler.h"
#include "core/Json.h"
#include "core/Log.h"
#include "core/Quaternion.h"
#include "edit/ZKRenderTrackImpl.h"
#include "edit/ZKTrackAnimationPackage.h"
#include "edit/ZKVEResource.h"
#include "engine/config/Config.h"
#include "engine/render/TransformManager.h"

#include <cmath>
#include <iterator>

using namespace ZKVideoEngine::Core;

namespace ZKEdit {

namespace {

constexpr double kKeySnap = 0.01;          // frames
constexpr float kSameRotation = 0.1f;      // degrees
constexpr float kRadiansToDegrees = 57.29578f;

// The pose goes to frame 0 whatever frame the key came from: the target carries the present pose,
// not a curve.
void copyKey(const TransformManager::TransformData& key, TransformManager* target) {
    target->setAlphaAtTime(key.alpha(), 0);
    target->setAnchorAtTime(key.anchor(), 0);
    target->setPositionAtTime(key.position(), 0);
    target->setScaleAtTime(key.scale(), 0);
    target->setRotationAtTime(key.rotation(), 0);
}

} // namespace

ZKTrackAnimationEffectImpl::ZKTrackAnimationEffectImpl(ZKRenderTrackImpl* track, const ZKVEResource& resource,
                                                       double duration)
    : ZKBaseEffectImpl(track, ZKVE_EFFECT_TRACK_ANIMATION),
      mPackageTransform(new TransformManager()),
      mRescaleTransform(new TransformManager()) {
    setDuration(duration);
    // A refused resource is not reported from here; the creator has to ask isValid().
    setResource(resource, nullptr);
}

ZKTrackAnimationEffectImpl::ZKTrackAnimationEffectImpl(ZKRenderTrackImpl* track, ZKTrackAnimationEffectImpl* other)
    : ZKBaseEffectImpl(track, *other),
      mPackageTransform(new TransformManager()),
      mRescaleTransform(new TransformManager()) {
    ZKVEResource* theirs = other->resource();
    // The package is built anew from the other's resource, not shared, because each effect deletes
    // its own. Its keys are rescaled for this track.
    setResource(theirs ? ZKVEResource(*theirs) : ZKVEResource(), nullptr);
}

ZKTrackAnimationEffectImpl::ZKTrackAnimationEffectImpl(ZKRenderTrackImpl* track, const rapidjson::Value& record)
    : ZKBaseEffectImpl(track, ZKVE_EFFECT_TRACK_ANIMATION),
      mPackageTransform(new TransformManager()),
      mRescaleTransform(new TransformManager()) {
    loadFromJson(record);
}

ZKTrackAnimationEffectImpl::~ZKTrackAnimationEffectImpl() {
    delete mPackageTransform;
    delete mRescaleTransform;
    delete mPackage;
}

ZKPackage* ZKTrackAnimationEffectImpl::package() {
    std::lock_guard<std::mutex> lock(mMutex);
    return mPackage;
}

// The pointer reaches into the package, so it lasts only until the next successful setResource or
// the effect's end; the lock does not cover the caller's use of it.
ZKVEResource* ZKTrackAnimationEffectImpl::resource() {
    std::lock_guard<std::mutex> lock(mMutex);
    return mPackage ? const_cast<ZKVEResource*>(&mPackage->resource()) : nullptr;
}

bool ZKTrackAnimationEffectImpl::setResource(const ZKVEResource& resource, ZKVE_ERROR_CODE* code) {
    // A refused resource returns before anything is touched, so a package already installed stays.
    auto* package = packageOfType<ZKTrackAnimationPackage>(resource, ZKVE_RESOURCE_TRACK_ANIMATION, code);
    if (!package) return false;
    ZKTrackAnimationPackage* old = nullptr;
    {
        std::lock_guard<std::mutex> lock(mMutex);
        old = mPackage;
        mPackage = package;
    }
    // After the swap no new reader can get the old package, so it is deleted outside the lock.
    // loadAnimationData locks the mutex itself and would deadlock if it were still held.
    delete old;
    loadAnimationData();
    setCode(code, ZKVE_ERROR_NONE);
    return true;
}

void ZKTrackAnimationEffectImpl::loadAnimationData() {
    std::string text;
    {
        std::lock_guard<std::mutex> lock(mMutex);
        if (!mPackage) return;
        text = mPackage->configContent();
    }
    rapidjson::Document doc;
    if (!Json::parse(text, doc) || !doc.IsObject()) {
        androidLogW("track animation config cannot be read");
        return;
    }
    const rapidjson::Value* motion = Json::member(doc, "transform");
    if (!motion || !motion->IsObject()) {
        androidLogW("track animation has no transform");
        return;
    }
    {
        std::lock_guard<std::mutex> lock(mMutex);
        mPackageTransform->clear();
        // The members may come in any order, so the index is kept aside until the loop ends;
        // without one, key 0 is package frame 0.
        int64_t index = 0;
        for (auto it = motion->MemberBegin(); it != motion->MemberEnd(); ++it) {
            const std::string key(it->name.GetString(), it->name.GetStringLength());
            if (key == "index") {
                Json::takeInt64(it->value, index);
            } else if (key == "value" && it->value.IsArray()) {
                mPackageTransform->load(it->value, nullptr);
            }
        }
        mFirstFrame = index;
    }
    generateRescaleTransform();
}

// Moves the origin to the package's centre and multiplies by track width over package width. With
// a package 1000 wide on a track 500 wide, k is 0.5 and position x 750 becomes 0.5 * (750 - 500) =
// 125. The old keys are cleared first, so an early return leaves none and processTransformData
// then writes nothing.
void ZKTrackAnimationEffectImpl::generateRescaleTransform() {
    std::lock_guard<std::mutex> lock(mMutex);
    mRescaleTransform->clear();
    if (!mPackage) return;
    const float w = static_cast<float>(mTrack->width(false));
    const ZKVEResource& resource = mPackage->resource();
    const float W = static_cast<float>(resource.width());
    const float H = static_cast<float>(resource.height());
    // A package of no width has no scale to the track; its motion would
    // come out infinite.
    if (!(W > 0)) {
        androidLogW("track animation package has no width");
        return;
    }
    const float Aw = static_cast<float>(mPackage->assetWidth());
    const float Ah = static_cast<float>(mPackage->assetHeight());
    // Anchors count from the asset's centre when it measures at least 1 by 1, else from the
    // package's. For an asset 200 wide and k 0.5, anchor x 150 becomes 0.5 * (150 - 100) = 25.
    const bool asset = Aw >= 1 && Ah >= 1;
    const float ox = asset ? -Aw / 2 : -W / 2;
    const float oy = asset ? -Ah / 2 : -H / 2;
    // One factor serves both axes, so the motion keeps its proportions whatever the track's
    // height. H only shifts the centre and is never a divisor, which is why W alone is checked.
    const float k = w / W;
    for (const auto& entry : mPackageTransform->transforms()) {
        const TransformManager::TransformData& key = *entry.second;
        TransformManager::TransformData* out = mRescaleTransform->createDataAtTime(static_cast<long>(entry.first));
        out->setAnchor(Vec3(k * (key.anchor().x + ox), k * (key.anchor().y + oy), 0));
        out->setPosition(Vec3(k * (key.position().x - W / 2), k * (key.position().y - H / 2), 0));
        out->setScale(Vec3(key.scale().x, key.scale().y, 1));
        out->setRotation(Vec3(0, 0, key.rotation().z));
        out->setAlpha(key.alpha());
    }
}

// Turns package time into a key frame and blends the keys on either side. At 30 fps with first
// frame 10, 0.55 s is package frame 16.5, so f is 6.5 and lies halfway between keys 6 and 7. Gaps
// are allowed: between keys 4 and 8 the same f gives u = 2.5 / 4 = 0.625.
void ZKTrackAnimationEffectImpl::processTransformData(double packageSeconds, TransformManager* target) {
    if (!target) return;
    std::lock_guard<std::mutex> lock(mMutex);
    const TransformManager::TransformMap& keys = mRescaleTransform->transforms();
    if (keys.empty() || !mPackage) return;
    const Config* config = mPackage->configObject();
    const double fps = config ? config->frameRate() : 0;
    const double f = packageSeconds * fps - static_cast<double>(mFirstFrame);
    const int64_t first = keys.begin()->first;
    const int64_t last = keys.rbegin()->first;
    // Before the first key (or no number at all) and past the last one the
    // ends hold; the comparisons keep the frame inside the 64-bit range.
    if (!(f > static_cast<double>(first))) {
        copyKey(*keys.begin()->second, target);
        return;
    }
    if (f > static_cast<double>(last)) {
        copyKey(*keys.rbegin()->second, target);
        return;
    }
    // Keys sit on whole frames, so the first one not below ceil(f) is also the first not below f.
    // std::prev further down needs a key before it, hence the test for begin.
    auto at = keys.lower_bound(static_cast<int64_t>(std::ceil(f)));
    if (at == keys.end()) at = std::prev(keys.end());
    if (at == keys.begin() || std::fabs(static_cast<double>(at->first) - f) <= kKeySnap) {
        copyKey(*at->second, target);
        return;
    }
    const auto before = std::prev(at);
    const TransformManager::TransformData& a = *before->second;
    const TransformManager::TransformData& b = *at->second;
    const float u = static_cast<float>((f - static_cast<double>(before->first)) /
                                       static_cast<double>(at->first - before->first));
    target->setAlphaAtTime(a.alpha() + (b.alpha() - a.alpha()) * u, 0);
    target->setAnchorAtTime(Vec3::lerp(a.anchor(), b.anchor(), u), 0);
    target->setPositionAtTime(Vec3::lerp(a.position(), b.position(), u), 0);
    target->setScaleAtTime(Vec3::lerp(a.scale(), b.scale(), u), 0);
    // A turn this small skips the quaternion blend and takes the later key's rotation as it
    // stands.
    if (std::fabs(b.rotation().z - a.rotation().z) <= kSameRotation) {
        target->setRotationAtTime(b.rotation(), 0);
        return;
    }
    Euler euler;
    euler.setWithQuaternion(Quaternion::lerp(a.quaternion(), b.quaternion(), u), 0);
    target->setRotationAtTime(Vec3(0, 0, euler.z * kRadiansToDegrees), 0);
}

void ZKTrackAnimationEffectImpl::toJson(ZKJsonWriter& writer) {
    writer.StartObject();
    ZKBaseEffectImpl::toJson(writer);
    writer.Key("t_anim");
    writer.StartObject();
    {
        // Holding the lock keeps the package alive while it is written, since setResource deletes
        // it only after a swap under the same lock.
        std::lock_guard<std::mutex> lock(mMutex);
        if (mPackage) {
            writer.Key("pack");
            mPackage->toJson(writer);
        }
    }
    writer.EndObject();
    writer.EndObject();
}

void ZKTrackAnimationEffectImpl::loadFromJson(const rapidjson::Value& record) {
    ZKBaseEffectImpl::loadFromJson(record);
    const rapidjson::Value* own = Json::member(record, "t_anim");
    const rapidjson::Value* pack = own && own->IsObject() ? Json::member(*own, "pack") : nullptr;
    // A record without a package still loads its base fields; the effect's package stays as it
    // was, which is none when the constructor calls this.
    if (!pack || !pack->IsObject()) return;
    ZKVEResource resource = ZKPackage::createResourceFromJson(*pack, nullptr);
    if (resource.isValid()) setResource(resource, nullptr);
}

} // namespace ZKEdit

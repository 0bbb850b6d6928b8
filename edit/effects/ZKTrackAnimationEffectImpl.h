#pragma once
// A track animation: a baked motion (one transform key per frame) from a
// track-animation package, re-expressed for the track's size and played
// over the effect's range on the track's animate layer.
//
// Lock: the effect's mutex guards the package pointer and the rescale
// transform. The manager's mutex, when held, is taken before it.

#include "edit/effects/ZKBaseEffectImpl.h"

#include <cstdint>
#include <mutex>

namespace ZKVideoEngine {
namespace Core {
class TransformManager;
}
} // namespace ZKVideoEngine

namespace ZKEdit {

class ZKTrackAnimationPackage;

class ZKTrackAnimationEffectImpl : public ZKVETrackAnimationEffect, public ZKBaseEffectImpl {
public:
    // A failed setResource leaves the effect without package (not valid).
    ZKTrackAnimationEffectImpl(ZKRenderTrackImpl* track, const ZKVEResource& resource, double duration);
    ZKTrackAnimationEffectImpl(ZKRenderTrackImpl* track, ZKTrackAnimationEffectImpl* other);
    ZKTrackAnimationEffectImpl(ZKRenderTrackImpl* track, const rapidjson::Value& record);
    ~ZKTrackAnimationEffectImpl() override;

    // −201 for an invalid resource, −202 for one that is not a track animation.
    bool setResource(const ZKVEResource& resource, ZKVE_ERROR_CODE* code) override;
    ZKVEResource* resource() override;
    ZKPackage* package() override;
    void loadFromJson(const rapidjson::Value& record) override;
    void toJson(ZKJsonWriter& writer) override;

    // The package's keys as read, frame n being relative frame n.
    ZKVideoEngine::Core::TransformManager* originalTransform() { return mPackageTransform; }
    // The same keys for the track's present size.
    ZKVideoEngine::Core::TransformManager* rescaleTransform() { return mRescaleTransform; }
    // The package frame of key 0 ("index").
    int64_t firstFrameIndex() const { return mFirstFrame; }

    // Reads the package's "transform", then rescales it.
    void loadAnimationData();
    void generateRescaleTransform();
    // Writes the motion at packageSeconds into target's key at frame 0.
    void processTransformData(double packageSeconds, ZKVideoEngine::Core::TransformManager* target);

private:
    ZKTrackAnimationPackage* mPackage = nullptr;
    std::mutex mMutex;
    ZKVideoEngine::Core::TransformManager* mPackageTransform;
    ZKVideoEngine::Core::TransformManager* mRescaleTransform;
    int64_t mFirstFrame = 0;
};

} // namespace ZKEdit

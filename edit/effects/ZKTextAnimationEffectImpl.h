#pragma once
// A text animation: a text animation package whose animator group animates
// the characters of a text track over the effect's range. The effect plays a
// copy of the package's group, re-timed to the effect after every change of
// its timing; a new package's group waits in a pending slot until the next
// frame's prepare() takes it over.
//
// Lock: the mutex guards the package and both groups. GL thread.

#include "edit/effects/ZKBaseEffectImpl.h"
#include "edit/effects/ZKVETextAnimationEffect.h"

#include <rapidjson/document.h>

#include <mutex>

namespace ZKVideoEngine {
namespace Core {
class TextAnimatorGroup;
}
} // namespace ZKVideoEngine

namespace ZKEdit {

class ZKTextAnimationPackage;

class ZKTextAnimationEffectImpl : public ZKVETextAnimationEffect, public ZKBaseEffectImpl {
public:
    explicit ZKTextAnimationEffectImpl(ZKRenderTrackImpl* track);
    // The other's timing and a copy of its resource.
    ZKTextAnimationEffectImpl(ZKRenderTrackImpl* track, ZKTextAnimationEffectImpl* other);
    // {"base": …, "t_anim": {"pack": …}}; a package that cannot be rebuilt
    // leaves the effect without one (not valid).
    ZKTextAnimationEffectImpl(ZKRenderTrackImpl* track, const rapidjson::Value& record);
    ~ZKTextAnimationEffectImpl() override;

    bool setResource(const ZKVEResource& resource, ZKVE_ERROR_CODE* code) override;
    ZKVEResource* resource() override;
    void updateTimeLine() override;
    ZKPackage* package() override;
    void loadFromJson(const rapidjson::Value& record) override;
    void toJson(ZKJsonWriter& writer) override;

    // GL thread, once a frame: true when a pending group became current.
    bool prepare();
    // The pending group when there is one, else the current one.
    ZKVideoEngine::Core::TextAnimatorGroup* getCurrentGroup();

private:
    std::mutex mMutex;
    ZKTextAnimationPackage* mPackage = nullptr;
    ZKVideoEngine::Core::TextAnimatorGroup* mCurrentGroup = nullptr;
    ZKVideoEngine::Core::TextAnimatorGroup* mPendingGroup = nullptr;
    // A package without a group still replaces the current group.
    bool mPendingSet = false;
};

} // namespace ZKEdit

#pragma once
// An animation: a template package whose composition shows the track's own
// picture in place of its placeholder asset, drawn instead of the track's
// plain picture while it is in range. The package and its render change as
// for every package effect (ZKPackageEffect.h). The effect's layer lives in
// the animation manager's composition.
//
// Lock: the render mutex also guards the relayout's composition; the
// composition the layer lives in is the GL thread's.

#include "edit/ZKAnimationPackage.h"
#include "edit/effects/ZKPackageEffect.h"
#include "engine/gl/GLTexture.h"
#include "engine/render/RenderComp.h"

#include <string>

namespace ZKEdit {

class ZKAnimationEffectImpl;

// The animation's main composition: plays the package by the effect's extend type.
class ZKAnimationEffectComp : public ZKVideoEngine::Core::RenderComp {
public:
    ZKAnimationEffectComp(ZKAnimationEffectImpl* owner, ZKVideoEngine::Core::RenderComp* parent,
                          const std::string& name)
        : RenderComp(parent, name), mOwner(owner) {}
    ~ZKAnimationEffectComp() override = default;
    bool setCurrentCompTime(const ZKVideoEngine::Core::TimeUnit& time) override;

private:
    ZKAnimationEffectImpl* mOwner;
};

class ZKAnimationEffectImpl : public ZKVEAnimationEffect, public ZKPackageEffect<ZKAnimationPackage> {
public:
    // comp is the manager's composition, in which the effect's layer lives.
    ZKAnimationEffectImpl(ZKRenderTrackImpl* track, ZKVideoEngine::Core::RenderComp* comp);
    ZKAnimationEffectImpl(ZKRenderTrackImpl* track, ZKVideoEngine::Core::RenderComp* comp,
                          ZKAnimationEffectImpl* other);
    ZKAnimationEffectImpl(ZKRenderTrackImpl* track, ZKVideoEngine::Core::RenderComp* comp,
                          const rapidjson::Value& record);
    ~ZKAnimationEffectImpl() override;

    // −201 for an invalid resource, −202 for one that is not an animation.
    bool setResource(const ZKVEResource& resource, ZKVE_ERROR_CODE* code) override;
    ZKVEResource* resource() override { return packageResource(); }

    void loadFromJson(const rapidjson::Value& record) override;
    void toJson(ZKJsonWriter& writer) override;

    // The track's picture of the frame, handed in before prepare().
    void setSourceTexture(ZKVideoEngine::Core::GLTexture texture) { mSourceTexture = texture; }
    // GL thread, once a frame: takes a pending render over, feeds the picture.
    void prepare();
    // The main composition of the pending render, else of the current one.
    ZKVideoEngine::Core::RenderComp* getCurrentRender();
    // The render's picture source: the texture source in the placeholder's place.
    ZKVideoEngine::Core::AVSource* pictureSource();
    // The track's size changed: at the next prepare() the layer moves into
    // comp, the manager's new composition, and is laid out again.
    void markTrackContentChanged(ZKVideoEngine::Core::RenderComp* comp);
    // The manager's composition lets go of the layer (the effect leaves the
    // list, or the composition goes away before the effect).
    void leaveAnimationComp();
    // The manager's composition the layer lives in, or is to move into.
    ZKVideoEngine::Core::RenderComp* animationComp();

private:
    ZKPackageRender* createRender(ZKAnimationPackage* package) override;
    void replacePlaceholder(ZKPackageRender* render, const std::string& placeholder);
    // Into the manager's composition, the relayout's when one was asked for.
    void placeRender(ZKPackageRender* render) override;
    void deleteRender(ZKPackageRender* render) override;
    // The manager draws only the animation it chose for the frame; the
    // animation does not test its own range.
    bool addsSourceTimesAt(double) override { return true; }

    ZKVideoEngine::Core::GLTexture mSourceTexture;
    ZKVideoEngine::Core::RenderComp* mAnimationComp;
    // The composition a relayout moves the layer into (under the render mutex).
    ZKVideoEngine::Core::RenderComp* mRelayoutComp = nullptr;
};

} // namespace ZKEdit

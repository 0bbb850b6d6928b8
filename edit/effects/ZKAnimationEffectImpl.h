#pragma once
// An animation: a template package whose composition shows the track's own
// picture in place of its placeholder asset, drawn instead of the track's
// plain picture while it is in range. Taking a package builds its render at
// once on the caller's thread into a pending slot; the next frame's
// prepare() makes it current and deletes what it replaces. The effect's
// layer lives in the animation manager's composition.
//
// Lock: the render mutex guards the package, the pending render and the
// relayout request; the current render and the composition it lives in are
// the GL thread's alone.

#include "edit/effects/ZKBaseEffectImpl.h"
#include "edit/effects/ZKPackageRender.h"
#include "engine/gl/GLTexture.h"
#include "engine/render/RenderComp.h"

#include <map>
#include <mutex>
#include <string>
#include <vector>

namespace ZKVideoEngine {
namespace Core {
class RenderLayer;
class RenderManager;
}
} // namespace ZKVideoEngine

namespace ZKEdit {

class ZKAnimationEffectImpl;
class ZKAnimationPackage;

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

class ZKAnimationEffectImpl : public ZKVEAnimationEffect, public ZKBaseEffectImpl {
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
    ZKVEResource* resource() override;

    ZKPackage* package() override;
    void loadFromJson(const rapidjson::Value& record) override;
    void toJson(ZKJsonWriter& writer) override;

    // The track's picture of the frame, handed in before prepare().
    void setSourceTexture(ZKVideoEngine::Core::GLTexture texture) { mSourceTexture = texture; }
    // GL thread, once a frame: takes a pending render over, feeds the picture.
    void prepare();
    void unprepare();
    // The current render's layer (taken over in prepare()), else null.
    ZKVideoEngine::Core::RenderLayer* getRenderLayer();
    ZKVideoEngine::Core::RenderComp* getCurrentRender();
    // The render's picture source: the texture source in the placeholder's place.
    ZKVideoEngine::Core::AVSource* pictureSource();
    // t in content seconds; the caller has chosen this animation for the frame.
    void generateSourceTime(double t, std::map<std::string, std::vector<double>>& times);
    // The track's size changed: at the next prepare() the layer moves into
    // comp, the manager's new composition, and is laid out again.
    void markTrackContentChanged(ZKVideoEngine::Core::RenderComp* comp);
    // The manager's composition lets go of the layer (the effect leaves the
    // list, or the composition goes away before the effect).
    void leaveAnimationComp();
    // The manager's composition the layer lives in, or is to move into.
    ZKVideoEngine::Core::RenderComp* animationComp();

private:
    ZKPackageRender* createRender(ZKAnimationPackage* package);
    void replacePlaceholder(ZKPackageRender* render, const std::string& placeholder);
    // Puts the render's layer into comp, laid out for the track's present size.
    void placeRender(ZKPackageRender* render, ZKVideoEngine::Core::RenderComp* comp);
    void deleteRender(ZKPackageRender* render);
    // On the edit's GL-thread task queue.
    void deleteRenderLater(ZKPackageRender* render);

    // The edit's renderer outlives the track, and a removed animation may be
    // deleted after its track.
    ZKVideoEngine::Core::RenderManager* mRenderer;
    std::mutex mRenderMutex;
    ZKPackageRenderHolder<ZKPackageRender> mRenders;
    ZKVideoEngine::Core::GLTexture mSourceTexture;
    ZKAnimationPackage* mPackage = nullptr;
    ZKVideoEngine::Core::RenderComp* mAnimationComp;
    // A relayout asked for and the composition it moves the layer into.
    bool mRelayout = false;
    ZKVideoEngine::Core::RenderComp* mRelayoutComp = nullptr;
};

} // namespace ZKEdit

#pragma once
// A filter: a template package laid over a visual track's picture at an
// opacity. Taking a package builds its render at once on the caller's
// thread into a pending slot; the next frame's prepare() makes it current
// and deletes what it replaces.
//
// Lock: the render mutex guards the package, the pending render and the
// changed and relayout flags; the current render is the GL thread's alone.

#include "edit/effects/ZKBaseEffectImpl.h"
#include "edit/effects/ZKPackageRender.h"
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

class ZKFilterEffectImpl;
class ZKFilterPackage;

// The filter's main composition: plays the package by the effect's extend type.
class ZKFilterEffectComp : public ZKVideoEngine::Core::RenderComp {
public:
    ZKFilterEffectComp(ZKFilterEffectImpl* owner, ZKVideoEngine::Core::RenderComp* parent, const std::string& name)
        : RenderComp(parent, name), mOwner(owner) {}
    ~ZKFilterEffectComp() override = default;
    bool setCurrentCompTime(const ZKVideoEngine::Core::TimeUnit& time) override;

private:
    ZKFilterEffectImpl* mOwner;
};

class ZKFilterEffectImpl : public ZKVEFilterEffect, public ZKBaseEffectImpl {
public:
    explicit ZKFilterEffectImpl(ZKRenderTrackImpl* track);
    ZKFilterEffectImpl(ZKRenderTrackImpl* track, ZKFilterEffectImpl* other);
    ZKFilterEffectImpl(ZKRenderTrackImpl* track, const rapidjson::Value& record);
    ~ZKFilterEffectImpl() override;

    float getAlpha() const override { return mAlpha; }
    void setAlpha(float alpha) override;
    // −201 for an invalid resource, −202 for one that is not a filter.
    bool setResource(const ZKVEResource& resource, ZKVE_ERROR_CODE* code) override;
    ZKVEResource* resource() override;

    ZKPackage* package() override;
    bool visibleAtTime(const double& t) override;
    void loadFromJson(const rapidjson::Value& record) override;
    void toJson(ZKJsonWriter& writer) override;

    // GL thread, once a frame: takes a pending render over, applies the alpha.
    void prepare();
    void unprepare();
    // The current render's layer (taken over in prepare()), else null.
    ZKVideoEngine::Core::RenderLayer* getRenderLayer();
    ZKVideoEngine::Core::RenderComp* getCurrentRender();
    void generateSourceTime(double t, std::map<std::string, std::vector<double>>& times);
    // Lays the filter out again for the track's present size, at the next prepare().
    void markTrackContentChanged();

private:
    ZKPackageRender* createRender(ZKFilterPackage* package);
    // Puts the render's layer into the track's effect composition, laid out
    // for the track's present size.
    void placeRender(ZKPackageRender* render);
    void deleteRender(ZKPackageRender* render);
    // On the edit's GL-thread task queue.
    void deleteRenderLater(ZKPackageRender* render);

    // The edit's renderer outlives the track, and a removed filter may be
    // deleted after its track.
    ZKVideoEngine::Core::RenderManager* mRenderer;
    std::mutex mRenderMutex;
    // The track's size changed: prepare() lays the current render out again.
    bool mRelayout = false;
    float mAlpha = 1;
    ZKPackageRenderHolder<ZKPackageRender> mRenders;
    ZKFilterPackage* mPackage = nullptr;
};

} // namespace ZKEdit

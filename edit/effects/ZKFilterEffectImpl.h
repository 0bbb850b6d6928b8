#pragma once
// A filter: a template package laid over a visual track's picture at an
// opacity. The package and its render change as for every package effect
// (ZKPackageEffect.h).

#include "edit/ZKFilterPackage.h"
#include "edit/effects/ZKPackageEffect.h"
#include "engine/render/RenderComp.h"

#include <string>

namespace ZKEdit {

class ZKFilterEffectImpl;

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

class ZKFilterEffectImpl : public ZKVEFilterEffect, public ZKPackageEffect<ZKFilterPackage> {
public:
    explicit ZKFilterEffectImpl(ZKRenderTrackImpl* track);
    ZKFilterEffectImpl(ZKRenderTrackImpl* track, ZKFilterEffectImpl* other);
    ZKFilterEffectImpl(ZKRenderTrackImpl* track, const rapidjson::Value& record);
    ~ZKFilterEffectImpl() override;

    float getAlpha() const override { return mAlpha; }
    void setAlpha(float alpha) override;
    // −201 for an invalid resource, −202 for one that is not a filter.
    bool setResource(const ZKVEResource& resource, ZKVE_ERROR_CODE* code) override;
    ZKVEResource* resource() override { return packageResource(); }

    bool visibleAtTime(const double& t) override;
    void loadFromJson(const rapidjson::Value& record) override;
    void toJson(ZKJsonWriter& writer) override;

    // GL thread, once a frame: takes a pending render over, applies the alpha.
    void prepare();

private:
    ZKPackageRender* createRender(ZKFilterPackage* package) override;
    // Into the track's effect composition.
    void placeRender(ZKPackageRender* render) override;

    float mAlpha = 1;
};

} // namespace ZKEdit

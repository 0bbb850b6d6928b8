#pragma once
// A video effect: a template package drawn in place of a visual track's
// whole picture, which it receives through its placeholder asset. The
// package and its render change as for every package effect
// (ZKPackageEffect.h). The package may set the extend type and how its frame
// is fitted to a track of another shape (size adapt mode 1).

#include "core/Vec3.h"
#include "edit/ZKVideoEffectPackage.h"
#include "edit/effects/ZKPackageEffect.h"
#include "engine/gl/GLTexture.h"
#include "engine/render/RenderComp.h"

#include <string>

namespace ZKEdit {

class ZKVideoEffectImpl;

// The video effect's main composition: plays the package by the effect's
// extend type.
class ZKVideoEffectComp : public ZKVideoEngine::Core::RenderComp {
public:
    ZKVideoEffectComp(ZKVideoEffectImpl* owner, ZKVideoEngine::Core::RenderComp* parent, const std::string& name)
        : RenderComp(parent, name), mOwner(owner) {}
    ~ZKVideoEffectComp() override = default;
    bool setCurrentCompTime(const ZKVideoEngine::Core::TimeUnit& time) override;

private:
    ZKVideoEffectImpl* mOwner;
};

class ZKVideoEffectImpl : public ZKVEVideoEffect, public ZKPackageEffect<ZKVideoEffectPackage> {
public:
    explicit ZKVideoEffectImpl(ZKRenderTrackImpl* track);
    ZKVideoEffectImpl(ZKRenderTrackImpl* track, ZKVideoEffectImpl* other);
    ZKVideoEffectImpl(ZKRenderTrackImpl* track, const rapidjson::Value& record);
    ~ZKVideoEffectImpl() override;

    // −201 for an invalid resource, −202 for one that is not a video effect.
    bool setResource(const ZKVEResource& resource, ZKVE_ERROR_CODE* code) override;
    ZKVEResource* resource() override { return packageResource(); }
    int sizeAdaptMode() const { return mSizeAdapt; }
    // The picture of the frame, handed in before prepare().
    void setSourceTexture(ZKVideoEngine::Core::GLTexture texture) { mSourceTexture = texture; }

    void loadFromJson(const rapidjson::Value& record) override;
    void toJson(ZKJsonWriter& writer) override;

    // GL thread, once a frame: takes a pending render over, feeds the picture.
    void prepare();

private:
    ZKPackageRender* createRender(ZKVideoEffectPackage* package) override;
    ZKVideoEngine::Core::Vec3 layerScale(float W, float H, float w, float h) const;
    void replacePlaceholder(ZKPackageRender* render);
    // Into the track's effect composition, by the size adapt mode.
    void placeRender(ZKPackageRender* render) override;

    int mSizeAdapt = 0;
    std::string mPlaceholderId;
    ZKVideoEngine::Core::GLTexture mSourceTexture;
};

} // namespace ZKEdit

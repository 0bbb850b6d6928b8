#pragma once
// A video effect: a template package drawn in place of a visual track's
// whole picture, which it receives through its placeholder asset. Taking a
// package builds its render at once on the caller's thread into a pending
// slot; the next frame's prepare() makes it current and deletes what it
// replaces. The package may set the extend type and how its frame is fitted
// to a track of another shape (size adapt mode 1).
//
// Lock: the render mutex guards the package, the pending render and the
// changed and relayout flags; the current render is the GL thread's alone.

#include "edit/effects/ZKBaseEffectImpl.h"
#include "edit/effects/ZKPackageRender.h"
#include "core/Vec3.h"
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

class ZKVideoEffectImpl;
class ZKVideoEffectPackage;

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

class ZKVideoEffectImpl : public ZKVEVideoEffect, public ZKBaseEffectImpl {
public:
    explicit ZKVideoEffectImpl(ZKRenderTrackImpl* track);
    ZKVideoEffectImpl(ZKRenderTrackImpl* track, ZKVideoEffectImpl* other);
    ZKVideoEffectImpl(ZKRenderTrackImpl* track, const rapidjson::Value& record);
    ~ZKVideoEffectImpl() override;

    // −201 for an invalid resource, −202 for one that is not a video effect.
    bool setResource(const ZKVEResource& resource, ZKVE_ERROR_CODE* code) override;
    ZKVEResource* resource() override;
    int sizeAdaptMode() const { return mSizeAdapt; }
    // The picture of the frame, handed in before prepare().
    void setSourceTexture(ZKVideoEngine::Core::GLTexture texture) { mSourceTexture = texture; }

    ZKPackage* package() override;
    void loadFromJson(const rapidjson::Value& record) override;
    void toJson(ZKJsonWriter& writer) override;

    // GL thread, once a frame: takes a pending render over, feeds the picture.
    void prepare();
    void unprepare();
    // The current render's layer (taken over in prepare()), else null.
    ZKVideoEngine::Core::RenderLayer* getRenderLayer();
    ZKVideoEngine::Core::RenderComp* getCurrentRender();
    void generateSourceTime(double t, std::map<std::string, std::vector<double>>& times);
    // Lays the effect out again for the track's present size, at the next prepare().
    void markTrackContentChanged();

private:
    ZKPackageRender* createRender(ZKVideoEffectPackage* package);
    ZKVideoEngine::Core::Vec3 layerScale(float W, float H, float w, float h) const;
    void replacePlaceholder(ZKPackageRender* render);
    // Puts the render's layer into the track's effect composition, laid out
    // for the track's present size.
    void placeRender(ZKPackageRender* render);
    void deleteRender(ZKPackageRender* render);
    // On the edit's GL-thread task queue.
    void deleteRenderLater(ZKPackageRender* render);

    // The edit's renderer outlives the track, and a removed effect may be
    // deleted after its track.
    ZKVideoEngine::Core::RenderManager* mRenderer;
    std::mutex mRenderMutex;
    // The track's size changed: prepare() lays the current render out again.
    bool mRelayout = false;
    int mSizeAdapt = 0;
    std::string mPlaceholderId;
    ZKVideoEngine::Core::GLTexture mSourceTexture;
    ZKPackageRenderHolder<ZKPackageRender> mRenders;
    ZKVideoEffectPackage* mPackage = nullptr;
};

} // namespace ZKEdit

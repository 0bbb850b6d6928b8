#pragma once
// What the package-backed track effects (filters, video effects, animations)
// share: taking a package, whose render is built at once on the caller's
// thread into a pending slot and taken over by the next frame's prepare();
// the deletion of renders the GL thread may still draw; and the accessors
// of the current render. A kind supplies how its render is built, placed
// into its composition and deleted.
//
// Lock: the render mutex guards the package, the pending render and the
// relayout flag; the current render is the GL thread's alone.

#include "edit/ZKEditManagerInternal.h"
#include "edit/ZKPackage.h"
#include "edit/ZKRenderTrackImpl.h"
#include "edit/effects/ZKBaseEffectImpl.h"
#include "edit/effects/ZKPackageRender.h"
#include "edit/effects/ZKPackageResource.h"
#include "engine/gl/GLTexture.h"
#include "engine/render/RenderAVLayer.h"
#include "engine/render/RenderComp.h"
#include "engine/render/RenderManager.h"
#include "media/AVSource.h"

#include <map>
#include <mutex>
#include <string>
#include <vector>

namespace ZKEdit {

template <class Package>
class ZKPackageEffect : public ZKBaseEffectImpl {
public:
    ZKPackage* package() override {
        std::lock_guard<std::mutex> lock(mRenderMutex);
        return mPackage;
    }

    void unprepare() {
        if (mRenders.current && mRenders.current->layer) mRenders.current->layer->unprepare();
    }
    // The current render's layer (taken over in prepare()), else null. A
    // pending render is not handed out: a later package may replace it
    // while the frame still draws it.
    ZKVideoEngine::Core::RenderLayer* getRenderLayer() {
        std::lock_guard<std::mutex> lock(mRenderMutex);
        return mRenders.current ? mRenders.current->layer : nullptr;
    }
    ZKVideoEngine::Core::RenderComp* getCurrentRender() {
        std::lock_guard<std::mutex> lock(mRenderMutex);
        return mRenders.current ? mRenders.current->mainComp : nullptr;
    }
    // t in content seconds: the source times of the newest render's
    // composition, when the kind draws it at t.
    void generateSourceTime(double t, std::map<std::string, std::vector<double>>& times) {
        ZKVideoEngine::Core::RenderComp* parent = mTrack->shownComp();
        const double fps = parent ? parent->frameRate() : 30.0;
        std::lock_guard<std::mutex> lock(mRenderMutex);
        if (!addsSourceTimesAt(t)) return;
        ZKPackageRender* render = mRenders.latest();
        if (!render || !render->layer) return;
        render->layer->setLayerStartTime(ZKVideoEngine::Core::TimeUnit(rawStartTime(), fps));
        render->layer->setLayerInPoint(ZKVideoEngine::Core::TimeUnit(rawStartTime(), fps));
        render->layer->setLayerDuration(ZKVideoEngine::Core::TimeUnit(rawDuration(), fps));
        render->layer->generateSourceTime(ZKVideoEngine::Core::TimeUnit(t, fps), times);
    }
    // Lays the effect out again for the track's present size, at the next
    // prepare(): the current render's layer is the frame's.
    void markTrackContentChanged() {
        std::lock_guard<std::mutex> lock(mRenderMutex);
        mRelayout = true;
    }

protected:
    ZKPackageEffect(ZKRenderTrackImpl* track, ZKVEEffectType type)
        : ZKBaseEffectImpl(track, type), mRenderer(track->renderer()) {}
    ZKPackageEffect(ZKRenderTrackImpl* track, const ZKBaseEffectImpl& other)
        : ZKBaseEffectImpl(track, other), mRenderer(track->renderer()) {}

    // Null when the template cannot be built (logged by the kind's line).
    virtual ZKPackageRender* createRender(Package* package) = 0;
    // GL thread, under the render mutex: the render's layer goes into the
    // kind's composition, laid out for the track's present size.
    virtual void placeRender(ZKPackageRender* render) = 0;
    virtual void deleteRender(ZKPackageRender* render) { deletePackageRender(render, mRenderer); }
    // Under the render mutex.
    virtual bool addsSourceTimesAt(double t) { return mPackage && duration() > 0 && visibleAtTime(t); }

    // The package of type that resource names becomes the effect's; its
    // render waits for the next frame. A package whose template fails still
    // installs, so the project keeps its reference.
    bool installPackage(const ZKVEResource& resource, ZKVEResourceType type, ZKVE_ERROR_CODE* code) {
        auto* package = packageOfType<Package>(resource, type, code);
        if (!package) return false;
        // Built outside the lock.
        ZKPackageRender* render = createRender(package);
        ZKPackageRender* unused = nullptr;
        Package* old = nullptr;
        {
            std::lock_guard<std::mutex> lock(mRenderMutex);
            old = mPackage;
            mPackage = package;
            unused = mRenders.offer(render);
        }
        // The GL thread may have seen it already; it goes after the frame in flight.
        deleteRenderLater(unused);
        delete old;
        updateTimeLine();
        setCode(code, ZKVE_ERROR_NONE);
        return true;
    }
    ZKVEResource* packageResource() {
        std::lock_guard<std::mutex> lock(mRenderMutex);
        return mPackage ? const_cast<ZKVEResource*>(&mPackage->resource()) : nullptr;
    }
    // GL thread, the first step of prepare(): a pending render becomes
    // current, placed into its composition, as the current one is after a
    // relayout. Returns the render replaced, for the caller to delete.
    ZKPackageRender* takeOverRender() {
        std::lock_guard<std::mutex> lock(mRenderMutex);
        bool took = false;
        ZKPackageRender* replaced = mRenders.takeOver(mPackage != nullptr, &took);
        if (took || mRelayout) placeRender(mRenders.current);
        mRelayout = false;
        return replaced;
    }
    // On the edit's GL-thread task queue; a render there was never put into
    // the kind's composition.
    void deleteRenderLater(ZKPackageRender* render) {
        if (!render) return;
        ZKEditManagerInternal* edit = mTrack->editManager();
        ZKVideoEngine::Core::RenderManager* renderer = mRenderer;
        if (edit) {
            edit->addContextSafeTask([render, renderer]() { deletePackageRender(render, renderer); });
        } else {
            deleteRender(render);
        }
    }
    // GL thread, after the take-over: the current render's picture source
    // shows texture at the next draw.
    void feedPicture(ZKVideoEngine::Core::GLTexture texture) {
        if (!mRenders.current || !mRenders.current->pictureSource) return;
        mRenders.current->pictureSource->setMainTexture(texture);
        // The comp source skips a frame it has drawn already; the picture changed.
        if (mRenders.current->mainComp) mRenders.current->mainComp->markContentDirty(true);
    }
    // The record's "pack" member: "pack" and the package's record, when
    // there is a package.
    void writePackage(ZKJsonWriter& writer) {
        std::lock_guard<std::mutex> lock(mRenderMutex);
        if (!mPackage) return;
        writer.Key("pack");
        mPackage->toJson(writer);
    }
    // A stored package record is taken when its resource can be made; a
    // refusal leaves the effect without package (a folder that is gone
    // comes back as a texture resource, which is refused).
    void readPackage(const rapidjson::Value* pack, ZKVEResourceType type) {
        if (!pack || !pack->IsObject()) return;
        ZKVEResource resource = ZKPackage::createResourceFromJson(*pack, nullptr);
        if (resource.isValid()) installPackage(resource, type, nullptr);
    }
    // For the kind's destructor (which may delete through its own deleteRender).
    void releaseRenders() {
        deleteRender(mRenders.current);
        deleteRender(mRenders.pending);
        mRenders.current = nullptr;
        mRenders.pending = nullptr;
        delete mPackage;
        mPackage = nullptr;
    }

    // The edit's renderer outlives the track, and a removed effect may be
    // deleted after its track.
    ZKVideoEngine::Core::RenderManager* mRenderer;
    std::mutex mRenderMutex;
    // The track's size changed: prepare() lays the current render out again.
    bool mRelayout = false;
    ZKPackageRenderHolder<ZKPackageRender> mRenders;
    Package* mPackage = nullptr;
};

} // namespace ZKEdit

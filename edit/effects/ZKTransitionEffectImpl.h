#pragma once
// The transition of a media track into the next media track of its group:
// over the last seconds of the outgoing track a transition package plays,
// its two placeholder assets showing the two tracks' pictures. The composite
// decides when it is due and hands it both pictures and its composition.
//
// Lock: one mutex over the package and the pending render; the current
// render and its layer are the GL thread's alone.

#include "edit/ZKCompositeTransition.h"
#include "edit/effects/ZKBaseEffectImpl.h"
#include "edit/effects/ZKPackageRender.h"
#include "engine/gl/GLTexture.h"

#include <map>
#include <mutex>
#include <string>
#include <vector>

namespace ZKVideoEngine {
namespace Core {
class AVSource;
class RenderAVLayer;
class RenderComp;
class RenderManager;
class TimeUnit;
} // namespace Core
} // namespace ZKVideoEngine

namespace ZKEdit {

class ZKTransitionPackage;

class ZKTransitionEffectImpl : public ZKBaseEffectImpl, public ZKCompositeTransition {
public:
    // The layer and its composition source are made at the first draw.
    struct RenderData : ZKPackageRender {
        ZKVideoEngine::Core::AVSource* firstSource = nullptr;
        ZKVideoEngine::Core::AVSource* secondSource = nullptr;
        int mainWidth = 0;
        int mainHeight = 0;
    };

    explicit ZKTransitionEffectImpl(ZKRenderTrackImpl* track);
    ZKTransitionEffectImpl(ZKRenderTrackImpl* track, ZKTransitionEffectImpl* other);
    ZKTransitionEffectImpl(ZKRenderTrackImpl* track, const rapidjson::Value& record);
    ~ZKTransitionEffectImpl() override;

    std::string uuid() override { return ZKBaseEffectImpl::uuid(); }
    // −201 for an invalid resource, −202 for one that is not a transition.
    bool setResource(const ZKVEResource& resource, ZKVE_ERROR_CODE* code);
    ZKVEResource* resource();
    // Drops the package; the length becomes 0.
    void removeResource();
    ZKPackage* package() override;

    void prepare();
    void draw(const ZKVideoEngine::Core::TimeUnit& time, ZKVideoEngine::Core::RenderComp* comp);
    void unprepare();
    void generateSourceTime(const ZKVideoEngine::Core::TimeUnit& time,
                            std::map<std::string, std::vector<double>>& times);
    ZKVideoEngine::Core::RenderComp* getCurrentRender();

    void loadFromJson(const rapidjson::Value& record) override;
    void toJson(ZKJsonWriter& writer) override;

    // ---- ZKCompositeTransition ----
    // 0 while no render can be drawn.
    double transitionDuration() override;
    void setFirstTexture(const ZKVideoEngine::Core::GLTexture& texture) override { mFirstTexture = texture; }
    void setSecondTexture(const ZKVideoEngine::Core::GLTexture& texture) override { mSecondTexture = texture; }
    void drawTransition(ZKVideoEngine::Core::RenderComp* comp, const ZKVideoEngine::Core::TimeUnit& time) override {
        draw(time, comp);
    }

private:
    RenderData* createRender(ZKTransitionPackage* package);
    void deleteRender(RenderData* render);
    // On the edit's GL-thread task queue.
    void deleteRenderLater(RenderData* render);
    static void freeRender(ZKVideoEngine::Core::RenderManager* renderer, RenderData* render);
    // The main composition's local time at t seconds; false when the
    // transition has no length to place it in.
    bool localTime(double t, double duration, double compDuration, double& local) const;

    ZKVideoEngine::Core::RenderManager* mRenderer;
    std::mutex mMutex;
    ZKPackageRenderHolder<RenderData> mRenders;
    ZKVideoEngine::Core::GLTexture mFirstTexture;
    ZKVideoEngine::Core::GLTexture mSecondTexture;
    ZKTransitionPackage* mPackage = nullptr;
};

} // namespace ZKEdit

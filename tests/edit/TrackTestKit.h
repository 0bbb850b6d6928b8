#pragma once
// What the track tests share: an edit whose tracks are put straight into
// its root composition and drawn by the composition's own drawing, a plain
// visual track of any type and speed, and a stand-in effect list that
// records what the chain hands it.

#include "edit/VeEditRender.h"
#include "edit/ZKEditManagerInternal.h"
#include "edit/ZKRenderTrackImpl.h"
#include "edit/ZKVEEditManager.h"
#include "edit/effects/ZKTrackEffectManager.h"
#include "edit/effects/ZKVETrackEffect.h"
#include "engine/render/RenderManager.h"
#include "engine/render/RenderPass.h"
#include "support/GLTestEnv.h"

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace tracktest {

using namespace ZKEdit;
using ZKVideoEngine::Core::GLTexture;
using ZKVideoEngine::Core::TimeUnit;

// A visual track with no content of its own: its size is set by the test.
class PlainTrack : public ZKRenderTrackImpl {
public:
    PlainTrack(ZKCompositeImpl* comp, ZKVETrackType type = ZKVE_TRACK_STICKER, double speed = 1.0)
        : ZKRenderTrackImpl(comp, type), mSpeed(speed) {}
    PlainTrack(ZKCompositeImpl* comp, PlainTrack* other) : ZKRenderTrackImpl(comp, other), mSpeed(other->mSpeed) {}
    double averageSpeed() override { return mSpeed; }
    ZKVideoEngine::Core::AVSource* layerOriginSource() override { return nullptr; }
    ZKRenderTrackImpl* clone() override { return new PlainTrack(mComposite, this); }
    bool isValid() override { return true; }
    double trackSourceDuration() override { return 0; }
    void setSize(int w, int h) {
        setWidth(w);
        setHeight(h);
        publishTrackSize();
    }

private:
    double mSpeed;
};

// Every stand-in call is written here, as "<stage>:<texture id>".
inline std::vector<std::string>& chainLog() {
    static std::vector<std::string> log;
    return log;
}

class StandInEffect : public ZKVEFilterEffect,
                      public ZKVEGenericEffect,
                      public ZKVEVideoEffect,
                      public ZKVEAnimationEffect,
                      public ZKVETrackAnimationEffect {
public:
    explicit StandInEffect(std::string id) : mId(std::move(id)) {}
    std::string uuid() override { return mId; }

private:
    std::string mId;
};

// What the stand-in list of each kind does; set by the test.
struct StandInSetup {
    GLTexture output;          // a picture stage's result (0: passes its input on)
    bool animate = false;      // the animation stage takes the layer over
    std::string compSource;    // and shows this composition source
    int cleared = 0;           // clearLayer calls
};

inline StandInSetup* setups() {
    static StandInSetup s[kTrackEffectKinds];
    return s;
}

inline const char* stageName(ZKTrackEffectKind kind) {
    static const char* const kNames[] = {"generic", "filter", "video", "animation", "trackanim"};
    return kNames[static_cast<int>(kind)];
}

class StandInList : public ZKTrackEffectManager {
public:
    StandInList(ZKRenderTrackImpl* track, ZKTrackEffectKind kind) : ZKTrackEffectManager(track), mKind(kind) {}
    ~StandInList() override {
        for (StandInEffect* e : mEffects) delete e;
    }

    ZKVETrackEffect* addEffect(const ZKVEResource*, int, double, int index) override {
        auto* e = new StandInEffect("effect_" + std::to_string(++sCounter));
        insert(e, index);
        return static_cast<ZKVEFilterEffect*>(e);
    }
    ZKVETrackEffect* addEffectByCopy(ZKVETrackEffect* effect, int index) override {
        if (!dynamic_cast<StandInEffect*>(effect)) return nullptr;
        return addEffect(nullptr, 0, 0, index);
    }
    ZKVETrackEffect* effect(const std::string& id) override {
        for (StandInEffect* e : mEffects)
            if (e->uuid() == id) return static_cast<ZKVEFilterEffect*>(e);
        return nullptr;
    }
    bool removeEffect(const std::string& id) override {
        for (auto it = mEffects.begin(); it != mEffects.end(); ++it) {
            if ((*it)->uuid() != id) continue;
            delete *it;
            mEffects.erase(it);
            return true;
        }
        return false;
    }
    std::vector<ZKVETrackEffect*> effects() override {
        std::vector<ZKVETrackEffect*> out;
        for (StandInEffect* e : mEffects) out.push_back(static_cast<ZKVEFilterEffect*>(e));
        return out;
    }
    size_t numEffects() override { return mEffects.size(); }

    void draw(const TimeUnit&) override {
        chainLog().push_back(std::string(stageName(mKind)) + ":" + std::to_string(mSourceTexture.id));
    }
    GLTexture getOutputTexture() override {
        GLTexture out = setups()[static_cast<int>(mKind)].output;
        return out.id != 0 ? out : mSourceTexture;
    }
    bool prepareForAnimation(const TimeUnit&) override {
        chainLog().push_back(std::string("animation:") + std::to_string(mSourceTexture.id));
        return setups()[static_cast<int>(mKind)].animate;
    }
    std::string compSourceId() override { return setups()[static_cast<int>(mKind)].compSource; }
    void clearLayer() override { ++setups()[static_cast<int>(mKind)].cleared; }
    bool updateTrackAnimation(double) override {
        chainLog().push_back("trackanim");
        return false;
    }

    std::vector<StandInEffect*> mEffects;

private:
    void insert(StandInEffect* e, int index) {
        if (index < 0 || index >= static_cast<int>(mEffects.size())) mEffects.push_back(e);
        else mEffects.insert(mEffects.begin() + index, e);
    }
    static inline int sCounter = 0;
    ZKTrackEffectKind mKind;
};

template <int K>
ZKTrackEffectManager* makeStandIn(ZKRenderTrackImpl* track) {
    return new StandInList(track, static_cast<ZKTrackEffectKind>(K));
}
template <int K>
ZKTrackEffectManager* copyStandIn(ZKRenderTrackImpl* track, ZKTrackEffectManager* other) {
    auto* copy = new StandInList(track, static_cast<ZKTrackEffectKind>(K));
    for (size_t i = 0; i < other->numEffects(); ++i) copy->addEffect(nullptr, 0, 0, -1);
    return copy;
}

// Keeps what is registered for every kind and puts it back at the end.
class SavedKinds {
public:
    SavedKinds() {
        for (int k = 0; k < kTrackEffectKinds; ++k) {
            mMakers[k] = ZKTrackEffectManager::makerOf(static_cast<ZKTrackEffectKind>(k));
            mCopiers[k] = ZKTrackEffectManager::copierOf(static_cast<ZKTrackEffectKind>(k));
        }
    }
    ~SavedKinds() {
        for (int k = 0; k < kTrackEffectKinds; ++k)
            ZKTrackEffectManager::registerKind(static_cast<ZKTrackEffectKind>(k), mMakers[k], mCopiers[k]);
    }

private:
    ZKTrackEffectManager::Maker mMakers[kTrackEffectKinds];
    ZKTrackEffectManager::Copier mCopiers[kTrackEffectKinds];
};

// No kind registered, for the life of the object.
class NoKinds : public SavedKinds {
public:
    NoKinds() {
        for (int k = 0; k < kTrackEffectKinds; ++k)
            ZKTrackEffectManager::registerKind(static_cast<ZKTrackEffectKind>(k), nullptr, nullptr);
    }
};

// Registers the stand-in for every kind for the life of the object.
class StandIns : public SavedKinds {
public:
    StandIns() {
        chainLog().clear();
        for (int k = 0; k < kTrackEffectKinds; ++k) setups()[k] = StandInSetup();
        ZKTrackEffectManager::registerKind(ZKTrackEffectKind::Generic, makeStandIn<0>, copyStandIn<0>);
        ZKTrackEffectManager::registerKind(ZKTrackEffectKind::Filter, makeStandIn<1>, copyStandIn<1>);
        ZKTrackEffectManager::registerKind(ZKTrackEffectKind::VideoEffect, makeStandIn<2>, copyStandIn<2>);
        ZKTrackEffectManager::registerKind(ZKTrackEffectKind::Animation, makeStandIn<3>, copyStandIn<3>);
        ZKTrackEffectManager::registerKind(ZKTrackEffectKind::TrackAnimation, makeStandIn<4>, copyStandIn<4>);
    }
};

// An edit of w x h at 30 fps whose root composition the test fills itself.
class TrackEdit {
public:
    TrackEdit(int w = 64, int h = 48) : edit(ZKVEOptions(w, h), false, 0, -1), mWidth(w), mHeight(h) {
        renderer()->setBackgroundColor(ZKVideoEngine::Core::Color(0, 0, 0, 0));
        edit.setDurationInFrame(300);
    }
    ~TrackEdit() {
        // Tracks leave the composition before it goes.
        for (ZKRenderTrackImpl* t : mTracks) delete t;
    }

    ZKEditManagerInternal* root() const { return edit.internal(); }
    ZKVideoEngine::Core::RenderManager* renderer() const { return edit.internal()->render(); }

    template <typename T>
    T* show(T* track) {
        mTracks.push_back(track);
        track->addToCompToRendering(renderer());
        return track;
    }
    void forget(ZKRenderTrackImpl* track) {
        mTracks.erase(std::remove(mTracks.begin(), mTracks.end(), track), mTracks.end());
    }

    // Sets the edit's time (so hit tests and visibility follow it) without
    // drawing: the host's current frame, and the composition's clock as the
    // edit's own frame would set it.
    void setTime(double seconds) {
        root()->setCurrentTime(seconds);
        renderer()->setCurrentCompTime(TimeUnit(seconds, 30.0));
    }

    // One frame of the root composition at the time; pixels addressed top-left.
    zktest::Pixels draw(double seconds) {
        setTime(seconds);
        ZKVideoEngine::Core::RenderPass::setContractState();
        static_cast<VeEditRender*>(renderer())->drawLayers();
        root()->forceClearContextSafeTasks();
        return zktest::readTexture(renderer()->getOutputTexture().id, mWidth, mHeight);
    }
    zktest::Rgba8 at(const zktest::Pixels& p, int x, int y) const { return p.at(x, mHeight - 1 - y); }
    // Within tolerance; a transparent expectation checks alpha only, since a
    // transparent pixel's colour carries nothing.
    ::testing::AssertionResult near(const zktest::Pixels& p, int x, int y, zktest::Rgba8 want, int tol) const {
        zktest::Rgba8 got = at(p, x, y);
        if (want.a == 0) {
            if (got.a <= tol) return ::testing::AssertionSuccess();
            return ::testing::AssertionFailure() << "alpha " << int(got.a) << " at " << x << "," << y
                                                 << ", want transparent";
        }
        return zktest::rgbaNear(got, want, tol) << " at " << x << "," << y;
    }

    ZKVEEditManager edit;

private:
    int mWidth;
    int mHeight;
    std::vector<ZKRenderTrackImpl*> mTracks;
};

} // namespace tracktest

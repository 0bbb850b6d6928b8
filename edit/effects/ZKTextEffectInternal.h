#pragma once
// The text part of a text track: what its layer shows and its text
// animations. Without a bubble the track shows plain text (a builder, a text
// provider over it and a text source in the renderer, made on demand); with
// one, the text slot of a text bubble package whose compositions and assets
// are loaded into the renderer and whose main composition, looping, is shown
// through a composition source.
//
// A bubble set now is built at once into a pending render and shown from the
// next frame. Each render owns the package it was built from, so a replaced
// package lives exactly as long as the render still drawn from it.
//
// Locks: the render mutex orders setBubble and removeBubble against the
// frame's render swap; the list mutex guards the text animations. No path
// holds both. GL thread.

#include "core/Rect.h"
#include "core/TimeUnit.h"
#include "edit/ZKJsonWriter.h"
#include "engine/render/RenderComp.h"

#include <rapidjson/document.h>

#include <mutex>
#include <string>
#include <vector>

namespace ZKVideoEngine {
namespace Core {
class RenderManager;
class TextBuilder;
class TextSourceProvider;
} // namespace Core
} // namespace ZKVideoEngine

namespace ZKEdit {

class ZKTextAnimationEffectImpl;
class ZKTextBubblePackage;
class ZKTextTrackImpl;
class ZKVEResource;

// A bubble's main composition: loops for as long as the track lasts.
class VeBubbleComp : public ZKVideoEngine::Core::RenderComp {
public:
    VeBubbleComp(ZKVideoEngine::Core::RenderComp* parent, const std::string& name) : RenderComp(parent, name) {}
    ~VeBubbleComp() override = default;
    bool setCurrentCompTime(const ZKVideoEngine::Core::TimeUnit& time) override;
};

class ZKTextEffectInternal {
public:
    // What one built bubble package put into the renderer.
    struct TextRenderData {
        ZKTextBubblePackage* package = nullptr; // owned
        VeBubbleComp* mainComp = nullptr;
        std::vector<std::string> compNames;
        std::vector<std::string> sourceIds;
        ZKVideoEngine::Core::TextBuilder* builder = nullptr; // owned
        ZKVideoEngine::Core::TextSourceProvider* provider = nullptr; // its text source's
        std::string compSourceId;
    };

    explicit ZKTextEffectInternal(ZKTextTrackImpl* track);
    // The other's bubble and a copy of each of its text animations.
    ZKTextEffectInternal(ZKTextTrackImpl* track, ZKTextEffectInternal* other);
    ~ZKTextEffectInternal();
    ZKTextEffectInternal(const ZKTextEffectInternal&) = delete;
    ZKTextEffectInternal& operator=(const ZKTextEffectInternal&) = delete;

    bool hasBubble();
    ZKTextBubblePackage* bubblePackage();
    // An invalid resource changes nothing. A package whose template cannot
    // be built is still installed (and saved); it shows no text.
    void setBubble(const ZKVEResource& resource);
    void removeBubble();

    // Null when the animation has no valid package.
    ZKTextAnimationEffectImpl* addAnimation(const ZKVEResource& resource, double duration, int index);
    ZKTextAnimationEffectImpl* addAnimationByCopy(ZKTextAnimationEffectImpl* other, int index);
    ZKTextAnimationEffectImpl* addAnimationFromJson(const rapidjson::Value& record, int index);
    ZKTextAnimationEffectImpl* getAnimation(const std::string& uuid);
    void getAnimations(std::vector<ZKTextAnimationEffectImpl*>& out);
    size_t numAniamtions();
    // The animation is deleted on the edit's GL-thread task queue.
    bool removeAnimation(const std::string& uuid);
    void updateTimeLine();

    // Once a frame at the track's local time: bit 0 the source shown
    // changed, bit 1 the visible animations or one of their groups changed.
    int prepareForFrame(const ZKVideoEngine::Core::TimeUnit& local);
    ZKVideoEngine::Core::TextSourceProvider* getCurrentProvider();
    ZKVideoEngine::Core::TextBuilder* getCurrentTextBuilder();
    std::string getCurrentSourceId();
    TextRenderData* getCurrentBubbleData();
    // With a bubble (0, 0, its package's width and height); else the plain
    // text's rectangle; else empty.
    ZKVideoEngine::Core::Rect textRect();
    void unprepare();

    void loadFromJson(const rapidjson::Value& record);
    // {"bubble": package record (with a bubble), "t_anims": [...]}.
    void toJson(ZKJsonWriter& writer);

private:
    void createPureText();
    void deletePureText();
    TextRenderData* createRender(ZKTextBubblePackage* package);
    void deleteRender(TextRenderData* render);
    // The track's layer lets go of the source before it is deleted.
    void releaseLayerSource(const std::string& id);
    ZKTextAnimationEffectImpl* insert(ZKTextAnimationEffectImpl* animation, int index);
    // The render shown from the next frame on: the pending one, else the current.
    TextRenderData* latestRender() { return mPendingRender ? mPendingRender : mCurrentRender; }

    ZKVideoEngine::Core::RenderManager* mRenderer;
    ZKTextTrackImpl* mTrack;
    // The package installed last; owned by its render, or by mLonePackage
    // when it gave none.
    ZKTextBubblePackage* mBubblePackage = nullptr;
    ZKTextBubblePackage* mLonePackage = nullptr;
    ZKVideoEngine::Core::TextBuilder* mPureBuilder = nullptr;
    ZKVideoEngine::Core::TextSourceProvider* mPureProvider = nullptr;
    std::string mPureSourceId;
    bool mChanged = true;
    TextRenderData* mCurrentRender = nullptr;
    TextRenderData* mPendingRender = nullptr;
    std::mutex mListMutex;
    std::mutex mRenderMutex;
    std::vector<ZKTextAnimationEffectImpl*> mAnimations;
    std::string mVisibleKey;
};

} // namespace ZKEdit

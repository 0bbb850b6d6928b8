#pragma once
// One ordered list of a visual track's effects of one kind, and what the
// list does on a frame. The track runs the lists in a fixed order (track
// animations, generic effects, filters, video effects, animations) and
// only through this interface, so each kind plugs in by registering the
// maker of its list; a kind with no maker registered gives no list, and
// the track refuses to add effects of that kind.
//
// A picture stage (generic effects, filters, video effects) takes the
// texture so far, draws and hands out its result; the animation stage may
// take over what the layer shows; the track-animation stage drives the
// layer's transform through a parent layer. GL thread only, except the
// list operations, which each list guards with its own mutex.

#include "core/TimeUnit.h"
#include "edit/ZKJsonWriter.h"
#include "engine/gl/GLTexture.h"

#include <rapidjson/document.h>

#include <map>
#include <string>
#include <vector>

namespace ZKVideoEngine {
namespace Core {
class RenderLayer;
}
} // namespace ZKVideoEngine

namespace ZKEdit {

class ZKRenderTrackImpl;
class ZKVEResource;
class ZKVETrackEffect;

enum class ZKTrackEffectKind : int {
    Generic = 0,
    Filter = 1,
    VideoEffect = 2,
    Animation = 3,
    TrackAnimation = 4,
};
constexpr int kTrackEffectKinds = 5;

class ZKTrackEffectManager {
public:
    using SourceTimes = std::map<std::string, std::vector<double>>;
    // Makes an empty list for the track, or copies other's for it.
    using Maker = ZKTrackEffectManager* (*)(ZKRenderTrackImpl* track);
    using Copier = ZKTrackEffectManager* (*)(ZKRenderTrackImpl* track, ZKTrackEffectManager* other);

    explicit ZKTrackEffectManager(ZKRenderTrackImpl* track) : mTrack(track) {}
    ZKTrackEffectManager(const ZKTrackEffectManager&) = delete;
    ZKTrackEffectManager& operator=(const ZKTrackEffectManager&) = delete;
    virtual ~ZKTrackEffectManager() = default;

    ZKRenderTrackImpl* track() const { return mTrack; }

    // ---- the list ----
    // resource is null for generic effects, which name their kind instead.
    // The effect covers duration seconds of the track. Null when refused.
    virtual ZKVETrackEffect* addEffect(const ZKVEResource* resource, int genericKind, double duration,
                                       int index) = 0;
    // Null when the effect is not one of this kind.
    virtual ZKVETrackEffect* addEffectByCopy(ZKVETrackEffect* effect, int index) = 0;
    virtual ZKVETrackEffect* effect(const std::string& id) = 0;
    virtual bool removeEffect(const std::string& id) = 0;
    virtual std::vector<ZKVETrackEffect*> effects() = 0;
    virtual size_t numEffects() = 0;

    // ---- hooks of the track ----
    virtual void updateTimeline() {}
    // The track's size changed: what depends on it is rebuilt on next use.
    virtual void markTrackContentChanged() {}
    // The GL context goes away: release GL objects now.
    virtual void unprepare() {}
    // The source times the frame at the track's local time will need.
    virtual void generateSourceTime(const ZKVideoEngine::Core::TimeUnit& local, SourceTimes& times) {}

    // ---- the record ----
    // The list's record, one JSON object; the track writes it only when the
    // list holds an effect. A kind without a record of its own writes an
    // empty object (logged), so the document stays readable.
    virtual void toJson(ZKJsonWriter& writer);
    // Adds the effects of the record to the list.
    virtual void loadFromJson(const rapidjson::Value& record);

    // ---- picture stage ----
    virtual void setSourceTexture(ZKVideoEngine::Core::GLTexture texture) { mSourceTexture = texture; }
    virtual void draw(const ZKVideoEngine::Core::TimeUnit& local) {}
    // What the stage drew, or its source texture when nothing drew.
    virtual ZKVideoEngine::Core::GLTexture getOutputTexture() { return mSourceTexture; }

    // ---- animation stage ----
    // True when an animation shows this frame: the layer then shows the
    // composition source compSourceId(), fed with the source texture.
    virtual bool prepareForAnimation(const ZKVideoEngine::Core::TimeUnit& local) { return false; }
    virtual std::string compSourceId() { return std::string(); }
    // Undoes the previous frame's hand-over.
    virtual void clearLayer() {}

    // ---- track-animation stage ----
    // True when a track animation drives the layer at that local time.
    virtual bool updateTrackAnimation(double localSeconds) { return false; }
    // The layers the track layer hangs below while a track animation runs.
    virtual ZKVideoEngine::Core::RenderLayer* parentLayer() { return nullptr; }
    virtual ZKVideoEngine::Core::RenderLayer* animateLayer() { return nullptr; }

    // ---- the makers, one per kind ----
    // Set once at start-up (the tests set and reset them); null unregisters.
    static void registerKind(ZKTrackEffectKind kind, Maker maker, Copier copier);
    // What is registered for the kind now (so a test can put it back).
    static Maker makerOf(ZKTrackEffectKind kind);
    static Copier copierOf(ZKTrackEffectKind kind);
    // Null when no maker is registered for the kind.
    static ZKTrackEffectManager* create(ZKTrackEffectKind kind, ZKRenderTrackImpl* track);
    static ZKTrackEffectManager* copy(ZKTrackEffectKind kind, ZKRenderTrackImpl* track, ZKTrackEffectManager* other);

protected:
    ZKRenderTrackImpl* mTrack;
    ZKVideoEngine::Core::GLTexture mSourceTexture;
};

} // namespace ZKEdit

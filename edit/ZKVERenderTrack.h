#pragma once
// The public interface of a visual track: a transform in composite pixels
// (its centre's position, scale, rotation in degrees, opacity 0..1) with
// flips, keyframes of those properties, and five ordered effect lists.
// Keyframe times are milliseconds of the track's local time; the stores
// keep them as keys of the content's time (the same at speed 1).

#include "edit/ZKVETrack.h"
#include "edit/ZKVETypes.h"
#include "edit/effects/ZKVEKeyFrameData.h"
#include "edit/effects/ZKVETrackEffect.h"

#include <map>
#include <vector>

namespace ZKEdit {

class ZKVEResource;
class ZKVESegmentPath;
class ZKVEVariant;

class ZKVERenderTrack : public virtual ZKVETrack {
public:
    ~ZKVERenderTrack() override = default;

    virtual ZKVEVec2 trackPosition() = 0;
    virtual ZKVEVec2 trackScale() = 0;
    virtual float trackRotation() = 0;
    virtual float trackOpacity() = 0;
    // Maps a point given relative to the track's centre to composite pixels;
    // flips are not part of it.
    virtual ZKVEAffine trackTransform() = 0;
    // Changes of at most 0.001 are ignored.
    virtual void setTrackOpacity(float opacity) = 0;
    virtual void setTrackPosition(float x, float y) = 0;
    virtual void setTrackScale(float x, float y) = 0;
    virtual void setTrackRotation(float degrees) = 0;
    // Reduced to position, scale and rotation.
    virtual void setTrackTransform(const ZKVEAffine& transform) = 0;
    // Centred, unrotated, scaled to fill (or fit inside) the composite less the margin.
    virtual void fitToComposite(bool fill, int margin) = 0;

    virtual bool addKeyframeData(ZKVEKeyframeType type, long time, const ZKVEVariant& value,
                                 ZKVEProgressInterpolatorType easing) = 0;
    virtual bool addKeyframeData(ZKVEKeyframeType type, long time, const ZKVEVariant& value,
                                 const ZKVESegmentPath& path) = 0;
    virtual bool setKeyframeData(ZKVEKeyframeType type, long time, const ZKVEVariant& value) = 0;
    // These three take the store's keys, as keyframes() lists them.
    virtual bool setKeyframeInterpolator(ZKVEKeyframeType type, long key, ZKVEProgressInterpolatorType easing) = 0;
    virtual bool setKeyframeInterpolator(ZKVEKeyframeType type, long key, const ZKVESegmentPath& path) = 0;
    virtual double keyframeInterpolateRatio(ZKVEKeyframeType type, long key, ZKVEVariant& from,
                                            ZKVEVariant& to) = 0;
    virtual void removeKeyframeData(ZKVEKeyframeType type, long time) = 0;
    virtual size_t keyframeSize(ZKVEKeyframeType type) = 0;
    virtual std::map<long, ZKVEKeyFrameData> keyframes(ZKVEKeyframeType type) = 0;
    // The earliest keyframe's value stays as the static value.
    virtual void clearKeyFrames(ZKVEKeyframeType type) = 0;

    virtual bool verticalFlippedTrack() = 0;
    virtual bool horizontalFlippedTrack() = 0;
    virtual void setTrackVerticalFlip(bool flip) = 0;
    virtual void setTrackHorizontalFlip(bool flip) = 0;
    virtual int trackWidth() = 0;
    virtual int trackHeight() = 0;
    // Composite pixels; false while the track is not visible now.
    virtual bool trackHitTest(float x, float y) = 0;

    // Index 0 is the front; a negative index or one past the end appends.
    virtual ZKVEFilterEffect* addFilter(const ZKVEResource& resource, double duration, int index,
                                        ZKVE_ERROR_CODE* code) = 0;
    virtual ZKVEFilterEffect* addFilterByCopy(ZKVEFilterEffect* effect, int index, ZKVE_ERROR_CODE* code) = 0;
    virtual bool removeFilter(const std::string& id) = 0;
    virtual ZKVEFilterEffect* getFilter(const std::string& id) = 0;
    virtual void getFilters(std::vector<ZKVEFilterEffect*>& out) = 0;
    virtual size_t numFilters() = 0;

    virtual ZKVEAnimationEffect* addAnimation(const ZKVEResource& resource, double duration, int index,
                                              ZKVE_ERROR_CODE* code) = 0;
    virtual ZKVEAnimationEffect* addAnimationByCopy(ZKVEAnimationEffect* effect, int index,
                                                    ZKVE_ERROR_CODE* code) = 0;
    virtual bool removeAnimation(const std::string& id) = 0;
    virtual ZKVEAnimationEffect* getAnimation(const std::string& id) = 0;
    virtual void getAnimations(std::vector<ZKVEAnimationEffect*>& out) = 0;
    virtual size_t numAnimations() = 0;

    virtual ZKVEVideoEffect* addVideoEffect(const ZKVEResource& resource, double duration, int index,
                                            ZKVE_ERROR_CODE* code) = 0;
    virtual ZKVEVideoEffect* addVideoEffectByCopy(ZKVEVideoEffect* effect, int index, ZKVE_ERROR_CODE* code) = 0;
    virtual bool removeVideoEffect(const std::string& id) = 0;
    virtual ZKVEVideoEffect* getVideoEffect(const std::string& id) = 0;
    virtual void getVideoEffects(std::vector<ZKVEVideoEffect*>& out) = 0;
    virtual size_t numVideoEffects() = 0;

    virtual ZKVEGenericEffect* addGenericEffect(ZKVEGenericEffectType type, double duration, int index,
                                                ZKVE_ERROR_CODE* code) = 0;
    virtual ZKVEGenericEffect* addGenericEffectByCopy(ZKVEGenericEffect* effect, int index,
                                                      ZKVE_ERROR_CODE* code) = 0;
    virtual bool removeGenericEffect(const std::string& id) = 0;
    virtual ZKVEGenericEffect* getGenericEffect(const std::string& id) = 0;
    virtual void getGenericEffects(std::vector<ZKVEGenericEffect*>& out) = 0;
    virtual size_t numGenericEffects() = 0;

    virtual ZKVETrackAnimationEffect* addTrackAnimation(const ZKVEResource& resource, double duration, int index,
                                                        ZKVE_ERROR_CODE* code) = 0;
    virtual ZKVETrackAnimationEffect* addTrackAnimationByCopy(ZKVETrackAnimationEffect* effect, int index,
                                                              ZKVE_ERROR_CODE* code) = 0;
    virtual ZKVETrackAnimationEffect* getTrackAnimation(const std::string& id) = 0;
    virtual bool removeTrackAnimation(const std::string& id) = 0;
    virtual void getTrackAnimations(std::vector<ZKVETrackAnimationEffect*>& out) = 0;
    virtual size_t numTrackAnimationEffects() = 0;
};

} // namespace ZKEdit

#pragma once
// The public interface of a composite: a timeline of its own with a size,
// frame rate and duration, the tracks that draw into it and the ordered
// groups that decide which of them are drawn, in which order.

#include "edit/ZKVENoneCopyable.h"
#include "edit/ZKVETypes.h"

#include <map>
#include <string>
#include <vector>

namespace ZKEdit {

class ZKVEAudioTrack;
class ZKVEEditManager;
class ZKVEMediaTrack;
class ZKVEResource;
class ZKVEStickerTrack;
class ZKVETextTrack;
class ZKVETrack;
class ZKVETrackGroup;

class ZKVEComposite : public ZKVENoneCopyable {
public:
    ~ZKVEComposite() override = default;

    virtual ZKVEEditManager* editManager() = 0;
    virtual int width() = 0;
    virtual int height() = 0;
    virtual int fps() = 0;
    virtual long frames() = 0;
    virtual double duration() = 0;
    // The end of the longest group.
    virtual double contentMaxTime(bool excludeAudio) = 0;
    virtual std::string uuid() = 0;

    // Index < 0 or past the end appends.
    virtual ZKVETrackGroup* addGroupAtIndex(int index) = 0;
    virtual ZKVETrackGroup* group(const std::string& id) = 0;
    virtual ZKVETrackGroup* groupAtIndex(int index) = 0;
    virtual void moveGroupTo(const std::string& id, int index) = 0;
    // Its tracks stay in the composite.
    virtual void deleteGroup(const std::string& id) = 0;
    virtual std::vector<ZKVETrackGroup*> groups() = 0;

    virtual void setDurationInFrame(long frames) = 0;
    virtual void setDuration(double seconds) = 0;
    virtual bool setCurrentTime(double seconds) = 0;
    virtual bool setCurrentFrame(long frame) = 0;
    virtual bool isComeToEnd() = 0;
    virtual bool stepForward() = 0;
    virtual long currentFrame() = 0;
    virtual void draw() = 0;
    // The GL name of the last drawn picture.
    virtual unsigned outputTexture() = 0;

    // The duration in seconds; 0 takes the content's own. The track is in
    // no group until added to one.
    virtual ZKVEMediaTrack* createMediaTrack(const ZKVEResource& resource, ZKVE_ERROR_CODE* code) = 0;
    virtual ZKVEMediaTrack* createMediaTrack(const ZKVEResource& resource, double duration,
                                             ZKVE_ERROR_CODE* code) = 0;
    virtual ZKVEStickerTrack* createStickerTrack(const ZKVEResource& resource, ZKVE_ERROR_CODE* code) = 0;
    virtual ZKVEStickerTrack* createStickerTrack(const ZKVEResource& resource, double duration,
                                                 ZKVE_ERROR_CODE* code) = 0;
    virtual ZKVETextTrack* createTextTrack(double duration, ZKVE_ERROR_CODE* code) = 0;
    virtual ZKVEAudioTrack* createAudioTrack(const ZKVEResource& resource, ZKVE_ERROR_CODE* code) = 0;
    virtual ZKVEAudioTrack* createAudioTrack(const ZKVEResource& resource, double duration,
                                             ZKVE_ERROR_CODE* code) = 0;
    // Picture tracks are freed on the GL thread before its next frame.
    virtual void deleteTrack(const std::string& id) = 0;
    virtual ZKVETrack* cloneTrack(const std::string& id) = 0;
    // The source may belong to another composite; the copy is this one's.
    virtual ZKVETrack* cloneTrack(ZKVETrack* track) = 0;
    virtual ZKVETrack* track(const std::string& id) = 0;
    virtual std::map<std::string, ZKVETrack*> tracks() = 0;

    // Composite pixels; what is drawn on top is found first.
    virtual ZKVETrack* hitTest(float x, float y) = 0;
    virtual ZKVETrack* hitTest(float x, float y, ZKVETrackType type) = 0;
    virtual std::vector<ZKVETrack*> hitTestEx(float x, float y) = 0;
    virtual std::vector<ZKVETrack*> hitTestEx(float x, float y, ZKVETrackType type) = 0;
};

} // namespace ZKEdit

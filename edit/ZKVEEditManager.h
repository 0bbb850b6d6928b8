#pragma once
// The public root of an edit: a thin facade over ZKEditManagerInternal,
// which is itself the root composite.

#include "edit/ZKVEComposite.h"
#include "edit/ZKVEOptions.h"

#include <functional>
#include <string>

namespace ZKEdit {

class ZKEditManagerInternal;
class ZKVEAudioManager;

class ZKVEEditManager : public ZKVEComposite {
public:
    ZKVEEditManager(const ZKVEOptions& options, bool flipVertical, unsigned outputTexture, int outputFramebuffer);
    ~ZKVEEditManager() override;

    ZKVEEditManager* editManager() override { return this; }
    int width() override;
    int height() override;
    int fps() override;
    long frames() override;
    double duration() override;
    double contentMaxTime(bool excludeAudio) override;
    std::string uuid() override;

    ZKVETrackGroup* addGroupAtIndex(int index) override;
    ZKVETrackGroup* group(const std::string& id) override;
    ZKVETrackGroup* groupAtIndex(int index) override;
    void moveGroupTo(const std::string& id, int index) override;
    void deleteGroup(const std::string& id) override;
    std::vector<ZKVETrackGroup*> groups() override;

    void setDurationInFrame(long frames) override;
    void setDuration(double seconds) override;
    bool setCurrentTime(double seconds) override;
    bool setCurrentFrame(long frame) override;
    bool isComeToEnd() override;
    bool stepForward() override;
    long currentFrame() override;
    void draw() override;
    unsigned outputTexture() override;

    ZKVEMediaTrack* createMediaTrack(const ZKVEResource& resource, ZKVE_ERROR_CODE* code) override;
    ZKVEMediaTrack* createMediaTrack(const ZKVEResource& resource, double duration, ZKVE_ERROR_CODE* code) override;
    ZKVEStickerTrack* createStickerTrack(const ZKVEResource& resource, ZKVE_ERROR_CODE* code) override;
    ZKVEStickerTrack* createStickerTrack(const ZKVEResource& resource, double duration,
                                         ZKVE_ERROR_CODE* code) override;
    ZKVETextTrack* createTextTrack(double duration, ZKVE_ERROR_CODE* code) override;
    ZKVEAudioTrack* createAudioTrack(const ZKVEResource& resource, ZKVE_ERROR_CODE* code) override;
    ZKVEAudioTrack* createAudioTrack(const ZKVEResource& resource, double duration, ZKVE_ERROR_CODE* code) override;
    void deleteTrack(const std::string& id) override;
    ZKVETrack* cloneTrack(const std::string& id) override;
    ZKVETrack* cloneTrack(ZKVETrack* track) override;
    ZKVETrack* track(const std::string& id) override;
    std::map<std::string, ZKVETrack*> tracks() override;

    ZKVETrack* hitTest(float x, float y) override;
    ZKVETrack* hitTest(float x, float y, ZKVETrackType type) override;
    std::vector<ZKVETrack*> hitTestEx(float x, float y) override;
    std::vector<ZKVETrack*> hitTestEx(float x, float y, ZKVETrackType type) override;

    // ---- the manager's own ----
    // Null while the edit has no audio manager.
    ZKVEAudioManager* audioManager();
    ZKVEOptions* options();
    // Four floats 0..1.
    void setBackgroundColor(const ZKVEColor& color);
    bool resetEditSize(int width, int height, bool force);
    void beginReadContent();
    void endReadContent();
    void waitDrawLock();
    void signalDrawLock();
    void setOutputTexture(int texture);
    void setDrawToTextureFirst(bool first);
    // The pointer is the engine's GL context.
    void setGLContext(void* context);
    void* getGLContext();
    // Null with ZKVE_ERROR_FAILED for a size that is not positive or too large.
    ZKVEComposite* createComposite(int width, int height, long durationInFrames, ZKVE_ERROR_CODE* code);
    ZKVEComposite* createComposite(long durationInFrames, ZKVE_ERROR_CODE* code);
    ZKVEComposite* composite(const std::string& id);
    // False (logged) while a media track still shows the composite.
    bool deleteComposite(const std::string& id);

    // Renders the whole edit into an MP4 file at path on this (the GL)
    // thread; false on failure or cancel.
    bool exportVideo(const std::string& path, float bitRateControl);
    // Progress in percent and the state; returning true cancels the export.
    void setExportVideoCallback(std::function<bool(float, ZKVEExportVideoState)> callback);

    ZKEditManagerInternal* internal() const { return mInternal; }

private:
    ZKEditManagerInternal* mInternal;
};

} // namespace ZKEdit

#pragma once

#include "core/Color.h"
#include "core/RenderSettings.h"
#include "core/Semaphore.h"
#include "core/Vec2.h"
#include "engine/gl/GLTexture.h"
#include "engine/render/GrownAreaBudget.h"
#include "engine/render/RenderComp.h"
#include "media/ColorFormat.h"
#include "replace/ReplaceTextDrawCallback.h"

#include <map>
#include <mutex>
#include <string>
#include <vector>

namespace ZKVideoEngine {
namespace Audio {
class AudioTrackManager;
}
namespace Core {

class AVSource;
class BaseVideoSourceProvider;
class Config;
struct GLContext;
class GLFrameBufferManager;
class ReplaceSourceManager;
class SourceManager;
class TextSourceProvider;
class VideoSequenceData;
class VideoSequenceDelegate;
struct DynamicConstructResult;

// The renderer of one scene. It is itself the root composition and owns the
// scene's compositions by name, its sources by id, the frame-buffer stack and
// a copy of the render settings. Every layer reaches it through
// RenderLayer::manager().
//
// Drawing runs on the GL thread under the draw lock; callers that change the
// scene from elsewhere while frames may be drawn take the lock first.
class RenderManager : public RenderComp {
public:
    RenderManager(Config* config, GLContext* context, bool flipVertically, unsigned customOutputTexture,
                  int customOutputFramebuffer);
    RenderManager(Config* config, bool flipVertically, unsigned customOutputTexture, int customOutputFramebuffer);
    ~RenderManager() override;

    GLFrameBufferManager* frameBufferManager() override;
    RenderManager* manager() override;
    // Scaled: the configuration's output size; unscaled: the pass size.
    int width(bool scaled) const override;
    int height(bool scaled) const override;
    // Stores the time as the scene's current time and draws the root
    // composition under the draw lock.
    void draw(GLTexture target, const TimeUnit& time) override;

    // The dynamic-template result at index; none in a plain scene.
    virtual DynamicConstructResult* dynamicConstructResult(unsigned long index);
    // One frame at the current time, then the frame cache is asked for the
    // next one. The caller moves the time; drawing does not advance it.
    virtual void draw(GLTexture target);
    // Puts the user's content named by the configuration's replace
    // description into the template's slots (RenderManagerReplace.cpp);
    // callback draws replacement texts.
    virtual void handleConfigReplaceJson(ReplaceTextDrawCallback callback);
    // The first-generation replacer, owned by the renderer.
    ReplaceSourceManager* replaceSourceManager() const { return mReplaceSourceManager; }

    // The bounds on the areas effects grow layers to; charged anew each frame.
    GrownAreaBudget& grownAreas() { return mGrownAreas; }

    Semaphore* drawLock() { return &mDrawLock; }
    void waitDrawLock();
    void signalDrawLock();
    // True when not valid or the current frame is the last one.
    bool isComeToEnd();
    // One frame on or back; false when not valid or the time left the scene.
    bool stepForward();
    bool stepBackward();

    // Valid when the main composition has a drawable size and a positive
    // frame rate; an invalid renderer refuses every registry change.
    bool isValid() const { return mValid; }
    Config* config() const { return mConfig; }
    GLContext* glContext() const { return mGLContext; }
    void setGLContext(GLContext* context) { mGLContext = context; }
    RenderSettings* getSettings() { return &mSettings; }
    bool enableAdvanceResample() const { return mAdvanceResample; }
    void setEnableAdvanceResample(bool enable) { mAdvanceResample = enable; }
    // A check for the composition drawing: on, every clear and every copy of
    // the picture beneath covers the whole frame, with a shader copy, as if
    // nothing were known about where the two ping-pong textures differ. The
    // pixels must be the same either way; the tests compare the two.
    bool wholeFrameDrawing() const { return mWholeFrameDrawing; }
    void setWholeFrameDrawing(bool whole) { mWholeFrameDrawing = whole; }

    // Sources by id. A key already present keeps its first source.
    void addSource(AVSource* source);
    AVSource* source(const std::string& id);
    const std::map<std::string, AVSource*>& allSources() const { return mSources; }
    void removeSource(const std::string& id, bool deleteIt);
    // A copy of the source under a new id; "" when the id is not registered.
    std::string duplicateSource(const std::string& id);
    // ---- source creation (RenderManagerSources.cpp) ----
    // Each makes a source of its kind under the id and returns the id; "" when
    // the renderer is not valid or the id is taken. fps 0: the content's own rate.
    std::string createAVFileSource(const std::string& path, std::string id, double fps, std::string json);
    std::string createImageSequenceSource(const std::vector<std::string>& files, std::string id, double fps,
                                          std::string json);
    std::string createTextureSource(GLTexture texture, ColorFormat format, int width, int height, std::string id);
    std::string createSolidSource(const Color& color, int width, int height, std::string id, std::string json);
    std::string createVideoSequenceSource(VideoSequenceData sequence, std::string id,
                                          VideoSequenceDelegate* delegate);
    std::string createTextSource(const std::string& dataFile, bool textAssetForm, std::string id, std::string json);
    std::string createTextSource(TextSourceProvider* provider, std::string id, std::string json);
    std::string createCustomVideoProviderSource(BaseVideoSourceProvider* provider, std::string id, double fps);
    std::string createImageSourceFromMemory(const char* data, unsigned long size, std::string id, std::string json);
    std::string createCompSource(RenderComp* comp, std::string id, std::string json);
    // Drops a source's decoded data; the source stays usable.
    void unloadSource(AVSource* source);
    // Deletes every source no layer uses and, with removeComps, the
    // composition behind such a composition source.
    void clearUnusedSource(bool removeComps);
    // The replacement takes old's key and its layers; old is deleted. The
    // third argument is not used.
    void replaceAVSource(AVSource* old, AVSource* replacement, AVSource* unused);
    // One source per asset record of the configuration; the ids made, in order.
    static std::vector<std::string> loadTemplateAsset(RenderManager* renderer, Config* config);

    // ---- template audio (RenderManagerAudio.cpp) ----
    // The mixer of the template's sound, made on first use while the
    // settings allow template audio; null otherwise.
    Audio::AudioTrackManager* audioManager();
    // Adds the configuration's audio tracks to the mixer.
    void pushAudioTrackToAudioManager();
    // Adds the sound of every video the scene shows; appends the ids added.
    void addAudiosOfVideo(std::vector<std::string>& addedIds);

    // ---- overlays (RenderManagerOverlays.cpp) ----
    // A picture (or a picture sequence, one file per frame) over the whole
    // scene: its top-left corner at position, shown from timeSpan.x seconds
    // for timeSpan.y seconds (0: the whole scene), scaled per axis. Returns
    // its source id, "" when no source could be made.
    std::string addWatermark(const std::string& path, Vec2 position, Vec2 timeSpan, Vec2 scale);
    std::string addWatermark(const std::vector<std::string>& paths, Vec2 position, Vec2 timeSpan, Vec2 scale);
    // Removes the overlay showing the source, and the source when nothing
    // else shows it.
    void removeWatermark(const std::string& sourceId);

    // The frame cache, null unless the settings switch it on and
    // createSourceManager made it.
    SourceManager* sourceManager() const { return mSourceManager; }
    void createSourceManager();
    void startSourceManager() {}
    // The 10 x 10 transparent texture shown where a source has no picture
    // yet; made once, on the GL thread.
    void initDefaultTexture();
    GLTexture defaultTexture();

    // Compositions by name. A name already present keeps its composition.
    void addComp(RenderComp* comp);
    RenderComp* comp(const std::string& name);
    // The map itself (no lock), for walks on the GL thread.
    const std::map<std::string, RenderComp*>& allComps() const { return mComps; }
    void removeComp(const std::string& name, bool deleteIt);
    // Appends, in name order, every composition whose UI key is uiKey.
    void getCompForUIKey(const std::string& uiKey, std::vector<RenderComp*>& out);
    std::string createPreComp(int width, int height, unsigned long durationFrames, double fps, std::string name);
    std::string duplicateComp(const std::string& name);
    std::string duplicateComp(const RenderComp& comp);
    std::string duplicateCompWithReusedSource(const std::string& name, std::map<std::string, std::string>& reused);
    std::string duplicateCompWithReusedSource(RenderComp* comp, std::map<std::string, std::string>& reused);

    // Whether a composition of that size can be drawn at all.
    static bool sizeInRange(int width, int height);
    // The longest side a picture, layer or destination may have here: the
    // composition bound, or the GL's largest texture when that is smaller.
    static int largestSide();

protected:
    // Under the draw lock, before a frame's first pass: whatever state the
    // host left on, the passes start from the contract's state, and the
    // frame's grown areas start from a whole budget.
    void beginFrame();

private:
    GrownAreaBudget mGrownAreas;
    void construct(Config* config);
    // A registered source other than except shows comp.
    bool otherSourceShows(const RenderComp* comp, const AVSource* except);

    void deleteAudioManager();

    RenderSettings mSettings;
    Semaphore mDrawLock{1};
    bool mValid = false;
    Config* mConfig = nullptr;
    GLContext* mGLContext = nullptr;
    GLFrameBufferManager* mFrameBufferManager = nullptr;
    std::map<std::string, RenderComp*> mComps;
    std::map<std::string, AVSource*> mSources;
    std::mutex mSourcesMutex;
    std::mutex mCompsMutex;
    bool mAdvanceResample = true;
    bool mWholeFrameDrawing = false;
    SourceManager* mSourceManager = nullptr;
    uint32_t mEmptyTexture = 0;
    Audio::AudioTrackManager* mAudioManager = nullptr;
    ReplaceSourceManager* mReplaceSourceManager = nullptr;
};

} // namespace Core
} // namespace ZKVideoEngine

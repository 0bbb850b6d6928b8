#pragma once
// The root of an edit: itself the root composite, it owns the edit's
// configuration, its renderer (whose root composition is the root
// composite's), the sub-composites, the seek predictor, the audio manager
// slot and the context-safe task queue. Everything runs on the thread that
// owns the GL context, except addContextSafeTask and setCurrentFrame.

#include "core/Color.h"
#include "edit/ZKCompositeImpl.h"
#include "edit/ZKVEOptions.h"
#include "edit/ZKVETypes.h"

#include <atomic>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <vector>

namespace ZKVideoEngine {
namespace Core {
class Config;
struct GLContext;
class RenderManager;
class Semaphore;
} // namespace Core
} // namespace ZKVideoEngine

namespace ZKEdit {

class VeEditRender;
class ZKAudioManagerImpl;
class ZKTimeSeekPredictor;
class ZKVEAudioManager;

class ZKEditManagerInternal : public ZKCompositeImpl {
public:
    // Name and template type of the edit's main composition.
    static const char* const kMainCompName;
    static const int kEditTemplateType = 8;

    ZKEditManagerInternal(const ZKVEOptions& options, bool flipVertical, unsigned outputTexture,
                          int outputFramebuffer);
    // From a project text; one that does not parse gives an empty edit.
    ZKEditManagerInternal(const ZKVEOptions& options, const std::string& json, bool flipVertical,
                          unsigned outputTexture, int outputFramebuffer);
    ~ZKEditManagerInternal() override;

    ZKVEEditManager* facade() const { return mFacade; }
    void setFacade(ZKVEEditManager* facade) { mFacade = facade; }
    ZKVideoEngine::Core::RenderManager* render() const;
    ZKVEOptions* options() { return &mOptions; }
    // The edit's audio manager, made on first use; null with audio off.
    ZKAudioManagerImpl* audioManagerImpl();
    ZKVEAudioManager* audioManager();
    ZKTimeSeekPredictor* seekPredictor() const { return mSeekPredictor; }
    // The size recorded in the last loaded project document (0 before).
    int documentWidth() const { return mDocumentWidth; }
    int documentHeight() const { return mDocumentHeight; }

    // ---- frames and time ----
    void setEditorCurrentFrame(long frame);
    // One frame: the frame cache and predictor, the queued tasks, then the
    // root composite under the draw lock.
    void draw() override;
    long currentFrame() override;
    // Stores the frame the next draw shows; false when it had to be clamped.
    bool setCurrentFrame(long frame) override;
    bool setCurrentTime(double seconds) override;
    bool stepForward() override;
    void setDurationInFrame(long frames) override;

    // ---- the context-safe task queue ----
    // Any thread. The task runs on the GL thread before the next frame; it
    // may queue further tasks, which run before the frame after.
    void addContextSafeTask(const std::function<void()>& task);
    // GL thread: runs the queued tasks in order, without holding the queue.
    void forceClearContextSafeTasks();

    // ---- composites ----
    // Null with ZKVE_ERROR_FAILED for a size that is not positive or is past
    // the bound of a composition.
    ZKCompositeImpl* createComposite(int width, int height, long durationInFrames, ZKVE_ERROR_CODE* code);
    // At the edit's size, following it.
    ZKCompositeImpl* createComposite(long durationInFrames, ZKVE_ERROR_CODE* code);
    ZKCompositeImpl* createCompositeFromJson(const rapidjson::Value& record, ZKVE_ERROR_CODE* code);
    // The sub-composite of that id, or null; the root is not found by id.
    ZKCompositeImpl* composite(const std::string& id) const;
    const std::map<std::string, ZKCompositeImpl*>& composites() const { return mComposites; }
    // Freed on the GL thread before its next frame. Refused (false, logged)
    // while a media track shows it.
    bool deleteComposite(const std::string& id);

    // ---- the renderer ----
    void setBackgroundColor(const ZKVideoEngine::Core::Color& color);
    // Rebuilds the edit at another size through its project document.
    bool resetEditSize(int width, int height, bool force);
    void beginReadContent();
    void endReadContent();
    void setOutputTexture(unsigned texture);
    void setDrawToTextureFirst(bool first);
    ZKVideoEngine::Core::Semaphore* drawLock();
    void setGLContext(ZKVideoEngine::Core::GLContext* context);
    ZKVideoEngine::Core::GLContext* getGLContext();

    // ---- export (ZKEditManagerInternalExport.cpp) ----
    // The whole edit into an MP4 file at its full size, on this thread;
    // true only when every frame and block was written and not cancelled.
    bool exportVideo(const std::string& path, float bitRateControl);
    void setExportVideoCallback(std::function<bool(float, ZKVEExportVideoState)> callback);

    // ---- the project document ----
    void toJson(ZKJsonWriter& writer) override;
    void loadFromJson(const rapidjson::Value& root) override;
    // The document as compact text.
    std::string projectJson();
    // False, logged, for a document that holds more records than an edit
    // can draw; checked before anything of the edit is let go.
    static bool documentUsable(const rapidjson::Value& root);

private:
    void initEdit();
    void clean();
    bool sizeAllowed(int width, int height) const;
    void applyPreviewScale();

    int mDocumentWidth = 0;
    int mDocumentHeight = 0;
    ZKVEEditManager* mFacade = nullptr;
    ZKVideoEngine::Core::Config* mConfig = nullptr;
    VeEditRender* mRenderer = nullptr;
    ZKVideoEngine::Core::GLContext* mGLContext = nullptr;
    ZKVideoEngine::Core::Color mBackgroundColor{0, 0, 0, 1};
    bool mFlipVertical;
    unsigned mOutputTexture;
    int mOutputFramebuffer;
    std::map<std::string, ZKCompositeImpl*> mComposites;
    ZKVEOptions mOptions;
    std::atomic<int64_t> mCurrentFrame{0};
    ZKAudioManagerImpl* mAudioManager = nullptr;
    ZKTimeSeekPredictor* mSeekPredictor = nullptr;
    std::mutex mTaskMutex;
    std::vector<std::function<void()>> mTasks;
    std::function<bool(float, ZKVEExportVideoState)> mExportCallback;
};

} // namespace ZKEdit

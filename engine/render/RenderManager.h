#pragma once

#include "core/RenderSettings.h"
#include "engine/render/RenderComp.h"

#include <map>
#include <mutex>
#include <string>

namespace ZKVideoEngine {
namespace Core {

class AVSource;
class Config;
class GLContext;
class GLFrameBufferManager;

// The renderer of one scene. It is itself the root composition and owns the
// scene's compositions by name, its sources by id, the frame-buffer stack and
// a copy of the render settings. Every layer reaches it through
// RenderLayer::manager().
//
// This holds what the layer model needs of it: the registries, the settings,
// the configuration and the resampling switch. Drawing a frame under the draw
// lock, the frame cache, template assets and audio build on it.
class RenderManager : public RenderComp {
public:
    RenderManager(Config* config, GLContext* context, bool flipVertically, unsigned customOutputTexture,
                  int customOutputFramebuffer);
    RenderManager(Config* config, bool flipVertically, unsigned customOutputTexture, int customOutputFramebuffer);
    ~RenderManager() override;

    GLFrameBufferManager* frameBufferManager() override;
    RenderManager* manager() override;

    // Valid when the main composition has a size and a positive frame rate;
    // an invalid renderer refuses every registry change.
    bool isValid() const { return mValid; }
    Config* config() const { return mConfig; }
    GLContext* glContext() const { return mGLContext; }
    void setGLContext(GLContext* context) { mGLContext = context; }
    RenderSettings* getSettings() { return &mSettings; }
    bool enableAdvanceResample() const { return mAdvanceResample; }
    void setEnableAdvanceResample(bool enable) { mAdvanceResample = enable; }

    // Sources by id. A key already present keeps its first source.
    void addSource(AVSource* source);
    AVSource* source(const std::string& id);
    const std::map<std::string, AVSource*>& allSources() const { return mSources; }
    void removeSource(const std::string& id, bool deleteIt);
    // A copy of the source under a new id; "" when the id is not registered.
    std::string duplicateSource(const std::string& id);
    std::string createCompSource(RenderComp* comp, std::string id, std::string json);

    // Compositions by name. A name already present keeps its composition.
    void addComp(RenderComp* comp);
    RenderComp* comp(const std::string& name);
    void removeComp(const std::string& name, bool deleteIt);
    std::string createPreComp(int width, int height, unsigned long durationFrames, double fps, std::string name);
    std::string duplicateComp(const std::string& name);
    std::string duplicateComp(const RenderComp& comp);
    std::string duplicateCompWithReusedSource(const std::string& name, std::map<std::string, std::string>& reused);
    std::string duplicateCompWithReusedSource(RenderComp* comp, std::map<std::string, std::string>& reused);

private:
    void construct(Config* config);

    RenderSettings mSettings;
    bool mValid = false;
    Config* mConfig = nullptr;
    GLContext* mGLContext = nullptr;
    GLFrameBufferManager* mFrameBufferManager = nullptr;
    std::map<std::string, RenderComp*> mComps;
    std::map<std::string, AVSource*> mSources;
    std::mutex mSourcesMutex;
    std::mutex mCompsMutex;
    bool mAdvanceResample = true;
};

} // namespace Core
} // namespace ZKVideoEngine

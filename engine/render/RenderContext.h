#pragma once

#include "engine/render/RenderManager.h"

namespace ZKVideoEngine {
namespace Core {

class CameraTemplateManager;
class FilterManager;
class GLRenderDestination;
class StickerManager;

// The renderer of one template folder: a scene renderer that builds its
// compositions, layers and sources from the template's configuration when it
// is constructed. The host draws it once per frame on the GL thread and reads
// the picture back between beginReadContent and endReadContent.
class RenderContext : public RenderManager {
public:
    RenderContext(Config* config, GLContext* context, bool flipVertically, unsigned customOutputTexture,
                  int customOutputFramebuffer);
    RenderContext(Config* config, bool flipVertically, unsigned customOutputTexture, int customOutputFramebuffer);
    ~RenderContext() override;

    // Called by both constructors.
    void loadTemplate();
    void loadNormalTemplate();

    DynamicConstructResult* dynamicConstructResult(unsigned long index) override;
    using RenderManager::draw;
    void draw(GLTexture target) override;
    // A dynamic template's description goes through the context itself.
    void handleConfigReplaceJson(ReplaceTextDrawCallback callback) override;

    // The overlay managers, made with the context and deleted with it.
    FilterManager* filterManager() const { return mFilterManager; }
    StickerManager* stickerManager() const { return mStickerManager; }
    CameraTemplateManager* cameraTemplateManager() const { return mCameraTemplateManager; }

    // Binds the frame's picture for reading (glReadPixels and the like).
    void beginReadContent();
    void endReadContent();

private:
    void construct(bool withGLContext);
    // A composition that shows itself, directly or through others, would be
    // drawn without end: the layer closing each such loop loses its source.
    void cutNestingLoops();

    GLRenderDestination* mReadDestination = nullptr;
    FilterManager* mFilterManager = nullptr;
    StickerManager* mStickerManager = nullptr;
    CameraTemplateManager* mCameraTemplateManager = nullptr;
};

} // namespace Core
} // namespace ZKVideoEngine

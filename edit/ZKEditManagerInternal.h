#pragma once
// The root of an edit: itself the root composite, it owns the edit's
// configuration, its renderer (whose root composition is the root
// composite's) and the sub-composites. Playback, drawing, the task queue,
// audio, the seek predictor and the project document join with the tracks.
// GL thread only.

#include "core/Color.h"
#include "edit/ZKCompositeImpl.h"
#include "edit/ZKVEOptions.h"
#include "edit/ZKVETypes.h"

#include <map>
#include <string>

namespace ZKVideoEngine {
namespace Core {
class Config;
class RenderManager;
} // namespace Core
} // namespace ZKVideoEngine

namespace ZKEdit {

class VeEditRender;

class ZKEditManagerInternal : public ZKCompositeImpl {
public:
    // Name and template type of the edit's main composition.
    static const char* const kMainCompName;
    static const int kEditTemplateType = 8;

    ZKEditManagerInternal(const ZKVEOptions& options, bool flipVertical, unsigned outputTexture,
                          int outputFramebuffer);
    ~ZKEditManagerInternal() override;

    ZKVEEditManager* facade() const { return mFacade; }
    void setFacade(ZKVEEditManager* facade) { mFacade = facade; }
    ZKVideoEngine::Core::RenderManager* render() const;
    ZKVEOptions* options() { return &mOptions; }

    // Null with ZKVE_ERROR_FAILED for a size that is not positive.
    ZKCompositeImpl* createComposite(int width, int height, long durationInFrames, ZKVE_ERROR_CODE* code);
    // At the edit's size, following it.
    ZKCompositeImpl* createComposite(long durationInFrames, ZKVE_ERROR_CODE* code);
    // The sub-composite of that id, or null; the root is not found by id.
    ZKCompositeImpl* composite(const std::string& id) const;

private:
    void initEdit();
    void clean();

    ZKVEEditManager* mFacade = nullptr;
    ZKVideoEngine::Core::Config* mConfig = nullptr;
    VeEditRender* mRenderer = nullptr;
    ZKVideoEngine::Core::Color mBackgroundColor{0, 0, 0, 1};
    bool mFlipVertical;
    unsigned mOutputTexture;
    int mOutputFramebuffer;
    std::map<std::string, ZKCompositeImpl*> mComposites;
    ZKVEOptions mOptions;
};

} // namespace ZKEdit

#include "edit/ZKEditManagerInternal.h"

#include "core/Log.h"
#include "core/RenderSettings.h"
#include "edit/VeEditRender.h"
#include "engine/config/Config.h"

namespace ZKEdit {

const char* const ZKEditManagerInternal::kMainCompName = "zk_edit_manager_2111";

ZKEditManagerInternal::ZKEditManagerInternal(const ZKVEOptions& options, bool flipVertical, unsigned outputTexture,
                                             int outputFramebuffer)
    : ZKCompositeImpl(this),
      mFlipVertical(flipVertical),
      mOutputTexture(outputTexture),
      mOutputFramebuffer(outputFramebuffer),
      mOptions(options) {
    initEdit();
}

ZKEditManagerInternal::~ZKEditManagerInternal() { clean(); }

ZKVideoEngine::Core::RenderManager* ZKEditManagerInternal::render() const { return mRenderer; }

void ZKEditManagerInternal::initEdit() {
    const int width = mOptions.width(false);
    const int height = mOptions.height(false);
    androidLogI("Init ZKEditManagerInternal, w: %d, h: %d, fps : %d", width, height, mOptions.fps());
    mConfig = new ZKVideoEngine::Core::Config(width, height, static_cast<double>(mOptions.fps()), 1, kMainCompName,
                                              kEditTemplateType);
    ZKVideoEngine::Core::RenderSettings* settings = mConfig->getSettings();
    if (mOptions.sourceManagerEnabled()) {
        settings->enableSourceCache(true);
        settings->setSourceCacheSize(static_cast<long long>(mOptions.sourceManagerCacheSize()) * 1048576LL);
    }
    if (!mOptions.defaultFont().empty()) ZKVideoEngine::Core::RenderSettings::setDefaultFont(mOptions.defaultFont());
    // All edit audio goes through the edit's own audio manager.
    settings->templateAudio = false;
    mRenderer = new VeEditRender(this, mConfig, mFlipVertical, mOutputTexture, mOutputFramebuffer);
    setCurrentComp(mRenderer);
    mRenderer->setBackgroundColor(mBackgroundColor);
    if (mOptions.sourceManagerEnabled()) {
        mRenderer->createSourceManager();
        mRenderer->startSourceManager();
    }
}

void ZKEditManagerInternal::clean() {
    androidLogD("ZKEditManagerInternal release");
    clear();
    for (auto& entry : mComposites) delete entry.second;
    mComposites.clear();
    delete mRenderer;
    mRenderer = nullptr;
    delete mConfig;
    mConfig = nullptr;
}

ZKCompositeImpl* ZKEditManagerInternal::createComposite(int width, int height, long durationInFrames,
                                                        ZKVE_ERROR_CODE* code) {
    if (width <= 0 || height <= 0) {
        if (code) *code = ZKVE_ERROR_FAILED;
        return nullptr;
    }
    ZKCompositeImpl* composite = new ZKCompositeImpl(this, width, height, fps(), durationInFrames);
    mComposites[composite->uuid()] = composite;
    return composite;
}

ZKCompositeImpl* ZKEditManagerInternal::createComposite(long durationInFrames, ZKVE_ERROR_CODE* code) {
    if (mOptions.width(false) <= 0 || mOptions.height(false) <= 0) {
        if (code) *code = ZKVE_ERROR_FAILED;
        return nullptr;
    }
    ZKCompositeImpl* composite = new ZKCompositeImpl(this, durationInFrames);
    mComposites[composite->uuid()] = composite;
    return composite;
}

ZKCompositeImpl* ZKEditManagerInternal::composite(const std::string& id) const {
    auto it = mComposites.find(id);
    return it == mComposites.end() ? nullptr : it->second;
}

} // namespace ZKEdit

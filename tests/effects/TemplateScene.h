#pragma once
// A template folder written by the test (config.json, pictures made in the
// test under assets/, rows under datas/) and a template renderer on it,
// drawn frame by frame and read back.

#include "EffectScene.h"

#include "engine/config/Config.h"
#include "engine/render/RenderContext.h"
#include "media/ImageLoader.h"
#include "support/GLStateContract.h"

#include <memory>
#include <string>

namespace zktest {

inline void savePicture(const Image& img, const std::string& path) {
    std::vector<uint8_t> bytes = img.topDownBytes();
    ASSERT_TRUE(ZKVideoEngine::Core::ImageLoader::instance()->saveToPng(bytes.data(), img.width, img.height,
                                                                        img.width * 4, path));
}

// A frame of an effect scene, with the GL state contract checked after it.
inline Pixels drawChecked(EffectScene& scene, int64_t frame) {
    GLStateContract contract;
    Pixels out = scene.drawFrame(frame);
    EXPECT_TRUE(contract.holdsWithFramebuffer(0));
    return out;
}

class TemplateScene {
public:
    // Pictures go in before load().
    void addPicture(const std::string& name, const Image& img) { savePicture(img, mFolder.folder() + "assets/" + name); }
    void writeData(const std::string& name, const std::string& text) const { mFolder.write("datas/" + name, text); }

    // ratio: the preview resolution ratio, in percent.
    void load(const std::string& config, int width, int height, int ratio = 100) {
        mWidth = width;
        mHeight = height;
        mFolder.writeConfig(config);
        mConfig.reset(new ZKVideoEngine::Core::Config(mFolder.folder()));
        mConfig->getSettings()->setResolutionRatio(ratio);
        mContext.reset(new ZKVideoEngine::Core::RenderContext(mConfig.get(), false, 0u, -1));
        ASSERT_TRUE(mConfig->isValid());
        ASSERT_TRUE(mContext->isValid());
    }
    Pixels draw(int64_t frame) {
        using namespace ZKVideoEngine::Core;
        mContext->setCurrentCompTime(TimeUnit(frame, 25.0));
        GLStateContract contract;
        mContext->draw(GLTexture());
        // The emptied destination stack leaves frame buffer 0 bound.
        EXPECT_TRUE(contract.holdsWithFramebuffer(0));
        return readTexture(mContext->getOutputTexture().id, mContext->width(true), mContext->height(true));
    }
    ZKVideoEngine::Core::RenderContext& context() { return *mContext; }
    const ScratchTemplate& folder() const { return mFolder; }

    ~TemplateScene() {
        mContext.reset();
        mConfig.reset();
    }

private:
    ScratchTemplate mFolder;
    std::unique_ptr<ZKVideoEngine::Core::Config> mConfig;
    std::unique_ptr<ZKVideoEngine::Core::RenderContext> mContext;
    int mWidth = 0;
    int mHeight = 0;
};

} // namespace zktest

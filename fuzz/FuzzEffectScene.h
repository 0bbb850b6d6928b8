#pragma once
// The drawing scene of the effect and layer-style targets: an off-screen
// llvmpipe context made once, a small picture texture, and per input a
// renderer over the scratch configuration with one picture layer, so that
// what the rows set is also grown, bounded and drawn. Grown areas are held
// to small bounds, so one input stays within the fuzz step's time.

#include "FuzzDataFolder.h"

#include "engine/gl/Driver.h"
#include "engine/gl/GLContext.h"
#include "engine/render/LayerGroupType.h"
#include "engine/render/RenderAVLayer.h"
#include "engine/render/RenderManager.h"
#include "media/AVSource.h"
#include "media/ColorFormat.h"

#include <cstdlib>
#include <memory>
#include <vector>

namespace zkfuzz {

inline ZKVideoEngine::Core::GLContext* gGL = nullptr;
inline uint32_t gPicture = 0;
constexpr int kPictureWidth = 64;
constexpr int kPictureHeight = 48;

// From LLVMFuzzerInitialize, after makeDataFolder.
inline void makeDrawingContext() {
    using namespace ZKVideoEngine::Core;
    gGL = GLContextGet(64, 64, nullptr);
    if (!gGL) abort();
    // Kept to the end of the process, as the template-drawing target keeps its own.
    GLContextMakeCurrent(gGL);
    std::vector<uint8_t> rgba(static_cast<size_t>(kPictureWidth) * kPictureHeight * 4);
    for (size_t i = 0; i < rgba.size(); ++i) rgba[i] = static_cast<uint8_t>(i * 37 + i / 256);
    OpenGLSuite* gl = Driver::GL();
    GLuint texture = 0;
    gl->glGenTextures(1, &texture);
    gl->glBindTexture(GL_TEXTURE_2D, texture);
    gl->glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    gl->glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, kPictureWidth, kPictureHeight, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                     rgba.data());
    gl->glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    gl->glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    gl->glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    gl->glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    gl->glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    gl->glBindTexture(GL_TEXTURE_2D, 0);
    gPicture = texture;
}

// One input's scene: the renderer owns the layer and the picture's source.
struct DrawScene {
    std::unique_ptr<ZKVideoEngine::Core::RenderManager> renderer;
    ZKVideoEngine::Core::RenderAVLayer* layer = nullptr;

    DrawScene() {
        using namespace ZKVideoEngine::Core;
        renderer.reset(new RenderManager(gConfig.get(), false, 0u, -1));
        renderer->grownAreas().setLimits(int64_t(256) * 256, int64_t(4) * 256 * 256);
        new AVSource("picture", renderer.get(), GLTexture(gPicture), ColorFormat::RGBA, kPictureWidth, kPictureHeight);
        layer = new RenderAVLayer(renderer.get());
        renderer->addLayer(layer, false, LayerGroupNormal);
        layer->setSourceID("picture", true);
        layer->setLayerDuration(TimeUnit(int64_t(1000), 25.0));
    }
    // The frames drawn as the renderer draws them.
    void draw(const std::vector<int64_t>& frames) {
        using namespace ZKVideoEngine::Core;
        for (int64_t frame : frames) {
            const TimeUnit t(frame, 25.0);
            renderer->setCurrentCompTime(t);
            renderer->draw(GLTexture(), t);
        }
    }
};

} // namespace zkfuzz

#pragma once
// A small scene for the drawing tests: a renderer with a transparent
// background, solid-colour layers and picture layers (textures made in the
// test), and read-back addressed in composition coordinates (top-left
// origin, y down).

#include "core/Color.h"
#include "core/TimeUnit.h"
#include "engine/config/Config.h"
#include "media/AVSource.h"
#include "media/ColorFormat.h"
#include "engine/render/LayerGroupType.h"
#include "engine/render/RenderAVLayer.h"
#include "engine/render/RenderComp.h"
#include "engine/render/RenderManager.h"
#include "support/GLStateContract.h"
#include "support/GLTestEnv.h"

#include <string>
#include <vector>

namespace zktest {

// Like rgbaNear, but a fully transparent expectation only checks alpha: the
// colour of a transparent pixel carries nothing.
inline ::testing::AssertionResult pixelNear(Rgba8 actual, Rgba8 expected, int tolerance) {
    if (expected.a == 0) {
        if (actual.a <= tolerance) return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << "alpha " << int(actual.a) << ", want transparent";
    }
    return rgbaNear(actual, expected, tolerance);
}

class DrawScene {
public:
    static constexpr double kFps = 25.0;

    // ratio is the preview resolution ratio in percent; the renderer takes
    // it from the configuration when it is made, so it is set before.
    explicit DrawScene(int w = 32, int h = 32, int ratio = 100)
        : mWidth(w),
          mHeight(h),
          config(w, h, kFps, 20, "main", 8),
          renderer(withRatio(&config, ratio), false, 0u, -1) {
        renderer.setBackgroundColor(ZKVideoEngine::Core::Color(0, 0, 0, 0));
    }
    ~DrawScene() {
        for (uint32_t t : mTextures) deleteTexture(t);
    }

    // A solid source of w x h in one colour, or, with pixels (bottom row
    // first), a picture source showing them; registered under id.
    std::string addSource(const std::string& id, int w, int h, Rgba8 colour, const uint8_t* pixels = nullptr) {
        using namespace ZKVideoEngine::Core;
        if (!pixels) {
            new AVSource(id, &renderer, Color(colour.r / 255.f, colour.g / 255.f, colour.b / 255.f, colour.a / 255.f),
                         w, h);
            return id;
        }
        uint32_t texture = makeTexture(w, h, pixels);
        mTextures.push_back(texture);
        new AVSource(id, &renderer, GLTexture(texture), ColorFormat::RGBA, w, h);
        return id;
    }

    // A layer of comp showing the source, its top-left corner at (x, y).
    ZKVideoEngine::Core::RenderAVLayer* addLayer(ZKVideoEngine::Core::RenderComp* comp, const std::string& source,
                                                 float x, float y) {
        using namespace ZKVideoEngine::Core;
        RenderAVLayer* layer = new RenderAVLayer(comp);
        comp->addLayer(layer, false, LayerGroupNormal);
        layer->setSourceID(source, true);
        layer->setLayerDuration(TimeUnit(int64_t(20), kFps));
        place(layer, x, y, 0);
        return layer;
    }
    ZKVideoEngine::Core::RenderAVLayer* addLayer(const std::string& source, float x, float y) {
        return addLayer(&renderer, source, x, y);
    }

    static void place(ZKVideoEngine::Core::RenderLayer* layer, float x, float y, long frame, float scale = 1,
                      float rotation = 0) {
        using ZKVideoEngine::Core::Vec3;
        layer->setTransformAtTime(Vec3(0, 0, 0), Vec3(x, y, 0), Vec3(0, 0, rotation), Vec3(scale, scale, 1), frame);
    }

    Pixels drawFrame(int64_t frame) {
        using namespace ZKVideoEngine::Core;
        TimeUnit t(frame, kFps);
        renderer.setCurrentCompTime(t);
        GLStateContract contract;
        renderer.draw(GLTexture(), t);
        // The emptied destination stack leaves frame buffer 0 bound.
        EXPECT_TRUE(contract.holdsWithFramebuffer(0));
        return readTexture(renderer.getOutputTexture().id, outputWidth(), outputHeight());
    }

    // (x, y) in output pixels: composition pixels at the preview ratio.
    Rgba8 at(const Pixels& p, int x, int y) const { return p.at(x, outputHeight() - 1 - y); }

    int width() const { return mWidth; }
    int height() const { return mHeight; }
    int outputWidth() const { return renderer.width(true); }
    int outputHeight() const { return renderer.height(true); }

private:
    static ZKVideoEngine::Core::Config* withRatio(ZKVideoEngine::Core::Config* config, int ratio) {
        config->getSettings()->setResolutionRatio(ratio);
        return config;
    }

    int mWidth;
    int mHeight;
    std::vector<uint32_t> mTextures;

public:
    ZKVideoEngine::Core::Config config;
    ZKVideoEngine::Core::RenderManager renderer;
};

} // namespace zktest

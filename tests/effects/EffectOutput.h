#pragma once
// Reading back what one effect of a scene drew: the frame is drawn through
// the renderer (the GL state contract checked after it) and the effect's own
// destination is read at its size, so effects that grow their layer can be
// compared with a reference of the grown picture.

#include "EffectScene.h"

#include "engine/gl/GLRenderDestination.h"
#include "engine/render/LayerSizeExtendData.h"
#include "support/GLStateContract.h"

namespace zktest {

inline Pixels drawEffect(EffectScene& scene, ZKVideoEngine::Core::RenderEffect* effect, int64_t frame) {
    using namespace ZKVideoEngine::Core;
    TimeUnit t(frame, EffectScene::kFps);
    scene.renderer().setCurrentCompTime(t);
    GLStateContract contract;
    scene.renderer().draw(GLTexture(), t);
    EXPECT_TRUE(contract.holdsWithFramebuffer(0));
    GLRenderDestination* destination = effect->getDestination();
    if (!destination) return Pixels();
    return readTexture(effect->getOutputTexture().id, destination->width(), destination->height());
}

// A pixel of a read-back picture with y counted down from the top row.
inline Rgba8 topDown(const Pixels& p, int x, int y) {
    return p.at(x, p.height - 1 - y);
}

inline Rgba8 toRgba8(const float* c) {
    auto b = [](float v) { return uint8_t(std::lround(std::min(std::max(v, 0.f), 1.f) * 255)); };
    return Rgba8{b(c[0]), b(c[1]), b(c[2]), b(c[3])};
}

// A size record as a layer with nothing before the effect hands it.
inline ZKVideoEngine::Core::LayerSizeExtendData sizeRecord(int w, int h) {
    ZKVideoEngine::Core::LayerSizeExtendData d;
    d.size = d.inputSize = d.baseSize = ZKVideoEngine::Core::Vec2i(w, h);
    return d;
}

// A checker of 50-pixel cells, each cell its own colour so that a sample
// from the wrong cell shows.
inline Image checker(int w, int h, int cell = 50) {
    Image img(w, h);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            float* p = img.at(x, y);
            const int cx = x / cell, cy = y / cell;
            p[0] = float(cx % 8) / 7;
            p[1] = float(cy % 8) / 7;
            p[2] = (cx + cy) % 2 ? 1.f : 0.2f;
            p[3] = 1;
        }
    }
    return img;
}

} // namespace zktest

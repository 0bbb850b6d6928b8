#pragma once
// A renderer for media-source tests (an in-memory configuration, no
// template folder), layers that use its sources, and reading back which
// coded frame a source's texture shows.

#include "engine/config/Config.h"
#include "engine/render/RenderAVLayer.h"
#include "engine/render/RenderManager.h"
#include "media/AVSource.h"

#include "../MediaFixtures.h"
#include "support/GLTestEnv.h"

#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace sourcetest {

struct SourceScene {
    explicit SourceScene(double fps = 30, bool loopAssets = false, bool cache = false)
        : config(64, 48, fps, 300, "main", 8), renderer(makeRenderer(config, loopAssets, cache)) {}
    ~SourceScene() {
        layers.clear(); // layers leave their sources before the renderer goes
        delete renderer;
    }

    // A layer of the main composition (not in its list) showing the source.
    ZKVideoEngine::Core::RenderAVLayer* layerFor(const std::string& id) {
        layers.emplace_back(new ZKVideoEngine::Core::RenderAVLayer(renderer));
        layers.back()->setSourceID(id, true);
        return layers.back().get();
    }
    ZKVideoEngine::Core::AVSource* source(const std::string& id) { return renderer->source(id); }

    ZKVideoEngine::Core::Config config;
    ZKVideoEngine::Core::RenderManager* renderer;
    std::vector<std::unique_ptr<ZKVideoEngine::Core::RenderAVLayer>> layers;

private:
    static ZKVideoEngine::Core::RenderManager* makeRenderer(ZKVideoEngine::Core::Config& config, bool loopAssets,
                                                            bool cache) {
        config.getSettings()->setLoopAsset(loopAssets);
        config.getSettings()->enableSourceCache(cache);
        config.getSettings()->setSourceCacheSize(0); // the cache's floor
        auto* renderer = new ZKVideoEngine::Core::RenderManager(&config, false, 0u, -1);
        renderer->createSourceManager();
        return renderer;
    }
};

// The centre pixel of what the source shows now.
inline zktest::Rgba8 shownColour(ZKVideoEngine::Core::AVSource* source, int width, int height) {
    const ZKVideoEngine::Core::GLTexture texture = source->glTexture();
    if (texture.id == 0) return zktest::Rgba8{};
    return zktest::readTexture(texture.id, width, height).at(width / 2, height / 2);
}

// The index a fixture frame codes (red 8n, green 255 - 8n), -1 when the
// colour codes none.
inline int codedIndex(zktest::Rgba8 c) {
    const int fromRed = static_cast<int>(std::lround(c.r / 8.0));
    const int fromGreen = static_cast<int>(std::lround((255 - c.g) / 8.0));
    return fromRed == fromGreen ? fromRed : -1;
}

inline std::vector<std::string> pictureSequence(int count) {
    std::vector<std::string> files;
    for (int i = 0; i < count; ++i) files.push_back(mediatest::fixture("seqpic-" + std::to_string(i) + ".png"));
    return files;
}

} // namespace sourcetest

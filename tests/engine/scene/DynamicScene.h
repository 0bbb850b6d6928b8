#pragma once
// A dynamic template folder loaded into a template context with the user's
// files: the configuration gets the files first, then the context is built
// on it. The scene is 32 x 32 at 30 fps.

#include "SceneTemplate.h"

#include "../draw/DrawScene.h"

#include "engine/config/Config.h"
#include "engine/render/RenderContext.h"

#include <memory>
#include <string>
#include <vector>

namespace zktest {

// A replace description (files with their attributes), kept apart from a
// plain file list so that {path} cannot be taken for either.
struct ReplaceDescription {
    std::string json;
};

struct DynamicScene {
    static constexpr int kSize = 32;

    DynamicScene(const SceneTemplate& t, const std::vector<std::string>& files, ZKVideoEngine::Core::GLContext* gl,
                 bool adapt = false)
        : config(t.folder()) {
        config.setReplaceableFilePaths(files, adapt);
        context.reset(new ZKVideoEngine::Core::RenderContext(&config, gl, false, 0u, -1));
    }
    // The files and their attributes from a replace description; videos spread.
    DynamicScene(const SceneTemplate& t, const ReplaceDescription& replace, ZKVideoEngine::Core::GLContext* gl)
        : config(t.folder()) {
        config.setReplaceableConfig(replace.json, true);
        context.reset(new ZKVideoEngine::Core::RenderContext(&config, gl, false, 0u, -1));
    }
    ~DynamicScene() { context.reset(); }

    Pixels drawFrame(int64_t frame) {
        context->setCurrentCompTime(ZKVideoEngine::Core::TimeUnit(frame, 30.0));
        context->draw(ZKVideoEngine::Core::GLTexture());
        return readTexture(context->getOutputTexture().id, kSize, kSize);
    }
    std::string name(const std::string& bare) const { return config.prefix() + bare; }
    // Composition coordinates: y down from the top row.
    static Rgba8 at(const Pixels& p, int x, int y) { return p.at(x, kSize - 1 - y); }

    ZKVideoEngine::Core::Config config;
    std::unique_ptr<ZKVideoEngine::Core::RenderContext> context;
};

} // namespace zktest

#pragma once
// A template context over an in-memory scene (no layers of its own) and the
// small overlay templates laid on it: a main composition of a given size
// holding one full-size solid, plus the records each overlay kind carries.

#include "support/GLTestEnv.h"
#include "support/ScratchTemplate.h"

#include "engine/config/Config.h"
#include "engine/render/RenderContext.h"

#include <memory>
#include <string>

namespace zktest {

struct OverlayTemplate {
    int type = 4;
    int width = 32;
    int height = 32;
    int duration = 20;
    std::string colour = "#FFFF0000"; // AARRGGBB of the solid
    std::string extra;                // further root members, each ending in ","
    std::string assets;               // further asset records, each starting with ","
    std::string layers;               // further layers of the main composition, each starting with ","
    bool withMain = true;

    std::string json() const {
        const std::string size = "[" + std::to_string(width) + "," + std::to_string(height) + "]";
        return R"({"type":)" + std::to_string(type) + R"(,"version":"2.1.0","main":"main","fps":25,)" + extra +
               R"("assets":[{"key":"solid","type":4,"name":")" + colour + R"(","size":)" + size + "}" + assets +
               R"(],"comps":[{"name":")" + std::string(withMain ? "main" : "other") + R"(","size":)" + size +
               R"(,"duration":)" + std::to_string(duration) +
               R"(,"layers":[{"uuid":"fill","type":1,"source":"solid","range":[0,)" + std::to_string(duration) +
               R"(],"transform":{"p":[0,0]}})" + layers + "]}]}";
    }
};

// A scene of the given size at 25 fps, 100 frames, drawn on the test's GL
// context.
struct OverlayScene {
    OverlayScene(ZKVideoEngine::Core::GLContext* gl, int width, int height)
        : config(width, height, 25.0, 100, "scene", 1) {
        config.setBackgroundColor(ZKVideoEngine::Core::Color(0, 0, 0, 0));
        context.reset(new ZKVideoEngine::Core::RenderContext(&config, gl, false, 0u, -1));
    }
    ~OverlayScene() { context.reset(); }

    Pixels drawFrame(int64_t frame) {
        context->setCurrentCompTime(ZKVideoEngine::Core::TimeUnit(frame, 25.0));
        context->draw(ZKVideoEngine::Core::GLTexture());
        return readTexture(context->getOutputTexture().id, config.mainCompWidth(), config.mainCompHeight());
    }

    ZKVideoEngine::Core::Config config;
    std::unique_ptr<ZKVideoEngine::Core::RenderContext> context;
};

// A template folder written from the description and loaded.
struct LoadedOverlay {
    explicit LoadedOverlay(const OverlayTemplate& t) {
        folder.writeConfig(t.json());
        config.reset(new ZKVideoEngine::Core::Config(folder.folder()));
    }
    ScratchTemplate folder;
    std::unique_ptr<ZKVideoEngine::Core::Config> config;
};

} // namespace zktest

#pragma once
// A template with replaceable slots, loaded into a template context, for the
// replace tests. The scene is 2160 x 1400 at 25 fps:
// - a 1080 x 1080 picture slot (asset "slot", ui key "photo", a magenta
//   picture) shown by two layers, at (0, 0) and at (1080, 0); the second
//   layer carries the layer UI key "photo_b";
// - a live text slot (asset "title", ui key "title": "I" in white) at (0, 1100);
// - a picture-text slot (asset "caption", ui key "caption": a grey
//   400 x 200 picture) at (1080, 1100), layer UI key "caption_l".
// Replaceable assets, in order: slot, title, caption.

#include "CutPicture.h"
#include "support/ScratchTemplate.h"

#include "core/RenderSettings.h"
#include "engine/config/Config.h"
#include "engine/render/RenderAVLayer.h"
#include "engine/render/RenderContext.h"
#include "media/AVSource.h"
#include "media/ImageLoader.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace zktest {

const std::string kReplaceFont = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
const int kSceneWidth = 2160;
const int kSceneHeight = 1400;
const Rgba8 kMagenta{255, 0, 255, 255};
const Rgba8 kGrey{128, 128, 128, 255};

inline std::string replaceTemplateJson() {
    return R"({"type":1,"version":"2.1.0","main":"main","fps":25,
      "assets":[
        {"key":"slot","type":1,"name":"slot.png","size":[1080,1080],"ui_key":"photo","ui":{}},
        {"key":"title","type":6,"text_anim":"title.json","ui_key":"title","ui":{}},
        {"key":"caption","type":1,"name":"caption.png","size":[400,200],"ui_key":"caption",
         "ui":{"type":2,"editSize":[400,200],"default":"x","size":80,"fill":"#FFFFFF"}}],
      "comps":[
        {"name":"main","size":[2160,1400],"duration":10,"bg":"#00000000","layers":[
          {"uuid":"slot_a","type":1,"source":"slot","range":[0,10],"transform":{"p":[0,0]}},
          {"uuid":"slot_b","type":1,"source":"slot","range":[0,10],"ui_key":"photo_b","transform":{"p":[1080,0]}},
          {"uuid":"title_l","type":1,"source":"title","range":[0,10],"transform":{"p":[0,1100]}},
          {"uuid":"caption_l","type":1,"source":"caption","range":[0,10],"ui_key":"caption_l",
           "transform":{"p":[1080,1100]}}]}]})";
}

// A w x h PNG made of vertical bands: band i spans [edges[i], edges[i+1]).
inline void writeBands(const std::string& path, int w, int h, const std::vector<int>& edges,
                       const std::vector<Rgba8>& colours) {
    std::vector<unsigned char> rgba(static_cast<size_t>(w) * h * 4);
    for (int x = 0; x < w; ++x) {
        size_t band = 0;
        while (band + 1 < colours.size() && x >= edges[band + 1]) ++band;
        for (int y = 0; y < h; ++y) {
            unsigned char* p = &rgba[(static_cast<size_t>(y) * w + x) * 4];
            p[0] = colours[band].r;
            p[1] = colours[band].g;
            p[2] = colours[band].b;
            p[3] = colours[band].a;
        }
    }
    ASSERT_TRUE(ZKVideoEngine::Core::ImageLoader::instance()->saveToPng(rgba.data(), w, h, w * 4, path));
}

class ReplaceScene {
public:
    explicit ReplaceScene(ZKVideoEngine::Core::GLContext* gl) {
        using namespace ZKVideoEngine::Core;
        RenderSettings::setDefaultFont(kReplaceFont);
        folder.writeConfig(replaceTemplateJson());
        ScratchTemplate::writePng(folder.folder() + "assets/slot.png", 1080, 1080, kMagenta, kMagenta);
        ScratchTemplate::writePng(folder.folder() + "assets/caption.png", 400, 200, kGrey, kGrey);
        folder.writePlain("datas/title.json",
                          R"({"fps":25,"duration":10,"text_property":{"default":"I","size":100,)"
                          R"("fill":"#FFFFFFFF","font_file":"DejaVuSans.ttf"}})");
        config.reset(new Config(folder.folder()));
        context.reset(new RenderContext(config.get(), gl, false, 0u, -1));
    }
    ~ReplaceScene() {
        context.reset();
        config.reset();
    }

    std::string key(const std::string& bare) const { return config->prefix() + bare; }
    std::string host(const std::string& name) const { return folder.root() + "/host/" + name; }
    ZKVideoEngine::Core::AVSource* source(const std::string& bare) { return context->source(key(bare)); }
    ZKVideoEngine::Core::RenderAVLayer* layer(const std::string& bare) {
        // Layer ids carry the template's prefix in front of the uuid.
        for (ZKVideoEngine::Core::RenderLayer* l : context->layers()) {
            const std::string& id = l->layerID();
            if (id.size() >= bare.size() && id.compare(id.size() - bare.size(), bare.size(), bare) == 0) {
                return dynamic_cast<ZKVideoEngine::Core::RenderAVLayer*>(l);
            }
        }
        return nullptr;
    }
    std::vector<std::string> sourceIds() const {
        std::vector<std::string> ids;
        for (const auto& entry : context->allSources()) ids.push_back(entry.first);
        return ids;
    }

    Pixels draw(int64_t frame = 0) {
        using namespace ZKVideoEngine::Core;
        context->setCurrentCompTime(TimeUnit(frame, 25.0));
        context->draw(GLTexture());
        return readTexture(context->getOutputTexture().id, kSceneWidth, kSceneHeight);
    }
    // Composition coordinates, y down.
    static Rgba8 at(const Pixels& p, int x, int y) { return p.at(x, kSceneHeight - 1 - y); }

    ScratchTemplate folder;
    std::unique_ptr<ZKVideoEngine::Core::Config> config;
    std::unique_ptr<ZKVideoEngine::Core::RenderContext> context;
};

} // namespace zktest

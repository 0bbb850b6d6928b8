// The scene renderer's registries: ids and names that are taken, replacing a
// source under its layers, and the sources made from a template's asset
// records. GL on llvmpipe; pixels compare within 2/255.

#include "SceneTemplate.h"

#include "../draw/DrawScene.h"

#include "core/FileManager.h"
#include "engine/config/Config.h"
#include "engine/render/RenderManager.h"
#include "media/AVSource.h"
#include "media/SourceManager.h"
#include "support/LogRecorder.h"

#include <fstream>
#include <functional>
#include <iterator>
#include <memory>

using namespace ZKVideoEngine::Core;

namespace zktest {
namespace {

const int kTolerance = 2;
const Rgba8 kRed{255, 0, 0, 255};
const Rgba8 kBlue{0, 0, 255, 255};

// A 32 x 32 renderer with a frame cache, transparent background, and two
// 16 x 16 pictures on disk: a.png red, b.png blue.
struct CachedScene {
    CachedScene() : config(32, 32, 25, 20, "main", 8) {
        config.getSettings()->enableSourceCache(true);
        config.getSettings()->setSourceCacheSize(0);
        renderer.reset(new RenderManager(&config, false, 0u, -1));
        renderer->setBackgroundColor(Color(0, 0, 0, 0));
        renderer->createSourceManager();
        picA = files.root() + "/host/a.png";
        picB = files.root() + "/host/b.png";
        SceneTemplate::writePng(picA, 16, 16, kRed, kRed);
        SceneTemplate::writePng(picB, 16, 16, kBlue, kBlue);
    }
    ~CachedScene() { renderer.reset(); }

    RenderAVLayer* addLayer(const std::string& id, float x, float y) {
        RenderAVLayer* layer = new RenderAVLayer(renderer.get());
        renderer->addLayer(layer, false, LayerGroupNormal);
        layer->setSourceID(id, true);
        layer->setLayerDuration(TimeUnit(int64_t(20), 25.0));
        DrawScene::place(layer, x, y, 0);
        return layer;
    }
    Rgba8 drawAt(int x, int y) {
        renderer->setCurrentCompTime(TimeUnit(int64_t(0), 25.0));
        renderer->draw(GLTexture());
        return readTexture(renderer->getOutputTexture().id, 32, 32).at(x, 31 - y);
    }

    SceneTemplate files;
    std::string picA, picB;
    Config config;
    std::unique_ptr<RenderManager> renderer;
};

std::string fileBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

class SceneRegistryTest : public GLTest {};

// A source under a taken id used to be leaked and the creator answered the
// id of the source already there (having moved that id's cache entry onto
// the new content on the way).
TEST_F(SceneRegistryTest, TakenIdsAndNamesAreRefused) {
    CachedScene s;
    RenderManager& r = *s.renderer;
    ASSERT_EQ(r.createAVFileSource(s.picA, "taken", 0, ""), "taken");
    AVSource* first = r.source("taken");
    const std::string bytes = fileBytes(s.picB);
    const uint32_t texture = makeSolidTexture(4, 4, kBlue);
    RenderComp* nested = r.comp(r.createPreComp(8, 8, 20, 25, "nested"));
    ASSERT_NE(nested, nullptr);

    const std::pair<const char*, std::function<std::string()>> kCreators[] = {
        {"file", [&] { return r.createAVFileSource(s.picB, "taken", 0, "{}"); }},
        {"sequence", [&] { return r.createImageSequenceSource({s.picB, s.picB}, "taken", 0, "{}"); }},
        {"texture", [&] { return r.createTextureSource(GLTexture(texture), ColorFormat::RGBA, 4, 4, "taken"); }},
        {"solid", [&] { return r.createSolidSource(Color(0, 0, 1, 1), 4, 4, "taken", "{}"); }},
        {"memory", [&] { return r.createImageSourceFromMemory(bytes.data(), bytes.size(), "taken", "{}"); }},
        {"composition", [&] { return r.createCompSource(nested, "taken", "{}"); }},
    };
    for (const auto& creator : kCreators) {
        SCOPED_TRACE(creator.first);
        LogRecorder log;
        EXPECT_EQ(creator.second(), "");
        EXPECT_EQ(log.count("is taken"), 1u);
        EXPECT_EQ(r.source("taken"), first);
        EXPECT_EQ(first->getConfigJson(), "");
        SourceData* entry = r.sourceManager()->entryOf("taken");
        ASSERT_NE(entry, nullptr);
        EXPECT_EQ(entry->files.front(), s.picA);
    }
    EXPECT_EQ(r.allSources().size(), 1u);
    EXPECT_EQ(r.createPreComp(8, 8, 20, 25, "nested"), "");
    EXPECT_EQ(r.comp("nested"), nested);
    EXPECT_EQ(r.allComps().size(), 1u);
    // The source already there still shows its own picture.
    s.addLayer("taken", 0, 0);
    EXPECT_TRUE(pixelNear(s.drawAt(8, 8), kRed, kTolerance));
    deleteTexture(texture);
}

TEST_F(SceneRegistryTest, ReplaceAVSourceMovesEveryLayer) {
    CachedScene s;
    RenderManager& r = *s.renderer;
    ASSERT_EQ(r.createAVFileSource(s.picA, "old", 0, ""), "old");
    ASSERT_EQ(r.createSolidSource(Color(0, 0, 1, 1), 16, 16, "new", ""), "new");
    RenderAVLayer* left = s.addLayer("old", 0, 0);
    RenderAVLayer* right = s.addLayer("old", 16, 16);
    EXPECT_TRUE(pixelNear(s.drawAt(8, 8), kRed, kTolerance));
    ASSERT_NE(r.sourceManager()->entryOf("old"), nullptr);

    AVSource* replacement = r.source("new");
    r.replaceAVSource(r.source("old"), replacement, nullptr);
    EXPECT_EQ(r.source("old"), replacement);
    EXPECT_EQ(r.source("new"), nullptr);
    EXPECT_EQ(replacement->key(), "old");
    // Every user moved, not only the first one of a set changing underfoot.
    EXPECT_EQ(left->layerSource(), replacement);
    EXPECT_EQ(right->layerSource(), replacement);
    EXPECT_EQ(replacement->passesUseThisSource().size(), 2u);
    // The old content's cache entry went with it; it used to stay under the
    // key the replacement took over.
    EXPECT_EQ(r.sourceManager()->entryOf("old"), nullptr);
    EXPECT_TRUE(pixelNear(s.drawAt(8, 8), kBlue, kTolerance));
    EXPECT_TRUE(pixelNear(s.drawAt(24, 24), kBlue, kTolerance));

    // A file replacing a file: the key now caches the new picture.
    ASSERT_EQ(r.createAVFileSource(s.picA, "red", 0, ""), "red");
    r.replaceAVSource(r.source("old"), r.source("red"), nullptr);
    SourceData* entry = r.sourceManager()->entryOf("old");
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry->files.front(), s.picA);
    EXPECT_TRUE(pixelNear(s.drawAt(24, 24), kRed, kTolerance));
}

// Asset records become sources; picture sequences get generated names, and
// every name from the template stays inside its assets folder.
// A solid of side 2^30 went straight to the driver, which aborted; 16384 x
// 16384 silently took a gigabyte. Solids are bounded like compositions.
TEST_F(SceneRegistryTest, SolidSizesAreBoundedLikeCompositions) {
    struct Case {
        int width, height;
        bool made;
    };
    const int side = Config::kMaxCompositionSide;
    const Case kCases[] = {{16, 16, true},   {side, 1, true},       {side + 1, 1, false},
                           {16384, 16384, false}, {1 << 30, 4, false}, {4, -1, false}};
    CachedScene scene;
    for (const Case& c : kCases) {
        SCOPED_TRACE(std::to_string(c.width) + " x " + std::to_string(c.height));
        LogRecorder log;
        const std::string id = "solid" + std::to_string(c.width) + "x" + std::to_string(c.height);
        EXPECT_EQ(scene.renderer->createSolidSource(Color(1, 0, 0, 1), c.width, c.height, id, "").empty(), !c.made);
        EXPECT_EQ(log.contains("is out of range; no source made"), !c.made);
    }
    // From a template: the asset makes no source, the rest of the scene still draws.
    SceneTemplate t;
    t.writeConfig(R"({"type":1,"main":"main","fps":25,
      "comps":[{"name":"main","size":[32,32],"duration":20,"layers":[
        {"type":1,"source":"huge","range":[0,20]}]}],
      "assets":[{"key":"huge","type":4,"name":"#FFFF0000","size":[1073741824,1073741824]}]})");
    Config config(t.folder());
    ASSERT_TRUE(config.isValid());
    RenderManager renderer(&config, false, 0u, -1);
    EXPECT_TRUE(RenderManager::loadTemplateAsset(&renderer, &config).empty());
    EXPECT_EQ(renderer.source(config.prefix() + "huge"), nullptr);
}

TEST_F(SceneRegistryTest, TemplateAssetsAndSequenceNames) {
    SceneTemplate t;
    t.writeConfig(R"({"type":1,"main":"main","fps":25,
      "comps":[{"name":"main","size":[32,32],"duration":20}],
      "assets":[
        {"key":"img","type":1,"name":"img.png","num":3,"fps":10},
        {"key":"seq","type":1,"name":"seq","num":3},
        {"key":"one","type":1,"name":"img_0.png"},
        {"key":"solid","type":4,"name":"#FF00FF00","size":[6,4]},
        {"key":"nocomp","type":3,"name":"absent","size":[5,7]},
        {"key":"other","type":9,"name":"x"},
        {"key":"up","type":1,"name":"../x.png"},
        {"key":"upseq","type":1,"name":"../x.png","num":2},
        {"key":"endless","type":1,"name":"img.png","num":2000000000},
        {"key":"preset","type":1,"name":"img_0.png","preset":["/etc/hostname"]}]})");
    for (const char* name : {"img_0.png", "img_1.png", "img_2.png", "seq_0", "seq_1", "seq_2"}) {
        SceneTemplate::writePng(t.folder() + "assets/" + name, 4, 4, kRed, kRed);
    }
    Config config(t.folder());
    ASSERT_TRUE(config.isValid());
    RenderManager renderer(&config, false, 0u, -1);
    const std::string& p = config.prefix();

    LogRecorder log;
    std::vector<std::string> ids = RenderManager::loadTemplateAsset(&renderer, &config);
    EXPECT_EQ(ids, (std::vector<std::string>{p + "img", p + "seq", p + "one", p + "solid", p + "nocomp"}));
    EXPECT_EQ(log.count("refused"), 3u);
    EXPECT_EQ(log.count("pictures; not loaded"), 1u);

    const std::string assets = t.folder() + "assets/";
    AVSource* img = renderer.source(p + "img");
    ASSERT_NE(img, nullptr);
    EXPECT_EQ(img->imageSequenceFiles(),
              (std::vector<std::string>{assets + "img_0.png", assets + "img_1.png", assets + "img_2.png"}));
    EXPECT_DOUBLE_EQ(img->frameRate(), 10);
    AVSource* seq = renderer.source(p + "seq");
    ASSERT_NE(seq, nullptr);
    EXPECT_EQ(seq->imageSequenceFiles(),
              (std::vector<std::string>{assets + "seq_0", assets + "seq_1", assets + "seq_2"}));
    EXPECT_EQ(renderer.source(p + "one")->mainFile(), assets + "img_0.png");
    // The record's element is the slot description of the source.
    EXPECT_NE(renderer.source(p + "one")->getConfigJson().find("img_0.png"), std::string::npos);
    AVSource* solid = renderer.source(p + "solid");
    EXPECT_EQ(solid->width(false), 6);
    EXPECT_EQ(solid->height(false), 4);
    // A composition source with no composition yet takes the record's size.
    AVSource* nocomp = renderer.source(p + "nocomp");
    EXPECT_EQ(nocomp->sourceComp(), nullptr);
    EXPECT_EQ(nocomp->width(false), 5);
    EXPECT_EQ(nocomp->height(false), 7);
}

} // namespace
} // namespace zktest

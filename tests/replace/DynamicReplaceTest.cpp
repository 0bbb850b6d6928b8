// Replace descriptions on a dynamic template: the text slot that belongs to
// a user file's picture slot is found by its UI key in the part that shows
// the file, and keyed entries reach layers of the context.

#include "support/ScratchTemplate.h"

#include "core/RenderSettings.h"
#include "engine/config/Config.h"
#include "engine/render/RenderAVLayer.h"
#include "engine/render/RenderContext.h"
#include "media/AVSource.h"
#include "replace/ReplaceSourceManager.h"
#include "replace/ReplaceSourceManager2.h"
#include "support/LogRecorder.h"
#include "text/UserTextData.h"

#include <memory>

using namespace ZKVideoEngine::Core;

namespace zktest {
namespace {

// Checks that replace descriptions reach the right text layer of a dynamic template. The fixture
// writes a template folder to disk, loads a configuration from it, attaches the description and
// builds a render context, in that order. One test applies the entries through the context and
// reads the changed text back by UI key; the other gives a ReplaceSourceManager2 entries that
// match nothing and expects logged, skipped slots.
const char* kFont = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

// One segment "A" of 30 frames: its slot (the layer showing source
// composition SA, with the UI key dimg_1), a text layer with the UI key
// dtext_1.1 and a second text layer keyed title_1.1.
std::string dynamicTemplate() {
    // The 1 in dtext_1.1 and title_1.1 ties both text layers to picture slot dimg_1. An entry
    // without d_key_prefix reaches the dtext layer; the prefix title selects the other.
    return R"({"type":2,"version":"2.1.0","fps":30,"size":[32,32],"bg":"#00000000","expand":0,
      "sources":[{"name":"SA","size":[32,32],"fps":30,"duration":30,"layers":[
          {"uuid":"SA_slot","type":1,"source":"ph","range":[0,0,30]}]}],
      "segments":[{"name":"A","size":[32,32],"fps":30,"duration":30,"layers":[
          {"type":1,"source":"kSA","ui_key":"dimg_1","range":[0,0,30]},
          {"type":1,"source":"words","ui_key":"dtext_1.1","range":[0,0,30]},
          {"type":1,"source":"words2","ui_key":"title_1.1","range":[0,0,30]}]}],
      "assets":[{"key":"ph","type":1,"name":"ph.png"},
                {"key":"kSA","type":3,"name":"SA"},
                {"key":"words","type":6,"text_anim":"words.json"},
                {"key":"words2","type":6,"text_anim":"words.json"}]})";
}

struct DynamicFixture {
    DynamicFixture(GLContext* gl, const std::string& description) {
        // words.json names no font, so its text depends on this default.
        RenderSettings::setDefaultFont(kFont);
        folder.writeConfig(dynamicTemplate());
        ScratchTemplate::writePng(folder.folder() + "assets/ph.png", 32, 32, Rgba8{9, 9, 9, 255}, Rgba8{9, 9, 9, 255});
        folder.writePlain("datas/words.json",
                          R"({"fps":30,"duration":30,"text_property":{"default":"w","size":10,"fill":"#FFFFFFFF"}})");
        user = folder.root() + "/host/user.png";
        ScratchTemplate::writePng(user, 32, 32, Rgba8{0, 255, 0, 255}, Rgba8{0, 255, 0, 255});
        // Config is loaded from the folder, so the files above must be on disk by now.
        config.reset(new Config(folder.folder()));
        std::string text = description;
        // Only the first USER becomes the picture's path; a description without the word passes
        // unchanged.
        const size_t at = text.find("USER");
        if (at != std::string::npos) text.replace(at, 4, user);
        // Goes in before the context is built, because construction already places the user's file
        // in a part.
        EXPECT_TRUE(config->setReplaceableConfig(text, false));
        context.reset(new RenderContext(config.get(), gl, false, 0u, -1));
    }
    ~DynamicFixture() {
        // The context was given a raw pointer to the configuration, so it goes first; the scratch
        // folder outlives both.
        context.reset();
        config.reset();
    }
    // The text layer of the first placed part with the UI key.
    UserTextData* textOf(const std::string& key) {
        std::vector<RenderLayer*> found;
        context->digLayersByUIKey(key, found);
        if (found.empty()) return nullptr;
        AVSource* source = dynamic_cast<RenderAVLayer*>(found.front())->layerSource();
        // Null stands for three cases: no layer with the key, a layer without a source, or a
        // source without text data.
        return source ? source->getUserTextData() : nullptr;
    }

    ScratchTemplate folder;
    std::string user;
    std::unique_ptr<Config> config;
    std::unique_ptr<RenderContext> context;
};

class DynamicReplaceTest : public GLTest {};

TEST_F(DynamicReplaceTest, PictureSlotTextFoundByPrefixAndEntry) {
    struct Case {
        const char* description;
        const char* changedKey;
        const char* untouchedKey;
    };
    const Case kCases[] = {
        {R"([{"main_file":"USER","replaces":[{"type":3,"text":"hello"}]}])", "dtext_1.1", "title_1.1"},
        {R"([{"main_file":"USER","replaces":[{"type":3,"d_key_prefix":"title","attr":{"text":"hello"}}]}])",
         "title_1.1", "dtext_1.1"},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.description);
        DynamicFixture f(glContext()->context(), c.description);
        ASSERT_TRUE(f.context->isValid());
        ASSERT_NE(f.context->dynamicConstructResult(0), nullptr);
        f.context->handleConfigReplaceJson(nullptr);
        UserTextData* changed = f.textOf(c.changedKey);
        ASSERT_NE(changed, nullptr);
        EXPECT_EQ(changed->content, "hello");
        UserTextData* untouched = f.textOf(c.untouchedKey);
        // A layer with no text data at all counts as untouched too.
        EXPECT_TRUE(untouched == nullptr || untouched->changed == 0);

        // The first generation finds the same layer for the same entry.
        std::vector<ReplaceableData> records = f.context->replaceSourceManager()->getReplacedLayers();
        ASSERT_EQ(records.size(), 1u);
        ASSERT_EQ(records[0].layers.size(), 1u);
        EXPECT_EQ(records[0].layers[0]->uiKey(), c.changedKey);
    }
}

TEST_F(DynamicReplaceTest, EntriesThatFindNoLayerAreLoggedAndSkipped) {
    LogRecorder log;
    // One entry has a file but a prefix that no layer carries, the other has no file and an
    // unknown d_key, so both kinds of lookup fail.
    DynamicFixture f(glContext()->context(), R"([{"main_file":"USER","replaces":[{"type":3,"d_key_prefix":"none"}]},
        {"replaces":[{"type":3,"d_key":"missing"}]}])");
    ReplaceSourceManager2 manager(f.context.get(), nullptr);
    const std::vector<ReplaceSourceManager2::ReplaceableData> slots =
        manager.getReplacedLayers(f.config->replaceJson());
    // A failed lookup still yields a slot, marked not found, so slots keep matching the entries by
    // index.
    ASSERT_EQ(slots.size(), 2u);
    EXPECT_FALSE(slots[0].found);
    EXPECT_FALSE(slots[1].found);
    EXPECT_TRUE(log.contains("Can't find replaceable layer on"));
    EXPECT_TRUE(log.contains("Can't find d_key:missing"));
    // Replacing with the same entries must skip them without creating a source.
    manager.replace(f.config->replaceJson());
    EXPECT_TRUE(manager.getNewSources().empty());
}

} // namespace
} // namespace zktest

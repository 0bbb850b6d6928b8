// User files in the slots of a dynamic template: a slot filled again, and
// files whose header reads but whose pixels cannot be shown. The scene is
// 32 x 32 with a blue backdrop; its one part shows source composition S,
// whose slot fits the file inside its frame over a blurred copy of it.
// Pixels compare within 2/255.

#include "CutPicture.h"
#include "support/LogRecorder.h"
#include "support/ScratchTemplate.h"

#include "engine/config/Config.h"
#include "engine/render/DynamicComp.h"
#include "engine/render/RenderContext.h"

#include <memory>

using namespace ZKVideoEngine::Core;

namespace zktest {
namespace {

const int kTolerance = 2;
const int kSize = 32;
const Rgba8 kRed{255, 0, 0, 255};
const Rgba8 kGreen{0, 255, 0, 255};
const Rgba8 kGrey{90, 90, 90, 255};
const Rgba8 kBlue{0, 0, 255, 255};

// expand 1: contain over a blurred copy. The placeholder ph is grey.
const char* kTemplate = R"({"type":2,"version":"2.1.0","fps":30,"size":[32,32],"bg":"#FF0000FF","expand":1,
  "sources":[{"name":"S","size":[32,32],"fps":30,"duration":30,"layers":[
      {"type":1,"ui_key":"_dynamic_img_","source":"ph","range":[0,0,30]}]}],
  "segments":[{"name":"G","size":[32,32],"fps":30,"duration":30,"layers":[
      {"type":1,"source":"kS","range":[0,0,30]}]}],
  "assets":[{"key":"ph","type":1,"name":"ph.png"},{"key":"kS","type":3,"name":"S"}]})";

struct SlotScene {
    explicit SlotScene(GLContext* gl, const std::string& file) {
        folder.writeConfig(kTemplate);
        ScratchTemplate::writePng(folder.folder() + "assets/ph.png", kSize, kSize, kGrey, kGrey);
        config.reset(new Config(folder.folder()));
        config->setReplaceableFilePaths({file}, false);
        context.reset(new RenderContext(config.get(), gl, false, 0u, -1));
    }
    ~SlotScene() {
        context.reset();
        config.reset();
    }
    Pixels draw(int64_t frame) {
        context->setCurrentCompTime(TimeUnit(frame, 30.0));
        context->draw(GLTexture());
        return readTexture(context->getOutputTexture().id, kSize, kSize);
    }
    ScratchTemplate folder;
    std::unique_ptr<Config> config;
    std::unique_ptr<RenderContext> context;
};

class DynamicSlotTest : public GLTest {};

// Used to leave the first file's blurred copy above the new picture (two
// layers became three).
TEST_F(DynamicSlotTest, FillingASlotAgainReplacesItsBlurredCopy) {
    ScratchTemplate files;
    const std::string red = files.root() + "/red.png";
    const std::string green = files.root() + "/green.png";
    ScratchTemplate::writePng(red, 16, 32, kRed, kRed);
    ScratchTemplate::writePng(green, 16, 32, kGreen, kGreen);
    SlotScene scene(glContext()->context(), red);
    ASSERT_TRUE(scene.context->isValid());
    DynamicSourceComp* slot = scene.context->sourceCompThatUsesFile(red);
    ASSERT_NE(slot, nullptr);
    ASSERT_EQ(slot->layers().size(), 2u);
    EXPECT_TRUE(rgbaNear(scene.draw(0).at(2, 16), kRed, kTolerance)) << "the blurred copy beside the picture";

    VeReplaceableAssetInfo again;
    again.path = green;
    ASSERT_NE(slot->setNewSourceFile(again, TimeUnit()), nullptr);
    EXPECT_EQ(slot->layers().size(), 2u);
    const Pixels frame = scene.draw(1);
    EXPECT_TRUE(rgbaNear(frame.at(16, 16), kGreen, kTolerance));
    EXPECT_TRUE(rgbaNear(frame.at(2, 16), kGreen, kTolerance)) << "the copy shows the new file";
}

// A picture past the decode bound (its header reads) and a PNG cut after its
// header: the first used to black out every frame of the part, backdrop
// included (its blurred copy's destination could not be made), the second
// to show nothing in the slot. The slot keeps the template's placeholder.
TEST_F(DynamicSlotTest, AFileWhosePixelsCannotBeShownKeepsThePlaceholder) {
    ScratchTemplate files;
    const std::string wide = files.root() + "/wide.png";
    writeTooWidePng(wide);
    const std::string cut = files.root() + "/cut.png";
    writeCutPng(cut);
    for (const std::string& file : {wide, cut}) {
        SCOPED_TRACE(file);
        LogRecorder log;
        SlotScene scene(glContext()->context(), file);
        ASSERT_TRUE(scene.context->isValid());
        const Pixels frame = scene.draw(0);
        EXPECT_TRUE(rgbaNear(frame.at(16, 16), kGrey, kTolerance));
        EXPECT_TRUE(rgbaNear(frame.at(2, 2), kGrey, kTolerance));
        EXPECT_FALSE(log.contains("framebuffer incomplete"));
    }
}

} // namespace
} // namespace zktest

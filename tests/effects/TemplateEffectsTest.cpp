// A template whose picture layer carries, in turn, each effect of a table,
// rendered end to end through the template renderer and compared frame by
// frame with a CPU reference. GL on llvmpipe; pixels compare within 2/255.

#include "EffectReference.h"

#include "engine/config/Config.h"
#include "engine/render/RenderContext.h"
#include "media/ImageLoader.h"
#include "support/LogRecorder.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

using namespace ZKVideoEngine::Core;

namespace zktest {
namespace {

// Builds a scratch template folder for each row of a case table, loads it from disk and checks
// chosen frames of the finished composition. templateText puts the case's effect JSON into a fixed
// template; Template writes that with its pictures, builds Config and then RenderContext on the
// folder, and draws single frames. A case's own data files go into the same folder before the
// load. The expected images come from reference functions applied to the same testPicture that was
// saved as pic.png.
const int kTolerance = 2;
// Has to agree with the 32 by 32 written out in templateText for the picture and the composition,
// since draw() reads the output back at this size.
const int kSize = 32;

void savePng(const Image& img, const std::string& path) {
    // Rows go out top first with 4 bytes a pixel, so a 32-pixel picture has a stride of 128. A
    // failed ASSERT ends this helper but not its caller.
    std::vector<uint8_t> bytes = img.topDownBytes();
    ASSERT_TRUE(ImageLoader::instance()->saveToPng(bytes.data(), img.width, img.height, img.width * 4, path));
}

// The template: the picture layer with the given effects, and a look-up
// image on a layer of its own that is not drawn.
std::string templateText(const std::string& effects) {
    // The effects text lands between the brackets of a JSON array, so it must be whole objects,
    // separated by commas if there are several. The duration of 40 covers the highest frame drawn,
    // 30.
    return R"({"type":1,"version":"2.1.0","main":"main","fps":25,
  "assets":[
    {"key":"pic","type":1,"name":"pic.png","size":[32,32]},
    {"key":"lut","type":1,"name":"lut.png","size":[512,512]}],
  "comps":[
    {"name":"main","size":[32,32],"duration":40,"bg":"#00000000","layers":[
      {"uuid":"lut","type":1,"source":"lut","range":[0,40],"enabled":false},
      {"uuid":"picture","type":1,"source":"pic","range":[0,40],"effects":[)" +
           effects + R"(]}]}]})";
}

struct Template {
    // Declared first and so destroyed last: the folder outlives the config and the context built
    // on it.
    ScratchTemplate folder;
    std::unique_ptr<Config> config;
    std::unique_ptr<RenderContext> context;

    void load(const std::string& effects) {
        folder.writeConfig(templateText(effects));
        savePng(testPicture(kSize, kSize), folder.folder() + "assets/pic.png");
        savePng(reference::identityLookUp(), folder.folder() + "assets/lut.png");
        // Comes after the files are written, because it is built from the folder, and before the
        // context, which is handed a bare pointer to it.
        config.reset(new Config(folder.folder()));
        context.reset(new RenderContext(config.get(), false, 0u, -1));
        ASSERT_TRUE(config->isValid());
        ASSERT_TRUE(context->isValid());
    }
    Pixels draw(int64_t frame) {
        // The time is set before drawing and uses the template's own rate of 25, so the frame
        // numbers of a case are composition frames.
        context->setCurrentCompTime(TimeUnit(frame, 25.0));
        context->draw(GLTexture());
        return readTexture(context->getOutputTexture().id, kSize, kSize);
    }
    ~Template() {
        // The context goes first because it was given the config as a raw pointer.
        context.reset();
        config.reset();
    }
};

// Ten contrast rows, one per frame: contrast 0.5 + i / 10, brightness i - 5.
std::string contrastRows() {
    std::string rows = "[";
    // Row 0 becomes [0.500000,-5] and row 9 [1.400000,4]. The test on i leaves out the comma
    // before the first row, which would break the JSON.
    for (int i = 0; i < 10; ++i) rows += std::string(i ? "," : "") + "[" + std::to_string(0.5 + i / 10.0) + "," +
                                         std::to_string(i - 5) + "]";
    return rows + "]";
}

Image contrastRow(const Image& in, int64_t frame) {
    // Past the last row the effect is expected to hold it: frame 25 gives row 9, contrast 1.4 and
    // brightness 4, while frame 3 gives 0.8 and -2.
    const int i = frame < 10 ? static_cast<int>(frame) : 9;
    return reference::contrast(in, 0.5f + i / 10.0f, float(i - 5));
}

class TemplateEffectsTest : public GLTest {};

TEST_F(TemplateEffectsTest, EachEffectOfThePictureLayerMatchesItsReference) {
    const Image picture = testPicture(kSize, kSize);
    // The ends of the tint ramp are red and blue here, matching the first eight numbers of the
    // tint record without their alphas. The lambdas below capture these arrays by reference.
    const float black[3] = {1, 0, 0}, white[3] = {0, 0, 1}, green[3] = {0, 1, 0};
    struct Case {
        const char* what;
        std::string effect;
        // Data files the case writes: name, text, packed.
        std::vector<std::tuple<std::string, std::string, bool>> files;
        std::vector<int64_t> frames;
        std::function<Image(int64_t)> expected;
    };
    // Records and references use different units: the chroma key's 150, 70 and 300 are the
    // reference's 0.15, 0.07 and 0.3 in thousandths. The contrast cases go past frame 9 to check
    // that the last row holds.
    const std::vector<Case> kCases = {
        {"contrast rows from a plain data file",
         R"({"name":"VE_Contrast","data":"contrast.json"})",
         {{"contrast.json", contrastRows(), false}},
         {0, 3, 9, 25},
         [&](int64_t f) { return contrastRow(picture, f); }},
        {"contrast rows from a packed data file",
         R"({"name":"VE_Contrast","data":"contrast.dat"})",
         {{"contrast.dat", contrastRows(), true}},
         {0, 5, 9, 30},
         [&](int64_t f) { return contrastRow(picture, f); }},
        {"tint, half toward a red-to-blue ramp",
         R"({"name":"ADBE Tint","data":[1,0,0,1,0,0,1,1,0.5]})",
         {},
         {0, 7},
         [&](int64_t) { return reference::tint(picture, black, white, 0.5f); }},
        {"Gaussian blur of sigma 3",
         R"({"name":"VE_Gaussian_Blur","data":3})",
         {},
         {0},
         [&](int64_t) { return reference::gaussian(picture, 3); }},
        {"chroma key of green",
         R"({"name":"VE_Chroma_Key","data":[
             {"param_index":1,"type":6,"frames":1,"value":[0,1,0,1]},
             {"param_index":2,"type":5,"frames":1,"value":150},
             {"param_index":3,"type":5,"frames":1,"value":70},
             {"param_index":4,"type":5,"frames":1,"value":300}]})",
         {},
         {0},
         [&](int64_t) { return reference::chromaKey(picture, green, 0.15f, 0.07f, 0.3f); }},
        {"identity look-up image",
         R"({"name":"VE_Look_Up_Image","data":{"layer":"lut","type":1,"intensity":100}})",
         {},
         {0},
         [&](int64_t) { return picture; }},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.what);
        Template t;
        for (const auto& file : c.files) {
            if (std::get<2>(file)) {
                t.folder.writePacked("datas/" + std::get<0>(file), std::get<1>(file));
            } else {
                t.folder.write("datas/" + std::get<0>(file), std::get<1>(file));
            }
        }
        t.load(c.effect);
        RenderLayer* layer = t.context->layer("picture");
        ASSERT_NE(layer, nullptr);
        // The comparison alone can't show that an effect was dropped in the identity look-up case,
        // where the expected image is the untouched picture. This count does.
        ASSERT_EQ(layer->numEffects(), 1u);
        for (int64_t frame : c.frames) {
            SCOPED_TRACE(frame);
            EXPECT_TRUE(imageNear(t.draw(frame), c.expected(frame), kTolerance));
        }
    }
}

} // namespace
} // namespace zktest

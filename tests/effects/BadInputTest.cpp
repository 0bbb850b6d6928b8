// Broken and hostile effect data in a template: rows shorter than the effect
// reads, missing data files, names that try to leave datas/, values out of
// range. Each is logged, and the layer draws a picture the effect can stand
// behind (its defaults, the rows it could read, values clamped into range).
// GL on llvmpipe; pixels compare within 2/255.

#include "EffectReference.h"

#include "effects/basic/BilateralBlurEffect.h"
#include "engine/config/Config.h"
#include "engine/render/RenderContext.h"
#include "media/ImageLoader.h"
#include "support/LogRecorder.h"

#include <fstream>
#include <functional>
#include <memory>

using namespace ZKVideoEngine::Core;

namespace zktest {
namespace {

const int kTolerance = 2;
// The JSON in the test body spells this size out as [24,24] for both the asset and the
// composition, so the two have to change together.
const int kSize = 24;

class BadInputTest : public GLTest {};

// Each case goes the whole way a real template does: files on disk, Config, RenderContext, one
// drawn frame read back. The effect record is the only part of the template that differs between
// cases.
TEST_F(BadInputTest, BrokenEffectDataIsLoggedAndTheLayerDraws) {
    const Image picture = testPicture(kSize, kSize);
    const float green[3] = {0, 1, 0};
    struct Case {
        const char* what;
        const char* effect;
        const char* logged;
        // The frame picks the data row. In short.json frame 0 meets [1.2], one value short, while
        // frame 1 meets [1.2, 10] and must still be drawn with contrast 1.2 and brightness 10.
        int64_t frame;
        // A function, so a reference is worked out only when its case is compared. The lambdas
        // hold picture and green by reference, so both must outlive the table.
        std::function<Image()> expected;
    };
    const std::vector<Case> kCases = {
        {"rows shorter than the effect reads: the first repeats the defaults",
         R"({"name":"VE_Contrast","data":"short.json"})", "hold fewer than 2 values", 0,
         [&] { return picture; }},
        {"rows shorter than the effect reads: later rows keep their frames",
         R"({"name":"VE_Contrast","data":"short.json"})", "hold fewer than 2 values", 1,
         [&] { return reference::contrast(picture, 1.2f, 10); }},
        // A missing file left brightness at 100: the layer turned white.
        {"a missing contrast file keeps the picture", R"({"name":"VE_Contrast","data":"missing.json"})", "not found",
         0, [&] { return picture; }},
        // A missing file left the hue at 1 degree.
        {"a missing hue file keeps the picture", R"({"name":"VE_Hue_And_Saturation","data":"missing.json"})",
         "not found", 0, [&] { return picture; }},
        {"a blur file outside the template: the blur a new effect has",
         R"({"name":"VE_Gaussian_Blur","data":"../../outside/blur.json"})", "refused", 0,
         [&] { return reference::gaussian(picture, 2, 4); }},
        {"an absolute data-file name", R"({"name":"VE_Contrast","data":"/etc/hostname"})", "refused", 0,
         [&] { return picture; }},
        {"a gamma below its range is clamped", R"({"name":"VE_Gamma","data":-5})", "out of range", 0,
         [&] { return reference::gamma(picture, 0.001f); }},
        {"a bilateral window past every maximum",
         R"({"name":"VE_Bilateral_Blur","data":1e9})", "out of range", 0,
         [&] { return reference::bilateralSeparable(picture, BilateralBlurEffect::kMaxWindow, 10); }},
        {"a missing chroma-key file keys with the defaults", R"({"name":"VE_Chroma_Key","data":"missing.json"})",
         "not found", 0, [&] { return reference::chromaKey(picture, green, 0.15f, 0.07f, 0.3f); }},
        {"a tint row of the wrong kind", R"({"name":"ADBE Tint","data":"tint.json"})", "not rows of numbers", 0,
         [&] {
             // With black at 0, white at 1 and amount 1 the tint formula reduces to the luminance,
             // so the expected picture is the grey version of the input.
             const float black[3] = {0, 0, 0}, white[3] = {1, 1, 1};
             return reference::tint(picture, black, white, 1);
         }},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.what);
        ScratchTemplate folder;
        // Both data files are written for every case. No case may write missing.json, because
        // three cases depend on its absence.
        folder.write("datas/short.json", "[[1.2], [1.2, 10]]");
        folder.write("datas/tint.json", "[\"black\", {\"white\": 1}]");
        // The temporary stream closes at the end of this statement, so the row is on disk before
        // Config loads. Its 40 differs from the expected sigma of 2, so a blur that took its value
        // from here would not match the reference.
        std::ofstream(folder.root() + "/outside/blur.json") << "[40]";
        std::vector<uint8_t> bytes = picture.topDownBytes();
        ASSERT_TRUE(ImageLoader::instance()->saveToPng(bytes.data(), kSize, kSize, kSize * 4,
                                                       folder.folder() + "assets/pic.png"));
        folder.writeConfig(std::string(R"({"type":1,"version":"2.1.0","main":"main","fps":25,
          "assets":[{"key":"pic","type":1,"name":"pic.png","size":[24,24]}],
          "comps":[{"name":"main","size":[24,24],"duration":10,"bg":"#00000000","layers":[
            {"uuid":"picture","type":1,"source":"pic","range":[0,10],"effects":[)") +
                           c.effect + "]}]}]}");
        // Recording starts before the Config is built and the messages are checked before the
        // draw, so each one has to come from loading the template or setting up the context.
        LogRecorder log;
        std::unique_ptr<Config> config(new Config(folder.folder()));
        // The context receives a bare pointer to the config, so the config is declared first and
        // outlives it, also when an assertion leaves the test early.
        std::unique_ptr<RenderContext> context(new RenderContext(config.get(), false, 0u, -1));
        ASSERT_TRUE(context->isValid());
        EXPECT_TRUE(log.contains(c.logged)) << c.logged;
        // The rate has to equal the template's fps of 25 for c.frame to land on the data row of
        // the same number.
        context->setCurrentCompTime(TimeUnit(c.frame, 25.0));
        context->draw(GLTexture());
        EXPECT_TRUE(imageNear(readTexture(context->getOutputTexture().id, kSize, kSize), c.expected(), kTolerance));
        context.reset();
    }
}

} // namespace
} // namespace zktest

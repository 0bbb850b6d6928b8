// The track-matte effect on a picture layer: mattes from a picture made in
// the test (each matte type against its formula), from a two-frame video
// made with FFmpeg's lavfi sources (the matte follows the layer's time), and
// from files that cannot be read or sources that cannot be made. GL on
// llvmpipe; pixels compare within 2/255, alpha from a decoded video matte
// within 6/255.

#include "EffectReference.h"
#include "TemplateScene.h"

#include "effects/stylized/TrackMatteEffect.h"
#include "engine/gl/GLFrameBufferManager.h"
#include "engine/gl/GLRenderDestination.h"
#include "media/AVSource.h"
#include "support/GLStateContract.h"
#include "support/LogRecorder.h"

#include <cstdlib>
#include <memory>

using namespace ZKVideoEngine::Core;

namespace zktest {
namespace {

const int kTolerance = 2;
// A matte decoded from H.264 holds its black and white within a few levels.
const int kVideoTolerance = 6;
const int kSize = 16;

// Left half white at half alpha, right half opaque black.
Image halfMatte() {
    Image img(kSize, kSize);
    for (int y = 0; y < kSize; ++y) {
        for (int x = 0; x < kSize; ++x) {
            float* p = img.at(x, y);
            const bool left = x < kSize / 2;
            p[0] = p[1] = p[2] = left ? 1.f : 0.f;
            p[3] = left ? 128.f / 255 : 1.f;
        }
    }
    return img;
}

// The layer's picture with its alpha scaled per column half.
Image matted(const Image& in, float left, float right) {
    Image out = in;
    for (int y = 0; y < in.height; ++y)
        for (int x = 0; x < in.width; ++x) out.at(x, y)[3] *= x < in.width / 2 ? left : right;
    return out;
}

class TrackMatteTest : public GLTest {};

TEST_F(TrackMatteTest, EachMatteTypeScalesTheLayerAlphaByItsFactor) {
    struct Case {
        int type;
        float left, right; // factor over the white half-alpha half and the black half
    };
    const float half = 128.f / 255;
    const Case kCases[] = {
        {TrackMatteEffect::Luma, half, 0},         {TrackMatteEffect::LumaInverted, 1 - half, 1},
        {TrackMatteEffect::Alpha, half, 1},        {TrackMatteEffect::AlphaInverted, 1 - half, 0},
        // A type the effect does not know keeps the layer as it is.
        {5, 1, 1},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.type);
        EffectScene scene(kSize, kSize);
        const Image picture = testPicture(kSize, kSize);
        RenderAVLayer* layer = scene.layer(picture);
        savePicture(halfMatte(), scene.folder().folder() + "assets/matte.png");
        auto* matte = new TrackMatteEffect(layer);
        matte->setMatteFile(scene.folder().folder() + "assets/matte.png");
        matte->setMatteType(c.type);
        layer->addEffect(matte);
        EXPECT_TRUE(imageNear(drawChecked(scene, 0), matted(picture, c.left, c.right), kTolerance));
        // The same file again keeps the source and its frames.
        AVSource* source = matte->matteSource();
        ASSERT_NE(source, nullptr);
        matte->setMatteFile(source->mainFile());
        drawChecked(scene, 1);
        EXPECT_EQ(matte->matteSource(), source);
    }
}

// A two-frame video: frame 0 black, frame 1 white.
std::string blackThenWhite(EffectScene& scene) {
    const std::string video = scene.folder().folder() + "assets/matte.mp4";
    const std::string command =
        "ffmpeg -hide_banner -loglevel error -nostdin -y -f lavfi -i color=c=black:s=16x16:r=25:d=0.04 "
        "-f lavfi -i color=c=white:s=16x16:r=25:d=0.04 -filter_complex '[0:v][1:v]concat=n=2:v=1' "
        "-c:v libx264 -preset veryfast -pix_fmt yuv420p '" + video + "'";
    EXPECT_EQ(std::system(command.c_str()), 0);
    return video;
}

// With a black-then-white luma matte the layer is gone at its first frame
// and whole at its second, and stays whole past the end. Used to go wrong on
// a layer that starts late: the matte played composition time, so a layer
// starting at frame 10 was whole at frame 10.
TEST_F(TrackMatteTest, AVideoMatteFollowsTheLayersTime) {
    for (int64_t start : {0, 10}) {
        SCOPED_TRACE(start);
        EffectScene scene(kSize, kSize);
        const std::string video = blackThenWhite(scene);
        const Image picture = testPicture(kSize, kSize);
        RenderAVLayer* layer = scene.layer(picture);
        layer->setLayerStartTime(TimeUnit(start, EffectScene::kFps));
        layer->setLayerInPoint(TimeUnit(start, EffectScene::kFps));
        auto* matte = new TrackMatteEffect(layer);
        matte->setMatteFile(video);
        layer->addEffect(matte);
        struct Case {
            int64_t frame;
            float factor;
        };
        for (const Case& c : {Case{0, 0.f}, Case{1, 1.f}, Case{0, 0.f}, Case{7, 1.f}}) {
            SCOPED_TRACE(c.frame);
            EXPECT_TRUE(imageNear(drawChecked(scene, start + c.frame), matted(picture, c.factor, c.factor),
                                  kTolerance));
        }
        // The frame cache is asked for the matte's frame at the layer's time.
        std::map<std::string, std::vector<double>> times;
        matte->generateSourceTime(TimeUnit(start + 1, 25.0), times);
        ASSERT_EQ(times.count(matte->matteSource()->key()), 1u);
        const std::vector<double>& wanted = times[matte->matteSource()->key()];
        ASSERT_FALSE(wanted.empty());
        EXPECT_NEAR(wanted.front(), 0.04, 1e-3);
    }
}

// A matte white at the top and black at the bottom keeps the top of the
// layer, whichever way up its frames are stored: a picture and a video.
TEST_F(TrackMatteTest, TheMatteLinesUpWithTheLayerTheRightWayUp) {
    Image topWhite(kSize, kSize);
    for (int y = 0; y < kSize; ++y)
        for (int x = 0; x < kSize; ++x) {
            float* p = topWhite.at(x, y);
            p[0] = p[1] = p[2] = y < kSize / 2 ? 1.f : 0.f;
            p[3] = 1;
        }
    for (const char* name : {"split.png", "split.mp4"}) {
        SCOPED_TRACE(name);
        EffectScene scene(kSize, kSize);
        const std::string path = scene.folder().folder() + "assets/" + name;
        if (std::string(name) == "split.png") {
            savePicture(topWhite, path);
        } else {
            const std::string command =
                "ffmpeg -hide_banner -loglevel error -nostdin -y -f lavfi -i color=c=white:s=16x8:r=25:d=0.08 "
                "-f lavfi -i color=c=black:s=16x8:r=25:d=0.08 -filter_complex '[0:v][1:v]vstack' "
                "-c:v libx264 -preset veryfast -pix_fmt yuv420p '" + path + "'";
            ASSERT_EQ(std::system(command.c_str()), 0);
        }
        const Image picture = testPicture(kSize, kSize);
        RenderAVLayer* layer = scene.layer(picture);
        auto* matte = new TrackMatteEffect(layer);
        matte->setMatteFile(path);
        layer->addEffect(matte);
        Pixels out = drawChecked(scene, 1);
        for (int y : {0, 3, 6, 9, 12, 15}) {
            SCOPED_TRACE(y);
            const Rgba8 got = out.at(8, kSize - 1 - y);
            EXPECT_NEAR(got.a, y < kSize / 2 ? 255 : 0, kVideoTolerance);
        }
    }
}

// A matte that cannot be read is transparent: a luma matte hides the layer,
// an inverted one leaves it, and the frame cache is asked for nothing.
TEST_F(TrackMatteTest, AMatteFileThatCannotBeReadIsATransparentMatte) {
    for (const char* name : {"missing.png", "random.png"}) {
        for (int type : {TrackMatteEffect::Luma, TrackMatteEffect::LumaInverted}) {
            SCOPED_TRACE(::testing::Message() << name << " " << type);
            EffectScene scene(kSize, kSize);
            scene.folder().write("assets/random.png", std::string(300, '\x5a'));
            const Image picture = testPicture(kSize, kSize);
            RenderAVLayer* layer = scene.layer(picture);
            auto* matte = new TrackMatteEffect(layer);
            matte->setMatteFile(scene.folder().folder() + "assets/" + name);
            matte->setMatteType(type);
            layer->addEffect(matte);
            LogRecorder log;
            const float factor = type == TrackMatteEffect::Luma ? 0.f : 1.f;
            EXPECT_TRUE(imageNear(drawChecked(scene, 0), matted(picture, factor, factor), kTolerance));
            // The source names the file it could not read.
            EXPECT_GE(log.count(name), 1u);
            std::map<std::string, std::vector<double>> times;
            matte->generateSourceTime(TimeUnit(int64_t(0), 25.0), times);
            EXPECT_TRUE(times.empty());
        }
    }
}

// When the renderer cannot make the matte's source the matte is transparent,
// as for a file that cannot be read, and that is logged once. Used to go
// wrong: the layer was drawn whole, without a matte.
TEST_F(TrackMatteTest, AMatteSourceThatCannotBeMadeIsATransparentMatte) {
    ScratchTemplate folder;
    Config config(R"({"type":1,"version":"2.1.0","main":"main","fps":0,
        "comps":[{"name":"main","size":[16,16],"duration":10}]})", folder.folder());
    RenderManager renderer(&config, false, 0u, -1);
    ASSERT_FALSE(renderer.isValid());
    savePicture(halfMatte(), folder.folder() + "assets/matte.png");
    TrackMatteEffect matte(&renderer, true);
    matte.setWidth(kSize);
    matte.setHeight(kSize);
    matte.setMatteFile(folder.folder() + "assets/matte.png");
    const Image picture = testPicture(kSize, kSize);
    std::vector<uint8_t> bytes = picture.bottomUpBytes();
    const uint32_t input = makeTexture(kSize, kSize, bytes.data());
    LogRecorder log;
    for (int64_t frame : {0, 1}) {
        GLStateContract contract;
        matte.draw(GLTexture(input), TimeUnit(frame, 25.0));
        // Nothing was bound beneath its destination: the emptied stack binds 0.
        EXPECT_TRUE(contract.holdsWithFramebuffer(0));
        EXPECT_TRUE(imageNear(readTexture(matte.getOutputTexture().id, kSize, kSize), matted(picture, 0, 0),
                              kTolerance));
    }
    EXPECT_EQ(log.count("no source could be made"), 1u);
    EXPECT_EQ(matte.matteSource(), nullptr);
    matte.unprepare();
    deleteTexture(input);
}

// A copy shows the same matte through a source of its own.
TEST_F(TrackMatteTest, ACopyShowsTheSameMatteThroughItsOwnSource) {
    EffectScene scene(kSize, kSize);
    const Image picture = testPicture(kSize, kSize);
    RenderAVLayer* layer = scene.layer(picture);
    savePicture(halfMatte(), scene.folder().folder() + "assets/matte.png");
    TrackMatteEffect original(layer);
    original.setMatteFile(scene.folder().folder() + "assets/matte.png");
    original.setMatteType(TrackMatteEffect::Alpha);
    original.prepareForFrame(TimeUnit(int64_t(0), 25.0));
    auto* copy = new TrackMatteEffect(original);
    layer->addEffect(copy);
    EXPECT_TRUE(imageNear(drawChecked(scene, 0), matted(picture, 128.f / 255, 1), kTolerance));
    ASSERT_NE(copy->matteSource(), nullptr);
    EXPECT_NE(copy->matteSource(), original.matteSource());
    original.unprepare();
}

} // namespace
} // namespace zktest

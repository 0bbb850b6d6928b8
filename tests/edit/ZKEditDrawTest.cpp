// The edit drawn for real on llvmpipe: tracks in groups, keyframes, crops,
// masks and nested composites, checked against colours computed here.

#include "EditScene.h"
#include "edit/ZKCompositeTransition.h"
#include "edit/ZKVEAudioManager.h"
#include "edit/ZKVEAudioTrack.h"
#include "edit/ZKEditManagerInternal.h"
#include "edit/ZKMediaTrackImpl.h"
#include "edit/ZKVEMediaTrack.h"
#include "engine/gl/Driver.h"
#include "engine/render/RenderComp.h"
#include "engine/render/RenderManager.h"
#include "edit/ZKVEResource.h"
#include "edit/ZKVEShape.h"
#include "edit/ZKVETrackGroup.h"
#include "edit/effects/ZKVEKeyFrameData.h"
#include "edit/ZKVEVariant.h"
#include "support/LogRecorder.h"

#include <cstdio>

#include <gtest/gtest.h>

#include <cmath>

using namespace ZKEdit;
using namespace edittest;

namespace {

// Colours of a frame are compared within 2/255.
const int kTolerance = 2;
const int kW = 320;
const int kH = 240;

zktest::Rgba8 rgb(int r, int g, int b) { return {uint8_t(r), uint8_t(g), uint8_t(b), 255}; }
const zktest::Rgba8 kBlack = rgb(0, 0, 0);
const zktest::Rgba8 kRed = rgb(255, 0, 0);
const zktest::Rgba8 kGreen = rgb(0, 255, 0);
const zktest::Rgba8 kBlue = rgb(0, 0, 255);
const zktest::Rgba8 kYellow = rgb(255, 255, 0);

zktest::Rgba8 scaled(zktest::Rgba8 c, float a) {
    auto f = [a](uint8_t v) { return uint8_t(std::lround(v * a)); };
    return rgb(f(c.r), f(c.g), f(c.b));
}

ZKVEResource file(const std::string& name) { return ZKVEResource(ZKVE_RESOURCE_MEDIA_FILE, scene(name)); }

class EditDraw : public SceneTest {
protected:
    EditDraw() : SceneTest(kW, kH) {}
    std::unique_ptr<ZKVEEditManager> makeEdit(const ZKVEOptions& options = ZKVEOptions(kW, kH)) {
        std::unique_ptr<ZKVEEditManager> edit(new ZKVEEditManager(options, false, 0, 0));
        edit->setGLContext(glContext()->context());
        edit->setDurationInFrame(30);
        return edit;
    }
    zktest::Pixels frame(ZKVEEditManager& edit, long index) {
        edit.setCurrentFrame(index);
        edit.draw();
        return readFrame(kW, kH);
    }
    ZKVEMediaTrack* track(ZKVEComposite& where, const std::string& name, double duration = 1.0) {
        ZKVE_ERROR_CODE code = ZKVE_ERROR_FAILED;
        ZKVEMediaTrack* t = where.createMediaTrack(file(name), duration, &code);
        EXPECT_NE(t, nullptr) << name << " " << code;
        return t;
    }
};

// The screen point of a point given in the track's own pixels (origin top
// left), through the track's public transform.
void toScreen(const ZKVEAffine& m, float w, float h, float lx, float ly, float& sx, float& sy) {
    const float x = lx - w * 0.5f, y = ly - h * 0.5f;
    sx = m.m00 * x + m.m01 * y + m.m02;
    sy = m.m10 * x + m.m11 * y + m.m12;
}

} // namespace

TEST_F(EditDraw, TwoGroupsOfTracksAtThreeFrames) {
    auto edit = makeEdit();
    ZKVETrackGroup* lower = edit->addGroupAtIndex(-1);
    ZKVETrackGroup* upper = edit->addGroupAtIndex(-1);

    // The clip's left half (its red-then-blue part) inside an ellipse.
    ZKVEMediaTrack* clip = track(*edit, "pattern.mp4");
    ASSERT_NE(clip, nullptr);
    clip->setCropData(32, 48, ZKVEAffine());
    ZKVEShape ellipse;
    ellipse.ellipse(16, 24, 16, 24);
    clip->setMaskShape(ellipse);
    clip->setTrackPosition(60, 60);
    ASSERT_TRUE(lower->addTrack(clip, 0));

    // A nested composite showing a yellow picture at its centre.
    ZKVEComposite* nested = edit->createComposite(80, 60, 30, nullptr);
    ASSERT_NE(nested, nullptr);
    ZKVEMediaTrack* yellow = track(*nested, "yellow.png");
    ASSERT_NE(yellow, nullptr);
    ASSERT_TRUE(nested->addGroupAtIndex(-1)->addTrack(yellow, 0));
    ZKVE_ERROR_CODE code = ZKVE_ERROR_FAILED;
    ZKVEMediaTrack* shows = edit->createMediaTrack(ZKVEResource(nested), 1.0, &code);
    ASSERT_NE(shows, nullptr) << code;
    shows->setTrackPosition(250, 180);
    ASSERT_TRUE(lower->addTrack(shows, 0));

    // Colour bars at half size, a quarter turn, fading in over the second.
    ZKVEMediaTrack* bars = track(*edit, "bars.png");
    ASSERT_NE(bars, nullptr);
    bars->setTrackPosition(160, 120);
    bars->setTrackScale(0.5f, 0.5f);
    bars->setTrackRotation(90);
    ASSERT_TRUE(bars->addKeyframeData(ZKVE_KEYFRAME_OPACITY, 0, ZKVEVariant(0.f), ZKVE_INTERPOLATOR_LINEAR));
    ASSERT_TRUE(bars->addKeyframeData(ZKVE_KEYFRAME_OPACITY, 1000, ZKVEVariant(1.f), ZKVE_INTERPOLATOR_LINEAR));
    ASSERT_TRUE(upper->addTrack(bars, 0));

    const zktest::Rgba8 barColours[4] = {kRed, kGreen, kBlue, rgb(255, 255, 255)};
    for (long f : {0L, 15L, 29L}) {
        SCOPED_TRACE(f);
        zktest::Pixels p = frame(*edit, f);
        const zktest::Rgba8 clipColour = f < 15 ? kRed : kBlue;
        EXPECT_TRUE(zktest::rgbaNear(p.at(60, 60), clipColour, kTolerance));
        EXPECT_TRUE(zktest::rgbaNear(p.at(60, 40), clipColour, kTolerance));
        // Outside the ellipse, inside the cropped rectangle.
        EXPECT_TRUE(zktest::rgbaNear(p.at(46, 38), kBlack, kTolerance));
        // The crop leaves the clip's green half out.
        EXPECT_TRUE(zktest::rgbaNear(p.at(84, 60), kBlack, kTolerance));
        EXPECT_TRUE(zktest::rgbaNear(p.at(250, 180), kYellow, kTolerance));
        EXPECT_TRUE(zktest::rgbaNear(p.at(215, 155), kBlack, kTolerance));

        const float opacity = f / 30.f;
        const ZKVEAffine m = bars->trackTransform();
        for (int bar = 0; bar < 4; ++bar) {
            SCOPED_TRACE(bar);
            float sx = 0, sy = 0;
            toScreen(m, 128, 64, 16.f + 32.f * bar, 32, sx, sy);
            EXPECT_TRUE(zktest::rgbaNear(p.at(int(sx), int(sy)), scaled(barColours[bar], opacity), kTolerance));
        }
    }

    // The hit test follows the turned quad (32 wide, 64 high at 160, 120).
    EXPECT_EQ(edit->hitTest(160, 95), bars);
    EXPECT_EQ(edit->hitTest(185, 120), nullptr);
    EXPECT_EQ(edit->hitTest(60, 60), clip);
    EXPECT_EQ(edit->hitTest(250, 180), shows);
    EXPECT_EQ(edit->hitTest(250, 180, ZKVE_TRACK_STICKER), nullptr);
    EXPECT_EQ(edit->hitTest(250, 180, ZKVE_TRACK_AUDIO), nullptr);
}

TEST_F(EditDraw, OrderMoveSplitArrangeAndRemoveByPixels) {
    auto edit = makeEdit();
    ZKVETrackGroup* a = edit->addGroupAtIndex(-1);
    ZKVEMediaTrack* red = track(*edit, "red.png");
    ZKVEMediaTrack* green = track(*edit, "green.png");
    ASSERT_TRUE(red && green);
    red->setTrackPosition(100, 100);
    green->setTrackPosition(100, 100);
    ASSERT_TRUE(a->addTrack(red, 0));
    ASSERT_TRUE(a->addTrack(green, 0));
    // A track made but never grouped is not drawn.
    ZKVEMediaTrack* loose = track(*edit, "yellow.png");
    ASSERT_NE(loose, nullptr);
    loose->setTrackPosition(20, 20);

    zktest::Pixels p = frame(*edit, 0);
    EXPECT_TRUE(zktest::rgbaNear(p.at(100, 100), kGreen, kTolerance));
    EXPECT_TRUE(zktest::rgbaNear(p.at(20, 20), kBlack, kTolerance));
    EXPECT_EQ(edit->hitTestEx(100, 100), (std::vector<ZKVETrack*>{green, red}));
    EXPECT_EQ(edit->hitTest(20, 20), nullptr);

    ASSERT_TRUE(a->moveTrackTo(green->trackId(), 0));
    EXPECT_TRUE(zktest::rgbaNear(frame(*edit, 0).at(100, 100), kRed, kTolerance));

    // Group order: the later group is on top.
    ZKVETrackGroup* b = edit->addGroupAtIndex(-1);
    ASSERT_TRUE(b->addTrack(green, 0));
    EXPECT_EQ(a->tracks(), (std::vector<ZKVETrack*>{red}));
    EXPECT_TRUE(zktest::rgbaNear(frame(*edit, 0).at(100, 100), kGreen, kTolerance));
    edit->moveGroupTo(b->uuid(), 0);
    EXPECT_TRUE(zktest::rgbaNear(frame(*edit, 0).at(100, 100), kRed, kTolerance));

    // Removing from the group stops the drawing; the track stays in the edit.
    ASSERT_TRUE(a->removeTrack(red->trackId()));
    EXPECT_TRUE(zktest::rgbaNear(frame(*edit, 0).at(100, 100), kGreen, kTolerance));
    EXPECT_EQ(edit->track(red->trackId()), red);
    EXPECT_EQ(red->groupId(), "");

    // Split: both halves keep their part of the clip, the later one after.
    ZKVEMediaTrack* clip = track(*edit, "pattern.mp4");
    ASSERT_NE(clip, nullptr);
    clip->setTrackPosition(220, 100);
    ASSERT_TRUE(a->addTrack(clip, 0));
    EXPECT_EQ(a->splitTrack(clip->trackId(), 0), nullptr);
    EXPECT_EQ(a->splitTrack(clip->trackId(), 1.0), nullptr);
    EXPECT_EQ(a->splitTrack("nope", 0.5), nullptr);
    ZKVETrack* later = a->splitTrack(clip->trackId(), 0.5);
    ASSERT_NE(later, nullptr);
    // The later half used to be put before the earlier one.
    EXPECT_EQ(a->tracks(), (std::vector<ZKVETrack*>{clip, later}));
    EXPECT_NEAR(later->trackDisplayTime(), 0.5, 1e-6);
    EXPECT_NEAR(later->trackOffsetTime(), 0.5, 1e-6);
    EXPECT_NEAR(later->trackDuration(), 0.5, 1e-6);
    EXPECT_NEAR(clip->trackDuration(), 0.5, 1e-6);
    EXPECT_EQ(a->findNextTrack(clip->trackId()), later);
    EXPECT_EQ(a->findPreviousTrack(later->trackId()), clip);
    EXPECT_EQ(a->findPreviousTrack(clip->trackId()), nullptr);
    EXPECT_TRUE(zktest::rgbaNear(frame(*edit, 5).at(210, 100), kRed, kTolerance));
    EXPECT_TRUE(zktest::rgbaNear(frame(*edit, 20).at(210, 100), kBlue, kTolerance));
    EXPECT_TRUE(zktest::rgbaNear(frame(*edit, 20).at(235, 100), kGreen, kTolerance));

    // Arrange: sorted by time and laid end to end from 0.
    ASSERT_TRUE(a->moveTrackTo(later->trackId(), 0));
    a->arrangeTracks(false);
    EXPECT_EQ(a->tracks(), (std::vector<ZKVETrack*>{clip, later}));
    EXPECT_NEAR(clip->trackDisplayTime(), 0, 1e-6);
    EXPECT_NEAR(later->trackDisplayTime(), 0.5, 1e-6);
    later->moveToTime(3);
    clip->moveToTime(2);
    a->arrangeTracks(true);
    EXPECT_NEAR(clip->trackDisplayTime(), 0, 1e-6);
    EXPECT_NEAR(later->trackDisplayTime(), 0.5, 1e-6);
    EXPECT_NEAR(a->duration(true), 1.0, 1e-6);
    EXPECT_NEAR(edit->contentMaxTime(true), 1.0, 1e-6);
    EXPECT_TRUE(zktest::rgbaNear(frame(*edit, 20).at(210, 100), kBlue, kTolerance));

    // A deleted track is gone from the next frame.
    edit->deleteTrack(green->trackId());
    EXPECT_EQ(edit->track(green->trackId()), nullptr);
    EXPECT_EQ(b->tracks().size(), 0u);
    EXPECT_TRUE(zktest::rgbaNear(frame(*edit, 0).at(100, 100), kBlack, kTolerance));
}

TEST_F(EditDraw, BadInputIsRefusedLoggedAndChangesNothing) {
    zktest::LogRecorder log;
    auto edit = makeEdit();
    ZKVETrackGroup* group = edit->addGroupAtIndex(-1);
    const std::string text = scene("notes.txt");
    const std::string broken = scene("broken.png");
    {
        FILE* f = std::fopen(text.c_str(), "w");
        std::fputs("not a picture", f);
        std::fclose(f);
        f = std::fopen(broken.c_str(), "wb");
        std::fputs("\x89PNG\r\n\x1a\n\x00\x00\x00\x0dIHDR", f);
        std::fclose(f);
    }
    struct Case {
        const char* what;
        ZKVEResource resource;
        ZKVE_ERROR_CODE code;
    };
    const Case kCases[] = {
        {"missing file", file("missing.png"), ZKVE_ERROR_INVALID_RESOURCE},
        {"corrupt picture", ZKVEResource(ZKVE_RESOURCE_MEDIA_FILE, broken), ZKVE_ERROR_INVALID_RESOURCE},
        {"not media", ZKVEResource(ZKVE_RESOURCE_MEDIA_FILE, text), ZKVE_ERROR_INVALID_RESOURCE},
        {"empty resource", ZKVEResource(), ZKVE_ERROR_INVALID_RESOURCE},
        {"audio file", ZKVEResource(ZKVE_RESOURCE_AUDIO_FILE, scene("tone.wav")), ZKVE_ERROR_RESOURCE_TYPE_MISMATCH},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.what);
        log.clear();
        ZKVE_ERROR_CODE code = ZKVE_ERROR_NONE;
        EXPECT_EQ(edit->createMediaTrack(c.resource, 1.0, &code), nullptr);
        EXPECT_EQ(code, c.code);
        EXPECT_TRUE(log.contains("createMediaTrack")) << c.what;
        EXPECT_TRUE(edit->tracks().empty());
    }

    // A composite may not show itself, directly or through another.
    ZKVEComposite* outer = edit->createComposite(64, 48, 30, nullptr);
    ZKVEComposite* inner = edit->createComposite(32, 24, 30, nullptr);
    ASSERT_TRUE(outer && inner);
    ZKVE_ERROR_CODE code = ZKVE_ERROR_NONE;
    EXPECT_EQ(outer->createMediaTrack(ZKVEResource(outer), 1.0, &code), nullptr);
    EXPECT_EQ(code, ZKVE_ERROR_INVALID_RESOURCE);
    ZKVEMediaTrack* showsInner = outer->createMediaTrack(ZKVEResource(inner), 1.0, &code);
    ASSERT_NE(showsInner, nullptr);
    log.clear();
    EXPECT_EQ(inner->createMediaTrack(ZKVEResource(outer), 1.0, &code), nullptr);
    EXPECT_EQ(code, ZKVE_ERROR_INVALID_RESOURCE);
    EXPECT_TRUE(log.contains("would contain itself"));
    EXPECT_TRUE(inner->tracks().empty());
    // The edit itself is not a composite a track can show.
    EXPECT_EQ(edit->createMediaTrack(ZKVEResource(static_cast<ZKVEComposite*>(edit.get())), 1.0, &code), nullptr);

    // Deleting a composite a media track shows used to leave the track
    // pointing at freed memory: it is refused while shown.
    log.clear();
    EXPECT_FALSE(edit->deleteComposite(inner->uuid()));
    EXPECT_TRUE(log.contains("still shown"));
    EXPECT_EQ(edit->composite(inner->uuid()), inner);
    outer->deleteTrack(showsInner->trackId());
    EXPECT_TRUE(edit->deleteComposite(inner->uuid()));
    frame(*edit, 0);

    // Unknown track ids.
    EXPECT_FALSE(group->addTrack("nope", 0));
    EXPECT_FALSE(group->removeTrack("nope"));
    EXPECT_FALSE(group->moveTrackTo("nope", 0));
    EXPECT_EQ(group->track("nope"), nullptr);
    EXPECT_EQ(edit->cloneTrack("nope"), nullptr);
    edit->deleteTrack("nope");
    EXPECT_TRUE(edit->tracks().empty());

    // A track of another composite is refused by a group.
    ZKVEMediaTrack* elsewhere = outer->createMediaTrack(file("red.png"), 1.0, &code);
    ASSERT_NE(elsewhere, nullptr);
    log.clear();
    EXPECT_FALSE(group->addTrack(elsewhere, 0));
    EXPECT_TRUE(log.contains("This track is not found in the composition where this group is located"));
    EXPECT_TRUE(group->tracks().empty());
    EXPECT_EQ(elsewhere->groupId(), "");

}

namespace {

// A stand-in transition: the average of the two pictures, mixed on the CPU
// and written into the composition's write texture, which then becomes its
// read texture.
class MixTransition : public ZKCompositeTransition {
public:
    double transitionDuration() override { return 0.5; }
    void setFirstTexture(const ZKVideoEngine::Core::GLTexture& t) override { first = t.id; }
    void setSecondTexture(const ZKVideoEngine::Core::GLTexture& t) override { second = t.id; }
    void drawTransition(ZKVideoEngine::Core::RenderComp* comp, const ZKVideoEngine::Core::TimeUnit&) override {
        const int w = comp->width(true), h = comp->height(true);
        zktest::Pixels a = zktest::readTexture(first, w, h);
        zktest::Pixels b = zktest::readTexture(second, w, h);
        for (size_t i = 0; i < a.rgba.size(); ++i) a.rgba[i] = uint8_t((a.rgba[i] + b.rgba[i]) / 2);
        auto* gl = ZKVideoEngine::Core::Driver::GL();
        gl->glBindTexture(GL_TEXTURE_2D, comp->writeTexture());
        gl->glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, w, h, GL_RGBA, GL_UNSIGNED_BYTE, a.rgba.data());
        gl->glBindTexture(GL_TEXTURE_2D, 0);
        comp->swapReadAndWrite(false);
        ++draws;
    }
    unsigned first = 0, second = 0;
    int draws = 0;
};

// Media tracks hold a transition slot; this one answers with the stand-in.
class HandingTrack : public ZKMediaTrackImpl {
public:
    HandingTrack(ZKCompositeImpl* composite, const ZKVEResource& resource, ZKCompositeTransition* transition)
        : ZKMediaTrackImpl(composite, resource, 1.0), mTransition(transition) {}
    bool hasTransition() override { return mTransition != nullptr; }
    ZKCompositeTransition* compositeTransition() override { return mTransition; }

private:
    ZKCompositeTransition* mTransition;
};

} // namespace

TEST_F(EditDraw, TransitionsMixNeighbouringMediaTracksOfAGroup) {
    auto edit = makeEdit();
    ZKCompositeImpl* root = edit->internal();
    MixTransition mixes[2];
    std::vector<ZKVETrack*> owned;
    // Two lanes, each a red track handing over to a green one from 0.5 s.
    for (int lane = 0; lane < 2; ++lane) {
        ZKVETrackGroup* group = edit->addGroupAtIndex(-1);
        auto* from = new HandingTrack(root, file("red.png"), &mixes[lane]);
        auto* to = edit->createMediaTrack(file("green.png"), 1.0, nullptr);
        ASSERT_NE(to, nullptr);
        from->setTrackPosition(80 + 160 * lane, 100);
        to->setTrackPosition(80 + 160 * lane, 100);
        ASSERT_TRUE(group->addTrack(from, 0));
        ASSERT_TRUE(group->addTrack(to, 0.5));
        owned.push_back(from);
    }
    // Before the last half second the first track draws on its own.
    zktest::Pixels p = frame(*edit, 5);
    EXPECT_TRUE(zktest::rgbaNear(p.at(80, 100), kRed, kTolerance));
    EXPECT_EQ(mixes[0].draws, 0);
    // Two transitions in one frame: each place shows its own mix.
    for (long f : {20L, 21L}) {
        SCOPED_TRACE(f);
        p = frame(*edit, f);
        EXPECT_TRUE(zktest::rgbaNear(p.at(80, 100), rgb(127, 127, 0), kTolerance));
        EXPECT_TRUE(zktest::rgbaNear(p.at(240, 100), rgb(127, 127, 0), kTolerance));
        EXPECT_TRUE(zktest::rgbaNear(p.at(160, 200), kBlack, kTolerance));
    }
    EXPECT_EQ(mixes[0].draws, 2);
    EXPECT_EQ(mixes[1].draws, 2);
    // Past the first track only the second one draws.
    for (ZKVETrack* t : owned) {
        edit->group(t->groupId())->removeTrack(t->trackId());
        delete t;
    }
    edit->setDurationInFrame(60);
    p = frame(*edit, 35);
    EXPECT_TRUE(zktest::rgbaNear(p.at(80, 100), kGreen, kTolerance));
}

TEST_F(EditDraw, HalfPreviewIsTheFullPictureScaledDown) {
    // The same scene at full size and with the preview at 50 percent, each
    // drawn into a surface of the preview's size.
    auto build = [this](ZKVEEditManager& edit, ZKVideoEngine::Core::GLContext* context) {
        edit.setGLContext(context);
        edit.setDurationInFrame(30);
        ZKVETrackGroup* group = edit.addGroupAtIndex(-1);
        ZKVEMediaTrack* bars = track(edit, "bars.png");
        ZKVEMediaTrack* clip = track(edit, "pattern.mp4");
        ASSERT_TRUE(bars && clip);
        bars->setTrackPosition(200, 80);
        bars->setTrackRotation(30);
        clip->setTrackPosition(80, 160);
        clip->setTrackScale(2, 2);
        group->addTrack(clip, 0);
        group->addTrack(bars, 0);
        edit.setCurrentFrame(20);
        edit.draw();
    };
    zktest::Pixels full;
    {
        ZKVEEditManager edit(ZKVEOptions(kW, kH), false, 0, 0);
        build(edit, glContext()->context());
        full = readFrame(kW, kH);
    }
    zktest::Pixels half;
    {
        zktest::GLTestContext surface(kW / 2, kH / 2);
        ASSERT_TRUE(surface.ok());
        ZKVEOptions options(kW, kH);
        options.setPreviewScale(static_cast<ZKVEPreviewScale>(50));
        ZKVEEditManager edit(options, false, 0, 0);
        EXPECT_EQ(edit.options()->width(true), kW / 2);
        build(edit, surface.context());
        // The edit itself keeps its full size.
        EXPECT_EQ(edit.width(), kW);
        half = readFrame(kW / 2, kH / 2);
    }
    glContext()->makeCurrent();
    int compared = 0, coloured = 0;
    for (int y = 0; y < kH / 2; ++y) {
        for (int x = 0; x < kW / 2; ++x) {
            // Where the 2 x 2 block of the full picture is one colour.
            const zktest::Rgba8 c = full.at(2 * x, 2 * y);
            bool flat = true;
            for (int d = 1; d < 4; ++d) flat = flat && zktest::rgbaNear(full.at(2 * x + d % 2, 2 * y + d / 2), c, 0);
            if (!flat) continue;
            ++compared;
            coloured += c.r + c.g + c.b > 0;
            ASSERT_TRUE(zktest::rgbaNear(half.at(x, y), c, kTolerance)) << x << ", " << y;
        }
    }
    EXPECT_GT(compared, kW * kH / 4 * 9 / 10);
    EXPECT_GT(coloured, 2000);
}

TEST_F(EditDraw, WithTheFrameCacheTheClipStillPlaysFrameByFrame) {
    ZKVEOptions options(kW, kH);
    options.setEnableSourceManager(true);
    auto edit = makeEdit(options);
    ZKVEMediaTrack* clip = track(*edit, "pattern.mp4");
    ASSERT_NE(clip, nullptr);
    clip->setTrackPosition(100, 100);
    edit->addGroupAtIndex(-1)->addTrack(clip, 0);
    std::map<std::string, std::vector<double>> times;
    edit->internal()->render()->generateSourceTime(ZKVideoEngine::Core::TimeUnit(int64_t(3), 30.0), times);
    EXPECT_FALSE(times.empty());
    for (long f = 0; f < 30; ++f) {
        SCOPED_TRACE(f);
        zktest::Pixels p = frame(*edit, f);
        EXPECT_TRUE(zktest::rgbaNear(p.at(90, 100), f < 15 ? kRed : kBlue, kTolerance));
        EXPECT_TRUE(zktest::rgbaNear(p.at(115, 100), kGreen, kTolerance));
    }
}

TEST_F(EditDraw, BackgroundReadBracketAndTheAudioSlot) {
    // Without a host output the finished frame stays in the edit's own
    // destination, which the read bracket makes current.
    ZKVEEditManager edit(ZKVEOptions(kW, kH), false, 0, -1);
    edit.setGLContext(glContext()->context());
    edit.setDurationInFrame(30);
    edit.setBackgroundColor(ZKVEColor{0, 0, 1, 1});
    ZKVEMediaTrack* red = track(edit, "red.png");
    ASSERT_NE(red, nullptr);
    red->setTrackPosition(50, 50);
    edit.addGroupAtIndex(-1)->addTrack(red, 0);
    edit.draw();
    edit.beginReadContent();
    std::vector<uint8_t> rgba(size_t(kW) * kH * 4);
    ZKVideoEngine::Core::Driver::GL()->glReadPixels(0, 0, kW, kH, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
    edit.endReadContent();
    auto at = [&](int x, int y) {
        // Rows bottom first; composition space is top first.
        const uint8_t* p = &rgba[(size_t(kH - 1 - y) * kW + x) * 4];
        return rgb(p[0], p[1], p[2]);
    };
    const bool upright = zktest::rgbaNear(at(50, 50), kRed, kTolerance);
    const bool flipped = zktest::rgbaNear(at(50, kH - 1 - 50), kRed, kTolerance);
    EXPECT_TRUE(upright || flipped);
    EXPECT_TRUE(zktest::rgbaNear(at(200, 200), kBlue, kTolerance));

    // Audio is on by default: the edit's audio manager is made on first use
    // and takes the edit's audio tracks.
    EXPECT_NE(edit.audioManager(), nullptr);
    ZKVE_ERROR_CODE code = ZKVE_ERROR_FAILED;
    ZKVEAudioTrack* sound = edit.createAudioTrack(ZKVEResource(ZKVE_RESOURCE_AUDIO_FILE, scene("tone.wav")), &code);
    EXPECT_NE(sound, nullptr);
    EXPECT_EQ(code, ZKVE_ERROR_NONE);
    if (sound) edit.deleteTrack(sound->trackId());
    EXPECT_TRUE(edit.audioManager()->tracks().empty());
    code = ZKVE_ERROR_FAILED;
    EXPECT_NE(edit.createTextTrack(1.0, &code), nullptr);
    EXPECT_EQ(code, ZKVE_ERROR_NONE);
}

TEST_F(EditDraw, EveryFrameStartsFromAWholeGrownAreaBudget) {
    // The edit's renderer used to skip the scene's frame start, so what one
    // frame charged to the grown-area budget stayed charged for good.
    std::unique_ptr<ZKVEEditManager> edit = makeEdit();
    ZKVEMediaTrack* red = track(*edit, "red.png");
    ASSERT_NE(red, nullptr);
    edit->addGroupAtIndex(-1)->addTrack(red, 0);
    ZKVideoEngine::Core::GrownAreaBudget& budget = edit->internal()->render()->grownAreas();
    ZKVideoEngine::Core::Vec2i logged;
    budget.fit(ZKVideoEngine::Core::Vec2i(2048, 2048), ZKVideoEngine::Core::Vec2i(16, 16), "test", logged);
    ASSERT_GT(budget.used(), 0);
    edit->draw();
    EXPECT_EQ(budget.used(), 0);
}

// The media track: its resource and source, durations, crop, mask and
// source changes, checked by read-back pixels of the root composition.
// Tolerance 2 of 255.

#include "EditFixtures.h"
#include "TrackTestKit.h"

#include "edit/ZKMediaTrackImpl.h"
#include "edit/ZKVEResource.h"
#include "edit/ZKVEShape.h"
#include "media/AVSource.h"
#include "support/LogRecorder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

using namespace tracktest;
using edittest::fixture;
using zktest::Rgba8;

namespace {

constexpr int kTol = 2;

class MediaTrack : public zktest::GLTest {
protected:
    MediaTrack() : zktest::GLTest(64, 48) {}
};

// A 16 x 16 picture in four 8 x 8 quadrants, as seen in the composition:
// top-left red, top-right green, bottom-left blue, bottom-right white.
// Rows are given bottom first, as GL stores them, for a texture without flip.
uint32_t quadrants() {
    std::vector<uint8_t> px(16 * 16 * 4);
    for (int row = 0; row < 16; ++row) {
        for (int x = 0; x < 16; ++x) {
            bool top = row >= 8;  // stored bottom row first
            bool left = x < 8;
            Rgba8 c = top ? (left ? Rgba8{255, 0, 0, 255} : Rgba8{0, 255, 0, 255})
                          : (left ? Rgba8{0, 0, 255, 255} : Rgba8{255, 255, 255, 255});
            uint8_t* p = &px[(row * 16 + x) * 4];
            p[0] = c.r, p[1] = c.g, p[2] = c.b, p[3] = c.a;
        }
    }
    return zktest::makeTexture(16, 16, px.data());
}

} // namespace

TEST_F(MediaTrack, DurationZeroTakesTheContentsOwn) {
    TrackEdit e;
    const uint32_t tex = zktest::makeSolidTexture(8, 8, {255, 0, 0, 255});
    struct Case {
        const char* what;
        ZKVEResource resource;
        double duration;
        bool still;
    };
    const Case kCases[] = {
        {"texture", ZKVEResource(tex, 8, 8, false), 3.0, true},
        {"picture", ZKVEResource(ZKVE_RESOURCE_MEDIA_FILE, fixture("plain.jpg")), 3.0, true},
        {"video", ZKVEResource(ZKVE_RESOURCE_MEDIA_FILE, fixture("clip.mp4")), 2.0, false},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(c.resource.isValid());
        ZKVE_ERROR_CODE code = ZKVE_ERROR_FAILED;
        ZKMediaTrackImpl t(e.root(), c.resource, 0, &code);
        EXPECT_EQ(code, ZKVE_ERROR_NONE);
        ASSERT_TRUE(t.isValid());
        EXPECT_NEAR(t.trackDuration(), c.duration, 1e-3);
        EXPECT_EQ(t.isStaticImage(), c.still);
        EXPECT_NEAR(t.trackSourceDuration(), c.still ? 0 : c.duration, 1e-3);
        EXPECT_EQ(t.trackWidth(), c.resource.width());
        EXPECT_EQ(t.trackType(), ZKVE_TRACK_MEDIA);
    }
    // A sub-composite shows for its own duration.
    ZKVE_ERROR_CODE code = ZKVE_ERROR_FAILED;
    ZKVEComposite* sub = e.edit.createComposite(32, 16, 45, &code);
    ASSERT_NE(sub, nullptr);
    ZKMediaTrackImpl nested(e.root(), ZKVEResource(sub), 0, &code);
    EXPECT_EQ(code, ZKVE_ERROR_NONE);
    EXPECT_NEAR(nested.trackDuration(), 1.5, 1e-3);
    zktest::deleteTexture(tex);
}

TEST_F(MediaTrack, RefusedResourcesLeaveNoTrackAndAreLogged) {
    TrackEdit e;
    ZKVEEditManager other(ZKVEOptions(32, 32), false, 0, -1);
    ZKVEComposite* foreign = other.createComposite(16, 16, 30, nullptr);
    ASSERT_NE(foreign, nullptr);
    struct Case {
        const char* what;
        ZKVEResource resource;
        ZKVE_ERROR_CODE code;
    };
    const Case kCases[] = {
        {"missing file", ZKVEResource(ZKVE_RESOURCE_MEDIA_FILE, fixture("no-such.mp4")), ZKVE_ERROR_INVALID_RESOURCE},
        {"not media", ZKVEResource(ZKVE_RESOURCE_MEDIA_FILE, fixture("random.bin")), ZKVE_ERROR_INVALID_RESOURCE},
        {"audio file", ZKVEResource(ZKVE_RESOURCE_AUDIO_FILE, fixture("tone.wav")), ZKVE_ERROR_RESOURCE_TYPE_MISMATCH},
        // A composite this edit does not have used to give a null composition.
        {"foreign composite", ZKVEResource(foreign), ZKVE_ERROR_INVALID_RESOURCE},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.what);
        zktest::LogRecorder log;
        ZKVE_ERROR_CODE code = ZKVE_ERROR_NONE;
        ZKMediaTrackImpl t(e.root(), c.resource, 0, &code);
        EXPECT_EQ(code, c.code);
        EXPECT_FALSE(t.isValid());
        EXPECT_EQ(t.resource(), nullptr);
        EXPECT_TRUE(log.contains("media track"));
    }
}

TEST_F(MediaTrack, AFailedSourceChangeKeepsTheOldSource) {
    TrackEdit e;
    ZKVEEditManager other(ZKVEOptions(32, 32), false, 0, -1);
    ZKVEComposite* foreign = other.createComposite(16, 16, 30, nullptr);
    const uint32_t red = zktest::makeSolidTexture(16, 16, {255, 0, 0, 255});
    const uint32_t green = zktest::makeSolidTexture(16, 16, {0, 255, 0, 255});
    auto* t = e.show(new ZKMediaTrackImpl(e.root(), ZKVEResource(red, 16, 16, false), 2));
    t->setTrackPosition(32, 24);
    zktest::Pixels p = e.draw(0);
    ASSERT_TRUE(e.near(p, 32, 24, {255, 0, 0, 255}, kTol));
    ZKVideoEngine::Core::AVSource* before = t->layerMediaSource();

    // A failed change used to report success and leave a null source.
    for (const ZKVEResource& bad :
         {ZKVEResource(), ZKVEResource(foreign), ZKVEResource(ZKVE_RESOURCE_AUDIO_FILE, fixture("tone.wav"))}) {
        ZKVE_ERROR_CODE code = ZKVE_ERROR_NONE;
        EXPECT_FALSE(t->replaceMediaResource(bad, &code));
        EXPECT_NE(code, ZKVE_ERROR_NONE);
        EXPECT_EQ(t->layerMediaSource(), before);
        EXPECT_EQ(t->resource()->textureId(), red);
        p = e.draw(1.0 / 30);
        EXPECT_TRUE(e.near(p, 32, 24, {255, 0, 0, 255}, kTol));
    }

    // A good change swaps the picture; the old source goes on the GL thread's next turn.
    const std::string oldKey = before->key();
    ZKVE_ERROR_CODE code = ZKVE_ERROR_FAILED;
    EXPECT_TRUE(t->replaceMediaResource(ZKVEResource(green, 16, 16, false), &code));
    EXPECT_EQ(code, ZKVE_ERROR_NONE);
    EXPECT_NE(e.renderer()->source(oldKey), nullptr);
    p = e.draw(2.0 / 30);
    EXPECT_TRUE(e.near(p, 32, 24, {0, 255, 0, 255}, kTol));
    EXPECT_EQ(e.renderer()->source(oldKey), nullptr);

    // Longer content keeps the duration; shorter content shortens it.
    EXPECT_NEAR(t->trackDuration(), 2, 1e-3);
    EXPECT_TRUE(t->replaceMediaResource(ZKVEResource(ZKVE_RESOURCE_MEDIA_FILE, fixture("clip.mp4")), nullptr));
    EXPECT_NEAR(t->trackDuration(), 2, 1e-3);
    EXPECT_TRUE(t->replaceMediaResource(ZKVEResource(ZKVE_RESOURCE_MEDIA_FILE, fixture("anim.gif")), nullptr));
    EXPECT_NEAR(t->trackDuration(), 1, 1e-3);
    zktest::deleteTexture(red);
    zktest::deleteTexture(green);
}

// A track deleted while a new resource still waited for its first frame
// kept the shown package for ever (the sanitizer pass's leak check found it).
TEST_F(MediaTrack, DeletedWithAChangeStillWaitingItFreesBothPackages) {
    const uint32_t red = zktest::makeSolidTexture(16, 16, {255, 0, 0, 255});
    const uint32_t green = zktest::makeSolidTexture(16, 16, {0, 255, 0, 255});
    {
        TrackEdit e;
        auto* t = e.show(new ZKMediaTrackImpl(e.root(), ZKVEResource(red, 16, 16, false), 2));
        t->setTrackPosition(32, 24);
        EXPECT_TRUE(e.near(e.draw(0), 32, 24, {255, 0, 0, 255}, kTol));
        EXPECT_TRUE(t->replaceMediaResource(ZKVEResource(green, 16, 16, false), nullptr));
        // No frame follows: the edit deletes the track with the change pending.
    }
    zktest::deleteTexture(red);
    zktest::deleteTexture(green);
}

TEST_F(MediaTrack, CropShowsAWindowOfTheContent) {
    TrackEdit e;
    const uint32_t tex = quadrants();
    auto* t = e.show(new ZKMediaTrackImpl(e.root(), ZKVEResource(tex, 16, 16, false), 2));
    t->setTrackPosition(32, 24);
    zktest::Pixels p = e.draw(0);
    // Whole: 16 x 16 about the centre.
    EXPECT_TRUE(e.near(p, 28, 20, {255, 0, 0, 255}, kTol));
    EXPECT_TRUE(e.near(p, 36, 20, {0, 255, 0, 255}, kTol));
    EXPECT_TRUE(e.near(p, 28, 28, {0, 0, 255, 255}, kTol));

    // An 8 x 8 window moved 8 to the left shows the top-right quadrant alone,
    // and the track becomes 8 x 8.
    ZKVEAffine shift;
    shift.m02 = -8;
    t->setCropData(8, 8, shift);
    EXPECT_TRUE(t->hasCrop());
    p = e.draw(1.0 / 30);
    EXPECT_EQ(t->trackWidth(), 8);
    EXPECT_EQ(t->trackHeight(), 8);
    for (auto xy : {std::pair<int, int>{29, 21}, {34, 26}}) {
        EXPECT_TRUE(e.near(p, xy.first, xy.second, {0, 255, 0, 255}, kTol));
    }
    EXPECT_TRUE(e.near(p, 26, 24, {0, 0, 0, 0}, kTol));
    EXPECT_TRUE(e.near(p, 37, 24, {0, 0, 0, 0}, kTol));
    EXPECT_NE(t->layerOriginSource(), t->layerMediaSource());

    // The content's own size with the identity is no crop at all.
    t->setCropData(16, 16, ZKVEAffine());
    p = e.draw(2.0 / 30);
    EXPECT_EQ(t->layerOriginSource(), t->layerMediaSource());
    EXPECT_TRUE(e.near(p, 36, 28, {255, 255, 255, 255}, kTol));
    zktest::deleteTexture(tex);
}

// A preview-scale change rebuilds the crop's target at the new size; the
// track used to keep showing the old target's texture, freed by then.
TEST_F(MediaTrack, CropFollowsAPreviewScaleChange) {
    TrackEdit e;
    const uint32_t tex = quadrants();
    auto* t = e.show(new ZKMediaTrackImpl(e.root(), ZKVEResource(tex, 16, 16, false), 2));
    t->setTrackPosition(32, 24);
    ZKVEAffine shift;
    shift.m02 = -8;
    t->setCropData(8, 8, shift);
    auto* settings = e.renderer()->getSettings();
    zktest::Pixels p = e.draw(0);
    EXPECT_TRUE(e.near(p, 30, 22, {0, 255, 0, 255}, kTol));
    double time = 0;
    for (int ratio : {50, 100}) {
        settings->setResolutionRatio(ratio);
        time += 1.0 / 30;
        p = e.draw(time);
        if (ratio == 50) {
            // The composition at half size: the 4 x 4 window about (16, 12).
            EXPECT_TRUE(e.near(p, 15, 11, {0, 255, 0, 255}, kTol));
            EXPECT_TRUE(e.near(p, 17, 13, {0, 255, 0, 255}, kTol));
        }
    }
    // Back at full size the window is the top-right quadrant again.
    for (auto xy : {std::pair<int, int>{29, 21}, {34, 26}}) {
        EXPECT_TRUE(e.near(p, xy.first, xy.second, {0, 255, 0, 255}, kTol));
    }
    EXPECT_TRUE(e.near(p, 26, 24, {0, 0, 0, 0}, kTol));
    zktest::deleteTexture(tex);
}

TEST_F(MediaTrack, EllipseMaskAndItsInverse) {
    TrackEdit e;
    const uint32_t tex = zktest::makeSolidTexture(32, 32, {0, 0, 255, 255});
    auto* t = e.show(new ZKMediaTrackImpl(e.root(), ZKVEResource(tex, 32, 32, false), 2));
    t->setTrackPosition(32, 24);
    ZKVEShape ellipse;
    ellipse.ellipse(16, 16, 16, 12);
    t->setMaskShape(ellipse);
    EXPECT_TRUE(t->hasMask());
    zktest::Pixels p = e.draw(0);
    // The track spans 16..48 x 8..40; the ellipse leaves its corners out.
    EXPECT_TRUE(e.near(p, 32, 24, {0, 0, 255, 255}, kTol));
    EXPECT_TRUE(e.near(p, 18, 10, {0, 0, 0, 0}, kTol));
    EXPECT_TRUE(e.near(p, 32, 9, {0, 0, 0, 0}, kTol));

    t->setMaskShapeInverse(true);
    p = e.draw(1.0 / 30);
    EXPECT_TRUE(e.near(p, 32, 24, {0, 0, 0, 0}, kTol));
    EXPECT_TRUE(e.near(p, 18, 10, {0, 0, 255, 255}, kTol));

    ZKVEAffine moved;
    moved.m02 = 5;
    t->setMaskTransform(moved);
    EXPECT_FLOAT_EQ(t->maskTransform().m02, 5);
    // The mask is handed out as a copy that outlives the track's own; the
    // track used to hand out its own shape, freed by the next edit.
    const ZKVEShape held = t->maskShape();
    t->removeMaskShape();
    ASSERT_EQ(held.segments().size(), 1u);
    EXPECT_GE(held.segments()[0]->points().size(), 4u);
    EXPECT_TRUE(t->maskShape().segments().empty());
    EXPECT_FALSE(t->hasMask());
    EXPECT_FLOAT_EQ(t->maskTransform().m02, 0);
    EXPECT_TRUE(t->isMaskShapeInverse());
    p = e.draw(2.0 / 30);
    EXPECT_TRUE(e.near(p, 18, 10, {0, 0, 255, 255}, kTol));
    EXPECT_TRUE(e.near(p, 32, 24, {0, 0, 255, 255}, kTol));
    zktest::deleteTexture(tex);
}

TEST_F(MediaTrack, TransformAndKeyframedOpacityReachThePicture) {
    TrackEdit e;
    const uint32_t tex = zktest::makeSolidTexture(20, 10, {255, 0, 0, 255});
    auto* t = e.show(new ZKMediaTrackImpl(e.root(), ZKVEResource(tex, 20, 10, false), 2));
    t->setTrackPosition(32, 24);
    t->setTrackRotation(90);
    t->setTrackScale(2, 1);
    ASSERT_TRUE(t->addKeyframeData(ZKVE_KEYFRAME_OPACITY, 0, ZKVEVariant(0.0f), ZKVE_INTERPOLATOR_LINEAR));
    ASSERT_TRUE(t->addKeyframeData(ZKVE_KEYFRAME_OPACITY, 1000, ZKVEVariant(1.0f), ZKVE_INTERPOLATOR_LINEAR));
    // Scaled to 40 x 10, then turned upright: 10 wide, 40 high about (32, 24).
    zktest::Pixels p = e.draw(0.5);
    // The composition keeps straight colour: red at half alpha.
    const Rgba8 half{255, 0, 0, 128};
    EXPECT_TRUE(e.near(p, 32, 8, half, kTol + 1));
    EXPECT_TRUE(e.near(p, 32, 40, half, kTol + 1));
    EXPECT_TRUE(e.near(p, 40, 24, {0, 0, 0, 0}, kTol));
    EXPECT_TRUE(t->trackHitTest(32, 8));
    EXPECT_FALSE(t->trackHitTest(40, 24));
    p = e.draw(1.0);
    EXPECT_TRUE(e.near(p, 32, 24, {255, 0, 0, 255}, kTol));
    t->setTrackHorizontalFlip(true);
    p = e.draw(1.0 + 1.0 / 30);
    EXPECT_TRUE(e.near(p, 32, 24, {255, 0, 0, 255}, kTol));
    zktest::deleteTexture(tex);
}

// A copy keeps its source's speed, curve and freeze and shows the same
// source frame; it used to come back at speed 1, without curve or freeze,
// and at offset 0. The content (10 fps) is white only for its first frame of
// every second, so one pixel says which frame a time shows.
TEST_F(MediaTrack, ACopyKeepsSpeedCurveFreezeAndTimesAndShowsTheSameFrame) {
    struct Case {
        const char* what;
        void (*retime)(ZKMediaTrackImpl&);
        double time;  // a time showing a white frame; < 0: found along the curve
    };
    const Case kCases[] = {
        // Source 0.5 + (T - 1) * 2: 1.033 s; at speed 1 or offset 0 a dark frame.
        {"speed 2", [](ZKMediaTrackImpl& t) { ASSERT_TRUE(t.setSpeed(2)); }, 38.0 / 30},
        {"speed curve",
         [](ZKMediaTrackImpl& t) {
             ZKVESegmentPath ramp;
             ramp.moveTo(0, 1);
             ramp.lineTo(1, 3);
             ASSERT_TRUE(t.setSpeedByCurve(ramp, 0.5));
         },
         -1},
        // Frozen at source 3.04 s; unfrozen, 1.2 s shows source 0.9 s (dark).
        {"frozen at speed 2",
         [](ZKMediaTrackImpl& t) {
             ASSERT_TRUE(t.setSpeed(2));
             ASSERT_TRUE(t.setFreezeTime(1.52));
         },
         1.2},
    };
    struct Row {
        const char* what;
        double (*get)(ZKMediaTrackImpl&);
    };
    const Row kRows[] = {
        {"start", [](ZKMediaTrackImpl& t) { return t.trackStartTime(); }},
        {"in-point", [](ZKMediaTrackImpl& t) { return t.trackDisplayTime(); }},
        {"offset", [](ZKMediaTrackImpl& t) { return t.trackOffsetTime(); }},
        {"duration", [](ZKMediaTrackImpl& t) { return t.trackDuration(); }},
        {"speed", [](ZKMediaTrackImpl& t) { return t.speed(); }},
        {"curve", [](ZKMediaTrackImpl& t) { return t.hasSpeedCurve() ? 1.0 : 0.0; }},
        {"curve ratio", [](ZKMediaTrackImpl& t) { return t.speedCurveRatio(); }},
        {"freeze", [](ZKMediaTrackImpl& t) { return t.freezeTime(); }},
    };
    const Rgba8 white{255, 255, 255, 255};
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.what);
        TrackEdit e;
        auto* source = e.show(new ZKMediaTrackImpl(e.root(), ZKVEResource(ZKVE_RESOURCE_MEDIA_FILE,
                                                                          fixture("flashbeeps.mov")), 0));
        ASSERT_TRUE(source->isValid());
        source->setTrackPosition(16, 24);
        // Source seconds 0.5 onwards from an in-point of 1 s.
        source->setOffsetTime(0.5);
        source->moveToTime(1);
        c.retime(*source);
        if (HasFatalFailure()) return;
        std::unique_ptr<ZKRenderTrackImpl> made(source->clone());
        auto* copy = e.show(dynamic_cast<ZKMediaTrackImpl*>(made.release()));
        ASSERT_NE(copy, nullptr);
        copy->setTrackPosition(48, 24);
        for (const Row& row : kRows) {
            SCOPED_TRACE(row.what);
            EXPECT_NEAR(row.get(*copy), row.get(*source), 1e-9);
        }
        // The stretch and the curve's remapper reach the layers with a frame they show.
        e.draw(1);
        double time = c.time;
        if (time < 0) {
            // A white frame under the curve where the curve's average speed
            // alone would show a dark one.
            for (long f = 31; f < 300 && time < 0; ++f) {
                const double at = f / 30.0;
                const double curved = source->parentTimeToSourceTime(TimeUnit(at, 30.0)).seconds();
                const double even = 0.5 + (at - 1) * source->speed();
                const double fc = curved - std::floor(curved);
                const double fe = even - std::floor(even);
                if (fc > 0.02 && fc < 0.08 && fe > 0.3 && fe < 0.7) time = at;
            }
            ASSERT_GT(time, 0);
        }
        const zktest::Pixels p = e.draw(time);
        EXPECT_TRUE(e.near(p, 16, 24, white, 8)) << "the source at " << time;
        EXPECT_TRUE(e.near(p, 48, 24, white, 8)) << "the copy at " << time;
    }
}

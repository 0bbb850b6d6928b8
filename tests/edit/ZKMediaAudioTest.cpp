// The sound of a media track: registered with the edit's audio manager when
// the media has sound, in step with the track's timing and switches, and
// gone with the track.

#include "EditFixtures.h"
#include "TrackTestKit.h"

#include "audio/AudioTrackManager.h"
#include "edit/ZKAudioManagerImpl.h"
#include "edit/ZKAudioTrackImpl.h"
#include "edit/ZKMediaAudio.h"
#include "edit/ZKMediaTrackImpl.h"
#include "edit/ZKVEAudioTrack.h"
#include "edit/ZKVETrackGroup.h"
#include "core/TimeRemapper.h"

#include "support/LogRecorder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <vector>

using namespace tracktest;
using edittest::fixture;

namespace {

// The two numbers go to the GL test base; the edit with audio off below is given the same pair as
// its options.
class MediaAudio : public zktest::GLTest {
protected:
    MediaAudio() : zktest::GLTest(64, 48) {}
};

} // namespace

TEST_F(MediaAudio, AVideosSoundFollowsTheTrackAndLeavesWithIt) {
    TrackEdit e;
    ZKAudioManagerImpl* audio = e.root()->audioManagerImpl();
    ASSERT_NE(audio, nullptr);
    // Held by a raw pointer because the test deletes the track itself further down, while the edit
    // and its audio manager live on to be asked what is left.
    auto* t = new ZKMediaTrackImpl(e.root(), ZKVEResource(ZKVE_RESOURCE_MEDIA_FILE, fixture("clipsound.mp4")), 0);
    ASSERT_TRUE(t->isValid());
    ASSERT_NE(t->mediaAudio(), nullptr);
    ZKAudioTrackImpl* sound = t->mediaAudio()->audioTrack();
    EXPECT_EQ(audio->track(sound->trackId()), sound);
    EXPECT_NEAR(sound->trackDuration(), t->trackDuration(), 1e-4);

    // The sound is heard when the track is both enabled and in a group; either condition missing
    // turns it off.
    struct Step { const char* what; bool enable, grouped, heard; };
    const Step steps[] = {
        {"in no group", true, false, false},
        {"grouped", true, true, true},
        {"disabled", false, true, false},
        {"enabled again", true, true, true},
    };
    // The steps run in order on one track, so each starts from the state the last one left. The
    // first calls removeFromGroup on a track that was never grouped, and later ones add it to the
    // group it is already in; neither may upset the result.
    for (const Step& s : steps) {
        SCOPED_TRACE(s.what);
        t->setEnable(s.enable);
        if (s.grouped) t->addToGroup("g");
        else t->removeFromGroup();
        EXPECT_EQ(sound->audioTrackInfo().enabled, s.heard);
    }
    t->moveToTime(3);
    EXPECT_NEAR(sound->trackDisplayTime(), 3, 1e-5);
    t->setLoop(true);
    EXPECT_TRUE(sound->loop());
    // The view forwards the levels.
    t->mediaAudio()->setVolume(0.25f);
    EXPECT_FLOAT_EQ(sound->volume(), 0.25f);

    // The id is copied while the sound still exists. After the delete the sound pointer must not
    // be used, so the manager is asked by id.
    const std::string id = sound->trackId();
    delete t;
    EXPECT_EQ(audio->track(id), nullptr);
    EXPECT_TRUE(audio->tracks().empty());
}

TEST_F(MediaAudio, NoSoundWithoutAudioInTheMediaOrWithAudioOff) {
    TrackEdit e;
    ZKMediaTrackImpl silent(e.root(), ZKVEResource(ZKVE_RESOURCE_MEDIA_FILE, fixture("clip.mp4")), 0);
    EXPECT_TRUE(silent.isValid());
    // A track can be valid and still have no media audio, so callers must test this pointer before
    // using it.
    EXPECT_EQ(silent.mediaAudio(), nullptr);
    EXPECT_TRUE(e.root()->audioManagerImpl()->tracks().empty());

    ZKVEOptions off(64, 48);
    off.setEnableAudio(false);
    ZKVEEditManager quiet(off, false, 0, -1);
    // The same media gives a sound in the first test, so the null below comes from the option and
    // not from the content.
    ZKMediaTrackImpl picture(quiet.internal(), ZKVEResource(ZKVE_RESOURCE_MEDIA_FILE, fixture("clipsound.mp4")), 0);
    EXPECT_TRUE(picture.isValid());
    EXPECT_EQ(picture.mediaAudio(), nullptr);
    EXPECT_EQ(quiet.audioManager(), nullptr);
}

// 1 / speed is the layer's stretch: a speed of 0 used to divide by zero.
TEST_F(MediaAudio, SpeedsThatAreNotPositiveNumbersAreRefused) {
    TrackEdit e;
    ZKMediaTrackImpl t(e.root(), ZKVEResource(ZKVE_RESOURCE_MEDIA_FILE, fixture("beepclip.mov")), 0);
    ASSERT_TRUE(t.isValid());
    // NaN fails every comparison, so a test for speed <= 0 alone would let it through. Infinity is
    // positive but makes 1 / speed zero.
    for (double bad : {0.0, -2.0, double(NAN), double(INFINITY)}) {
        SCOPED_TRACE(bad);
        // A new recorder for each value keeps a message logged for an earlier one from satisfying
        // the check.
        zktest::LogRecorder log;
        EXPECT_FALSE(t.setSpeed(bad));
        EXPECT_DOUBLE_EQ(t.speed(), 1.0);
        EXPECT_NEAR(t.trackDuration(), 10, 1e-3);
        EXPECT_TRUE(log.contains("speed"));
    }
}

TEST_F(MediaAudio, AVideoAtDoubleSpeedBeepsTwiceAsOftenInTheMix) {
    TrackEdit e;
    ZKAudioManagerImpl* audio = e.root()->audioManagerImpl();
    audio->trackManager()->setMaxBlockWait(5.0);
    ZKMediaTrackImpl t(e.root(), ZKVEResource(ZKVE_RESOURCE_MEDIA_FILE, fixture("beepclip.mov")), 0);
    ASSERT_NE(t.mediaAudio(), nullptr);
    // Without a group the track's sound is disabled and the mix would have no beeps to time.
    t.addToGroup("g");
    // The in-point is moved off 0 before the speed changes. At 0 a speed change that wrongly
    // scaled the in-point as well would go unseen; from 1 it would give 0.5.
    t.moveToTime(1);
    ASSERT_TRUE(t.setSpeed(2));
    // The in-point stays; 10 s of content show in 5 s.
    EXPECT_NEAR(t.trackDisplayTime(), 1, 1e-5);
    EXPECT_NEAR(t.trackDuration(), 5, 1e-3);
    ZKAudioTrackImpl* sound = t.mediaAudio()->audioTrack();
    EXPECT_FLOAT_EQ(sound->speed(), 2.f);
    EXPECT_NEAR(sound->trackDisplayTime(), 1, 1e-5);
    EXPECT_NEAR(sound->trackDuration(), 5, 1e-3);

    // About 0.0232 s at 44100 samples per second. It also serves as the tolerance for onsets.
    const double block = 1024 / 44100.0;
    audio->start(1024);
    audio->seek(0);
    std::vector<double> onsets;
    double lastLoud = -1;
    bool quiet = true;
    // 7 s hold 301 whole blocks, about 6.99 s. The sound should end at 6 s, so close to a second
    // of silence is pulled as well.
    for (long b = 0; b < long(7.0 / block); ++b) {
        std::vector<float*> arrays = audio->getNextBlock(1024);
        for (int i = 0; i < 1024; ++i) {
            const double at = (b * 1024 + i) / 44100.0;
            const float s = std::fabs(arrays[0][i]);
            // Two levels are used: a beep begins above 0.2 and counts as lasting while samples
            // exceed 0.05. A wave passes through zero many times within one beep, and a single
            // threshold would count each swing as an onset.
            if (quiet && s > 0.2f) {
                onsets.push_back(at);
                quiet = false;
            }
            if (s > 0.05f) lastLoud = at;
        }
        // Detection is armed again once 0.1 s has passed since the last loud sample, measured at
        // the end of the block. That bridges the zero crossings inside a beep yet is short enough
        // for beeps 0.5 s apart.
        if (!quiet && (b + 1) * block - lastLoud > 0.1) quiet = true;
        // The caller owns the returned arrays and must release them with free, not delete. Just
        // the first one is measured above.
        for (float* a : arrays) std::free(a);
    }
    audio->stop();
    // Ten seconds of content with one beep a second give ten onsets: 1, 1.5 and so on up to 1 +
    // 0.5 * 9 = 5.5 s.
    ASSERT_EQ(onsets.size(), 10u);
    for (size_t k = 0; k < onsets.size(); ++k) EXPECT_NEAR(onsets[k], 1 + 0.5 * k, block) << k;
    EXPECT_LT(lastLoud, 6 + block);
}

TEST_F(MediaAudio, ANestedCompositesSoundIsPlacedAndSpedUpByTheTrackShowingIt) {
    TrackEdit e;
    ZKAudioManagerImpl* audio = e.root()->audioManagerImpl();
    audio->trackManager()->setMaxBlockWait(5.0);
    ZKVE_ERROR_CODE code = ZKVE_ERROR_FAILED;
    // The edit's sound ends with the edit: 20 s.
    e.root()->setDurationInFrame(600);
    // 300 frames are 10 s at 30 fps, longer than the 4 s of sound put inside, so the composite's
    // own end does not cut it.
    ZKCompositeImpl* sub = e.root()->createComposite(64, 48, 300, &code);
    ASSERT_NE(sub, nullptr);
    // Sounds from 0 to 4 s of the nested composite.
    ZKVEAudioTrack* inner = sub->createAudioTrack(ZKVEResource(ZKVE_RESOURCE_AUDIO_FILE, fixture("beeps.wav")), 4, &code);
    ASSERT_NE(inner, nullptr) << code;
    ASSERT_TRUE(sub->addGroupAtIndex(-1)->addTrack(inner, 0));
    // Shown from 10 s of the edit at double speed: its sound is 10 s to 12 s.
    ZKMediaTrackImpl shows(e.root(), ZKVEResource(sub), 0);
    ASSERT_TRUE(shows.isValid());
    shows.moveToTime(10);
    ASSERT_TRUE(shows.setSpeed(2));
    // The showing track passes its in-point and speed to the composite, and the inner audio track
    // is not edited. Inner second s then sounds at 10 + s / 2, so second 3 is heard at 11.5 s.
    EXPECT_NEAR(sub->audioExtraData().offset, 10, 1e-5);
    EXPECT_FLOAT_EQ(sub->audioExtraData().speed, 2.f);

    const double block = 1024 / 44100.0;
    audio->start(1024);
    audio->seek(0);
    std::vector<double> onsets;
    double lastLoud = -1;
    bool quiet = true;
    // 602 blocks reach about 13.98 s, past the expected end at 12 s, so a sound that was not sped
    // up would show as extra or late onsets.
    for (long b = 0; b < long(14.0 / block); ++b) {
        std::vector<float*> arrays = audio->getNextBlock(1024);
        for (int i = 0; i < 1024; ++i) {
            const double at = (b * 1024 + i) / 44100.0;
            const float s = std::fabs(arrays[0][i]);
            if (quiet && s > 0.2f) {
                onsets.push_back(at);
                quiet = false;
            }
            if (s > 0.05f) lastLoud = at;
        }
        if (!quiet && (b + 1) * block - lastLoud > 0.1) quiet = true;
        for (float* a : arrays) std::free(a);
    }
    audio->stop();
    ASSERT_EQ(onsets.size(), 4u);
    for (size_t k = 0; k < onsets.size(); ++k) EXPECT_NEAR(onsets[k], 10 + 0.5 * k, block) << k;
    EXPECT_LT(lastLoud, 12 + block);
}

TEST_F(MediaAudio, FreezeHoldsOneInstantAndSilencesTheSound) {
    TrackEdit e;
    ZKMediaTrackImpl t(e.root(), ZKVEResource(ZKVE_RESOURCE_MEDIA_FILE, fixture("beepclip.mov")), 0);
    ASSERT_NE(t.mediaAudio(), nullptr);
    t.addToGroup("g");
    ZKAudioTrackImpl* sound = t.mediaAudio()->audioTrack();
    EXPECT_FALSE(t.hasFreeze());
    // -1 stands for no freeze, which is why a negative time cannot be a valid one.
    EXPECT_EQ(t.freezeTime(), -1.0);

    {
        zktest::LogRecorder log;
        EXPECT_FALSE(t.setFreezeTime(-0.5));
        EXPECT_FALSE(t.setFreezeTime(NAN));
        EXPECT_FALSE(t.hasFreeze());
        EXPECT_TRUE(log.contains("freeze"));
    }
    // The speed is set before the freeze because the freeze time is given on the timeline and
    // turned into a content time through the speed.
    ASSERT_TRUE(t.setSpeed(2));
    // 1 s of the timeline at speed 2 is 2 s of the content.
    ASSERT_TRUE(t.setFreezeTime(1));
    EXPECT_NEAR(t.freezeTime(), 1, 1e-9);
    EXPECT_FALSE(sound->audioTrackInfo().enabled);
    // The remapper is looked at after this call, which brings it in line with the current freeze
    // and curve.
    t.updateSpeedCurveData();
    ASSERT_NE(t.getTimeRemapper(), nullptr);
    EXPECT_EQ(t.getTimeRemapper()->getRemapType(), ZKVideoEngine::Core::TimeRemapper::RemapFreezeFrame);
    EXPECT_NEAR(t.getTimeRemapper()->map2Seconds(3.0), 2.0, 1e-6);
    // Past the content's end: its last instant.
    ASSERT_TRUE(t.setFreezeTime(100));
    // 10 s of content at speed 2 end at 5 s on the timeline, so 100 is brought down to that. The
    // tolerance is wider than above to allow for a last instant just short of the end.
    EXPECT_NEAR(t.freezeTime(), 5, 1e-3);

    t.cancelFreeze();
    EXPECT_FALSE(t.hasFreeze());
    EXPECT_TRUE(sound->audioTrackInfo().enabled);
    t.updateSpeedCurveData();
    // The speed is still 2 here: a constant speed needs no remapper, unlike a freeze or a curve.
    EXPECT_EQ(t.getTimeRemapper(), nullptr);
}

TEST_F(MediaAudio, SpeedCurvesSetTheAverageSpeedAndRefuseCurvesThatPlayInNoTime) {
    TrackEdit e;
    ZKMediaTrackImpl t(e.root(), ZKVEResource(ZKVE_RESOURCE_MEDIA_FILE, fixture("beepclip.mov")), 0);
    ASSERT_TRUE(t.isValid());
    t.addToGroup("g");
    ZKAudioTrackImpl* sound = t.mediaAudio()->audioTrack();

    struct Bad { const char* what; ZKVESegmentPath curve; };
    ZKVESegmentPath zero;
    zero.moveTo(0, 0);
    // In a curve point x runs from 0 to 1 over the content and y is the speed, so this one would
    // never get through the content.
    zero.lineTo(1, 0);
    const Bad bad[] = {{"empty", ZKVESegmentPath()}, {"speed 0 throughout", zero}};
    for (const Bad& b : bad) {
        SCOPED_TRACE(b.what);
        zktest::LogRecorder log;
        EXPECT_FALSE(t.setSpeedByCurve(b.curve, 1));
        // Both bad curves are tried on the same track, so anything a refused curve left behind
        // would also show up here.
        EXPECT_FALSE(t.hasSpeedCurve());
        EXPECT_DOUBLE_EQ(t.speed(), 1.0);
        EXPECT_NEAR(t.trackDuration(), 10, 1e-3);
        EXPECT_TRUE(log.contains("speed curve"));
    }

    // A flat curve at 2 is speed 2: 10 s of content in 5 s, the sound with it.
    ZKVESegmentPath flat;
    flat.moveTo(0, 2);
    flat.lineTo(1, 2);
    ASSERT_TRUE(t.setSpeedByCurve(flat, 1));
    EXPECT_TRUE(t.hasSpeedCurve());
    EXPECT_NEAR(t.speed(), 2, 1e-3);
    EXPECT_NEAR(t.trackDuration(), 5, 1e-2);
    EXPECT_NEAR(sound->speed(), 2, 1e-3);
    t.updateSpeedCurveData();
    ASSERT_NE(t.getTimeRemapper(), nullptr);
    // Even a flat curve, equal to a constant speed of 2, is carried by a curve remapper.
    EXPECT_EQ(t.getTimeRemapper()->getRemapType(), ZKVideoEngine::Core::TimeRemapper::RemapSpeedCurve);

    // Curve and freeze together, then a constant speed: the curve's remapper
    // used to linger; the freeze's takes its place.
    ASSERT_TRUE(t.setFreezeTime(0.5));
    // A constant speed drops the curve but leaves the freeze in place.
    ASSERT_TRUE(t.setSpeed(1));
    EXPECT_FALSE(t.hasSpeedCurve());
    t.updateSpeedCurveData();
    ASSERT_NE(t.getTimeRemapper(), nullptr);
    EXPECT_EQ(t.getTimeRemapper()->getRemapType(), ZKVideoEngine::Core::TimeRemapper::RemapFreezeFrame);
}

// 60 s at speed 1.5 pulled block by block: the last beep is still where the
// track's time says, and the picture the layer maps each beep to is the
// content's bright frame of that second.
TEST_F(MediaAudio, SixtySecondsAtOneAndAHalfDoNotDrift) {
    TrackEdit e;
    // 2100 frames are 70 s. The edit has to outlast the 60 s pulled below, since its sound stops
    // where it ends.
    e.root()->setDurationInFrame(30 * 70);
    ZKAudioManagerImpl* audio = e.root()->audioManagerImpl();
    audio->trackManager()->setMaxBlockWait(5.0);
    ZKMediaTrackImpl t(e.root(), ZKVEResource(ZKVE_RESOURCE_MEDIA_FILE, fixture("flashbeeps.mov")), 0);
    ASSERT_NE(t.mediaAudio(), nullptr);
    t.addToGroup("g");
    ASSERT_TRUE(t.setSpeed(1.5));

    const double block = 1024 / 44100.0;
    audio->start(1024);
    audio->seek(0);
    std::vector<double> onsets;
    double lastLoud = -1;
    bool quiet = true;
    // 2583 blocks are pulled. Losing a single sample in each would add up to 2583 / 44100, about
    // 0.059 s, which is more than the one block allowed.
    for (long b = 0; b < long(60.0 / block); ++b) {
        std::vector<float*> arrays = audio->getNextBlock(1024);
        for (int i = 0; i < 1024; ++i) {
            const double at = (b * 1024 + i) / 44100.0;
            const float s = std::fabs(arrays[0][i]);
            if (quiet && s > 0.2f) {
                onsets.push_back(at);
                quiet = false;
            }
            if (s > 0.05f) lastLoud = at;
        }
        if (!quiet && (b + 1) * block - lastLoud > 0.1) quiet = true;
        for (float* a : arrays) std::free(a);
    }
    audio->stop();
    // Source second k sounds at k / 1.5 s: 0 .. 89 within 60 s.
    ASSERT_EQ(onsets.size(), 90u);
    for (size_t k = 0; k < onsets.size(); ++k) {
        SCOPED_TRACE(k);
        // The tolerance does not grow with k, so an error that builds up fails at the later beeps.
        EXPECT_NEAR(onsets[k], k / 1.5, block);
        // The time heard is sent through the picture's own mapping, which checks sound and picture
        // against each other and not just against k / 1.5.
        const double source = t.parentTimeToSourceTime(TimeUnit(onsets[k], 30.0)).seconds();
        // The bright frame (10 fps) is the first of each second of the content;
        // the time-stretch may sound an onset up to 2 ms of content early.
        EXPECT_EQ(long(std::floor((source + 0.002) * 10)), long(10 * k)) << source;
    }
}

TEST_F(MediaAudio, InternalSpeedLeavesTheCurveAndRetimesOnlyWhenAsked) {
    TrackEdit e;
    ZKMediaTrackImpl t(e.root(), ZKVEResource(ZKVE_RESOURCE_MEDIA_FILE, fixture("beepclip.mov")), 0);
    ASSERT_TRUE(t.isValid());
    ASSERT_NE(t.mediaAudio(), nullptr);
    t.moveToTime(1);
    ZKVESegmentPath flat;
    flat.moveTo(0, 2);
    flat.lineTo(1, 2);
    ASSERT_TRUE(t.setSpeedByCurve(flat, 1.0));
    // Kept because the next call overwrites the speed, while the duration still follows from the
    // curve's average. That average is near 2 but need not be exactly 2.
    const double curveSpeed = t.speed();

    // Without retime only the speed (and the sound's) changes.
    ASSERT_TRUE(t.setSpeedInternal(4, false));
    EXPECT_DOUBLE_EQ(t.speed(), 4);
    EXPECT_NEAR(t.trackDuration(), 10 / curveSpeed, 1e-3);
    EXPECT_NEAR(t.mediaAudio()->audioTrack()->speed(), 4, 1e-6);
    // Unlike setSpeed, this call does not remove the curve.
    EXPECT_TRUE(t.hasSpeedCurve());
    // With it the in-point stays and the timeline shows 10 s / 4.
    ASSERT_TRUE(t.setSpeedInternal(4, true));
    EXPECT_NEAR(t.trackDisplayTime(), 1, 1e-6);
    EXPECT_NEAR(t.trackDuration(), 2.5, 1e-6);
    EXPECT_TRUE(t.hasSpeedCurve());
    EXPECT_DOUBLE_EQ(t.speedCurveRatio(), 1.0);
    for (double bad : {0.0, -1.0, double(NAN)}) {
        SCOPED_TRACE(bad);
        zktest::LogRecorder log;
        EXPECT_FALSE(t.setSpeedInternal(bad, true));
        // A refused value keeps the last accepted speed, 4, and does not fall back to 1.
        EXPECT_DOUBLE_EQ(t.speed(), 4);
        EXPECT_TRUE(log.contains("speed"));
    }
}

/*
 * Drives animation clips by hand, one tick at a time, and checks the local times their tracks
 * receive, the clip's state and who deletes each track. A recording track writes to a vector and a
 * counter that belong to the test and are declared before the clip, since the clip's destructor
 * can still reach them. A running tick shows the current time first and advances the clock
 * afterwards, so playback from the start begins at 0. Tracks are added before play(), because the
 * list is closed while the clip plays, and seeks come after it, because play() rewinds.
 */
#include "core/AnimationClip.h"
#include "core/AnimationTrack.h"

#include "support/LogRecorder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <type_traits>
#include <vector>

using namespace ZKVideoEngine::Core;

namespace {

// The clip owns raw track pointers; a copy would delete them twice.
static_assert(!std::is_copy_constructible<AnimationClip>::value, "clip must not be copyable");
// Assignment would also lose the pointers the target clip held.
static_assert(!std::is_copy_assignable<AnimationClip>::value, "clip must not be copyable");

// Records every local time it is given and counts its own deletion.
class RecordingTrack : public AnimationTrack {
public:
    // Both pointers are optional and not owned; they must outlive the track. The span is set here,
    // so it is in place before addTrack().
    RecordingTrack(float start, float duration, std::vector<float>* times = nullptr,
                   int* deleted = nullptr)
        : AnimationTrack("rec", nullptr), mTimes(times), mDeleted(deleted) {
        setStartTime(start);
        setDuration(duration);
    }
    ~RecordingTrack() override {
        if (mDeleted) ++*mDeleted;
    }
    void update(float localTime) override {
        if (mTimes) mTimes->push_back(localTime);
        // Runs inside the clip's own walk over its tracks, which lets a test call back into the
        // clip at that moment. The check matters because calling an empty std::function throws.
        if (onUpdate) onUpdate();
    }
    std::function<void()> onUpdate;

private:
    std::vector<float>* mTimes;
    int* mDeleted;
};

TEST(AnimationClipTest, TrackSpansSetStartEndAndDuration) {
    int deleted = 0;
    AnimationClip clip("spans");
    AnimationTrack* late = new RecordingTrack(2, 3, nullptr, &deleted);
    ASSERT_TRUE(clip.addTrack(late));
    EXPECT_EQ(2.f, clip.getStartTime());
    EXPECT_EQ(5.f, clip.getEndTime());
    EXPECT_EQ(3.f, clip.getDuration());

    // This track covers 1 to 3, so only the start moves; the end stays at 5 and the duration grows
    // to 5 - 1 = 4.
    ASSERT_TRUE(clip.addTrack(new RecordingTrack(1, 2, nullptr, &deleted)));
    EXPECT_EQ(1.f, clip.getStartTime());
    EXPECT_EQ(5.f, clip.getEndTime());
    EXPECT_EQ(4.f, clip.getDuration());

    // Removing recomputes the span but keeps the duration.
    ASSERT_TRUE(clip.removeTrack(late, true));
    EXPECT_EQ(1, deleted);
    EXPECT_EQ(1.f, clip.getStartTime());
    EXPECT_EQ(3.f, clip.getEndTime());
    // The remaining span is 3 - 1 = 2, so 4 can only be the duration from before the removal.
    EXPECT_EQ(4.f, clip.getDuration());

    // A fixed duration survives later additions.
    clip.setDuration(10);
    ASSERT_TRUE(clip.addTrack(new RecordingTrack(0, 20, nullptr, &deleted)));
    EXPECT_EQ(10.f, clip.getDuration());
    EXPECT_EQ(0.f, clip.getStartTime());
    EXPECT_EQ(20.f, clip.getEndTime());
    EXPECT_EQ(2u, clip.getTracks().size());
}

TEST(AnimationClipTest, OwnershipOfTracks) {
    int deleted = 0;
    // Lives on the stack, so a clip that deleted it would corrupt memory; removeTrack() must
    // refuse a track it does not hold, even when asked to delete.
    RecordingTrack outsider(0, 1, nullptr, &deleted);
    AnimationTrack* handedBack = new RecordingTrack(0, 1, nullptr, &deleted);
    AnimationTrack* refused = new RecordingTrack(0, 1, nullptr, &deleted);
    {
        AnimationClip* clip = AnimationClip::create("own");
        AnimationTrack* owned = new RecordingTrack(0, 4, nullptr, &deleted);
        ASSERT_TRUE(clip->addTrack(owned));
        ASSERT_TRUE(clip->addTrack(handedBack));

        EXPECT_FALSE(clip->addTrack(nullptr));
        EXPECT_FALSE(clip->addTrack(owned));  // already in: no second entry to delete twice
        EXPECT_FALSE(clip->removeTrack(nullptr, true));
        EXPECT_FALSE(clip->removeTrack(&outsider, true));  // not the clip's to delete

        clip->play();
        // The tick is needed to reach the playing state: PlaybackSequences has a clip that stays
        // idle after play() while its clock is held.
        clip->tick(1);
        ASSERT_EQ(AnimationClip::StatePlaying, clip->getState());
        // A refused track stays with the caller, which is why the test deletes it itself at the
        // end.
        EXPECT_FALSE(clip->addTrack(refused));
        EXPECT_FALSE(clip->removeTrack(owned, true));
        clip->stop();

        // Passing false takes the track out without deleting it, and ownership returns to the
        // test.
        ASSERT_TRUE(clip->removeTrack(handedBack, false));
        EXPECT_EQ(0, deleted);
        EXPECT_EQ(1u, clip->getTracks().size());
        delete clip;  // deletes the one track it still owns
        EXPECT_EQ(1, deleted);
    }
    delete handedBack;
    delete refused;
    // The three are owned, handedBack and refused; outsider is destroyed only when the test
    // returns.
    EXPECT_EQ(3, deleted);
}

// One track over [0, 10), ticked in steps of 4 after play().
struct PlaybackCase {
    const char* name;
    // Number of passes; 0 repeats without end.
    unsigned repeat;
    float timeScale;
    int seekTo;  // -1: no seek
    int ticks;
    // Local times in the order the track receives them; ticks that update nothing leave no entry.
    std::vector<float> expected;
    AnimationClip::State finalState;
};

TEST(AnimationClipTest, PlaybackSequences) {
    // A clock past the total length finishes the clip without an update, but one exactly on it
    // still shows the end. Once: 0, 4, 8, then 12 > 10 finishes. Twice: 12 and 16 wrap to 2 and 6,
    // 20 shows 10, and 24 finishes. Endless has no last pass, so 20 wraps to 0. Backwards: 10, 6,
    // 2, then -2 finishes.
    const PlaybackCase kCases[] = {
        {"once", 1, 1.f, -1, 5, {0, 4, 8}, AnimationClip::StateFinished},
        // The last instant of the last pass shows the end rather than wrapping to 0.
        {"twice", 2, 1.f, -1, 8, {0, 4, 8, 2, 6, 10}, AnimationClip::StateFinished},
        {"half speed", 1, 0.5f, -1, 8, {0, 2, 4, 6, 8, 10}, AnimationClip::StateFinished},
        {"endless", 0, 1.f, -1, 6, {0, 4, 8, 2, 6, 0}, AnimationClip::StatePlaying},
        {"backwards from the end", 1, -1.f, 10, 5, {10, 6, 2}, AnimationClip::StateFinished},
        {"held clock while idle", 1, 0.f, -1, 3, {}, AnimationClip::StateIdle},
    };
    for (const PlaybackCase& c : kCases) {
        SCOPED_TRACE(c.name);
        std::vector<float> times;
        AnimationClip clip(c.name);
        ASSERT_TRUE(clip.addTrack(new RecordingTrack(0, 10, &times)));
        clip.setRepeatCount(c.repeat);
        clip.setTimeScale(c.timeScale);
        clip.play();
        // The seek must follow play(), which would rewind it. The test for -1 comes before the
        // cast, which would turn it into a huge unsigned time.
        if (c.seekTo >= 0) clip.gotoTime(static_cast<unsigned>(c.seekTo));
        // The finishing cases get more ticks than they have expected times, which also shows that
        // a finished clip stops updating its track.
        for (int i = 0; i < c.ticks; ++i) clip.tick(4);
        EXPECT_EQ(c.expected, times);
        EXPECT_EQ(c.finalState, clip.getState());
    }
}

TEST(AnimationClipTest, HeldClockKeepsShowingTheSameTimeOncePlaying) {
    std::vector<float> times;
    AnimationClip clip("held");
    ASSERT_TRUE(clip.addTrack(new RecordingTrack(0, 10, &times)));
    clip.play();
    clip.tick(4);
    // The first tick showed 0 and moved the clock to 4, so the two held ticks both show 4. Unlike
    // the idle case above, a clip that has started keeps updating at scale 0.
    clip.setTimeScale(0);
    clip.tick(4);
    clip.tick(4);
    EXPECT_EQ((std::vector<float>{0, 4, 4}), times);
    EXPECT_EQ(AnimationClip::StatePlaying, clip.getState());
}

TEST(AnimationClipTest, DelaySkipsTicksAndPlayRewinds) {
    std::vector<float> times;
    AnimationClip clip("delay");
    ASSERT_TRUE(clip.addTrack(new RecordingTrack(0, 10, &times)));
    clip.setDelayTime(3);
    clip.play();
    for (int i = 0; i < 3; ++i) clip.tick(1);
    EXPECT_TRUE(times.empty());
    // The clock stands still during the delay, so the first visible tick still shows 0 instead of
    // 3.
    EXPECT_EQ(0.f, clip.getElapsedTime());
    clip.tick(1);
    clip.tick(1);
    EXPECT_EQ((std::vector<float>{0, 1}), times);

    // play() again starts over from 0 and waits the delay once more.
    clip.play();
    // Three of these ticks go to the renewed delay and the fourth shows 0.
    for (int i = 0; i < 4; ++i) clip.tick(1);
    EXPECT_EQ((std::vector<float>{0, 1, 0}), times);
}

TEST(AnimationClipTest, PausedClipRunsOnlyForASeek) {
    std::vector<float> times;
    AnimationClip clip("pause");
    ASSERT_TRUE(clip.addTrack(new RecordingTrack(0, 10, &times)));
    clip.play();
    clip.tick(2);
    clip.pause();
    clip.tick(2);
    clip.tick(2);
    EXPECT_EQ((std::vector<float>{0}), times);

    // The seek lets one tick through despite the pause; the next tick adds no entry.
    clip.gotoTime(7);
    clip.tick(2);  // shows the seek but the paused clock stays
    clip.tick(2);
    EXPECT_EQ((std::vector<float>{0, 7}), times);
    EXPECT_EQ(7.f, clip.getElapsedTime());

    clip.resume();
    clip.tick(2);
    // The clock was still at 7, so the first tick after resume() shows 7 again and only then moves
    // on to 9.
    EXPECT_EQ((std::vector<float>{0, 7, 7}), times);
    EXPECT_EQ(9.f, clip.getElapsedTime());
}

TEST(AnimationClipTest, ShouldTickAnswersAndTakesEffect) {
    AnimationClip empty("empty");
    EXPECT_FALSE(empty.shouldTick(1));

    std::vector<float> times;
    AnimationClip clip("ask");
    ASSERT_TRUE(clip.addTrack(new RecordingTrack(0, 2, &times)));
    clip.setDelayTime(1);
    clip.play();
    // The question has side effects: it consumes delay, and further down it changes the state.
    // Asking once more than needed would therefore shift the playback.
    EXPECT_FALSE(clip.shouldTick(1));  // uses up the one delayed tick
    EXPECT_TRUE(clip.shouldTick(1));
    EXPECT_EQ(AnimationClip::StatePlaying, clip.getState());
    // shouldTick() did not move the clock, so these ticks start at 0. The third lands exactly on
    // the end and shows 2, leaving the clock at 3, past the length of 2.
    for (int i = 0; i < 3; ++i) clip.tick(1);
    EXPECT_EQ((std::vector<float>{0, 1, 2}), times);
    EXPECT_FALSE(clip.shouldTick(1));
    // The question itself moved the clip to finished; no further tick() was made.
    EXPECT_EQ(AnimationClip::StateFinished, clip.getState());
}

TEST(AnimationClipTest, ZeroLengthClipGivesTimeZero) {
    // Wrapping the clock by a zero duration used to hand the tracks NaN.
    std::vector<float> times;
    AnimationClip clip("instant");
    ASSERT_TRUE(clip.addTrack(new RecordingTrack(0, 0, &times)));
    clip.play();
    for (int i = 0; i < 3; ++i) clip.tick(1);
    // The clip does not finish after the first tick either: all three reach the track, each with
    // time 0.
    EXPECT_EQ((std::vector<float>{0, 0, 0}), times);
}

TEST(AnimationClipTest, MeaninglessDurationOrScaleIsRefused) {
    // A negative or NaN duration used to finish the clip at once or feed NaN
    // to the tracks; a NaN scale poisoned the clock.
    const float kNaN = std::numeric_limits<float>::quiet_NaN();
    const float kInf = std::numeric_limits<float>::infinity();
    struct Case {
        const char* name;
        float duration;
        float timeScale;
    };
    // Each row pairs one bad value with a good one, so the refusal can come only from the bad one.
    const Case kCases[] = {
        {"negative duration", -1.f, 1.f},
        {"NaN duration", kNaN, 1.f},
        {"infinite duration", kInf, 1.f},
        {"NaN scale", 10.f, kNaN},
        {"infinite scale", 10.f, kInf},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        // Created before the setters so that it catches their message, and anew for each case so
        // that an earlier refusal cannot satisfy a later check.
        zktest::LogRecorder rec;
        std::vector<float> times;
        AnimationClip clip("bad");
        ASSERT_TRUE(clip.addTrack(new RecordingTrack(0, 10, &times)));
        clip.setDuration(c.duration);
        clip.setTimeScale(c.timeScale);
        EXPECT_TRUE(rec.contains("refused"));
        // In the duration rows this 10 comes from the track's span, which the refused value must
        // not replace.
        EXPECT_EQ(10.f, clip.getDuration());
        clip.play();
        clip.tick(4);
        clip.tick(4);
        // A step of 4 per tick shows that the scale is still 1.
        EXPECT_EQ((std::vector<float>{0, 4}), times);
        EXPECT_EQ(AnimationClip::StatePlaying, clip.getState());
    }
}

TEST(AnimationClipTest, TracksCannotChangeTheListDuringAnUpdate) {
    // A track that stopped the clip could then remove (and delete) itself
    // while the clip was still walking the list.
    int deleted = 0;
    std::vector<float> times;
    AnimationClip clip("self");
    RecordingTrack* first = new RecordingTrack(0, 10, &times, &deleted);
    AnimationTrack* spare = new RecordingTrack(0, 1, nullptr, &deleted);
    // Both start as true, so the test fails if the callback does not run.
    bool removed = true, added = true;
    first->onUpdate = [&] {
        // Stopping normally opens the list to changes, as OwnershipOfTracks shows, so the two
        // refusals below must rest on the update still being in progress.
        clip.stop();
        removed = clip.removeTrack(first, true);
        added = clip.addTrack(spare);
    };
    ASSERT_TRUE(clip.addTrack(first));
    ASSERT_TRUE(clip.addTrack(new RecordingTrack(0, 10, &times, &deleted)));
    clip.play();
    clip.tick(1);
    EXPECT_FALSE(removed);
    EXPECT_FALSE(added);
    EXPECT_EQ(0, deleted);
    // The second track still gets its time although the first stopped the clip in the middle of
    // the walk.
    EXPECT_EQ((std::vector<float>{0, 0}), times);
    EXPECT_EQ(2u, clip.getTracks().size());
    // Outside the update the stopped clip's list can change again.
    first->onUpdate = nullptr;
    EXPECT_TRUE(clip.removeTrack(first, true));
    EXPECT_EQ(1, deleted);
    // The clip refused this track, so it is still the test's to delete.
    delete spare;
}

} // namespace

/*
 * Checks which mode and frame index the predictor gives for a history of frame positions. The
 * first test is a table: each row feeds its frames to a new predictor and compares only the last
 * prediction. The second covers the predictor without samples, the cap on its history, the frame
 * and millisecond conversions, and the real-time setting.
 */
#include "edit/ZKTimeSeekPredictor.h"

#include <gtest/gtest.h>

#include <vector>

using namespace ZKEdit;
using namespace ZKVideoEngine::Core;

namespace {

struct Answer {
    VeAssetTimeSeekPredictMode mode;
    long long index;
};

// Feeds the frames the way the edit manager does: one prediction per frame.
Answer play(ZKTimeSeekPredictor& predictor, const std::vector<long long>& frames) {
    // predict() writes into the same answer on each pass, so only the prediction after the last
    // frame is returned; an empty list would give None and 0.
    Answer answer{VeAssetTimeSeekPredictNone, 0};
    for (long long f : frames) {
        predictor.update(f);
        predictor.predict(answer.mode, answer.index);
    }
    return answer;
}

} // namespace

TEST(ZKTimeSeekPredictor, ModesOverStepsAndJumps) {
    // At 30 fps the threshold between small and large steps is 15 frames.
    struct Case {
        const char* what;
        std::vector<long long> frames;
        // True calls predict() after each update(); false feeds all the frames first and predicts
        // once.
        bool oncePerFrame;
        VeAssetTimeSeekPredictMode mode;
        // Not limited to valid frames: the jump from 100 to 20 expects 20 - 2 * 80 = -140.
        long long index;
    };
    const Case kCases[] = {
        {"first frame", {10}, true, VeAssetTimeSeekPredictForward, 11},
        // Playback used to be classed as a small jump: the step was compared
        // with the 33 ms of a frame instead of with one frame.
        {"play, step 1", {10, 11, 12, 13}, true, VeAssetTimeSeekPredictForward, 14},
        {"step 2", {0, 2, 4, 6}, true, VeAssetTimeSeekPredictForwardJump, 8},
        {"step 10", {0, 10, 20, 30}, true, VeAssetTimeSeekPredictForwardJump, 40},
        {"step 15 is still small", {0, 15, 30}, true, VeAssetTimeSeekPredictForwardJump, 45},
        {"step 20 is large", {0, 20, 40, 60}, true, VeAssetTimeSeekPredictForwardFarJump, 80},
        {"jump 600", {0, 600}, true, VeAssetTimeSeekPredictForwardFarJump, 1800},
        {"back step 1", {100, 99, 98, 97}, false, VeAssetTimeSeekPredictBackward, 96},
        {"back step 10", {100, 90, 80}, false, VeAssetTimeSeekPredictBackwardJump, 70},
        {"jump back 80", {100, 20}, true, VeAssetTimeSeekPredictBackwardFarJump, -140},
        {"paused", {5, 5, 5}, true, VeAssetTimeSeekPredictForwardJump, 5},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.what);
        // A new predictor for each row keeps one row's samples out of the next.
        ZKTimeSeekPredictor predictor(30.f, 0, false);
        Answer answer{VeAssetTimeSeekPredictNone, 0};
        if (c.oncePerFrame) {
            answer = play(predictor, c.frames);
        } else {
            for (long long f : c.frames) predictor.update(f);
            predictor.predict(answer.mode, answer.index);
        }
        EXPECT_EQ(answer.mode, c.mode);
        EXPECT_EQ(answer.index, c.index);
    }
}

TEST(ZKTimeSeekPredictor, NoneWithoutSamplesAndBoundedHistory) {
    ZKTimeSeekPredictor predictor(30.f, 0, false);
    // Start values that differ from the expected None and 0 prove that predict() writes both
    // outputs even without samples.
    VeAssetTimeSeekPredictMode mode = VeAssetTimeSeekPredictForward;
    long long index = 99;
    predictor.predict(mode, index);
    EXPECT_EQ(mode, VeAssetTimeSeekPredictNone);
    EXPECT_EQ(index, 0);

    // 1000 / 30 is 33.3, held as whole milliseconds; 25 fps gives exactly 40.
    EXPECT_EQ(predictor.frameDuration(), 33);
    EXPECT_EQ(ZKTimeSeekPredictor::GetFrameDurationFromFrameRate(25.f), 40);
    EXPECT_EQ(ZKTimeSeekPredictor::GetFrameCountFromMilliseconds(1000, 30.0), 30);
    // Far more updates than the 31 samples allowed, so an unbounded history would fail.
    for (int i = 0; i < 100; ++i) predictor.update(i * 7);
    EXPECT_LE(predictor.sampleCount(), 31u);

    // A real-time predictor keeps steps in milliseconds.
    ZKTimeSeekPredictor clock(30.f, 0, true);
    EXPECT_EQ(clock.frameStep(), 33);
    // 15 frames of the rounded 33 ms make 495, not 500.
    EXPECT_EQ(clock.threshold(), 495);
}

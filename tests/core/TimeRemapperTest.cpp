#include "core/TimeRemapper.h"
#include "shape/Path.h"

#include "support/LogRecorder.h"

#include <gtest/gtest.h>
#include <rapidjson/document.h>

#include <memory>
#include <vector>

using namespace ZKVideoEngine::Core;

namespace {

const double kFps = 25;

// A flat speed curve: the same speed over the whole clip.
std::unique_ptr<Path> constantSpeed(float speed) {
    return std::unique_ptr<Path>(Path::line(Vec2(0, speed), Vec2(1, speed)));
}

TimeRemapLayerSpan spanOf(int64_t in, int64_t out, bool reversed) {
    return TimeRemapLayerSpan{in, out, 100, reversed, [](int64_t f) { return f; }};
}

} // namespace

TEST(TimeRemapping, EachKindOverLayerTimes) {
    TimeRemapper table(kFps);
    std::vector<double> times = {1.0, 2.0};
    table.updateAnimationData(times, 0);

    TimeRemapper emptyTable(kFps);
    std::vector<double> none;
    emptyTable.updateAnimationData(none, 0);

    TimeRemapper freeze(kFps), start(kFps), end(kFps), curve(kFps);
    freeze.freezeFrame(2.0);
    start.freezeBeginning(2.0);
    end.freezeEnd(2.0);
    std::unique_ptr<Path> twice = constantSpeed(2);
    curve.updateTimeStretchCurve(*twice, 2.0);

    struct Case {
        const char* name;
        const TimeRemapper* remapper;
        double t;
        double source;
    };
    const Case kCases[] = {
        {"table at its start", &table, 0, 1.0},
        {"table between frames", &table, 0.02, 1.5},
        {"table past its end", &table, 0.08, 2.0},
        {"table long after", &table, 5, 2.0},
        {"empty table", &emptyTable, 0.7, 0.7},
        {"freeze frame", &freeze, 0.3, 2.0},
        {"freeze start, before", &start, 1.0, 2.0},
        {"freeze start, within tolerance", &start, 1.9999995, 1.9999995},
        {"freeze start, after", &start, 3.0, 3.0},
        {"freeze end, after", &end, 3.0, 2.0},
        {"freeze end, before", &end, 1.0, 1.0},
        {"double speed, start", &curve, 0, 0},
        {"double speed, middle", &curve, 0.5, 1.0},
        {"double speed, last entry", &curve, 0.96, 1.92},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        EXPECT_NEAR(c.remapper->map2Seconds(c.t), c.source, 1e-6);
    }
    TimeRemapper plain(kFps);
    EXPECT_EQ(plain.map2Seconds(4.25), 4.25);

    EXPECT_EQ(curve.getRemapType(), TimeRemapper::RemapSpeedCurve);
    ASSERT_EQ(curve.getTable().size(), 25u);
    EXPECT_NEAR(curve.getTable()[1], 0.08, 1e-6);
    EXPECT_NEAR(TimeRemapper::MapDurationWithStretchCurve(twice.get(), 2.0, kFps), 1.0, 1e-6);
}

// The frame conversion used to get the flag where the rate belongs, so the
// rate became 0 and every time mapped to frame 0.
TEST(TimeRemapping, MapToFrameUsesTheLayerRate) {
    TimeRemapper freeze(kFps);
    freeze.freezeFrame(2.0);
    EXPECT_EQ(freeze.map2Frame(0.5), 50);
    TimeRemapper plain(kFps);
    EXPECT_EQ(plain.map2Frame(1.0), 25);
    EXPECT_EQ(plain.map2Frame(0.999), 24);
}

// A speed of 0 used to build an endless table; such curves are now refused
// and the mapping in place stays.
TEST(TimeRemapping, SpeedsAtOrBelowZeroAreRefused) {
    zktest::LogRecorder rec;
    // A vanishing speed would need a table longer than memory: refused too.
    for (float speed : {0.0f, -1.0f, 1e-30f}) {
        SCOPED_TRACE(speed);
        TimeRemapper r(kFps);
        r.freezeFrame(1.0);
        std::unique_ptr<Path> bad = constantSpeed(speed);
        r.updateTimeStretchCurve(*bad, 2.0);
        r.updateTimeStretchCurve(*bad, 1.0, 2.0, 0, 10);
        EXPECT_EQ(r.getRemapType(), TimeRemapper::RemapFreezeFrame);
        EXPECT_EQ(r.map2Seconds(5), 1.0);
        if (speed <= 0) {
            EXPECT_EQ(TimeRemapper::MapDurationWithStretchCurve(bad.get(), 2.0, kFps), 0);
        }
    }
    EXPECT_TRUE(rec.contains("speed at or below 0"));
}

TEST(TimeRemapping, RemapDataCutToTheLayer) {
    rapidjson::Document doc;
    doc.Parse(R"({"index": 5, "value": [0, 1, 2, 3, 4, 5, 6, 7, 8, 9]})");
    TimeRemapper r(kFps);

    // Played forwards the table leaves out the last value, as stored
    // templates expect.
    TimeRemapLayerSpan forward = spanOf(0, 100, false);
    r.updateAnimationData(doc, &forward);
    EXPECT_EQ(r.getRemapType(), TimeRemapper::RemapTable);
    EXPECT_EQ(r.getStartFrame(), 5);
    EXPECT_EQ(r.getTable(), std::vector<double>({0, 1, 2, 3, 4, 5, 6, 7, 8}));
    EXPECT_NEAR(r.getDuration(), 14 / kFps, 1e-9);

    // Played backwards it runs from position 9 down to 1.
    TimeRemapLayerSpan backward = spanOf(0, 100, true);
    r.updateAnimationData(doc, &backward);
    EXPECT_EQ(r.getStartFrame(), 14);
    EXPECT_EQ(r.getTable(), std::vector<double>({9, 8, 7, 6, 5, 4, 3, 2, 1}));

    // A span inside the data, one frame wide, and one outside it.
    TimeRemapLayerSpan inner = spanOf(8, 10, false);
    r.updateAnimationData(doc, &inner);
    EXPECT_EQ(r.getStartFrame(), 8);
    EXPECT_EQ(r.getTable(), std::vector<double>({3, 4, 5}));
    TimeRemapLayerSpan single = spanOf(7, 7, false);
    r.updateAnimationData(doc, &single);
    EXPECT_EQ(r.getTable(), std::vector<double>({2}));
    TimeRemapLayerSpan outside = spanOf(50, 60, false);
    r.updateAnimationData(doc, &outside);
    EXPECT_TRUE(r.getTable().empty());
    EXPECT_EQ(r.map2Seconds(0.3), 0.3);

    // Indexes at the ends of the integer range take nothing.
    rapidjson::Document far;
    far.Parse(R"({"index": 9223372036854775807, "value": [1, 2, 3]})");
    r.updateAnimationData(far, &forward);
    EXPECT_TRUE(r.getTable().empty());
    far.Parse(R"({"index": -9223372036854775808, "value": [1, 2, 3]})");
    r.updateAnimationData(far, &forward);
    EXPECT_TRUE(r.getTable().empty());

    // Without a layer the whole table is taken; bad data gives an empty one.
    r.updateAnimationData(doc, static_cast<const TimeRemapLayerSpan*>(nullptr));
    EXPECT_EQ(r.getTable().size(), 10u);
    rapidjson::Document bad;
    bad.Parse(R"({"index": "x", "value": 3})");
    r.updateAnimationData(bad, &forward);
    EXPECT_EQ(r.getRemapType(), TimeRemapper::RemapTable);
    EXPECT_EQ(r.getStartFrame(), 0);
    EXPECT_TRUE(r.getTable().empty());
}

TEST(TimeRemapping, SpeedCurveWithRatioStartAndLimit) {
    std::unique_ptr<Path> thrice = constantSpeed(3);
    TimeRemapper r(kFps);
    // Ratio 0.5 plays a speed of 3 as 2: two seconds of source in one.
    r.updateTimeStretchCurve(*thrice, 0.5, 2.0, 0.5, 2.0);
    ASSERT_EQ(r.getTable().size(), 25u);
    EXPECT_NEAR(r.getTable().front(), 0.5, 1e-6);
    EXPECT_EQ(r.getStartFrame(), 6);
    for (double e : r.getTable()) EXPECT_LE(e, 2.0);
    EXPECT_EQ(r.getTable().back(), 2.0);
    EXPECT_NEAR(TimeRemapper::MapDurationWithStretchCurve(thrice.get(), 0.5, 2.0, kFps), 1.0, 1e-6);

    // Speeds at or below 1 are not scaled by the ratio.
    std::unique_ptr<Path> half = constantSpeed(0.5f);
    EXPECT_NEAR(TimeRemapper::MapDurationWithStretchCurve(half.get(), 0.1, 1.0, kFps), 2.0, 1e-6);
}

TEST(TimeRemapping, DurationChangesAndCopies) {
    std::unique_ptr<Path> twice = constantSpeed(2);
    TimeRemapper curve(kFps);
    curve.updateTimeStretchCurve(*twice, 2.0);
    curve.setDuration(4.0);
    EXPECT_EQ(curve.getTable().size(), 50u);
    EXPECT_EQ(curve.getRemapType(), TimeRemapper::RemapSpeedCurve);
    EXPECT_NE(curve.getSpeedCurve(), nullptr);

    TimeRemapper copy(curve);
    EXPECT_NE(copy.getSpeedCurve(), curve.getSpeedCurve());
    EXPECT_EQ(copy.getTable(), curve.getTable());

    TimeRemapper table(kFps);
    std::vector<double> times = {1.0, 2.0};
    table.updateAnimationData(times, 2);
    table.setDuration(0.2);  // 5 frames: 3 entries from frame 2
    EXPECT_EQ(table.getTable(), std::vector<double>({1.0, 2.0, 2.0}));
    table.setDuration(0.04);  // before the start frame
    EXPECT_EQ(table.getTable(), std::vector<double>({1.0}));
    EXPECT_EQ(table.getStartFrame(), 0);

    copy = table;
    EXPECT_EQ(copy.getSpeedCurve(), nullptr);
    EXPECT_EQ(copy.getRemapType(), TimeRemapper::RemapTable);
    copy.resetRemap();
    EXPECT_EQ(copy.getRemapType(), TimeRemapper::RemapNone);
    EXPECT_EQ(copy.getFps(), kFps);
}

TEST(TimeRemapping, SamplingACurve) {
    Path empty;
    EXPECT_TRUE(TimeRemapper::computeYForPath(&empty, 10).empty());
    std::unique_ptr<Path> ramp(Path::line(Vec2(0, 0), Vec2(4, 4)));
    std::vector<float> ys = TimeRemapper::computeYForPath(ramp.get(), 4);
    ASSERT_EQ(ys.size(), 4u);
    // The straight segment reads as its smoothstep: 0, 0.625, 2, 3.375.
    EXPECT_NEAR(ys[0], 0, 1e-5f);
    EXPECT_NEAR(ys[1], 0.625f, 1e-5f);
    EXPECT_NEAR(ys[2], 2, 1e-5f);
    EXPECT_NEAR(ys[3], 3.375f, 1e-5f);

    // A vertical piece has no y for its x; the walk used to stall on it for
    // ever and now moves on to the next segment.
    std::unique_ptr<Path> step(Path::lineStrip({{0, 1}, {0, 2}, {1, 2}}));
    std::vector<float> stepped = TimeRemapper::computeYForPath(step.get(), 5);
    ASSERT_EQ(stepped.size(), 5u);
    for (float y : stepped) EXPECT_NEAR(y, 2, 1e-5f);

    std::unique_ptr<Path> ease(Path::bezier(Vec2(0, 1), Vec2(0.5f, 1), Vec2(0.5f, 3), Vec2(1, 3)));
    std::vector<float> curved = TimeRemapper::computeYForPath(ease.get(), 10);
    ASSERT_EQ(curved.size(), 10u);
    EXPECT_NEAR(curved[0], 1, 1e-4f);
    for (size_t i = 1; i < curved.size(); i++) EXPECT_GE(curved[i], curved[i - 1]);
}

// The effect base's placement of a range on the track's content time, its
// public times at other track speeds, the cycle of a package, and the
// "base" record.

#include "EditFixtures.h"
#include "TrackTestKit.h"

#include "core/Json.h"
#include "edit/ZKPackage.h"
#include "edit/ZKVEResource.h"
#include "edit/effects/ZKBaseEffectImpl.h"
#include "support/LogRecorder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>

using namespace tracktest;
namespace Json = ZKVideoEngine::Core::Json;

namespace {

// An effect of the base alone, with or without a package.
class BareEffect : public ZKBaseEffectImpl {
public:
    BareEffect(ZKRenderTrackImpl* track, ZKPackage* package = nullptr)
        : ZKBaseEffectImpl(track, ZKVE_EFFECT_FILTER), mPackage(package) {}
    BareEffect(ZKRenderTrackImpl* track, const BareEffect& other)
        : ZKBaseEffectImpl(track, other), mPackage(other.mPackage) {}
    ZKPackage* package() override { return mPackage; }

private:
    ZKPackage* mPackage;
};

// A track showing content time offset .. offset + duration (speed 1).
void place(PlainTrack& t, double offset, double duration) {
    t.setDuration(duration);
    t.setOffsetTime(offset);
}

} // namespace

TEST(ZKBaseEffect, RangesFollowTheTrack) {
    TrackEdit e;
    PlainTrack t(e.root());
    place(t, 2, 10);
    struct Case {
        const char* what;
        int follow;
        double start, duration;
        double rawStart, rawDuration;
        double visibleAt, hiddenAt;
    };
    const Case kCases[] = {
        {"absolute", 0, 1, 2, 1, 2, 1, 3},
        {"after the track start", 1, 1, 2, 3, 2, 4.999, 5},
        {"before the track end", 2, 1, 2, 9, 2, 9, 11},
        {"whole track", 3, 5, 1, 2, 10, 11.9, 12},
        {"unknown follow type", 7, 1, 2, 0, 0, -1, 0},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.what);
        BareEffect fx(&t);
        fx.setEffectFollowType(static_cast<ZKVEEffectTimeFollowType>(c.follow));
        fx.setStartTime(c.start);
        fx.setDuration(c.duration);
        EXPECT_DOUBLE_EQ(fx.rawStartTime(), c.rawStart);
        EXPECT_DOUBLE_EQ(fx.rawDuration(), c.rawDuration);
        if (c.follow == 7) {
            EXPECT_FALSE(fx.visibleAtTime(0));
            continue;
        }
        EXPECT_TRUE(fx.visibleAtTime(c.visibleAt));
        EXPECT_FALSE(fx.visibleAtTime(c.hiddenAt));
    }

    // The whole track: the public times are the track's, whatever was set.
    BareEffect whole(&t);
    whole.setStartTime(4);
    whole.setEffectFollowType(ZKVE_EFFECT_FOLLOW_WHOLE_TRACK);
    whole.setDuration(99);
    EXPECT_EQ(whole.startTime(), 0);
    EXPECT_DOUBLE_EQ(whole.duration(), 10);
    EXPECT_DOUBLE_EQ(whole.timing().duration, 10);

    // The range's edges, within the engine's second tolerance.
    BareEffect edge(&t);
    edge.setEffectFollowType(ZKVE_EFFECT_FOLLOW_ABSOLUTE);
    edge.setStartTime(1);
    edge.setDuration(2);
    EXPECT_TRUE(edge.visibleAtTime(1 - 0.0000005));
    EXPECT_FALSE(edge.visibleAtTime(3));
    edge.setDuration(0);
    EXPECT_FALSE(edge.visibleAtTime(1));
    edge.setDuration(-1);
    EXPECT_FALSE(edge.visibleAtTime(0.5));
}

TEST(ZKBaseEffect, PublicTimesAreTimelineSeconds) {
    TrackEdit e;
    PlainTrack fast(e.root(), ZKVE_TRACK_STICKER, 2.0);
    BareEffect fx(&fast);
    fx.setStartTime(1);
    fx.setDuration(1.5);
    EXPECT_DOUBLE_EQ(fx.timing().start, 2);
    EXPECT_DOUBLE_EQ(fx.timing().duration, 3);
    EXPECT_DOUBLE_EQ(fx.startTime(), 1);
    EXPECT_DOUBLE_EQ(fx.duration(), 1.5);

    // A copy for another track: the timing, never the uuid.
    PlainTrack other(e.root());
    BareEffect copied(&other, fx);
    EXPECT_EQ(copied.uuid().rfind("effect_", 0), 0u);
    EXPECT_NE(copied.uuid(), fx.uuid());
    EXPECT_DOUBLE_EQ(copied.timing().start, 2);
}

TEST(ZKBaseEffect, CycleOfThePackage) {
    TrackEdit e;
    PlainTrack t(e.root());
    BareEffect none(&t);
    none.setDurationOfOneCycle(1);
    EXPECT_EQ(none.durationOfOneCycle(), 0);
    EXPECT_EQ(none.speed(), 1);

    std::unique_ptr<ZKPackage> package(ZKPackage::createPackageFromResource(
        ZKVEResource(ZKVE_RESOURCE_FILTER, edittest::fixture("filter")), nullptr));
    ASSERT_NE(package, nullptr);
    const double length = package->resource().duration();
    ASSERT_GT(length, 0);
    BareEffect fx(&t, package.get());
    EXPECT_TRUE(fx.isValid());
    fx.setDurationOfOneCycle(length / 2);
    EXPECT_FLOAT_EQ(fx.speed(), 2);
    EXPECT_NEAR(fx.durationOfOneCycle(), length / 2, 1e-6);

    // A cycle of 0 or below, or a speed of 0, used to divide by zero: they are
    // ignored with a warning and the speed stays.
    zktest::LogRecorder log;
    const double kNaN = std::numeric_limits<double>::quiet_NaN();
    for (double cycle : {0.0, -1.0, kNaN}) fx.setDurationOfOneCycle(cycle);
    fx.setSpeed(0);
    fx.setSpeed(std::nanf(""));
    EXPECT_FLOAT_EQ(fx.speed(), 2);
    EXPECT_EQ(log.count("effect cycle"), 3u);
    EXPECT_EQ(log.count("effect speed"), 2u);
    EXPECT_TRUE(std::isfinite(fx.durationOfOneCycle()));

    // A range given no number keeps the one it had.
    fx.setDuration(1);
    fx.setDuration(kNaN);
    fx.setStartTime(kNaN);
    EXPECT_DOUBLE_EQ(fx.duration(), 1);
    EXPECT_DOUBLE_EQ(fx.startTime(), 0);
    EXPECT_EQ(log.count("effect duration"), 1u);
}

TEST(ZKBaseEffect, BaseRecord) {
    TrackEdit e;
    PlainTrack t(e.root());
    BareEffect fx(&t);
    fx.setEffectFollowType(ZKVE_EFFECT_FOLLOW_ABSOLUTE);
    fx.setEffectExtendType(ZKVE_EFFECT_EXTEND_LOOP);
    fx.setStartTime(0.5);
    fx.setDuration(1.25);
    fx.setSpeed(1.5f);
    rapidjson::StringBuffer buffer;
    ZKJsonWriter writer(buffer);
    writer.StartObject();
    fx.toJson(writer);
    writer.EndObject();
    const std::string want = "{\"base\":{\"uuid\":\"" + fx.uuid() +
                             "\",\"type\":4,\"start\":0.5,\"dur\":1.25,\"fo_type\":0,\"ext_type\":1,\"speed\":1.5}}";
    EXPECT_EQ(buffer.GetString(), want);

    rapidjson::Document doc;
    ASSERT_TRUE(Json::parse(std::string(buffer.GetString()), doc));
    BareEffect loaded(&t);
    loaded.loadFromJson(doc);
    EXPECT_EQ(loaded.uuid(), fx.uuid());
    EXPECT_EQ(loaded.followType(), ZKVE_EFFECT_FOLLOW_ABSOLUTE);
    EXPECT_EQ(loaded.extendType(), ZKVE_EFFECT_EXTEND_LOOP);
    EXPECT_DOUBLE_EQ(loaded.startTime(), 0.5);
    EXPECT_DOUBLE_EQ(loaded.duration(), 1.25);
    EXPECT_FLOAT_EQ(loaded.speed(), 1.5f);

    // Members of the wrong kind, missing ones and a "base" that is no object
    // leave what was there.
    const char* const kHostile[] = {
        R"({"base":{"type":"4","start":"1","speed":true,"uuid":7,"fo_type":1e12}})",
        R"({"base":{}})",
        R"({"base":[1,2]})",
        R"({"other":{"start":3}})",
        R"({"base":{"speed":0}})",
    };
    for (const char* text : kHostile) {
        SCOPED_TRACE(text);
        rapidjson::Document bad;
        ASSERT_TRUE(Json::parse(std::string(text), bad));
        BareEffect kept(&t);
        const std::string uuid = kept.uuid();
        kept.loadFromJson(bad);
        EXPECT_EQ(kept.uuid(), uuid);
        EXPECT_EQ(kept.type(), ZKVE_EFFECT_FILTER);
        EXPECT_EQ(kept.followType(), ZKVE_EFFECT_FOLLOW_TRACK_START);
        EXPECT_EQ(kept.startTime(), 0);
        EXPECT_EQ(kept.speed(), 1);
    }
}

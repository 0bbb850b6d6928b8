// The edit's sound: audio tracks, their records, and the edit audio manager
// pulled block by block, with a nested composite's placement.

#include "audio/AudioTrackManager.h"
#include "edit/ZKAudioManagerImpl.h"
#include "edit/ZKAudioTrackImpl.h"
#include "edit/ZKCompositeImpl.h"

#include "EditFixtures.h"
#include "support/LogRecorder.h"

#include <gtest/gtest.h>
#include <rapidjson/document.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

using namespace ZKEdit;
using edittest::fixture;
using ZKVideoEngine::Audio::AudioTrackInfo;

namespace {

constexpr double kRate = 44100.0;
constexpr int kBlock = 1024;
constexpr double kBlockSeconds = kBlock / kRate;

std::string record(ZKAudioTrackImpl* track) {
    rapidjson::StringBuffer buffer;
    ZKJsonWriter writer(buffer);
    track->toJson(writer);
    return buffer.GetString();
}

rapidjson::Document parse(const std::string& text) {
    rapidjson::Document doc;
    doc.Parse(text.c_str());
    return doc;
}

struct Times {
    double start, display, duration;
};

Times timesOf(ZKAudioTrackImpl* t) { return {t->trackStartTime(), t->trackDisplayTime(), t->trackDuration()}; }

// A manager over bare composites (the root's placement and a nested one),
// its tracks deleted before it.
struct EditSound : ::testing::Test {
    void SetUp() override {
        manager.reset(new ZKAudioManagerImpl(nullptr));
        // A test must hear every sample: the mix waits for late read-ahead.
        manager->trackManager()->setMaxBlockWait(5.0);
    }
    void TearDown() override {
        for (ZKAudioTrackImpl* t : made) {
            manager->removeTrack(t->trackId());
            delete t;
        }
        manager.reset();
    }
    ZKAudioTrackImpl* add(ZKCompositeImpl* comp, const std::string& file, double duration = 0) {
        ZKVE_ERROR_CODE error = ZKVE_ERROR_FAILED;
        ZKAudioTrackImpl* t = manager->addAudioTrack(comp, ZKVEResource(ZKVE_RESOURCE_AUDIO_FILE, fixture(file)),
                                                     duration, &error);
        EXPECT_EQ(error, ZKVE_ERROR_NONE) << file;
        if (t) made.push_back(t);
        return t;
    }
    // Onsets (seconds of the edit) of the beeps heard in channel 0, pulled
    // in blocks from 0 to `seconds`; each lies at the first loud sample.
    std::vector<double> onsets(double seconds) {
        manager->start(kBlock);
        manager->seek(0);
        std::vector<double> found;
        bool quiet = true;
        const long blocks = long(seconds / kBlockSeconds);
        for (long b = 0; b < blocks; ++b) {
            std::vector<float*> arrays = manager->getNextBlock(kBlock);
            EXPECT_EQ(arrays.size(), 2u);
            for (int i = 0; i < kBlock; ++i) {
                const float s = std::fabs(arrays[0][i]);
                if (quiet && s > 0.2f) {
                    found.push_back((b * kBlock + i) / kRate);
                    quiet = false;
                }
                if (s > 0.05f) lastLoud = (b * kBlock + i) / kRate;
            }
            // A beep is 50 ms (25 ms at double speed); a gap is far longer.
            if (!quiet && (b * kBlock + kBlock) / kRate - lastLoud > 0.1) quiet = true;
            for (float* a : arrays) std::free(a);
        }
        manager->stop();
        return found;
    }

    std::unique_ptr<ZKAudioManagerImpl> manager;
    ZKCompositeImpl root{nullptr};
    ZKCompositeImpl nested{nullptr};
    std::vector<ZKAudioTrackImpl*> made;
    double lastLoud = -1;
};

void expectOnsets(const std::vector<double>& heard, const std::vector<double>& expected) {
    ASSERT_EQ(heard.size(), expected.size());
    for (size_t i = 0; i < heard.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_NEAR(heard[i], expected[i], kBlockSeconds);
    }
}

} // namespace

TEST_F(EditSound, TrackTimesFollowStartOffsetDurationAndSpeedAndReloadUnchanged) {
    ZKAudioTrackImpl* t = add(&root, "beeps.wav");
    ASSERT_NE(t, nullptr);
    // Duration 0 plays the whole 10 s file.
    EXPECT_NEAR(t->trackDisplayTime(), 0, 1e-6);
    EXPECT_NEAR(t->trackDuration(), 10, 1e-4);
    EXPECT_NEAR(t->storedDuration(), 10, 1e-4);

    t->setStartTime(2);
    t->setOffsetTime(1);
    t->setDuration(3);
    EXPECT_NEAR(t->trackStartTime(), 2, 1e-5);
    EXPECT_NEAR(t->trackDisplayTime(), 3, 1e-5);
    EXPECT_NEAR(t->trackDisplayTime() + t->trackDuration(), 6, 1e-5);
    rapidjson::Document r = parse(record(t));
    EXPECT_NEAR(r["start"].GetDouble(), 2, 1e-5);
    EXPECT_NEAR(r["offset"].GetDouble(), 1, 1e-5);
    EXPECT_NEAR(r["dur"].GetDouble(), 3, 1e-5);
    EXPECT_TRUE(t->visibleAtTime(3));
    EXPECT_FALSE(t->visibleAtTime(6));

    t->setSpeed(2);
    EXPECT_NEAR(t->trackDisplayTime(), 3, 1e-5);
    EXPECT_NEAR(t->trackStartTime(), 2.5, 1e-5);
    EXPECT_NEAR(t->trackDisplayTime() + t->trackDuration(), 4.5, 1e-5);

    const std::string saved = record(t);
    ZKVE_ERROR_CODE error = ZKVE_ERROR_FAILED;
    ZKAudioTrackImpl* back = manager->addTrackFromJson(&root, parse(saved), &error);
    ASSERT_NE(back, nullptr);
    made.push_back(back);
    EXPECT_EQ(error, ZKVE_ERROR_NONE);
    EXPECT_NEAR(back->trackStartTime(), 2.5, 1e-5);
    EXPECT_NEAR(back->trackDisplayTime(), 3, 1e-5);
    EXPECT_NEAR(back->trackDuration(), 1.5, 1e-5);
    EXPECT_FLOAT_EQ(back->speed(), 2.f);
}

// setStartTime at a speed other than 1 used to store a start that the
// reload read as another instant, so each save-load moved the track.
TEST_F(EditSound, SaveLoadSaveIsStableAfterEditsAtAnySpeed) {
    ZKAudioTrackImpl* t = add(&root, "beeps.wav", 6);
    ASSERT_NE(t, nullptr);
    t->setSpeed(2);
    t->setStartTime(4);
    t->setOffsetTime(1);
    t->setVolume(0.5f);
    t->setFadeInDuration(0.25);
    t->setLoop(true);
    const Times before = timesOf(t);
    const std::string first = record(t);
    ZKAudioTrackImpl* back = manager->addTrackFromJson(&root, parse(first), nullptr);
    ASSERT_NE(back, nullptr);
    made.push_back(back);
    const Times after = timesOf(back);
    EXPECT_NEAR(after.start, before.start, 1e-5);
    EXPECT_NEAR(after.display, before.display, 1e-5);
    EXPECT_NEAR(after.duration, before.duration, 1e-5);
    EXPECT_FLOAT_EQ(back->volume(), 0.5f);
    EXPECT_TRUE(back->loop());
    EXPECT_EQ(record(back), first);
}

TEST_F(EditSound, SwitchesAndDirtyMarks) {
    ZKAudioTrackImpl* t = add(&root, "beeps.wav");
    ASSERT_NE(t, nullptr);
    manager->updateTrackData();
    EXPECT_FALSE(t->isDirty());
    // Setting the same volume twice changes the description once.
    t->setVolume(0.5f);
    EXPECT_TRUE(t->isDirty());
    manager->updateTrackData();
    t->setVolume(0.5f);
    EXPECT_FALSE(t->isDirty());

    struct Step { const char* what; bool enable, grouped, heard; };
    const Step steps[] = {
        {"enabled, in no group", true, false, false},
        {"enabled, grouped", true, true, true},
        {"disabled, grouped", false, true, false},
        {"enabled again", true, true, true},
        {"out of the group", true, false, false},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.what);
        t->setEnable(s.enable);
        if (s.grouped) t->addToGroup("g");
        else t->removeFromGroup();
        EXPECT_EQ(t->audioTrackInfo().enabled, s.heard);
    }
    t->setEnable(false);
    rapidjson::Document r = parse(record(t));
    EXPECT_FALSE(r["enable"].GetBool());
    ZKAudioTrackImpl* back = manager->addTrackFromJson(&root, r, nullptr);
    ASSERT_NE(back, nullptr);
    made.push_back(back);
    back->addToGroup("g");
    EXPECT_FALSE(back->enabled());
    EXPECT_FALSE(back->audioTrackInfo().enabled);
}

TEST_F(EditSound, RefusesWhatItCannotPlayAndKeepsNothing) {
    const std::string missingSequence = "{\"width\":64,\"height\":48,\"fps\":30,\"list\":[{\"path\":\"" +
                                        fixture("nowhere.mp4") + "\",\"duration\":2}]}";
    struct Case { const char* what; ZKVEResource resource; ZKVE_ERROR_CODE error; };
    const Case cases[] = {
        {"missing file", ZKVEResource(ZKVE_RESOURCE_AUDIO_FILE, fixture("nowhere.wav")), ZKVE_ERROR_INVALID_RESOURCE},
        {"not media", ZKVEResource(ZKVE_RESOURCE_AUDIO_FILE, fixture("random.bin")), ZKVE_ERROR_INVALID_RESOURCE},
        {"corrupt file", ZKVEResource(ZKVE_RESOURCE_AUDIO_FILE, fixture("corrupt.m4a")), ZKVE_ERROR_INVALID_RESOURCE},
        {"video without sound", ZKVEResource(ZKVE_RESOURCE_AUDIO_FILE, fixture("clip.mp4")),
         ZKVE_ERROR_INVALID_RESOURCE},
        {"a video resource", ZKVEResource(ZKVE_RESOURCE_MEDIA_FILE, fixture("clipsound.mp4")),
         ZKVE_ERROR_RESOURCE_TYPE_MISMATCH},
        // Its size is given, so the resource holds; the mixer cannot open it.
        {"sequence of missing files", ZKVEResource(missingSequence, nullptr), ZKVE_ERROR_FAILED},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        zktest::LogRecorder log;
        ZKVE_ERROR_CODE error = ZKVE_ERROR_NONE;
        EXPECT_EQ(manager->addAudioTrack(&root, c.resource, 0, &error), nullptr);
        EXPECT_EQ(error, c.error);
        EXPECT_TRUE(log.contains("addAudioTrack") || log.contains("audio track")) << "no logged line";
        EXPECT_TRUE(manager->tracks().empty());
        EXPECT_TRUE(manager->trackManager()->allTracks()->empty());
    }
    // A speed that is not a positive number would divide by zero: refused.
    ZKAudioTrackImpl* t = add(&root, "beeps.wav");
    ASSERT_NE(t, nullptr);
    for (float bad : {0.f, -1.f, NAN, INFINITY}) {
        zktest::LogRecorder log;
        t->setSpeed(bad);
        EXPECT_FLOAT_EQ(t->speed(), 1.f);
        EXPECT_NEAR(t->trackDuration(), 10, 1e-4);
        EXPECT_TRUE(log.contains("refused"));
    }
    // A removed id leaves the engine; an unknown one changes nothing.
    manager->removeTrack("no such id");
    EXPECT_EQ(manager->tracks().size(), 1u);
}

// A video sequence's sound used to be saved as if its text were a file path,
// so it was lost on reload.
TEST_F(EditSound, VideoSequenceSoundSavesAndReloadsAsASequence) {
    const std::string text = "{\"width\":64,\"height\":48,\"fps\":30,\"channels\":2,\"sample_rate\":44100,"
                             "\"list\":[{\"path\":\"" + fixture("clipsound.mp4") + "\",\"duration\":2},"
                             "{\"path\":\"" + fixture("clipsound.mp4") + "\",\"duration\":2}]}";
    ZKVEResource resource(text, nullptr);
    ASSERT_EQ(resource.fileType(), ZKVE_MEDIA_FILE_VIDEO_SEQUENCE);
    ZKVE_ERROR_CODE error = ZKVE_ERROR_FAILED;
    ZKAudioTrackImpl* t = manager->addAudioTrack(&root, resource, 0, &error);
    ASSERT_NE(t, nullptr) << error;
    made.push_back(t);
    EXPECT_EQ(t->audioTrackInfo().sequence.items.size(), 2u);
    EXPECT_NEAR(t->trackDuration(), 4, 1e-3);

    ZKAudioTrackImpl* back = manager->addTrackFromJson(&root, parse(record(t)), &error);
    ASSERT_NE(back, nullptr) << error;
    made.push_back(back);
    EXPECT_EQ(back->audioTrackInfo().sequence.items.size(), 2u);
    EXPECT_EQ(back->resource()->fileType(), ZKVE_MEDIA_FILE_VIDEO_SEQUENCE);
    EXPECT_NEAR(back->trackDuration(), 4, 1e-3);
}

TEST_F(EditSound, MixPlacesRootAndNestedTracksAndSilencesTheSwitchedOff) {
    // Root: the beeps at double speed from 0 s, so one every half second until 5 s.
    ZKAudioTrackImpl* fast = add(&root, "beeps.wav");
    fast->setSpeed(2);
    fast->addToGroup("g");
    // A disabled track and one in no group, each at 6 s: silent.
    ZKAudioTrackImpl* off = add(&root, "beeps.wav", 1.5);
    off->moveToTime(6);
    off->addToGroup("g");
    off->setEnable(false);
    ZKAudioTrackImpl* loose = add(&root, "beeps.wav", 1.5);
    loose->moveToTime(8);
    // Nested: composite time 0 at 10 s of the edit, twice as fast, sounding
    // 10 s to 12 s; its track sounds 0 to 4 s of the composite.
    ZKCompositeImpl::ZKAudioExtraData place;
    place.offset = 10;
    place.clipStart = 10;
    place.clipEnd = 12;
    place.speed = 2;
    nested.setAudioExtraData(place);
    ZKAudioTrackImpl* inner = add(&nested, "beeps.wav", 4);
    inner->addToGroup("g");

    std::vector<double> expected;
    for (int k = 0; k < 10; ++k) expected.push_back(k * 0.5);
    for (int k = 0; k < 4; ++k) expected.push_back(10 + k * 0.5);
    expectOnsets(onsets(13), expected);
    EXPECT_LT(lastLoud, 12.0 + kBlockSeconds);
}

TEST_F(EditSound, BlocksAreZeroWhileStoppedAndRemainderFollowsTheTracks) {
    ZKAudioTrackImpl* t = add(&root, "beeps.wav", 4);
    t->addToGroup("g");
    std::vector<float*> arrays = manager->getNextBlock(kBlock);
    ASSERT_EQ(arrays.size(), 2u);
    for (float* a : arrays) {
        EXPECT_EQ(*std::max_element(a, a + kBlock, [](float x, float y) { return std::fabs(x) < std::fabs(y); }), 0.f);
        std::free(a);
    }
    // With no total length the remainder used to be negative; it is what
    // the tracks still have to play.
    manager->seek(1);
    EXPECT_EQ(manager->remainSamples(), long(3 * kRate));
    manager->setDuration(6);
    EXPECT_EQ(manager->remainSamples(), long(5 * kRate));
    EXPECT_EQ(manager->outputSampleRate(), 44100);
    EXPECT_EQ(manager->outputChannelCount(), 2);
}

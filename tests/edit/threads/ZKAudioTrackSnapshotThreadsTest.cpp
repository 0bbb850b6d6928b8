// An edit audio track's engine description copied by the pulling thread
// while the GL thread changes it: every copy is a whole description, never
// half of one change and half of the next. Run under ThreadSanitizer.

#include "../EditFixtures.h"
#include "edit/ZKAudioTrackImpl.h"
#include "edit/ZKVEResource.h"

#include <rapidjson/document.h>

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <string>
#include <thread>

using namespace ZKEdit;
using edittest::fixture;

TEST(AudioTrackSnapshot, ACopyTakenWhileTheTrackChangesIsWhole) {
    ZKAudioTrackImpl track(nullptr, ZKVEResource(ZKVE_RESOURCE_AUDIO_FILE, fixture("tone.wav")), 0);
    ASSERT_TRUE(track.isValid());
    const double length = track.trackDuration();
    ASSERT_GT(length, 1.0);
    // Two records of different files: a reload changes the path, the source
    // duration and the times together.
    const std::string tone = fixture("tone.wav");
    const std::string beeps = fixture("beeps.wav");
    auto recordOf = [&](const std::string& path, double start) {
        return "{\"type\":3,\"pack\":\"" + path + "\",\"start\":" + std::to_string(start) +
               ",\"offset\":0,\"dur\":" + std::to_string(length) + ",\"speed\":1}";
    };
    rapidjson::Document toneRecord;
    rapidjson::Document beepsRecord;
    toneRecord.Parse(recordOf(tone, 1.0).c_str());
    beepsRecord.Parse(recordOf(beeps, 7.0).c_str());

    std::atomic<bool> done{false};
    std::atomic<int> torn{0};
    std::atomic<long> copies{0};
    std::thread puller([&] {
        ZKVideoEngine::Audio::AudioTrackInfo info;
        while (!done.load()) {
            info = track.audioTrackInfo();
            track.takeChanges(info);
            // Whatever change is under way, a copy holds one whole state.
            if (std::fabs((info.outPoint - info.inPoint) - length) > 1e-3) ++torn;
            const bool isTone = info.path == tone;
            if (!isTone && info.path != beeps) ++torn;
            if (isTone != (std::fabs(info.sourceDuration - 2.0f) < 0.05f)) ++torn;
            ++copies;
        }
    });
    for (int i = 0; i < 200; ++i) {
        track.loadFromJson(i % 2 ? beepsRecord : toneRecord);
        track.moveToTime(0.5 * (i % 7));
        track.setVolume(0.1f * float(i % 10));
    }
    done = true;
    puller.join();
    EXPECT_GT(copies.load(), 0);
    EXPECT_EQ(torn.load(), 0);
}

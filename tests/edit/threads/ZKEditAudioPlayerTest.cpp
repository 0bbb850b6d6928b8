// The output player bound to the edit audio manager through the stand-in
// stream: silence while paused, the mix while playing, and no pull from a
// manager once it is destroyed, even while callbacks run.

#include "audio/AudioTrackManager.h"
#include "audio/ZKAudioPlayer.h"
#include "edit/ZKAudioManagerImpl.h"
#include "edit/ZKAudioTrackImpl.h"
#include "edit/ZKCompositeImpl.h"

#include "../EditFixtures.h"
#include "OboeStandIn.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <thread>

using namespace ZKEdit;

namespace {

double peak(const std::vector<float>& v) {
    double p = 0;
    for (float s : v) p = std::max(p, double(std::fabs(s)));
    return p;
}

// A manager playing the beeps from 0 s in a group of the root.
struct PlayingEdit {
    PlayingEdit() : manager(new ZKAudioManagerImpl(nullptr)) {
        manager->trackManager()->setMaxBlockWait(5.0);
        ZKVE_ERROR_CODE error = ZKVE_ERROR_FAILED;
        track = manager->addAudioTrack(
            &root, ZKVEResource(ZKVE_RESOURCE_AUDIO_FILE, edittest::fixture("beeps.wav")), 0, &error);
        if (track) track->addToGroup("g");
        manager->start(1024);
        manager->seek(0);
    }
    ~PlayingEdit() { destroy(); }
    void destroy() {
        if (manager == nullptr) return;
        if (track) manager->removeTrack(track->trackId());
        delete track;
        track = nullptr;
        delete manager;
        manager = nullptr;
    }
    ZKCompositeImpl root{nullptr};
    ZKAudioManagerImpl* manager;
    ZKAudioTrackImpl* track = nullptr;
};

} // namespace

TEST(EditAudioPlayer, SilentWhilePausedAndTheMixWhilePlaying) {
    oboe::standin::setManualMode(true);
    {
        PlayingEdit edit;
        ASSERT_NE(edit.track, nullptr);
        ZKAudioPlayer player(nullptr);
        edit.manager->bindPlayer(&player);
        EXPECT_EQ(player.audioManager(), edit.manager);
        player.openStream();
        ASSERT_NE(player.stream(), nullptr);
        // Paused: zeros, and the mix does not move on.
        EXPECT_EQ(peak(oboe::standin::pump(player.stream(), 1024)), 0.0);
        EXPECT_EQ(edit.manager->currentSamplePosition(), 0);
        player.setPaused(false);
        // The first beep starts at 0 s: 0.5 in both channels, interleaved.
        std::vector<float> first = oboe::standin::pump(player.stream(), 1024);
        EXPECT_GT(peak(first), 0.4);
        EXPECT_NEAR(first[2 * 100], first[2 * 100 + 1], 1e-6);
        EXPECT_EQ(edit.manager->currentSamplePosition(), 1024);
        edit.destroy();
        // Destroying the manager unbound the player: silence, no pull.
        EXPECT_EQ(player.audioManager(), nullptr);
        EXPECT_EQ(peak(oboe::standin::pump(player.stream(), 1024)), 0.0);
    }
    oboe::standin::setManualMode(false);
}

TEST(EditAudioPlayer, DestroyingTheManagerWhileCallbacksRunStopsThePulls) {
    ZKAudioPlayer player(nullptr);
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        auto* edit = new PlayingEdit();
        ASSERT_NE(edit->track, nullptr);
        edit->manager->bindPlayer(&player);
        if (round == 0) player.openStream();
        player.setPaused(false);
        // Let the stream's own thread pull a few blocks, then destroy the
        // manager under it: unbinding waits for the callback in flight.
        const int64_t before = oboe::standin::threadedCallbacks();
        while (oboe::standin::threadedCallbacks() < before + 3)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        delete edit;
        EXPECT_EQ(player.audioManager(), nullptr);
        // The stream goes on calling back, into silence.
        const int64_t after = oboe::standin::threadedCallbacks();
        while (oboe::standin::threadedCallbacks() < after + 2)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

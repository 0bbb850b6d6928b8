// The sound of a media track: registered with the edit's audio manager when
// the media has sound, in step with the track's timing and switches, and
// gone with the track.

#include "EditFixtures.h"
#include "TrackTestKit.h"

#include "edit/ZKAudioManagerImpl.h"
#include "edit/ZKAudioTrackImpl.h"
#include "edit/ZKMediaAudio.h"
#include "edit/ZKMediaTrackImpl.h"

#include <gtest/gtest.h>

using namespace tracktest;
using edittest::fixture;

namespace {

class MediaAudio : public zktest::GLTest {
protected:
    MediaAudio() : zktest::GLTest(64, 48) {}
};

} // namespace

TEST_F(MediaAudio, AVideosSoundFollowsTheTrackAndLeavesWithIt) {
    TrackEdit e;
    ZKAudioManagerImpl* audio = e.root()->audioManagerImpl();
    ASSERT_NE(audio, nullptr);
    auto* t = new ZKMediaTrackImpl(e.root(), ZKVEResource(ZKVE_RESOURCE_MEDIA_FILE, fixture("clipsound.mp4")), 0);
    ASSERT_TRUE(t->isValid());
    ASSERT_NE(t->mediaAudio(), nullptr);
    ZKAudioTrackImpl* sound = t->mediaAudio()->audioTrack();
    EXPECT_EQ(audio->track(sound->trackId()), sound);
    EXPECT_NEAR(sound->trackDuration(), t->trackDuration(), 1e-4);

    struct Step { const char* what; bool enable, grouped, heard; };
    const Step steps[] = {
        {"in no group", true, false, false},
        {"grouped", true, true, true},
        {"disabled", false, true, false},
        {"enabled again", true, true, true},
    };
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

    const std::string id = sound->trackId();
    delete t;
    EXPECT_EQ(audio->track(id), nullptr);
    EXPECT_TRUE(audio->tracks().empty());
}

TEST_F(MediaAudio, NoSoundWithoutAudioInTheMediaOrWithAudioOff) {
    TrackEdit e;
    ZKMediaTrackImpl silent(e.root(), ZKVEResource(ZKVE_RESOURCE_MEDIA_FILE, fixture("clip.mp4")), 0);
    EXPECT_TRUE(silent.isValid());
    EXPECT_EQ(silent.mediaAudio(), nullptr);
    EXPECT_TRUE(e.root()->audioManagerImpl()->tracks().empty());

    ZKVEOptions off(64, 48);
    off.setEnableAudio(false);
    ZKVEEditManager quiet(off, false, 0, -1);
    ZKMediaTrackImpl picture(quiet.internal(), ZKVEResource(ZKVE_RESOURCE_MEDIA_FILE, fixture("clipsound.mp4")), 0);
    EXPECT_TRUE(picture.isValid());
    EXPECT_EQ(picture.mediaAudio(), nullptr);
    EXPECT_EQ(quiet.audioManager(), nullptr);
}

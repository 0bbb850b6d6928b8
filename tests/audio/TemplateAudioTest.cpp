// Template audio: the scene renderer mixes its configuration's music with the
// sound of the videos its layers show, each at the template's volume.

#include "audio/AudioTrackManager.h"
#include "engine/config/Config.h"
#include "engine/render/LayerGroupType.h"
#include "engine/render/RenderAVLayer.h"
#include "engine/render/RenderManager.h"
#include "media/AVSource.h"
#include "support/GLTestEnv.h"
#include "support/LogRecorder.h"

#include "AudioFixtures.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

using namespace ZKVideoEngine::Core;
using ZKVideoEngine::Audio::AudioBuffer;
using ZKVideoEngine::Audio::AudioSourceChannelInfo;
using ZKVideoEngine::Audio::AudioTrackManager;
using audiotest::fixture;

namespace {

const double kRate = 44100;
const double kFps = 25;

// Amplitude of one frequency in a window (a whole number of its periods and
// of the other tone's, so the two do not leak into each other).
double amplitudeAt(const std::vector<float>& x, int from, int count, double frequency) {
    // The tone's phase is unknown, so the window is correlated with both a sine and a cosine. Over
    // whole periods a tone A sin(wt + p) gives s = A cos(p) count / 2 and c = A sin(p) count / 2,
    // so the last line yields A whatever p is.
    double s = 0, c = 0;
    for (int i = 0; i < count; ++i) {
        const double phase = 2 * M_PI * frequency * (from + i) / kRate;
        s += x[size_t(from + i)] * std::sin(phase);
        c += x[size_t(from + i)] * std::cos(phase);
    }
    return 2 * std::sqrt(s * s + c * c) / count;
}

// config is declared before renderer, which is given its address, so it is destroyed after it.
// make() is a separate step so that a test can fill in tracks and settings before the renderer is
// built.
struct Scene {
    Scene() : config(64, 48, kFps, 100, "main", 8) {}
    void make() { renderer.reset(new RenderManager(&config, false, 0u, -1)); }
    // Needs make() first, as the layer is built on the renderer. The frame counts become times at
    // kFps: inFrame 25 with 50 frames is 1 s to 3 s. The layer is handed to the renderer and not
    // deleted here.
    RenderAVLayer* show(const std::string& sourceId, int64_t inFrame, int64_t frames) {
        auto* layer = new RenderAVLayer(renderer.get());
        renderer->addLayer(layer, false, LayerGroupNormal);
        layer->setSourceID(sourceId, true);
        layer->setLayerStartTime(TimeUnit(inFrame, kFps));
        layer->setLayerInPoint(TimeUnit(inFrame, kFps));
        layer->setLayerDuration(TimeUnit(frames, kFps));
        return layer;
    }
    Config config;
    std::unique_ptr<RenderManager> renderer;
};

class TemplateAudioTest : public zktest::GLTest {};

} // namespace

TEST_F(TemplateAudioTest, MixesMusicAndVideoSoundAtTheTemplateVolumes) {
    zktest::LogRecorder log;
    Scene scene;
    ZKVideoEngine::Public::AudioTrackInfo music;
    music.path = fixture("tone32k-660.wav");
    music.start = 0;
    // A duration of 0 must not cut the music short: it is still expected in the window at 1.5 s.
    music.duration = 0;
    music.volume = 0.4f;
    scene.config.addAudioTrack(music);
    ZKVideoEngine::Public::AudioTrackInfo missing;
    missing.path = fixture("no-such.wav");
    scene.config.addAudioTrack(missing);
    scene.make();
    RenderManager& r = *scene.renderer;

    ASSERT_EQ(r.createAVFileSource(fixture("video-sound.mp4"), "sound", 0, ""), "sound");
    ASSERT_EQ(r.createAVFileSource(fixture("video-silent.mp4"), "silent", 0, ""), "silent");
    // Unlike the music's 0.4, so volumes applied to the wrong track would fail the amplitude
    // checks.
    r.source("sound")->sourceExtraAttribute().volume = 0.5f;
    // Shown from 1 s to 3 s, twice over the same span, and a silent video.
    scene.show("sound", 25, 50);
    scene.show("sound", 25, 50);
    scene.show("silent", 0, 100);

    r.pushAudioTrackToAudioManager();
    EXPECT_TRUE(log.contains("Invalid audio track file : "));
    EXPECT_TRUE(log.contains("Add audio track OK, id: "));
    std::vector<std::string> added;
    r.addAudiosOfVideo(added);
    // One entry for three layers: the two that show "sound" over the same span count once, and the
    // silent video adds nothing. Mixed twice, the 440 Hz tone would come out at about 1.0 x a
    // instead of 0.5 x a.
    ASSERT_EQ(added.size(), 1u);
    EXPECT_TRUE(log.contains("Add audio of Video:  "));

    AudioTrackManager* mixer = r.audioManager();
    ASSERT_NE(mixer, nullptr);
    // The music and the video's sound; the missing file was logged and left out.
    EXPECT_EQ(mixer->allTracks()->size(), 2u);
    mixer->prepareToPlay(1024, kRate);
    // The loop below pulls faster than real time, so a block may wait for late read-ahead instead
    // of coming out silent.
    mixer->setMaxBlockWait(0.5);
    mixer->start();
    std::vector<float> left;
    AudioBuffer<float> block(2, 1024);
    while (left.size() < size_t(3.5 * kRate) && mixer->isPlaying()) {
        mixer->getNextAudioBlock(AudioSourceChannelInfo(block));
        left.insert(left.end(), block.getReadPointer(0), block.getReadPointer(0) + 1024);
    }
    // The loop also ends when the mixer stops by itself; the windows below would then read past
    // the end of left.
    ASSERT_GE(left.size(), size_t(3.5 * kRate));

    const double a = audiotest::kSineAmplitude;
    const int window = int(0.5 * kRate);  // 220 and 330 periods
    // Music alone before the video's span, then both.
    EXPECT_NEAR(amplitudeAt(left, int(0.3 * kRate), window, 660), 0.4 * a, 0.02 * a);
    EXPECT_LT(amplitudeAt(left, int(0.3 * kRate), window, 440), 0.01 * a);
    EXPECT_NEAR(amplitudeAt(left, int(1.5 * kRate), window, 660), 0.4 * a, 0.02 * a);
    EXPECT_NEAR(amplitudeAt(left, int(1.5 * kRate), window, 440), 0.5 * a, 0.03 * a);
}

TEST_F(TemplateAudioTest, SwitchedOffMakesNoMixer) {
    Scene scene;
    // Both kinds of sound are still supplied below, so a null mixer can only come from this
    // switch.
    scene.config.getSettings()->templateAudio = false;
    ZKVideoEngine::Public::AudioTrackInfo music;
    music.path = fixture("tone32k-660.wav");
    scene.config.addAudioTrack(music);
    scene.make();
    ASSERT_EQ(scene.renderer->createAVFileSource(fixture("video-sound.mp4"), "sound", 0, ""), "sound");
    scene.show("sound", 0, 50);
    scene.renderer->pushAudioTrackToAudioManager();
    std::vector<std::string> added;
    scene.renderer->addAudiosOfVideo(added);
    EXPECT_TRUE(added.empty());
    EXPECT_EQ(scene.renderer->audioManager(), nullptr);
}

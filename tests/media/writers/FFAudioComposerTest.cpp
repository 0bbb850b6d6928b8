#include "media/FFAudioComposer.h"

#include "WriterTestKit.h"
#include "support/LogRecorder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

using ZKVideoEngine::Core::FFAudioComposer;
using ZKVideoEngine::Core::FFAudioComposerDelegate;
using namespace writertest;

namespace {

const double kRate = 44100;
const double kAmplitude = 0.125; // lavfi's sine

// Made once with the ffmpeg tool: a 3 s 440 Hz FLAC in short frames of 576
// samples (less than a block), a 2 s 1000 Hz WAV (no frame size at all), and
// a file without audio.
struct ComposerFixtures {
    ScratchFolder folder;
    std::string flac = folder.file("a440.flac");
    std::string wav = folder.file("b1000.wav");
    std::string silent = folder.file("video.mp4");
    std::string cut = folder.file("cut.flac");
    // A rising sweep, so that a stretch of it matches one place only.
    std::string sweepM4a = folder.file("sweep.m4a");
    std::string sweepMp3 = folder.file("sweep.mp3");
    ComposerFixtures() {
        const std::string sweep = "-f lavfi -i aevalsrc='0.4*sin(2*PI*(100*t+300*t*t))':s=44100:d=3 ";
        run("ffmpeg -v error -nostdin -y " + sweep + "-c:a aac -b:a 96k " + shellQuoted(sweepM4a));
        run("ffmpeg -v error -nostdin -y " + sweep + "-c:a libmp3lame -b:a 96k " + shellQuoted(sweepMp3));
        run("ffmpeg -v error -nostdin -y -f lavfi -i sine=frequency=440:sample_rate=44100:duration=3 "
            "-c:a flac -frame_size 576 " + shellQuoted(flac));
        run("ffmpeg -v error -nostdin -y -f lavfi -i sine=frequency=1000:sample_rate=44100:duration=2 "
            "-c:a pcm_s16le " + shellQuoted(wav));
        run("ffmpeg -v error -nostdin -y -f lavfi -i color=s=32x32:d=1 -c:v libx264 " + shellQuoted(silent));
        // Its header still promises 3 s.
        run("head -c 20000 " + shellQuoted(flac) + " > " + shellQuoted(cut));
    }
};

const ComposerFixtures& fixtures() {
    static ComposerFixtures made;
    return made;
}

// Keeps every block's first channel; may cancel after a number of blocks.
class Recorder : public FFAudioComposerDelegate {
public:
    FFAudioComposer* composer = nullptr;
    int cancelAfter = -1;
    int starts = 0;
    int ends = 0;
    int64_t endPosition = -1;
    std::vector<int64_t> positions;
    std::vector<int> sizes;
    std::vector<float> samples;
    int channels = 0;

    void onExportStart() override { ++starts; }
    void onAudioFrame(AVFrame* frame, int64_t position, bool finished) override {
        if (finished) {
            EXPECT_EQ(frame, nullptr);
            ++ends;
            endPosition = position;
            return;
        }
        EXPECT_EQ(ends, 0) << "a block after the end";
        positions.push_back(position);
        sizes.push_back(frame->nb_samples);
        channels = frame->ch_layout.nb_channels;
        const auto* data = reinterpret_cast<const float*>(frame->extended_data[0]);
        samples.insert(samples.end(), data, data + frame->nb_samples);
        if (cancelAfter >= 0 && static_cast<int>(positions.size()) == cancelAfter) composer->killExport();
    }
};

double rmsDb(const std::vector<float>& values, double from, double to, double rate = kRate) {
    double sum = 0;
    const auto a = static_cast<size_t>(from * rate), b = static_cast<size_t>(to * rate);
    for (size_t i = a; i < b && i < values.size(); ++i) sum += double(values[i]) * values[i];
    return 10 * std::log10(sum / double(b - a) + 1e-20);
}

// The mix the test sets up, computed here: A throughout its 3 s, B from
// 0.5 s to 2.5 s with a linear fade-in over its first second.
double expectedRmsDb(double from, double to) {
    std::vector<float> values(static_cast<size_t>(to * kRate) + 1);
    for (size_t i = static_cast<size_t>(from * kRate); i < values.size(); ++i) {
        const double t = i / kRate;
        double v = t < 3.0 ? kAmplitude * std::sin(2 * M_PI * 440 * t) : 0;
        if (t >= 0.5 && t < 2.5) v += std::min(1.0, t - 0.5) * kAmplitude * std::sin(2 * M_PI * 1000 * (t - 0.5));
        values[i] = static_cast<float>(v);
    }
    return rmsDb(values, from, to);
}

void setUpMix(FFAudioComposer& composer) {
    ASSERT_NE(composer.addAudioTrack(fixtures().flac), nullptr);
    FFAudioComposer::AudioTrack* b = composer.addAudioTrack(fixtures().wav);
    ASSERT_NE(b, nullptr);
    b->setInPoint(0.5f);
    b->setFadeinDuration(1.0f);
}

TEST(FFAudioComposer, MixesTracksIntoWholeBlocks) {
    Recorder recorder;
    FFAudioComposer composer(&recorder);
    recorder.composer = &composer;
    setUpMix(composer);
    EXPECT_TRUE(composer.exportAudio());

    // The mix lasts to the latest out point, 3 s, in whole blocks.
    const size_t blocks = static_cast<size_t>(std::ceil(3.0 * kRate / 1024));
    EXPECT_EQ(recorder.starts, 1);
    EXPECT_EQ(recorder.ends, 1);
    ASSERT_EQ(recorder.positions.size(), blocks);
    for (size_t k = 0; k < blocks; ++k) {
        ASSERT_EQ(recorder.positions[k], static_cast<int64_t>(k * 1024));
        ASSERT_EQ(recorder.sizes[k], 1024);
    }
    // The end used to be reported as a time times 1024, not a sample position.
    EXPECT_EQ(recorder.endPosition, static_cast<int64_t>(blocks * 1024));
    EXPECT_NEAR(composer.getCurrentPTS(), (blocks - 1) * 1024 / kRate, 1e-4);

    struct Window {
        double from, to;
    };
    // A alone, B fading in, both, and A alone again after B's end; the last
    // window is where the short frames of A used to run out.
    const Window kWindows[] = {{0.1, 0.4}, {0.7, 0.9}, {1.2, 1.4}, {1.7, 2.4}, {2.6, 2.95}};
    for (const Window& w : kWindows) {
        SCOPED_TRACE(w.from);
        EXPECT_NEAR(rmsDb(recorder.samples, w.from, w.to), expectedRmsDb(w.from, w.to), 1.0);
    }
}

TEST(FFAudioComposer, SecondExportIsComplete) {
    Recorder first;
    FFAudioComposer composer(&first);
    setUpMix(composer);
    ASSERT_TRUE(composer.exportAudio());
    const std::vector<float> firstSamples = first.samples;
    first.samples.clear();
    first.positions.clear();
    first.ends = 0;
    // A second export used to go on where the first stopped: the tracks had ended.
    ASSERT_TRUE(composer.exportAudio());
    ASSERT_EQ(first.samples.size(), firstSamples.size());
    double largest = 0;
    for (size_t i = 0; i < firstSamples.size(); ++i) {
        largest = std::max(largest, double(std::fabs(firstSamples[i] - first.samples[i])));
    }
    EXPECT_LT(largest, 1e-6);
    EXPECT_EQ(first.ends, 1);
}

TEST(FFAudioComposer, CancelStopsTheExport) {
    Recorder recorder;
    recorder.cancelAfter = 10;
    FFAudioComposer composer(&recorder);
    recorder.composer = &composer;
    setUpMix(composer);
    // The stop flag used to be set and never read.
    EXPECT_FALSE(composer.exportAudio());
    EXPECT_EQ(recorder.positions.size(), 10u);
    EXPECT_EQ(recorder.ends, 1);
    EXPECT_EQ(recorder.endPosition, 10 * 1024);
}

TEST(FFAudioComposer, FailuresEndTheExport) {
    {
        SCOPED_TRACE("no tracks");
        Recorder recorder;
        FFAudioComposer composer(&recorder);
        EXPECT_FALSE(composer.exportAudio());
        EXPECT_EQ(recorder.starts, 1);
        EXPECT_EQ(recorder.ends, 1);
        EXPECT_EQ(recorder.endPosition, 0);
        EXPECT_TRUE(recorder.positions.empty());
    }
    {
        // The graph's result used to be ignored, and the export ran on without a graph.
        SCOPED_TRACE("graph that cannot be built");
        zktest::LogRecorder log;
        Recorder recorder;
        FFAudioComposer composer(&recorder);
        setUpMix(composer);
        composer.setSampleFormat(AV_SAMPLE_FMT_NONE);
        EXPECT_FALSE(composer.exportAudio());
        EXPECT_EQ(recorder.ends, 1);
        EXPECT_TRUE(recorder.positions.empty());
        EXPECT_TRUE(log.contains("the mix graph could not be built"));
    }
    {
        SCOPED_TRACE("no block size");
        Recorder recorder;
        FFAudioComposer composer(&recorder);
        setUpMix(composer);
        composer.setSamplePerFrame(0);
        EXPECT_FALSE(composer.exportAudio());
        EXPECT_EQ(recorder.ends, 1);
    }
    {
        // Reading ends early: the rest of the mix is silence, and the export still ends.
        SCOPED_TRACE("file cut short");
        Recorder recorder;
        FFAudioComposer composer(&recorder);
        ASSERT_NE(composer.addAudioTrack(fixtures().cut), nullptr);
        EXPECT_TRUE(composer.exportAudio());
        EXPECT_EQ(recorder.positions.size(), static_cast<size_t>(std::ceil(3.0 * kRate / 1024)));
        EXPECT_LT(rmsDb(recorder.samples, 2.0, 2.9), -100);
        EXPECT_EQ(recorder.ends, 1);
    }
    {
        SCOPED_TRACE("file without audio");
        Recorder recorder;
        FFAudioComposer composer(&recorder);
        EXPECT_EQ(composer.addAudioTrack(fixtures().silent), nullptr);
        EXPECT_EQ(composer.addAudioTrack(fixtures().folder.file("missing.wav")), nullptr);
        EXPECT_EQ(composer.getTrackCount(), 0u);
    }
}

TEST(FFAudioComposer, GraphTextFollowsTheTracks) {
    struct Case {
        const char* name;
        int tracks;
        float volume, inPoint, fadeIn, fadeOut, duration;
        const char* expected; // a piece of the text
    };
    const Case kCases[] = {
        {"one track at half volume", 1, 0.5f, 0, 0, 0, -1, "[in0]volume=0.5[in0v];[in0v]apad=whole_len=9e+09[in0p];"},
        {"three at half volume", 3, 0.5f, 0, 0, 0, -1, "[in2]volume=1.5[in2v];"},
        {"in point 0.0255 s", 1, 1, 0.0255f, 0, 0, -1, "[in0v]adelay=25|25:all=1[in0d];"},
        {"in point 0", 1, 1, 0, 0, 0, -1, "[in0v]apad"},
        {"fade-out", 1, 1, 0, 0, 1.5f, 1.8f, "afade=t=out:st=0.300000:d=1.500000[in0h]"},
        {"fade-in", 1, 1, 2.5f, 1, 0, -1, "[in0d]afade=type=in:st=2.5:d=1[in0e];[in0e]apad"},
        {"mixer", 2, 1, 0, 0, 0, -1,
         "[in0p][in1p]amix=inputs=2:duration=longest:dropout_transition=0[pout];[pout]asetnsamples=1024[out]"},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        Recorder recorder;
        FFAudioComposer composer(&recorder);
        for (int i = 0; i < c.tracks; ++i) {
            FFAudioComposer::AudioTrack* track = composer.addAudioTrack(fixtures().wav);
            ASSERT_NE(track, nullptr);
            track->setVolume(c.volume);
            track->setInPoint(c.inPoint);
            track->setFadeinDuration(c.fadeIn);
            track->setFadeoutDuration(c.fadeOut);
            if (c.duration >= 0) track->setDuration(c.duration);
        }
        const std::string text = composer.composeFilterDescription();
        EXPECT_NE(text.find(c.expected), std::string::npos) << text;
        // Every text the composer writes is one FFmpeg can build.
        EXPECT_TRUE(composer.initFilters(text.c_str()));
    }
}

TEST(FFAudioComposer, TrackSettingsKeepTheirLimits) {
    Recorder recorder;
    FFAudioComposer composer(&recorder);
    FFAudioComposer::AudioTrack* track = composer.addAudioTrack(fixtures().flac); // 3 s
    ASSERT_NE(track, nullptr);
    EXPECT_FALSE(track->isTrimmed());
    EXPECT_TRUE(track->setStartTime(1.f, false));
    EXPECT_FLOAT_EQ(track->getDuration(), 2.f);
    EXPECT_TRUE(track->isTrimmed());
    EXPECT_TRUE(track->setStartTime(0.5f, true));
    EXPECT_FLOAT_EQ(track->getDuration(), 2.f);
    track->setDuration(10.f);
    EXPECT_FLOAT_EQ(track->getDuration(), 3.f);
    track->setVolume(1.5f);
    EXPECT_FLOAT_EQ(track->getVolume(), 1.f);
    track->setVolume(-1.f);
    EXPECT_FLOAT_EQ(track->getVolume(), 0.f);

    composer.addAudioTrack(fixtures().wav);
    composer.addAudioTrack(fixtures().wav);
    ASSERT_EQ(composer.getNumTracks(), 3u);
    EXPECT_TRUE(composer.removeAudioTrack(size_t(0)));
    EXPECT_EQ(composer.getAudioTrack(0)->getIndex(), 0);
    EXPECT_EQ(composer.getAudioTrack(1)->getIndex(), 1);
    EXPECT_FALSE(composer.removeAudioTrack(size_t(5)));
    EXPECT_EQ(composer.getAudioTrack(5), nullptr);
    EXPECT_FLOAT_EQ(composer.getVolumeForTrack(5), 0.f);
    composer.setTrackInPoint(1, 1.25f);
    EXPECT_FLOAT_EQ(composer.getOutPointForTrack(1), 3.25f);
}

TEST(FFAudioComposer, BlockTimesFollowEachComposersOwnSettings) {
    // The block length used to be taken once for the whole process, from the
    // first composer that asked.
    Recorder recorder;
    FFAudioComposer first(&recorder), second(&recorder);
    second.setSampleRate(48000);
    second.setSamplePerFrame(960);
    second.setChannelCount(2);
    EXPECT_FLOAT_EQ(first.getPresentationTimeForSample(10), 10 * 1024 / 44100.f);
    EXPECT_FLOAT_EQ(second.getPresentationTimeForSample(10), 10 * 960 / 48000.f);

    ASSERT_NE(second.addAudioTrack(fixtures().wav), nullptr);
    ASSERT_TRUE(second.exportAudio());
    EXPECT_EQ(recorder.positions.size(), static_cast<size_t>(std::ceil(2.0 * 48000 / 960)));
    EXPECT_EQ(recorder.sizes.front(), 960);
    EXPECT_EQ(recorder.channels, 2);
    // The mono tone, resampled, on both channels at FFmpeg's usual 3 dB down.
    EXPECT_NEAR(rmsDb(recorder.samples, 0.1, 1.9, 48000), 20 * std::log10(kAmplitude / std::sqrt(2.0)) - 3.01, 1.0);
    // Settings are fixed once an export has been prepared.
    second.setSampleRate(8000);
    EXPECT_EQ(second.getSampleRate(), 48000);
}

TEST(FFAudioComposer, TrimmedTrackStartsAtItsTrimPoint) {
    // A 2 s cut of the 3 s tone from 1 s on: 2 s of output, the tone throughout.
    Recorder recorder;
    FFAudioComposer composer(&recorder);
    FFAudioComposer::AudioTrack* track = composer.addAudioTrack(fixtures().flac);
    ASSERT_NE(track, nullptr);
    ASSERT_TRUE(track->setStartTime(1.f, false));
    ASSERT_TRUE(composer.exportAudio());
    EXPECT_EQ(recorder.positions.size(), static_cast<size_t>(std::ceil(2.0 * kRate / 1024)));
    EXPECT_NEAR(rmsDb(recorder.samples, 0.05, 1.95), 20 * std::log10(kAmplitude / std::sqrt(2.0)), 1.0);
}

// The file read straight through from its start, first channel.
std::vector<float> straightRead(const std::string& path) {
    std::vector<float> out;
    ZKVideoEngine::Core::FFAudioReader reader(path.c_str());
    while (reader.readNextAudioFrame()) {
        const AVFrame* frame = reader.getDecodeResult()->frame;
        const auto* data = reinterpret_cast<const float*>(frame->extended_data[0]);
        out.insert(out.end(), data, data + frame->nb_samples);
    }
    return out;
}

// The shift of `part` against `whole` from `at` on, in samples, where the two match best.
int bestShift(const std::vector<float>& whole, const std::vector<float>& part, size_t at, int range) {
    const size_t window = 8192;
    int best = 0;
    double bestScore = -1;
    for (int shift = -range; shift <= range; ++shift) {
        double dot = 0, a = 0, b = 0;
        for (size_t i = 0; i < window; ++i) {
            const int64_t j = static_cast<int64_t>(at + i) + shift;
            if (j < 0 || j >= static_cast<int64_t>(whole.size()) || i >= part.size()) return -100000;
            dot += double(whole[j]) * part[i];
            a += double(whole[j]) * whole[j];
            b += double(part[i]) * part[i];
        }
        const double score = dot / std::sqrt(a * b + 1e-30);
        if (score > bestScore) {
            bestScore = score;
            best = shift;
        }
    }
    return best;
}

TEST(FFAudioComposer, TrimsCompressedAudioToTheSample) {
    // The trim went through a packet-level seek and began 3-17 ms late.
    struct Case {
        const char* name;
        std::string path;
        float trim;
    };
    const Case kCases[] = {
        {"aac at 1 s", fixtures().sweepM4a, 1.f},
        {"aac at 0.7313 s", fixtures().sweepM4a, 0.7313f},
        {"mp3 at 1.25 s", fixtures().sweepMp3, 1.25f},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        const std::vector<float> whole = straightRead(c.path);
        Recorder recorder;
        FFAudioComposer composer(&recorder);
        FFAudioComposer::AudioTrack* track = composer.addAudioTrack(c.path);
        ASSERT_NE(track, nullptr);
        ASSERT_TRUE(track->setStartTime(c.trim, false));
        ASSERT_TRUE(composer.exportAudio());
        const auto trimSample = static_cast<size_t>(std::lround(double(c.trim) * kRate));
        // Output sample i is file sample trim + i, from the first block on.
        EXPECT_EQ(bestShift(whole, recorder.samples, trimSample, 1500), 0);
        std::vector<float> later(recorder.samples.begin() + 22050, recorder.samples.end());
        EXPECT_EQ(bestShift(whole, later, trimSample + 22050, 200), 0);
    }
}

} // namespace

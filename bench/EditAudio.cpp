// The edit audio manager pulling 60 s of eight tracks (two sped up to 1.5,
// one of them through a nested composite's placement) in blocks of 1024,
// beside the audio engine's track manager mixing the same eight tracks
// directly, both in the same iteration. Reports edit_vs_direct, the edit
// manager's wall time over the direct mix's. Goal: at most 1.1.

#include "audio/AudioBuffer.h"
#include "audio/AudioTrackManager.h"
#include "edit/ZKAudioManagerImpl.h"
#include "edit/ZKAudioTrackImpl.h"
#include "edit/ZKCompositeImpl.h"

#include <benchmark/benchmark.h>

#include <sys/stat.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <vector>

using namespace ZKVideoEngine::Audio;
using namespace ZKEdit;

namespace {

// Times two mixes of one shared track table and compares the totals. trackFiles() makes the tone
// files on first use and hands the same list to mixDirect() and mixThroughEdit(). Each mix builds
// a fresh manager, adds the tracks, starts it, pulls kBlocks blocks and returns only the seconds
// spent in that pulling loop. The benchmark sums those seconds over its iterations and turns them
// into the counters, so setup and teardown stay out of the ratio.
const double kOutputSeconds = 60.0;
const int kBlock = 1024;
const double kRate = 44100.0;

struct TrackFile {
    const char* name;
    const char* encode;
    float speed;   // as the mix hears it
    bool nested;   // sped up by its composite's placement instead of its own speed
    // Left empty in the table and filled in by trackFiles(), which joins the temporary folder
    // prefix and the name.
    std::string path;
};

std::vector<TrackFile>& trackFiles() {
    // The static's initializer runs once, so later calls return the same list without touching the
    // disk.
    static std::vector<TrackFile> files = [] {
        std::vector<TrackFile> list = {
            {"a.wav", "-ar 44100 -ac 2 -c:a pcm_s16le", 1.f, false, ""},
            {"b.m4a", "-ar 48000 -ac 2 -c:a aac -b:a 128k", 1.f, false, ""},
            {"c.mp3", "-ar 22050 -ac 1 -c:a libmp3lame -b:a 64k", 1.f, false, ""},
            {"d.flac", "-ar 32000 -ac 1 -c:a flac", 1.f, false, ""},
            {"e.mp3", "-ar 48000 -ac 2 -c:a libmp3lame -b:a 128k", 1.f, false, ""},
            {"f.wav", "-ar 16000 -ac 1 -c:a pcm_s16le", 1.f, false, ""},
            {"g.aac", "-ar 44100 -ac 2 -c:a aac -b:a 128k -f adts", 1.5f, false, ""},
            {"h.flac", "-ar 24000 -ac 2 -c:a flac", 1.5f, true, ""},
        };
        const char* dir = std::getenv("TMPDIR");
        const std::string folder = std::string(dir != nullptr ? dir : "/tmp") + "/zk-bench-editaudio-";
        for (TrackFile& f : list) {
            f.path = folder + f.name;
            struct stat st;
            // A non-empty file from an earlier run is reused; a missing or empty one is encoded
            // again. The tone lasts 95 s because a track at speed 1.5 consumes 60 * 1.5 = 90 s of
            // source.
            if (stat(f.path.c_str(), &st) == 0 && st.st_size > 0) continue;
            const std::string command =
                "ffmpeg -hide_banner -loglevel error -nostdin -y -f lavfi -i "
                "'sine=frequency=440:sample_rate=48000:duration=95' " + std::string(f.encode) + " '" + f.path + "'";
            if (std::system(command.c_str()) != 0) std::abort();
        }
        return list;
    }();
    return files;
}

using Clock = std::chrono::steady_clock;
double secondsSince(Clock::time_point start) { return std::chrono::duration<double>(Clock::now() - start).count(); }
// The cast drops the partial block: 60 * 44100 / 1024 is 2583.98, so 2583 blocks are pulled, 1008
// samples short of the full 60 s.
const int kBlocks = int(kOutputSeconds * kRate / kBlock);

double mixDirect() {
    auto* manager = new AudioTrackManager();
    manager->prepareToPlay(kBlock, kRate);
    manager->setMaxBlockWait(1.0);
    for (const TrackFile& f : trackFiles()) {
        AudioTrackInfo info;
        info.path = f.path;
        info.speed = f.speed;
        info.outPoint = float(kOutputSeconds);
        // One eighth each, so eight full-scale tracks sum to at most 1.0. The edit mix uses the
        // same volume.
        info.volume = 0.125f;
        manager->addTrack(info);
    }
    manager->start();
    AudioBuffer<float> buffer(2, kBlock);
    const auto wall = Clock::now();
    for (int b = 0; b < kBlocks; ++b) {
        buffer.clear();
        manager->getNextAudioBlock(AudioSourceChannelInfo(buffer));
        benchmark::DoNotOptimize(buffer.getReadPointer(0));
    }
    const double seconds = secondsSince(wall);
    delete manager;
    return seconds;
}

double mixThroughEdit() {
    ZKCompositeImpl root(nullptr);
    ZKCompositeImpl nested(nullptr);
    ZKCompositeImpl::ZKAudioExtraData place;
    // Must equal the speed of the nested entry in trackFiles(), which the direct mix applies to
    // the track itself.
    place.speed = 1.5f;
    nested.setAudioExtraData(place);
    auto* manager = new ZKAudioManagerImpl(nullptr);
    manager->trackManager()->setMaxBlockWait(1.0);
    std::vector<ZKAudioTrackImpl*> tracks;
    for (const TrackFile& f : trackFiles()) {
        ZKCompositeImpl* comp = f.nested ? &nested : &root;
        // A nested track's length is on its composite's timeline.
        const double length = f.nested ? kOutputSeconds * f.speed : kOutputSeconds;
        ZKAudioTrackImpl* t =
            manager->addAudioTrack(comp, ZKVEResource(ZKVE_RESOURCE_AUDIO_FILE, f.path), length, nullptr);
        // A track left out would make the edit mix cheaper and the ratio meaningless, so the run
        // stops.
        if (t == nullptr) std::abort();
        if (!f.nested && f.speed != 1.f) {
            t->setSpeed(f.speed);
            // Set after the speed, so the track ends with 60 s whatever the speed change does to
            // its length.
            t->setDuration(kOutputSeconds);
        }
        t->setVolume(0.125f);
        t->addToGroup("g");
        tracks.push_back(t);
    }
    manager->start(kBlock);
    const auto wall = Clock::now();
    for (int b = 0; b < kBlocks; ++b) {
        std::vector<float*> arrays = manager->getNextBlock(kBlock);
        benchmark::DoNotOptimize(arrays[0]);
        // The caller owns the returned arrays and frees them for each block; that cost counts in
        // the edit time.
        for (float* a : arrays) std::free(a);
    }
    const double seconds = secondsSince(wall);
    for (ZKAudioTrackImpl* t : tracks) {
        // Each track is taken out of the manager before it is deleted, and the manager goes last.
        // Both composites are locals declared first, so they outlive them all.
        manager->removeTrack(t->trackId());
        delete t;
    }
    delete manager;
    return seconds;
}

void BM_EditAudioVsDirect(benchmark::State& state) {
    // Called ahead of the loop so that encoding the files falls outside the measured iterations.
    trackFiles();
    double edit = 0, direct = 0;
    for (auto _ : state) {
        // Alternated so that a load change of the shared machine hits both.
        direct += mixDirect();
        edit += mixThroughEdit();
    }
    state.counters["edit_ms"] = edit * 1000.0 / double(state.iterations());
    state.counters["direct_ms"] = direct * 1000.0 / double(state.iterations());
    // A ratio of the summed times, not a mean of per-iteration ratios; 0 stands for no direct time
    // measured.
    state.counters["edit_vs_direct"] = direct > 0 ? edit / direct : 0.0;
}
BENCHMARK(BM_EditAudioVsDirect)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(4);

} // namespace

// The in-library export: an edit written to an MP4 file, read back with
// ffprobe and ffmpeg, and its progress, cancel and failures.

#include "EditFixtures.h"
#include "EditScene.h"
#include "edit/ZKVEAudioTrack.h"
#include "edit/ZKVEEditManager.h"
#include "edit/ZKVEMediaTrack.h"
#include "edit/ZKVEResource.h"
#include "edit/ZKVETrackGroup.h"
#include "support/LogRecorder.h"
#include "support/ScratchTemplate.h"

#include <gtest/gtest.h>
#include <rapidjson/document.h>

#include <sys/resource.h>

#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

using namespace ZKEdit;
using namespace edittest;

namespace {

// Each raw video dump below is cut up by this size, so the edit, the GL surface and the readers
// have to agree on it: 64 x 48 gives 3072 bytes for a grey frame and 9216 for an RGB one.
const int kW = 64;
const int kH = 48;
const double kFps = 30.0;

// Everything a command writes to its standard output.
std::string run(const std::string& command) {
    // The string holds raw bytes as well as text. It is empty both when the command could not be
    // started and when it printed nothing, so callers judge by the size or content of what comes
    // back.
    std::string out;
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr) return out;
    char buffer[65536];
    // Appending by count keeps zero bytes, of which black pixels and silent samples are full; a
    // C-string append would stop at the first one.
    size_t n = 0;
    while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0) out.append(buffer, n);
    pclose(pipe);
    return out;
}

// Keeps the callback's calls in the order they came. The default limit of 1000 lies above any
// percentage up to 100, so a plain Progress only records and never cancels.
struct Progress {
    std::vector<std::pair<float, ZKVEExportVideoState>> calls;
    // Asks to cancel once the progress passes this percentage.
    float cancelAfter = 1000.f;
};

// Gives each test a GL surface, the scene's files and an output folder of its own. The helpers
// build an edit, add sound and a recording callback, then read the written file back through
// external tools, so the checks rest on what another decoder sees.
class EditExport : public zktest::GLTest {
protected:
    EditExport() : zktest::GLTest(kW, kH) {}
    void SetUp() override {
        zktest::GLTest::SetUp();
        // A fatal failure here ends SetUp(), and gtest then skips the test body, so no test runs
        // without its scene.
        ASSERT_TRUE(makeScene());
        // The folder carries the running test's name, which keeps equal file names of two tests
        // apart.
        folder = sceneDir() + "/export-" + ::testing::UnitTest::GetInstance()->current_test_info()->name();
        std::filesystem::create_directories(folder);
    }
    // A 2 s edit at 30 fps, black, with audio on.
    std::unique_ptr<ZKVEEditManager> makeEdit() {
        ZKVEOptions options(kW, kH, static_cast<int>(kFps));
        options.setEnableAudio(true);
        std::unique_ptr<ZKVEEditManager> edit(new ZKVEEditManager(options, false, 0, 0));
        edit->setGLContext(glContext()->context());
        // 60 frames at 30 fps make the 2 s on which the later numbers rest: 60 pictures, 62
        // callback calls and 88200 samples at 44.1 kHz.
        edit->setDurationInFrame(60);
        return edit;
    }
    // Returns null when the track could not be made. ASSERT macros only work in functions
    // returning void, so this one uses EXPECT and its callers assert on the result.
    ZKVEAudioTrack* sound(ZKVEEditManager& edit, const std::string& file, double duration) {
        ZKVE_ERROR_CODE code = ZKVE_ERROR_FAILED;
        ZKVEAudioTrack* t = edit.createAudioTrack(ZKVEResource(ZKVE_RESOURCE_AUDIO_FILE, fixture(file)), duration, &code);
        EXPECT_NE(t, nullptr) << code;
        // A track outside every group is silent.
        if (t != nullptr) {
            EXPECT_TRUE(edit.addGroupAtIndex(-1)->addTrack(t, 0));
        }
        return t;
    }
    // The callback holds a reference to progress, which therefore has to outlive every export run
    // with it. Returning true asks for the cancel, and only a PROGRESS call may do so here. The
    // comparison is strict: with a limit of 50, exactly 50 % goes on and the next frame's 51.67 %
    // cancels.
    void watch(ZKVEEditManager& edit, Progress& progress) {
        edit.setExportVideoCallback([&progress](float percent, ZKVEExportVideoState state) {
            progress.calls.emplace_back(percent, state);
            return state == ZKVE_EXPORT_VIDEO_PROGRESS && percent > progress.cancelAfter;
        });
    }
    // ffprobe's description of the file's streams, frames counted.
    rapidjson::Document probe(const std::string& path) {
        // Empty or broken output from ffprobe leaves the document null rather than an object, and
        // streamOf() turns that into "no such stream".
        rapidjson::Document doc;
        // -count_frames makes ffprobe decode the streams, so nb_read_frames is the number of
        // pictures really read and not a figure taken from the file's header.
        doc.Parse(run("ffprobe -v error -count_frames -show_entries "
                      "stream=codec_type,codec_name,nb_read_frames,r_frame_rate,sample_rate,channels,start_time,duration "
                      "-of json '" + path + "'")
                      .c_str());
        return doc;
    }
    // The decoded sound, mono float at 44.1 kHz.
    std::vector<float> samples(const std::string& path) {
        // Mixing to one channel at a fixed rate makes an index a time: sample 44100 is at 1.0 s.
        const std::string raw = run("ffmpeg -v error -nostdin -i '" + path + "' -f f32le -ac 1 -ar 44100 -");
        // The division drops a trailing incomplete sample. The bytes are copied into real floats
        // because a string's buffer may not be read as an array of floats.
        std::vector<float> out(raw.size() / sizeof(float));
        std::memcpy(out.data(), raw.data(), out.size() * sizeof(float));
        return out;
    }
    // The decoded pictures' mean brightness, one value per frame.
    std::vector<double> brightness(const std::string& path) {
        const std::string raw = run("ffmpeg -v error -nostdin -i '" + path + "' -f rawvideo -pix_fmt gray -");
        std::vector<double> out;
        const size_t frame = static_cast<size_t>(kW) * kH;
        // Stops at the last whole frame, so a cut-off tail adds no value. 60 frames are 184320
        // bytes and give 60 values.
        for (size_t at = 0; at + frame <= raw.size(); at += frame) {
            double sum = 0;
            // Plain char may be signed, and a pixel of 200 would then count as -56; the cast keeps
            // it within 0..255.
            for (size_t i = 0; i < frame; ++i) sum += static_cast<unsigned char>(raw[at + i]);
            out.push_back(sum / frame);
        }
        return out;
    }

    std::string folder;
};

// Finds the first stream of the given type. The pointer leads into doc, so the document has to
// stay alive as long as the result is used.
const rapidjson::Value* streamOf(const rapidjson::Document& doc, const char* type) {
    if (!doc.IsObject() || !doc.HasMember("streams")) return nullptr;
    for (const rapidjson::Value& s : doc["streams"].GetArray()) {
        if (s.HasMember("codec_type") && std::string(s["codec_type"].GetString()) == type) return &s;
    }
    return nullptr;
}

// ffprobe writes its times as JSON strings, such as "2.000000". A missing or non-string value
// gives -1, which the start_time checks do not accept.
double number(const rapidjson::Value& s, const char* key) {
    return s.HasMember(key) && s[key].IsString() ? std::atof(s[key].GetString()) : -1.0;
}

} // namespace

TEST_F(EditExport, TwoSecondsWithSoundGiveSixtyFramesAndAMatchingAacStream) {
    auto edit = makeEdit();
    // A red flash at 1.0 s for one frame, and the beeps (one at each whole second).
    ZKVE_ERROR_CODE code = ZKVE_ERROR_FAILED;
    ZKVEMediaTrack* flash = edit->createMediaTrack(ZKVEResource(ZKVE_RESOURCE_MEDIA_FILE, scene("red.png")), 1.0 / kFps, &code);
    ASSERT_NE(flash, nullptr) << code;
    flash->fitToComposite(true, 0);
    ASSERT_TRUE(edit->addGroupAtIndex(-1)->addTrack(flash, 1.0));
    ASSERT_NE(sound(*edit, "beeps.wav", 2.0), nullptr);
    Progress progress;
    watch(*edit, progress);

    const std::string path = folder + "/edit.mp4";
    ASSERT_TRUE(edit->exportVideo(path, 0.25f));

    rapidjson::Document doc = probe(path);
    const rapidjson::Value* video = streamOf(doc, "video");
    const rapidjson::Value* audio = streamOf(doc, "audio");
    ASSERT_NE(video, nullptr);
    ASSERT_NE(audio, nullptr);
    EXPECT_STREQ((*video)["codec_name"].GetString(), "h264");
    EXPECT_STREQ((*video)["nb_read_frames"].GetString(), "60");
    EXPECT_STREQ((*video)["r_frame_rate"].GetString(), "30/1");
    EXPECT_STREQ((*audio)["codec_name"].GetString(), "aac");
    EXPECT_STREQ((*audio)["sample_rate"].GetString(), "44100");
    EXPECT_EQ((*audio)["channels"].GetInt(), 2);
    EXPECT_NEAR(number(*video, "start_time"), 0.0, 1e-3);
    EXPECT_NEAR(number(*audio, "start_time"), 0.0, 1e-3);
    // AAC holds 1024 samples a block, so 88200 samples round up to 87 blocks: 89088 samples or
    // 2.020 s. That is 20 ms past the picture, inside the 33 ms allowed.
    EXPECT_LT(std::fabs(number(*video, "duration") - number(*audio, "duration")), 1.0 / kFps);

    // The flash and the beep at 1.0 s are found within a frame of each other.
    std::vector<double> light = brightness(path);
    ASSERT_EQ(light.size(), 60u);
    int flashFrame = -1;
    // The search starts half a second in and stops at the first hit. A frame full of pure red has
    // a grey value of only about 76 by the BT.601 weights, so the limit has to lie well below
    // mid-grey.
    for (size_t i = 15; i < light.size() && flashFrame < 0; ++i)
        if (light[i] > 50) flashFrame = static_cast<int>(i);
    std::vector<float> heard = samples(path);
    long beep = -1;
    // Sample 22050 is 0.5 s, past the start of the beep at second 0, which would otherwise be the
    // first one found.
    for (size_t i = 22050; i < heard.size() && beep < 0; ++i)
        if (std::fabs(heard[i]) > 0.1f) beep = static_cast<long>(i);
    ASSERT_GE(flashFrame, 0);
    ASSERT_GE(beep, 0);
    EXPECT_EQ(flashFrame, 30);
    EXPECT_LT(std::fabs(flashFrame / kFps - beep / 44100.0), 1.0 / kFps);
    // The frames before and after the flash are black.
    EXPECT_LT(light[29], 30);
    EXPECT_LT(light[31], 30);

    // Started at 0, one growing progress call per frame ending at 100, then finished.
    ASSERT_EQ(progress.calls.size(), 62u);
    EXPECT_EQ(progress.calls.front().second, ZKVE_EXPORT_VIDEO_STARTED);
    EXPECT_FLOAT_EQ(progress.calls.front().first, 0.f);
    // Call i reports the share after i frames: 1.67 for the first, 100 for the 60th. So 100
    // arrives twice, first as PROGRESS and then with FINISHED.
    for (size_t i = 1; i <= 60; ++i) {
        EXPECT_EQ(progress.calls[i].second, ZKVE_EXPORT_VIDEO_PROGRESS);
        EXPECT_NEAR(progress.calls[i].first, 100.0 * i / 60, 1e-3);
    }
    EXPECT_EQ(progress.calls.back().second, ZKVE_EXPORT_VIDEO_FINISHED);
    EXPECT_FLOAT_EQ(progress.calls.back().first, 100.f);
}

TEST_F(EditExport, FramesAreWrittenTopRowFirstWhateverTheOutputAndFlip) {
    // A picture red above and blue below, filling the frame.
    const std::string picture = folder + "/halves.png";
    zktest::ScratchTemplate::writePng(picture, kW, kH, {255, 0, 0, 255}, {0, 0, 255, 255});
    struct Case {
        bool flip;
        int output;
    };
    for (const Case& c : {Case{false, 0}, Case{false, -1}, Case{true, 0}, Case{true, -1}}) {
        SCOPED_TRACE(std::to_string(c.flip) + " " + std::to_string(c.output));
        ZKVEOptions options(kW, kH, static_cast<int>(kFps));
        ZKVEEditManager edit(options, c.flip, 0, c.output);
        edit.setGLContext(glContext()->context());
        // Three frames last 0.1 s, well within the picture's 1.0 s, so no frame is left without
        // it.
        edit.setDurationInFrame(3);
        ZKVEMediaTrack* t = edit.createMediaTrack(ZKVEResource(ZKVE_RESOURCE_MEDIA_FILE, picture), 1.0, nullptr);
        ASSERT_NE(t, nullptr);
        ASSERT_TRUE(edit.addGroupAtIndex(-1)->addTrack(t, 0));
        const std::string path = folder + "/halves-" + std::to_string(c.flip) + std::to_string(c.output) + ".mp4";
        ASSERT_TRUE(edit.exportVideo(path, 0.25f));
        const std::string rgb = run("ffmpeg -v error -nostdin -i '" + path + "' -frames:v 1 -f rawvideo -pix_fmt rgb24 -");
        ASSERT_EQ(rgb.size(), static_cast<size_t>(kW) * kH * 3);
        // rgb24 has three bytes a pixel with the top row first: the red of (32, 5) is byte (5 * 64
        // + 32) * 3 = 1056.
        auto at = [&](int x, int y, int channel) { return static_cast<unsigned char>(rgb[(y * kW + x) * 3 + channel]); };
        // Rows 5 and 43 lie far from the colour edge at row 24, where lossy coding blends red and
        // blue; the wide limits allow for its smaller errors elsewhere.
        EXPECT_GT(at(32, 5, 0), 200);
        EXPECT_LT(at(32, 5, 2), 60);
        EXPECT_GT(at(32, kH - 5, 2), 200);
        EXPECT_LT(at(32, kH - 5, 0), 60);
    }
}

TEST_F(EditExport, TheLastPartialAudioBlockIsWritten) {
    auto edit = makeEdit();
    // The tone lasts longer than the edit, so it is the edit's end that cuts it and the source
    // cannot run dry in the last block.
    ASSERT_NE(sound(*edit, "tone3.wav", 3.0), nullptr);
    const std::string path = folder + "/tone.mp4";
    ASSERT_TRUE(edit->exportVideo(path, 0.25f));
    // 2 s are 88200 samples, 86 whole blocks of 1024 and 136 more; the sound
    // used to stop after the last whole block, at 88064, short of the video.
    std::vector<float> heard = samples(path);
    ASSERT_GE(heard.size(), 88200u);
    float loudest = 0;
    // Takes the peak of a stretch, since any single sample of a tone may lie near zero.
    for (size_t i = 87000; i < 88000; ++i) loudest = std::max(loudest, std::fabs(heard[i]));
    EXPECT_GT(loudest, 0.05f);
    rapidjson::Document doc = probe(path);
    const rapidjson::Value* audio = streamOf(doc, "audio");
    ASSERT_NE(audio, nullptr);
    // The 86 whole blocks alone would come to 88064 / 44100 = 1.997 s and fail this.
    EXPECT_GE(number(*audio, "duration"), 2.0);
}

TEST_F(EditExport, CancelStopsTheExportAndReportsFalse) {
    auto edit = makeEdit();
    ASSERT_NE(sound(*edit, "beeps.wav", 2.0), nullptr);
    Progress progress;
    progress.cancelAfter = 50.f;
    watch(*edit, progress);
    EXPECT_FALSE(edit->exportVideo(folder + "/cancelled.mp4", 0.25f));
    // Frame 31 passes 50 %: nothing is drawn after it, and nothing is finished.
    ASSERT_EQ(progress.calls.size(), 32u);
    EXPECT_EQ(progress.calls.back().second, ZKVE_EXPORT_VIDEO_PROGRESS);
    for (auto& call : progress.calls) EXPECT_NE(call.second, ZKVE_EXPORT_VIDEO_FINISHED);

    // Cancelled at the start: no file at all.
    Progress atStart;
    // This replaces the recording callback on the same edit, which can start another export after
    // a cancelled one. It answers true to whatever state it gets, so the STARTED call is already
    // refused and no second call follows.
    edit->setExportVideoCallback([&atStart](float percent, ZKVEExportVideoState state) {
        atStart.calls.emplace_back(percent, state);
        return true;
    });
    EXPECT_FALSE(edit->exportVideo(folder + "/never.mp4", 0.25f));
    EXPECT_EQ(atStart.calls.size(), 1u);
    EXPECT_FALSE(std::filesystem::exists(folder + "/never.mp4"));
}

TEST_F(EditExport, AnOutputThatCannotBeWrittenFailsClearly) {
    auto edit = makeEdit();
    ASSERT_NE(sound(*edit, "beeps.wav", 2.0), nullptr);
    // A device that takes no byte behind an .mp4 name: every write fails.
    const std::string full = folder + "/full.mp4";
    // Opening this path works, unlike the other cases, so the failure has to be noticed from the
    // writes.
    std::filesystem::create_symlink("/dev/full", full);
    struct Case {
        std::string path;
        const char* line;
    };
    const Case kCases[] = {
        {"", "Invalid output file path"},
        {folder + "/no-such-folder/out.mp4", "cannot be written"},
        {folder, "cannot be written"},
        {full, "Export:"},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.path);
        Progress progress;
        watch(*edit, progress);
        // A recorder for each case, so a line logged for an earlier path cannot satisfy a later
        // one.
        zktest::LogRecorder log;
        // Used to report success and send "finished" whatever was written.
        EXPECT_FALSE(edit->exportVideo(c.path, 0.25f));
        EXPECT_TRUE(log.contains(c.line));
        for (auto& call : progress.calls) EXPECT_NE(call.second, ZKVE_EXPORT_VIDEO_FINISHED);
    }
    EXPECT_FALSE(std::filesystem::exists(folder + "/no-such-folder"));

    // A file that stops growing part-way (a full disk): the frames and
    // blocks written after that fail, and so does the export.
    struct rlimit saved {};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
    // Passing the size limit raises SIGXFSZ, whose default action ends the process. Ignored, it
    // lets the write fail with an error that the export can report.
    void (*previous)(int) = std::signal(SIGXFSZ, SIG_IGN);
    struct rlimit small = saved;
    // Only the soft limit is lowered; the hard one stays, so the process may raise the soft limit
    // again afterwards.
    small.rlim_cur = 4096;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    Progress progress;
    watch(*edit, progress);
    zktest::LogRecorder log;
    const bool written = edit->exportVideo(folder + "/short.mp4", 0.25f);
    // The limit holds for every file the process writes, so it is lifted before the result is
    // checked and anything is reported.
    setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, previous);
    EXPECT_FALSE(written);
    EXPECT_TRUE(log.contains("was not written"));
    for (auto& call : progress.calls) EXPECT_NE(call.second, ZKVE_EXPORT_VIDEO_FINISHED);
}

// Renders a template folder frame by frame on an off-screen GL context and
// writes every frame as a PNG file, or all of them into one MP4 file (H.264,
// with the template's music and audio tracks as AAC) when the output ends in
// ".mp4", printing one line per frame with the time its draw took.
//
//   render_template [template folder] [first frame] [last frame] [output folder|file.mp4] [user file ...]
//
// Defaults: examples/template, 0, the template's last frame, out/frames.
// The last frame "end" is the template's last one. Files after the output
// folder go into the template's replaceable slots in order: a dynamic
// template builds its timeline around them.
// Frames are written as frame_0000.png, frame_0001.png, ... (the number is
// the template frame). Exit code 0 when every frame was written, 1 when the
// template cannot be rendered or a frame cannot be written, 2 for bad
// arguments.

#include "audio/AudioBuffer.h"
#include "audio/AudioFFmpegReader.h"
#include "audio/AudioSource.h"
#include "audio/AudioTrackInfo.h"
#include "audio/AudioTrackManager.h"
#include "core/RenderSettings.h"
#include "core/TimeUnit.h"
#include "engine/config/Config.h"
#include "engine/gl/Driver.h"
#include "engine/gl/GLContext.h"
#include "engine/gl/GLTexture.h"
#include "engine/render/RenderContext.h"
#include "media/FFMediaWriter.h"
#include "media/ImageLoader.h"

extern "C" {
#include <libavutil/channel_layout.h>
#include <libavutil/frame.h>
}

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

using namespace ZKVideoEngine::Core;

namespace {

const char* const kDefaultTemplate = "examples/template";
const char* const kDefaultOutput = "out/frames";

struct Options {
    std::string templateFolder = kDefaultTemplate;
    int64_t first = 0;
    int64_t last = -1; // -1: the template's last frame
    std::string outputFolder = kDefaultOutput;
    std::vector<std::string> files;
};

void printUsage(const char* program) {
    std::fprintf(stderr,
                 "usage: %s [template folder] [first frame] [last frame|end] [output folder] [user file ...]\n"
                 "  defaults: %s, 0, the template's last frame, %s\n",
                 program, kDefaultTemplate, kDefaultOutput);
}

// A whole decimal number of at least 0, nothing else.
bool parseFrame(const char* text, int64_t& out) {
    if (!text || !*text) return false;
    errno = 0;
    char* end = nullptr;
    const long long value = std::strtoll(text, &end, 10);
    if (errno != 0 || *end != '\0' || value < 0) return false;
    out = value;
    return true;
}

bool parseOptions(int argc, char** argv, Options& options) {
    if (argc > 1) options.templateFolder = argv[1];
    if (argc > 2 && !parseFrame(argv[2], options.first)) return false;
    if (argc > 3 && std::strcmp(argv[3], "end") != 0 && !parseFrame(argv[3], options.last)) return false;
    if (argc > 4) options.outputFolder = argv[4];
    for (int i = 5; i < argc; ++i) options.files.push_back(argv[i]);
    return !options.templateFolder.empty() && !options.outputFolder.empty();
}

bool endsWithMp4(const std::string& path) {
    if (path.size() < 4) return false;
    std::string tail = path.substr(path.size() - 4);
    std::transform(tail.begin(), tail.end(), tail.begin(), [](unsigned char c) { return std::tolower(c); });
    return tail == ".mp4";
}

std::string framePath(const std::string& folder, int64_t frame) {
    char name[32];
    std::snprintf(name, sizeof(name), "frame_%04lld.png", static_cast<long long>(frame));
    return (std::filesystem::path(folder) / name).string();
}

// The bound frame buffer as RGBA rows top first. GL hands rows bottom first.
bool readFrame(int width, int height, std::vector<unsigned char>& rows) {
    OpenGLSuite* gl = Driver::GL();
    const size_t rowBytes = static_cast<size_t>(width) * 4;
    std::vector<unsigned char> raw(rowBytes * height);
    rows.resize(raw.size());
    // An error left by the drawing must not pass for a failed read.
    for (int i = 0; i < 16 && gl->glGetError() != GL_NO_ERROR; ++i) {
    }
    gl->glPixelStorei(GL_PACK_ALIGNMENT, 1);
    gl->glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, raw.data());
    if (gl->glGetError() != GL_NO_ERROR) return false;
    for (int y = 0; y < height; ++y) {
        std::memcpy(&rows[rowBytes * y], &raw[rowBytes * (height - 1 - y)], rowBytes);
    }
    return true;
}

// Nearest rank: the smallest value with at least fraction of all at or below it.
double percentile(std::vector<double> values, double fraction) {
    if (values.empty()) return 0;
    std::sort(values.begin(), values.end());
    const size_t rank = static_cast<size_t>(std::ceil(fraction * values.size()));
    return values[std::min(values.size(), std::max<size_t>(rank, 1)) - 1];
}

const int kAudioBlock = 1024;
const int kSampleRate = 44100;
const int kChannels = 2;

// The template's sound: its music (looping when the template says so) and
// its audio tracks, mixed from `from` seconds in blocks of 1024 samples.
class TemplateSound {
public:
    TemplateSound(Config& config, double from, double length) {
        using namespace ZKVideoEngine::Audio;
        std::vector<AudioTrackInfo> tracks;
        if (!config.musicFile().empty()) {
            AudioTrackInfo music;
            music.path = config.musicFile();
            music.outPoint = static_cast<float>(length);
            music.loop = config.musicLoop();
            music.volume = config.musicVolume();
            tracks.push_back(music);
        }
        for (const ZKVideoEngine::Public::AudioTrackInfo& record : config.audioTracks()) {
            AudioTrackInfo info;
            info.path = record.path;
            info.startTime = record.start;
            info.inPoint = record.start;
            info.outPoint = record.duration == 0 ? 0.f : record.start + record.duration;
            info.clipStart = record.clipStart;
            info.clipEnd = record.clipEnd;
            info.loop = record.loop;
            info.volume = record.volume;
            info.fadeIn = record.fadeIn;
            info.fadeOut = record.fadeOut;
            tracks.push_back(info);
        }
        for (AudioTrackInfo& info : tracks) {
            auto* reader = new AudioFFmpegReader(info.path.c_str());
            if (!reader->valid()) {
                std::fprintf(stderr, "render_template: the sound %s cannot be read; left out\n", info.path.c_str());
                delete reader;
                continue;
            }
            if (!mMixer.addTrack(info, reader).empty()) ++mTracks;
        }
        if (mTracks == 0) return;
        // A file must lose nothing: a block waits for late read-ahead.
        mMixer.setMaxBlockWait(5.0);
        mMixer.setTotalLength(static_cast<float>(length));
        mMixer.prepareToPlay(kAudioBlock, kSampleRate);
        mMixer.start();
        mMixer.setPosition(static_cast<float>(from));
    }
    ~TemplateSound() {
        if (mTracks > 0) mMixer.stop();
    }
    bool any() const { return mTracks > 0; }
    // One block into the frame's planes; samples past `keep` are silence.
    void next(AVFrame* frame, int keep) {
        ZKVideoEngine::Audio::AudioBuffer<float> buffer(kChannels, kAudioBlock);
        buffer.clear();
        mMixer.getNextAudioBlock(ZKVideoEngine::Audio::AudioSourceChannelInfo(buffer));
        for (int c = 0; c < kChannels; ++c) {
            float* out = reinterpret_cast<float*>(frame->data[c]);
            const float* in = buffer.getReadPointer(c);
            for (int i = 0; i < kAudioBlock; ++i) out[i] = i < keep ? in[i] : 0.f;
        }
    }

private:
    ZKVideoEngine::Audio::AudioTrackManager mMixer;
    int mTracks = 0;
};

// Every frame into one MP4 file through the media writer, with the sound.
int renderMp4(const Options& options, RenderContext& scene, Config& config, int64_t last) {
    const int width = config.outputWidth();
    const int height = config.outputHeight();
    const double fps = scene.frameRate();
    const std::string& path = options.outputFolder;
    const double from = options.first / fps;
    const double length = (last + 1) / fps;
    FFMediaWriter writer(path);
    int error = 0;
    bool ready = writer.addVideoInput(width, height, static_cast<float>(fps), &error);
    TemplateSound sound(config, from, length);
    AVFrame* block = nullptr;
    if (ready && sound.any()) {
        ready = writer.addAudioInput(128000, kSampleRate, kChannels, AVRational{1, kSampleRate}, AV_SAMPLE_FMT_FLTP);
        block = av_frame_alloc();
        block->format = AV_SAMPLE_FMT_FLTP;
        block->nb_samples = kAudioBlock;
        block->sample_rate = kSampleRate;
        av_channel_layout_default(&block->ch_layout, kChannels);
        if (av_frame_get_buffer(block, 0) < 0) ready = false;
    }
    if (!ready || !writer.start()) {
        std::fprintf(stderr, "render_template: %s cannot be written\n", path.c_str());
        av_frame_free(&block);
        writer.close();
        return 1;
    }
    std::printf("%s: %d x %d, %g fps; writing frames %lld to %lld into %s%s\n", options.templateFolder.c_str(),
                width, height, fps, static_cast<long long>(options.first), static_cast<long long>(last),
                path.c_str(), block ? " with its sound" : "");
    OpenGLSuite* gl = Driver::GL();
    std::vector<unsigned char> rows;
    std::vector<double> times;
    bool failed = false;
    int64_t samples = 0;
    const int64_t totalSamples = std::llround((last + 1 - options.first) / fps * kSampleRate);
    auto writeBlock = [&](int keep) {
        if (av_frame_make_writable(block) < 0) {
            failed = true;
            return;
        }
        sound.next(block, keep);
        block->pts = samples;
        int got = 0;
        if (writer.writeAudioFrame(block, 0, &got) < 0) failed = true;
        samples += kAudioBlock;
    };
    for (int64_t frame = options.first; frame <= last && !failed; ++frame) {
        scene.setCurrentCompTime(TimeUnit(frame, fps));
        const auto start = std::chrono::steady_clock::now();
        scene.draw(GLTexture());
        gl->glFinish();
        const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
        times.push_back(ms);
        scene.beginReadContent();
        const bool read = readFrame(width, height, rows);
        scene.endReadContent();
        int got = 0;
        if (!read || writer.writeVideoFrameData(rows.data(), static_cast<int>(frame - options.first), 0, &got) < 0) {
            std::fprintf(stderr, "render_template: frame %lld could not be %s\n", static_cast<long long>(frame),
                         read ? "encoded" : "read back");
            failed = true;
            break;
        }
        // The sound up to the end of this frame, in whole blocks.
        const int64_t due = std::llround((frame + 1 - options.first) / fps * kSampleRate);
        while (block && !failed && due - samples >= kAudioBlock) writeBlock(kAudioBlock);
        std::printf("frame %4lld  %8.2f ms\n", static_cast<long long>(frame), ms);
    }
    // The last part of the sound, shorter than a block, padded with silence.
    while (block && !failed && totalSamples - samples > 0)
        writeBlock(static_cast<int>(std::min<int64_t>(totalSamples - samples, kAudioBlock)));
    av_frame_free(&block);
    if (writer.close() || failed) {
        std::fprintf(stderr, "render_template: %s was not written completely\n", path.c_str());
        return 1;
    }
    std::printf("%zu frames into %s: draw median %.2f ms, p99 %.2f ms\n", times.size(), path.c_str(),
                percentile(times, 0.5), percentile(times, 0.99));
    return 0;
}

int render(const Options& options, GLContext* context, Config& config) {
    const int width = config.outputWidth();
    const int height = config.outputHeight();
    RenderContext scene(&config, context, false, 0u, -1);
    if (!scene.isValid()) {
        std::fprintf(stderr, "render_template: %s cannot be drawn (size %d x %d at %g fps)\n",
                     options.templateFolder.c_str(), config.mainCompWidth(), config.mainCompHeight(),
                     config.frameRate());
        return 1;
    }
    const int64_t frames = static_cast<int64_t>(scene.durationFrame());
    const int64_t last = options.last < 0 ? frames - 1 : options.last;
    if (frames <= 0 || options.first > last || last >= frames) {
        std::fprintf(stderr, "render_template: frames %lld to %lld are outside the template's 0 to %lld\n",
                     static_cast<long long>(options.first), static_cast<long long>(last),
                     static_cast<long long>(frames - 1));
        return 1;
    }

    if (endsWithMp4(options.outputFolder)) return renderMp4(options, scene, config, last);

    std::printf("%s: %d x %d, %g fps, %lld frames; writing frames %lld to %lld into %s\n",
                options.templateFolder.c_str(), width, height, scene.frameRate(), static_cast<long long>(frames),
                static_cast<long long>(options.first), static_cast<long long>(last), options.outputFolder.c_str());
    OpenGLSuite* gl = Driver::GL();
    std::vector<unsigned char> rows;
    std::vector<double> times;
    for (int64_t frame = options.first; frame <= last; ++frame) {
        scene.setCurrentCompTime(TimeUnit(frame, scene.frameRate()));
        const auto start = std::chrono::steady_clock::now();
        scene.draw(GLTexture());
        // The GL works on after draw returns; the frame's time is until it is done.
        gl->glFinish();
        const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
        times.push_back(ms);

        scene.beginReadContent();
        const bool read = readFrame(width, height, rows);
        scene.endReadContent();
        const std::string path = framePath(options.outputFolder, frame);
        if (!read || !ImageLoader::instance()->saveToPng(rows.data(), width, height, width * 4, path)) {
            std::fprintf(stderr, "render_template: frame %lld could not be %s\n", static_cast<long long>(frame),
                         read ? ("written to " + path).c_str() : "read back");
            return 1;
        }
        std::printf("frame %4lld  %8.2f ms  %s\n", static_cast<long long>(frame), ms, path.c_str());
    }
    std::printf("%zu frames: draw median %.2f ms, p99 %.2f ms\n", times.size(), percentile(times, 0.5),
                percentile(times, 0.99));
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    // One line per frame as it is done, in order with the library's log lines.
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    Options options;
    if (!parseOptions(argc, argv, options)) {
        printUsage(argv[0]);
        return 2;
    }
    std::error_code error;
    const bool toFile = endsWithMp4(options.outputFolder);
    const std::filesystem::path made =
        toFile ? std::filesystem::path(options.outputFolder).parent_path() : std::filesystem::path(options.outputFolder);
    if (!made.empty()) std::filesystem::create_directories(made, error);
    if (error || (!made.empty() && !std::filesystem::is_directory(made))) {
        std::fprintf(stderr, "render_template: cannot make the output folder %s\n", made.string().c_str());
        return 1;
    }

    // Text layers find their fonts in the host's font registry.
    RenderSettings::setDefaultFont("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf");

    Config config(options.templateFolder);
    if (!config.isValid()) {
        std::fprintf(stderr, "render_template: %s is not a usable template (see the log lines above)\n",
                     options.templateFolder.c_str());
        return 1;
    }
    if (!options.files.empty()) config.setReplaceableFilePaths(options.files, false);
    // The surface only has to exist: frames are drawn into the scene's own
    // off-screen destination and read back from there.
    GLContext* context = GLContextGet(config.outputWidth(), config.outputHeight(), nullptr);
    if (!context) {
        std::fprintf(stderr, "render_template: no GL context on this machine\n");
        return 1;
    }
    GLContextMakeCurrent(context);
    const int result = render(options, context, config);
    GLContextDoneUse(context);
    return result;
}

#pragma once
// What the writer and muxer tests share: a scratch folder, what ffprobe
// says of a written file, frames decoded back by the ffmpeg tool, and the
// picture and tone patterns the tests write.

#include <gtest/gtest.h>

#include <unistd.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <vector>

extern "C" {
#include <libavutil/channel_layout.h>
#include <libavutil/frame.h>
}

namespace writertest {

class ScratchFolder {
public:
    ScratchFolder() {
        std::string pattern = (std::filesystem::temp_directory_path() / "zk-writers-XXXXXX").string();
        std::vector<char> buffer(pattern.begin(), pattern.end());
        buffer.push_back('\0');
        mPath = mkdtemp(buffer.data());
    }
    ~ScratchFolder() { std::filesystem::remove_all(mPath); }
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;
    std::string file(const std::string& name) const { return mPath + "/" + name; }
    const std::string& path() const { return mPath; }

private:
    std::string mPath;
};

// Standard output of a shell command (its status in *status when asked).
inline std::string run(const std::string& command, int* status = nullptr) {
    std::string out;
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr) return out;
    char buffer[65536];
    size_t n;
    while ((n = fread(buffer, 1, sizeof(buffer), pipe)) > 0) out.append(buffer, n);
    const int rc = pclose(pipe);
    if (status != nullptr) *status = rc;
    return out;
}

inline std::string shellQuoted(const std::string& path) { return "'" + path + "'"; }

// One stream as ffprobe describes it: key=value pairs.
using ProbedStream = std::map<std::string, std::string>;

inline std::vector<ProbedStream> probeStreams(const std::string& path) {
    const std::string out = run("ffprobe -v error -count_frames -show_entries "
                                "stream=codec_name,codec_type,nb_read_frames,sample_rate,channels,duration,pix_fmt "
                                "-of compact=p=0 " + shellQuoted(path) + " 2>/dev/null");
    std::vector<ProbedStream> streams;
    std::istringstream lines(out);
    std::string line;
    while (std::getline(lines, line)) {
        if (line.empty()) continue;
        ProbedStream stream;
        std::istringstream fields(line);
        std::string field;
        while (std::getline(fields, field, '|')) {
            const size_t eq = field.find('=');
            if (eq != std::string::npos) stream[field.substr(0, eq)] = field.substr(eq + 1);
        }
        streams.push_back(stream);
    }
    return streams;
}

inline double number(const ProbedStream& stream, const char* key) {
    auto it = stream.find(key);
    return it == stream.end() ? -1.0 : std::atof(it->second.c_str());
}

inline std::string text(const ProbedStream& stream, const char* key) {
    auto it = stream.find(key);
    return it == stream.end() ? std::string() : it->second;
}

// Every frame of the file's video as packed RGBA, decoded by the ffmpeg tool
// (decoder names the decoder to force, for VP8's alpha).
inline std::vector<uint8_t> decodeRgba(const std::string& path, const std::string& decoder = std::string()) {
    const std::string forced = decoder.empty() ? std::string() : "-c:v " + decoder + " ";
    const std::string out = run("ffmpeg -v error -nostdin " + forced + "-i " + shellQuoted(path) +
                                " -f rawvideo -pix_fmt rgba - 2>/dev/null");
    return std::vector<uint8_t>(out.begin(), out.end());
}

// Frame i of the test picture: smooth ramps that move with i, and an alpha ramp.
inline std::vector<uint8_t> rgbaPattern(int width, int height, int i) {
    std::vector<uint8_t> pixels(static_cast<size_t>(width) * height * 4);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            uint8_t* p = &pixels[(static_cast<size_t>(y) * width + x) * 4];
            p[0] = static_cast<uint8_t>(30 + (x + 2 * i) * 180 / (width + 2 * 60));
            p[1] = static_cast<uint8_t>(30 + y * 180 / height);
            p[2] = static_cast<uint8_t>(60 + (x + y) * 120 / (width + height));
            p[3] = static_cast<uint8_t>(20 + x * 215 / width);
        }
    }
    return pixels;
}

// PSNR in dB over the colour channels (or the alpha channel alone).
inline double psnr(const uint8_t* a, const uint8_t* b, size_t pixels, bool alphaOnly) {
    double sum = 0;
    size_t count = 0;
    for (size_t i = 0; i < pixels; ++i) {
        for (int c = alphaOnly ? 3 : 0; c < (alphaOnly ? 4 : 3); ++c) {
            const double d = static_cast<double>(a[i * 4 + c]) - b[i * 4 + c];
            sum += d * d;
            ++count;
        }
    }
    if (sum == 0) return 100.0;
    return 10.0 * std::log10(255.0 * 255.0 / (sum / count));
}

// A block of interleaved signed 16-bit stereo: a 440 Hz tone at a quarter
// of full scale, first sample at `first`.
inline AVFrame* s16StereoBlock(int64_t first, int samples = 1024, int sampleRate = 44100) {
    AVFrame* frame = av_frame_alloc();
    frame->format = AV_SAMPLE_FMT_S16;
    frame->sample_rate = sampleRate;
    frame->nb_samples = samples;
    av_channel_layout_default(&frame->ch_layout, 2);
    av_frame_get_buffer(frame, 0);
    auto* data = reinterpret_cast<int16_t*>(frame->data[0]);
    for (int i = 0; i < samples; ++i) {
        const double t = static_cast<double>(first + i) / sampleRate;
        const auto v = static_cast<int16_t>(8192 * std::sin(2 * M_PI * 440 * t));
        data[2 * i] = v;
        data[2 * i + 1] = v;
    }
    frame->pts = first;
    return frame;
}

inline bool exists(const std::string& path) { return std::filesystem::exists(path); }

} // namespace writertest

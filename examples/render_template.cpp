// Renders a template folder frame by frame on an off-screen GL context and
// writes every frame as a PNG file, printing one line per frame with the
// time its draw took.
//
//   render_template [template folder] [first frame] [last frame] [output folder] [user file ...]
//
// Defaults: examples/template, 0, the template's last frame, out/frames.
// The last frame "end" is the template's last one. Files after the output
// folder go into the template's replaceable slots in order: a dynamic
// template builds its timeline around them.
// Frames are written as frame_0000.png, frame_0001.png, ... (the number is
// the template frame). Exit code 0 when every frame was written, 1 when the
// template cannot be rendered or a frame cannot be written, 2 for bad
// arguments.

#include "core/RenderSettings.h"
#include "core/TimeUnit.h"
#include "engine/config/Config.h"
#include "engine/gl/Driver.h"
#include "engine/gl/GLContext.h"
#include "engine/gl/GLTexture.h"
#include "engine/render/RenderContext.h"
#include "media/ImageLoader.h"

#include <algorithm>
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
    std::filesystem::create_directories(options.outputFolder, error);
    if (error || !std::filesystem::is_directory(options.outputFolder)) {
        std::fprintf(stderr, "render_template: cannot make the output folder %s\n", options.outputFolder.c_str());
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

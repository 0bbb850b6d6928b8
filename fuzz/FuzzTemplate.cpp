// Fuzzes the readers of a template description: the configuration, the
// template context that builds compositions, layers and sources from it
// (without a GL context), the structure reader and the replace settings.
//
// The input is the text of config.json, optionally followed by the contents
// of up to kMaxFiles more files, each section opened by the line kSeparator.
// Section k is written both as datas/dK.json and as assets/aK.png, so a
// configuration that names them reaches the data-file readers (transforms,
// masks, time remaps, camera focal lengths) and the asset readers.

#include "engine/config/Config.h"
#include "engine/config/ConfigUtils.h"
#include "engine/render/RenderContext.h"
#include "platform/LogCapture.h"

#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

using namespace ZKVideoEngine::Core;

namespace {

std::string gFolder;

const std::string kSeparator = "\n%%\n";
const int kMaxFiles = 4;

// Splits the input at each separator: the configuration first, then the files.
std::vector<std::string> sections(const std::string& input) {
    std::vector<std::string> out;
    size_t start = 0;
    while (out.size() < static_cast<size_t>(kMaxFiles)) {
        size_t next = input.find(kSeparator, start);
        if (next == std::string::npos) break;
        out.push_back(input.substr(start, next - start));
        start = next + kSeparator.size();
    }
    out.push_back(input.substr(start));
    return out;
}

// Writes file k of this input, or removes the one an earlier input left.
void placeFile(const std::string& path, const std::string* bytes) {
    if (!bytes) {
        std::error_code ignored;
        std::filesystem::remove(path, ignored);
        return;
    }
    std::ofstream(path, std::ios::binary | std::ios::trunc) << *bytes;
}

VeReplaceableAssetInfo file(const char* path, double clipStart, double clipEnd) {
    VeReplaceableAssetInfo info;
    info.path = path;
    info.clipStart = clipStart;
    info.clipEnd = clipEnd;
    return info;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    std::string pattern = (std::filesystem::temp_directory_path() / "zk-fuzz-XXXXXX").string();
    std::vector<char> buffer(pattern.begin(), pattern.end());
    buffer.push_back('\0');
    if (!mkdtemp(buffer.data())) abort();
    gFolder = std::string(buffer.data()) + "/";
    // The folder goes when the run ends, findings or not.
    atexit([] {
        std::error_code ignored;
        std::filesystem::remove_all(gFolder, ignored);
    });
    std::filesystem::create_directories(gFolder + "assets");
    std::filesystem::create_directories(gFolder + "datas");
    // Every refused input logs; the lines would only slow the run down.
    zkplatform::setLogEcho(false);
    zkplatform::setLogSink([](const zkplatform::LogEntry&) {});
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::vector<std::string> parts = sections(std::string(reinterpret_cast<const char*>(data), size));
    const std::string& json = parts[0];
    for (int k = 0; k < kMaxFiles; ++k) {
        const std::string* bytes = static_cast<size_t>(k) + 1 < parts.size() ? &parts[k + 1] : nullptr;
        placeFile(gFolder + "datas/d" + std::to_string(k) + ".json", bytes);
        placeFile(gFolder + "assets/a" + std::to_string(k) + ".png", bytes);
    }
    // Clipped, so a spread is planned without opening any file.
    const std::vector<VeReplaceableAssetInfo> files = {file("a.mp4", 0, 3), file("b.mov", 0.5, 2),
                                                       file("c.png", -1, -1)};
    {
        Config config(json, gFolder);
        {
            RenderContext context(&config, false, 0, 0);
        }
        config.getConfigUtils();
        config.duration();
        config.setReplaceableFilePaths({"/u/a.png", "", "/u/b.mp4"}, true);
        config.duration();
        // With the user's files a dynamic template's timeline is assembled too.
        config.setReplaceableConfig(R"([{"main_file":")" + gFolder + R"(assets/a0.png"},{"main_file":"/u/b.mp4",
            "attr":{"clip_start":0.5,"clip_end":2}},{"main_file":"/u/c.mov","attr":{"clip_start":1}},
            {"main_file":")" + gFolder + R"(assets/a1.png"}])", true);
        {
            RenderContext context(&config, false, 0, 0);
        }
        config.setReplaceableConfig(json, true);
        config.getConfigUtils();
        Config copy(config);
        copy.duration();
    }
    ConfigUtils reader(json, files, true);
    reader.getDuration();
    return 0;
}

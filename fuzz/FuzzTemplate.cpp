// Fuzzes the readers of a template description: the configuration, the
// template context that builds compositions, layers and sources from it
// (without a GL context), the structure reader and the replace settings.

#include "engine/config/Config.h"
#include "engine/config/ConfigUtils.h"
#include "engine/render/RenderContext.h"
#include "platform/LogCapture.h"

#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

using namespace ZKVideoEngine::Core;

namespace {

std::string gFolder;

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
    std::filesystem::create_directories(gFolder + "assets");
    std::filesystem::create_directories(gFolder + "datas");
    // Every refused input logs; the lines would only slow the run down.
    zkplatform::setLogEcho(false);
    zkplatform::setLogSink([](const zkplatform::LogEntry&) {});
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string json(reinterpret_cast<const char*>(data), size);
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
        config.setReplaceableConfig(json, true);
        config.getConfigUtils();
        Config copy(config);
        copy.duration();
    }
    ConfigUtils reader(json, files, true);
    reader.getDuration();
    return 0;
}

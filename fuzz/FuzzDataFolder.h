#pragma once
// The scratch template of the fuzz targets over per-frame data readers: a
// folder with a "datas/" sub-folder and a one-composition configuration over
// it. An input's first byte chooses a plain (even) or packed (odd) data file;
// the rest is the file's text.

#include "core/FileCodec.h"
#include "engine/config/Config.h"
#include "platform/LogCapture.h"

#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace zkfuzz {

// The folder (ending in "/") and the configuration the readers are given.
inline std::string gRoot;
inline std::unique_ptr<ZKVideoEngine::Core::Config> gConfig;

// From LLVMFuzzerInitialize: makes the folder under the temporary folder and
// silences the log (every refused input logs; the lines only slow the run).
inline void makeDataFolder(const char* prefix) {
    std::string pattern = (std::filesystem::temp_directory_path() / (std::string(prefix) + "-XXXXXX")).string();
    std::vector<char> buffer(pattern.begin(), pattern.end());
    buffer.push_back('\0');
    if (!mkdtemp(buffer.data())) abort();
    gRoot = std::string(buffer.data()) + "/";
    atexit([] {
        gConfig.reset();
        std::error_code ignored;
        std::filesystem::remove_all(gRoot, ignored);
    });
    std::filesystem::create_directories(gRoot + "template/datas");
    gConfig.reset(new ZKVideoEngine::Core::Config(R"({"type":1,"version":"2.1.0","main":"main","fps":25,
      "comps":[{"name":"main","size":[32,32],"duration":20}]})",
                                                  gRoot + "template/"));
    zkplatform::setLogEcho(false);
    zkplatform::setLogSink([](const zkplatform::LogEntry&) {});
}

// Writes the input as datas/name, plain or packed by its first byte; text is
// the input without that byte. False for an empty input or a pack that
// cannot be made.
inline bool writeDataFile(const uint8_t* data, size_t size, const char* name, std::string& text) {
    if (size == 0) return false;
    const bool packed = data[0] & 1;
    text.assign(reinterpret_cast<const char*>(data) + 1, size - 1);
    const std::string file = gRoot + "template/datas/" + name;
    if (!packed) {
        std::ofstream(file, std::ios::binary | std::ios::trunc) << text;
        return true;
    }
    std::ofstream(gRoot + "plain", std::ios::binary | std::ios::trunc) << text;
    FileCodec codec(FileCodecScrambled);
    return codec.createPack(gRoot, "plain", file);
}

} // namespace zkfuzz

namespace zkfuzz {

// The template target's input form, for the targets that load a whole
// template folder: config.json's text, then up to kMaxFolderFiles more
// files, each section opened by the line "%%".
constexpr int kMaxFolderFiles = 4;

inline std::vector<std::string> folderSections(const std::string& input) {
    static const std::string kSeparator = "\n%%\n";
    std::vector<std::string> out;
    size_t start = 0;
    while (out.size() < static_cast<size_t>(kMaxFolderFiles)) {
        size_t next = input.find(kSeparator, start);
        if (next == std::string::npos) break;
        out.push_back(input.substr(start, next - start));
        start = next + kSeparator.size();
    }
    out.push_back(input.substr(start));
    return out;
}

// Writes the input's folder under gRoot + "template/": config.json, and
// section k both as datas/dK.json and assets/aK.png (a file an earlier input
// left and this one lacks is removed).
inline void writeTemplateFolder(const std::vector<std::string>& parts) {
    const std::string folder = gRoot + "template/";
    std::filesystem::create_directories(folder + "assets");
    std::filesystem::create_directories(folder + "datas");
    std::ofstream(folder + "config.json", std::ios::binary | std::ios::trunc) << parts[0];
    for (int k = 0; k < kMaxFolderFiles; ++k) {
        const size_t at = static_cast<size_t>(k) + 1;
        for (const std::string& path : {folder + "datas/d" + std::to_string(k) + ".json",
                                        folder + "assets/a" + std::to_string(k) + ".png"}) {
            if (at < parts.size()) {
                std::ofstream(path, std::ios::binary | std::ios::trunc) << parts[at];
            } else {
                std::error_code ignored;
                std::filesystem::remove(path, ignored);
            }
        }
    }
}

} // namespace zkfuzz

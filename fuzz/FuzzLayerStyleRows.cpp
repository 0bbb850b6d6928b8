// Fuzzes the reader of layer-style rows: each of the three row widths the
// styles read, inline and from a template data file, plain or packed.
//
// The first byte of the input picks the data file's form (even: plain, odd:
// packed); the rest is the file's text, also tried as the inline "data".

#include "core/FileCodec.h"
#include "core/Json.h"
#include "effects/stylized/LayerStyleRows.h"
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

using namespace ZKVideoEngine::Core;

namespace {

std::string gRoot;
std::unique_ptr<Config> gConfig;

const int64_t kFrames[] = {-1, 0, 1, 7, 1000000};

void readAll(const rapidjson::Value& record) {
    for (size_t width : {5u, 7u, 8u}) {
        LayerStyleRows rows("fuzz", std::vector<float>(width, 1.0f));
        rows.load(record, gConfig.get());
        for (int64_t frame : kFrames) {
            if (const float* row = rows.row(frame)) {
                volatile float sum = 0;
                for (size_t k = 0; k < rows.width(); ++k) sum = sum + row[k];
                volatile int mode = LayerStyleRows::blendMode(row);
                (void)mode;
            }
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    std::string pattern = (std::filesystem::temp_directory_path() / "zk-fuzz-styles-XXXXXX").string();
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
    gConfig.reset(new Config(R"({"type":1,"version":"2.1.0","main":"main","fps":25,
      "comps":[{"name":"main","size":[32,32],"duration":20}]})",
                             gRoot + "template/"));
    zkplatform::setLogEcho(false);
    zkplatform::setLogSink([](const zkplatform::LogEntry&) {});
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    const bool packed = data[0] & 1;
    const std::string text(reinterpret_cast<const char*>(data) + 1, size - 1);
    const std::string file = gRoot + "template/datas/style.json";
    if (packed) {
        std::ofstream(gRoot + "plain", std::ios::binary | std::ios::trunc) << text;
        FileCodec codec(FileCodecScrambled);
        if (!codec.createPack(gRoot, "plain", file)) return 0;
    } else {
        std::ofstream(file, std::ios::binary | std::ios::trunc) << text;
    }
    rapidjson::Document record;
    if (Json::parse(R"({"name":"frameFX/enabled","data":"style.json"})", record)) readAll(record);
    rapidjson::Document inlineData;
    if (Json::parse(text, inlineData)) {
        rapidjson::Document wrapped;
        wrapped.SetObject();
        wrapped.AddMember("data", rapidjson::Value(inlineData, wrapped.GetAllocator()), wrapped.GetAllocator());
        readAll(wrapped);
    }
    return 0;
}

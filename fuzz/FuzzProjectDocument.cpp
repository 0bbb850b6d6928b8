// Fuzzes the project reader: a whole project text loaded into an edit, the
// edit saved, and the saved text loaded and saved again, which must give the
// same text. Media paths name files of a small scene made in a scratch folder
// (a picture, a clip, a sound), so records that name them are read in full.

#include "core/Json.h"
#include "edit/ZKEditManagerInternal.h"
#include "platform/LogCapture.h"

#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

using namespace ZKEdit;

namespace {

std::string gFolder;

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    std::string pattern = (std::filesystem::temp_directory_path() / "zk-fuzz-project-XXXXXX").string();
    std::vector<char> buffer(pattern.begin(), pattern.end());
    buffer.push_back('\0');
    if (!mkdtemp(buffer.data())) abort();
    gFolder = std::string(buffer.data()) + "/";
    if (chdir(gFolder.c_str()) != 0) abort();
    // The seeds name these files relative to the scratch folder.
    const std::string ff = "ffmpeg -hide_banner -loglevel error -nostdin -y ";
    const std::string script = ff + "-f lavfi -i color=c=red:s=16x16 -frames:v 1 p.png && " + ff +
                               "-f lavfi -i testsrc=s=16x16:r=10:d=1 -pix_fmt yuv420p c.mp4 && " + ff +
                               "-f lavfi -i sine=sample_rate=8000:duration=1 s.wav";
    if (std::system(script.c_str()) != 0) abort();
    zkplatform::setLogEcho(false);
    zkplatform::setLogSink([](const zkplatform::LogEntry&) {});
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    std::string saved;
    {
        ZKEditManagerInternal edit(ZKVEOptions(32, 24, 30), text, false, 0, 0);
        saved = edit.projectJson();
        edit.resetEditSize(16, 12, true);
    }
    rapidjson::Document doc;
    if (!ZKVideoEngine::Core::Json::parse(saved, doc)) abort();
    // What the edit wrote reads back to the same edit.
    ZKEditManagerInternal again(ZKVEOptions(32, 24, 30), saved, false, 0, 0);
    const std::string resaved = again.projectJson();
    if (resaved != saved) {
        fprintf(stderr, "saved:   %s\nresaved: %s\n", saved.c_str(), resaved.c_str());
        abort();
    }
    return 0;
}

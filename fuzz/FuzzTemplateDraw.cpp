// Fuzzes a template folder drawn on llvmpipe: the folder is loaded as a host
// loads it, with a few user files for a dynamic template's slots, and its
// first frames are drawn on an off-screen context, so that values which only
// matter when drawn (sizes, blurs, masks, mattes, nested compositions,
// effects) are reached.
//
// The input has the template target's form (FuzzDataFolder.h): config.json,
// then sections written as datas/dK.json and assets/aK.png.

#include "FuzzDataFolder.h"

#include "engine/gl/GLContext.h"
#include "engine/render/RenderContext.h"

using namespace ZKVideoEngine::Core;

namespace {

GLContext* gGL = nullptr;

// The first frames and one late one: enough to reach what a frame draws,
// few enough to stay well inside the fuzz step's time per input.
const int64_t kFrames[] = {0, 1, 2, 30};

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    zkfuzz::makeDataFolder("zk-fuzz-draw");
    gGL = GLContextGet(64, 64, nullptr);
    if (!gGL) abort();
    // Kept to the end of the process: torn down at exit, Mesa leaves a few
    // allocations whose one-frame stacks no suppression can name.
    GLContextMakeCurrent(gGL);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    zkfuzz::writeTemplateFolder(zkfuzz::folderSections(std::string(reinterpret_cast<const char*>(data), size)));
    const std::string folder = zkfuzz::gRoot + "template/";
    Config config(folder);
    if (!config.isValid()) return 0;
    // Pictures of the folder itself stand in for the user's files.
    config.setReplaceableFilePaths({folder + "assets/a0.png", folder + "assets/a1.png", folder + "assets/a0.png"},
                                   false);
    RenderContext context(&config, gGL, false, 0u, -1);
    if (!context.isValid()) return 0;
    for (int64_t frame : kFrames) {
        context.setCurrentCompTime(TimeUnit(frame, 30.0));
        context.draw(GLTexture());
    }
    return 0;
}

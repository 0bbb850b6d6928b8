// The edit manager's in-library export: the frame orientation and size the
// read-back needs around one run of the export writer.

#include "edit/ZKEditManagerInternal.h"

#include "edit/VeEditRender.h"
#include "edit/ZKEditWriter.h"
#include "engine/render/FullScreenRenderPass.h"

namespace ZKEdit {

using namespace ZKVideoEngine::Core;

void ZKEditManagerInternal::setExportVideoCallback(std::function<bool(float, ZKVEExportVideoState)> callback) {
    mExportCallback = std::move(callback);
}

bool ZKEditManagerInternal::exportVideo(const std::string& path, float bitRateControl) {
    FullScreenRenderPass* flip = mRenderer ? mRenderer->flipVerticalPass() : nullptr;
    // Frames are read back bottom row first: the final pass draws them the
    // other way up meanwhile, and at the edit's full size whatever the preview's.
    const bool scaled = flip != nullptr && flip->useCustomOutputDestination();
    if (flip != nullptr) flip->setFlipVertically(!flip->flipsVertically());
    if (scaled) {
        flip->setWidth(0);
        flip->setHeight(0);
    }
    ZKEditWriter writer(this, path);
    writer.setBitRateControl(bitRateControl);
    writer.setCallback(mExportCallback);
    const bool written = writer.saveVideo();
    if (flip != nullptr) flip->setFlipVertically(!flip->flipsVertically());
    if (scaled) applyPreviewScale();
    return written;
}

} // namespace ZKEdit

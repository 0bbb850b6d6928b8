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
    // The writer takes rows top first; GL reads them back bottom first. A
    // final pass drawn into the host's output anyway draws the frames the
    // other way up meanwhile, and at the edit's full size whatever the
    // preview's. Where no pass is drawn, adding one would cost a whole-frame
    // draw: the writer turns the rows instead.
    const bool hostOutput = flip != nullptr && flip->useCustomOutputDestination();
    const bool flipping = flip != nullptr && flip->flipsVertically();
    if (hostOutput) {
        flip->setFlipVertically(true);
        flip->setWidth(0);
        flip->setHeight(0);
    }
    ZKEditWriter writer(this, path);
    writer.setTurnRows(!hostOutput && !flipping);
    writer.setBitRateControl(bitRateControl);
    writer.setCallback(mExportCallback);
    const bool written = writer.saveVideo();
    if (hostOutput) {
        flip->setFlipVertically(flipping);
        applyPreviewScale();
    }
    return written;
}

} // namespace ZKEdit

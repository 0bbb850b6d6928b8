/*
 * Sends drawing and source time collection to the composite, and drawLayers to the base class.
 */
#include "edit/CompositeComp.h"

#include "edit/ZKCompositeImpl.h"

namespace ZKEdit {

using namespace ZKVideoEngine::Core;

CompositeComp::CompositeComp(RenderComp* renderer, ZKCompositeImpl* composite, int width, int height,
                             unsigned long durationInFrames, const std::string& name)
    : RenderComp(renderer, width, height, durationInFrames, name), mComposite(composite) {}

void CompositeComp::draw(GLTexture, const TimeUnit&) {
    // Without a composite nothing is drawn.
    if (mComposite) mComposite->draw();
}

void CompositeComp::generateSourceTime(const TimeUnit& time, std::map<std::string, std::vector<double>>& sourceTimes) {
    if (mComposite) mComposite->generateSourceTime(time, sourceTimes);
}

// The qualified name bypasses the override above; a plain draw would go to the composite instead
// of this composition's layers.
void CompositeComp::drawLayers() { RenderComp::draw(GLTexture(0), currentLocalTime()); }

} // namespace ZKEdit

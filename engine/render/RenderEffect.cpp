/*
 * Gives an effect its own drawing destination for a frame and remembers the size granted for it.
 * The wanted size comes from the parent layer's shared size record, or from the effect itself when
 * standalone, and is then converted to preview pixels and bounded by the renderer's grown areas.
 */
#include "engine/render/RenderEffect.h"

#include "engine/gl/GLRenderDestination.h"
#include "engine/render/RenderLayer.h"
#include "engine/render/RenderManager.h"

namespace ZKVideoEngine {
namespace Core {

// A null layer leaves mManager null, and sizes then pass through unconverted and unbounded.
RenderEffect::RenderEffect(RenderLayer* layer)
    : RenderPass(layer, true, 0, 0), mManager(layer ? layer->manager() : nullptr), mStandalone(false) {}

RenderEffect::RenderEffect(RenderManager* renderer, bool useNewDestination)
    : RenderPass(renderer, useNewDestination, 0, 0), mManager(renderer), mStandalone(true) {}

RenderEffect::RenderEffect(const RenderEffect& other)
    : RenderPass(other), mManager(other.mManager), mStandalone(other.mStandalone) {}

RenderEffect::~RenderEffect() = default;

void RenderEffect::prepareForFrame(const TimeUnit&) {
    Vec2i size;
    if (mStandalone || !parent()) {
        size = Vec2i(width(false), height(false));
    } else {
        size = parent()->layerSizeExtendData().size;
    }
    Vec2i scaled = mManager ? mManager->getSettings()->convertByResolutionRatio(size) : size;
    if (mManager) scaled = mManager->grownAreas().fit(scaled, ownSize(scaled), matchName().c_str(), mLoggedClamp);
    mGranted = scaled;
    // An unchanged size keeps the existing destination instead of allocating one each frame.
    if (mDestination && mDestination->width() == scaled.x && mDestination->height() == scaled.y) return;
    delete mDestination;
    // Nulled before the size check, so that returning on an empty size leaves no pointer to the
    // deleted destination.
    mDestination = nullptr;
    if (scaled.x <= 0 || scaled.y <= 0) return;
    mDestination = new GLRenderDestination(scaled.x, scaled.y, -1, true, -1);
}

// Without a layer the whole wanted size counts as the effect's own, so none of it is treated as
// grown.
Vec2i RenderEffect::ownSize(const Vec2i& wanted) const {
    if (mStandalone || !parent()) return wanted;
    const Vec2i base = parent()->layerSizeExtendData().baseSize;
    return mManager ? mManager->getSettings()->convertByResolutionRatio(base) : base;
}

Vec2i RenderEffect::fitTemporary(const Vec2i& wanted, int copies) {
    if (!mManager) return wanted;
    return mManager->grownAreas().fit(wanted, ownSize(wanted), matchName().c_str(), mLoggedClamp, copies);
}

bool RenderEffect::willExtendLayerSize(LayerSizeExtendData&, long) {
    return false;
}

long RenderEffect::parameterFrame(const TimeUnit& time) const {
    return static_cast<long>(time.frame(false));
}

bool RenderEffect::isValid() {
    return true;
}

void RenderEffect::generateSourceTime(const TimeUnit&, std::map<std::string, std::vector<double>>&) {}

bool RenderEffect::clearsOwnDestination() const {
    // A program that failed last frame fails again until rebuilt: cleared first.
    return !writesEveryPixel() || programFailed() || (mManager && mManager->wholeFrameDrawing());
}

} // namespace Core
} // namespace ZKVideoEngine

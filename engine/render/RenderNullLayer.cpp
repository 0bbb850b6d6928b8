/*
 * Overrides both drawing entry points with empty bodies, so a draw call on this layer touches no
 * GL state and leaves the bound destination's pixels alone.
 */
#include "engine/render/RenderNullLayer.h"

namespace ZKVideoEngine {
namespace Core {

RenderNullLayer::RenderNullLayer(RenderComp* comp) : RenderLayer(comp, kTypeNull, false) {}

RenderNullLayer::RenderNullLayer(const RenderNullLayer& other) : RenderLayer(other) {
    setLayerType(kTypeNull, true);
}

RenderNullLayer::~RenderNullLayer() = default;

void RenderNullLayer::drawSelf(GLTexture, const TimeUnit&) {}

void RenderNullLayer::draw(GLTexture, const TimeUnit&) {}

} // namespace Core
} // namespace ZKVideoEngine

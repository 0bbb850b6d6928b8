#pragma once
// The picture a parameterised effect shows of another layer of its
// composition, named by layer id: the layer's source without its effects,
// prepared for the time. The renderer's transparent picture stands in when
// no visible layer has the id or the effect stands alone; an effect that
// names its own adjustment layer shows the picture arriving at it.

#include "core/TimeUnit.h"
#include "core/Vec2i.h"
#include "engine/gl/GLTexture.h"

#include <string>

namespace ZKVideoEngine {
namespace Core {

class GeneralEffectBase;
class RenderLayer;

class LayerPicture {
public:
    struct Result {
        GLTexture texture;
        // The named layer, or null.
        RenderLayer* layer = nullptr;
    };
    static Result find(GeneralEffectBase& effect, const std::string& layerId, GLTexture input, const TimeUnit& time);
};

} // namespace Core
} // namespace ZKVideoEngine

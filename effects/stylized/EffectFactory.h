#pragma once
// The create and clone functions of one effect class, as the effect registry
// takes them: create builds the class for a layer; clone copy-constructs it
// and hands the copy to the new layer.

#include "engine/render/RenderEffect.h"
#include "engine/render/RenderLayer.h"

namespace ZKVideoEngine {
namespace Core {

template <class Effect>
struct EffectFactory {
    static RenderEffect* creatObjFunc(RenderLayer* layer) { return new Effect(layer); }
    static RenderEffect* cloneObjFunc(RenderEffect* source, RenderLayer* layer) {
        Effect* copy = new Effect(*static_cast<Effect*>(source));
        copy->setParent(layer);
        return copy;
    }
};

} // namespace Core
} // namespace ZKVideoEngine

#pragma once
// The create and clone functions of one layer-style class, as the
// layer-style registry takes them: create builds the style for a layer;
// clone copy-constructs it and hands the copy to the new layer.

#include "engine/render/RenderAVLayer.h"
#include "engine/render/RenderLayerStyle.h"

namespace ZKVideoEngine {
namespace Core {

template <class Style>
struct LayerStyleFactory {
    static RenderLayerStyle* creatObjFunc(RenderAVLayer* layer) { return new Style(layer); }
    static RenderLayerStyle* cloneObjFunc(RenderLayerStyle* source, RenderAVLayer* layer) {
        Style* copy = new Style(*static_cast<Style*>(source));
        copy->setParent(layer);
        return copy;
    }
};

} // namespace Core
} // namespace ZKVideoEngine

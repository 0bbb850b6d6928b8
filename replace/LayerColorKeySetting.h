#pragma once

#include "core/Color.h"

namespace ZKVideoEngine {
namespace Core {

class ChromaKeyEffect;
class RenderAVLayer;

// The chroma key of one camera layer. The setting owns its effect while the
// effect is detached from the layer; attached, the layer's chain holds it,
// and whoever ends the setting takes it out first.
class LayerColorKeySetting {
public:
    LayerColorKeySetting() = default;
    ~LayerColorKeySetting();
    LayerColorKeySetting(const LayerColorKeySetting&) = delete;
    LayerColorKeySetting& operator=(const LayerColorKeySetting&) = delete;

    // Creates "VE_Chroma_Key" for the layer and puts it first in its chain,
    // so the key runs before every other effect. No effect when the
    // registry has none (logged there).
    void setup(RenderAVLayer* layer);
    // Puts the effect back first in the layer's chain (nothing when it is there).
    void attach();
    // Takes the effect out of the chain and keeps it for attach.
    void detach();
    // Pushes the four values to the effect.
    void apply(const Color& keyColor, float similarity, float smoothness, float spillReduce);

    ChromaKeyEffect* effect() const { return mEffect; }
    RenderAVLayer* layer() const { return mLayer; }

    Color keyColor = Color(0, 1, 0, 1);
    float similarity = 70;
    float smoothness = 50;
    float spillReduce = 50;

private:
    ChromaKeyEffect* mEffect = nullptr;
    RenderAVLayer* mLayer = nullptr;
};

} // namespace Core
} // namespace ZKVideoEngine

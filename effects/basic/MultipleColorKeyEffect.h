#pragma once
// "VE_MULTIPLE_COLOR_KEY": the chroma key for up to three colours at once,
// each pixel keyed by its nearest key colour and on its own (no averaging
// with neighbours). Set by code only (the edit model); edge thin and feather
// are full-size pixels, scaled by the preview ratio when drawn.

#include "core/Color.h"
#include "core/Vec2.h"
#include "engine/render/PassProgram.h"
#include "engine/render/PassQuad.h"
#include "effects/basic/KeyEdgePasses.h"
#include "effects/basic/KeyEdgeRender.h"
#include "effects/basic/KeyFeatherRender.h"
#include "effects/basic/KeySettings.h"
#include "engine/render/RenderEffect.h"

#include <vector>

namespace ZKVideoEngine {
namespace Core {

class MultipleColorKeyEffect : public RenderEffect {
public:
    using EdgeRender = KeyEdgeRender;
    using GaussianBlurRender = KeyFeatherRender;

    explicit MultipleColorKeyEffect(RenderLayer* layer);
    MultipleColorKeyEffect(RenderManager* renderer, bool useNewDestination);
    MultipleColorKeyEffect(const MultipleColorKeyEffect& other);
    MultipleColorKeyEffect& operator=(const MultipleColorKeyEffect&) = delete;
    ~MultipleColorKeyEffect() override;

    std::string matchName() const override { return "VE_MULTIPLE_COLOR_KEY"; }
    void prepareForFrame(const TimeUnit& time) override;
    void drawSelf(GLTexture texture, const TimeUnit& time) override;
    void unprepare() override;

    // The first three colours key; the rest are ignored.
    void setKeyColor(const std::vector<Color>& colors);
    void setSimilarity(float value);
    void setSmoothness(float value);
    void setSpillReduce(float value);
    void setEdgeThin(float value);
    void setEdgeFeather(int value);

    const std::vector<Color>& keyColors() const { return mKeyColors; }
    const Vec2* keySlots() const { return mKeySlots; }
    const KeyEdgePasses& edgePasses() const { return mEdges; }

    // Marks an empty slot: farther from every colour than any similarity reaches.
    static constexpr float kEmptySlot = 9;

private:
    PassProgram mKeyProgram;
    PassQuad mQuad{PassQuad::Fan};
    KeyEdgePasses mEdges;
    Vec2 mKeySlots[3];
    std::vector<Color> mKeyColors;
    KeySettings mSettings;
    float mFrameThin = 0;
    float mFrameFeather = 0;
};

} // namespace Core
} // namespace ZKVideoEngine

#pragma once

#include "core/Color.h"
#include "engine/render/RenderPass.h"

namespace ZKVideoEngine {
namespace Core {

// Paints an opaque background colour beneath the picture the bound
// destination holds, in place: one constant-colour quad over the viewport,
// blended under the picture by the GL (the picture's colour by its alpha,
// the background's for the rest, alpha 1). No texture is read.
class BackgroundFillPass : public RenderPass {
public:
    explicit BackgroundFillPass(RenderLayer* parent);
    BackgroundFillPass(const BackgroundFillPass&) = delete;
    BackgroundFillPass& operator=(const BackgroundFillPass&) = delete;

    void setColor(const Color& color) { mColor = color; }
    void drawSelf(GLTexture texture, const TimeUnit& time) override;
    void unprepare() override;

private:
    Color mColor{0, 0, 0, 1};
    PassProgram mProgram;
    PassQuad mQuad{PassQuad::Fan};
};

} // namespace Core
} // namespace ZKVideoEngine

#pragma once

#include "core/Vec2i.h"
#include "engine/render/RenderPass.h"

#include <vector>

namespace ZKVideoEngine {
namespace Core {

// Draws a picture down to a smaller size, for a layer whose effects run at
// the size it is shown rather than its source's: halving steps while the
// picture is more than twice the size wanted (each a 2 x 2 average through
// linear filtering, so no source pixel is skipped), then one step to it.
class ShrinkPass : public RenderPass {
public:
    explicit ShrinkPass(RenderLayer* parent);
    ~ShrinkPass() override;
    ShrinkPass(const ShrinkPass&) = delete;
    ShrinkPass& operator=(const ShrinkPass&) = delete;

    // The input of size from at size to, in this pass's destinations and the
    // same way up; the input itself when it is not larger.
    GLTexture shrink(GLTexture input, Vec2i from, Vec2i to);
    void unprepare() override;

    // The sizes of the steps from "from" to "to", the last being "to".
    static std::vector<Vec2i> steps(Vec2i from, Vec2i to);

private:
    std::vector<GLRenderDestination*> mSteps;
    PassProgram mProgram;
    PassQuad mQuad{PassQuad::Fan};
};

} // namespace Core
} // namespace ZKVideoEngine

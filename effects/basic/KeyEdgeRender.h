#pragma once
// The erosion pass of the keyers: every pixel's alpha multiplied by the
// least alpha found on a circle of the edge width around it (16 samples),
// which thins the matte's edge.

#include "core/Vec2i.h"
#include "effects/basic/EffectProgram.h"

namespace ZKVideoEngine {
namespace Core {

class EffectQuad;
class GLFrameBufferManager;
class GLRenderDestination;

class KeyEdgeRender {
public:
    KeyEdgeRender();
    // Into destination (pushed and popped on manager) or, when null, into
    // the destination bound now.
    void draw(EffectQuad& quad, Vec2i viewPort, float edgeWidth, unsigned texture, GLRenderDestination* destination,
              GLFrameBufferManager* manager);

private:
    EffectProgram mProgram;
};

} // namespace Core
} // namespace ZKVideoEngine

#pragma once
// The erosion pass of the keyers: every pixel's alpha multiplied by the
// least alpha found on a circle of the edge width around it (16 samples),
// which thins the matte's edge.

#include "core/Vec2i.h"
#include "engine/render/PassProgram.h"
#include "engine/render/RenderPass.h"

namespace ZKVideoEngine {
namespace Core {

class GLFrameBufferManager;
class GLRenderDestination;

// A pass of its keyer, drawn into the destination its keyer binds.
class KeyEdgeRender : public RenderPass {
public:
    KeyEdgeRender();
    // Into destination (pushed and popped on manager) or, when null, into
    // the destination bound now.
    void draw(PassQuad& quad, Vec2i viewPort, float edgeWidth, unsigned texture, GLRenderDestination* destination,
              GLFrameBufferManager* manager);

private:
    PassProgram mProgram;
};

} // namespace Core
} // namespace ZKVideoEngine

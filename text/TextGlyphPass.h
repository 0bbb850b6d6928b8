#pragma once
// The glyph pass of the text sources: their program (its texts supplied by
// the source, rebuilt when marked stale) drawn through the pass base's
// routine with the glyph atlas on unit 0, the glyphs blended over the
// source's destination. The source supplies the uniforms and the geometry.

#include "engine/render/PassProgram.h"
#include "engine/render/RenderPass.h"

#include <functional>

namespace ZKVideoEngine {
namespace Core {

class TextGlyphPass : public RenderPass {
public:
    using Step = std::function<void(GLShader&)>;

    explicit TextGlyphPass(std::function<ShaderSource()> source);

    void markStale() { mProgram.markStale(); }
    bool stale() const { return mProgram.stale(); }
    // Blending (source alpha over, alpha added) is on only for geometry; the
    // state contract holds again afterwards.
    void drawGlyphs(uint32_t atlas, const Step& uniforms, const Step& geometry);

private:
    PassProgram mProgram;
};

} // namespace Core
} // namespace ZKVideoEngine

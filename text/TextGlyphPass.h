#pragma once
// The glyph pass of the text sources: their program (its texts supplied by
// the source, rebuilt when marked stale) drawn through the pass base's
// routine with the glyph atlas on unit 0, the glyphs blended premultiplied
// over transparent black; then the result is turned into the straight
// colours the engine composites. The source supplies the uniforms and the
// geometry.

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
    // Blending (premultiplied over) is on only for geometry; the state
    // contract holds again afterwards.
    void drawGlyphs(uint32_t atlas, const Step& uniforms, const Step& geometry);
    // The premultiplied glyphs over the whole bound destination in straight
    // colours (transparent black where nothing was drawn).
    void resolve(uint32_t premultiplied);

private:
    PassProgram mProgram;
    PassProgram mResolve;
    PassQuad mQuad{PassQuad::Fan};
};

} // namespace Core
} // namespace ZKVideoEngine

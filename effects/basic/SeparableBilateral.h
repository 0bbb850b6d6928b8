#pragma once
// The bilateral mean of a square window drawn as two passes of one row of
// taps each: across into an intermediate picture, then down it. The second
// pass weighs each row's mean by the colour distance of the original pixel
// it was centred on to the original centre, which keeps edges that the
// first pass already softened. Far cheaper than the square (2n reads a
// pixel instead of n^2) and within a small tolerance of it except on
// strong noise, where the square's per-tap weights are no product of rows.
//
// Colour weights are exp(-d^2 / (2 * 0.1^2)) of the RGB distance; the
// spatial weights are a Gaussian of the given sigma, one per offset.

#include "core/Vec2.h"
#include "core/Vec2i.h"
#include "engine/gl/GLTexture.h"
#include "engine/render/PassProgram.h"
#include "engine/render/PassQuad.h"

#include <functional>
#include <string>
#include <vector>

namespace ZKVideoEngine {
namespace Core {

class GLFrameBufferManager;
class GLRenderDestination;
class GLShader;

namespace SeparableBilateral {

// The first pass: reads "texture" at "textureCoords", "texelWidth" one
// pixel across, "spatial" the 2 * half + 1 weights; keeps the centre's alpha.
std::string acrossFragment(int half);
// GLSL of `vec3 bilateralDown(vec2 upright, vec3 centre)`: the second pass at
// the pixel `upright` (bottom row first), reading the input's copy from
// "copied" and the first pass from "across" there (both as Pictures draws
// them), "texelHeight" one pixel down, "spatial" the same weights.
std::string downFunction(int half);
// The 2 * half + 1 spatial weights, centre in the middle.
std::vector<float> spatialWeights(int half, float sigma);

// The two pictures the column down reads, drawn before it: the input copied
// upright at the size drawn, and the pass across that copy. Where the taps
// are the pictures' own pixels apart, every read lands on a texel centre and
// is sampled nearest, which gives the texel linear filtering gives there for
// a fraction of its cost on llvmpipe (the input itself, of a size not known
// here, is read linearly once, by the copy).
class Pictures {
public:
    Pictures();
    ~Pictures();
    Pictures(const Pictures&) = delete;
    Pictures& operator=(const Pictures&) = delete;

    // The effect's own pass routine (RenderPass::drawQuad).
    using DrawQuad = std::function<void(PassProgram&, const PassQuad&, const PassTextures&,
                                        const std::function<void(GLShader&)>&)>;
    // Draws both at `size`, the taps one pixel of `view` apart; false when
    // there is nowhere to draw.
    bool draw(const DrawQuad& drawQuad, GLFrameBufferManager* buffers, GLTexture input, const Vec2i& size,
              const Vec2& view, int half, const std::vector<float>& spatial);
    uint32_t copied();
    uint32_t across();
    // Around the down pass, with "copied" and "across" on these units: nearest
    // sampling where the last draw's reads sit on texel centres, and back.
    void bindSampling(unsigned copiedUnit, unsigned acrossUnit) const;
    void unbindSampling(unsigned copiedUnit, unsigned acrossUnit) const;
    // Whether the last draw's reads sit on texel centres.
    bool aligned() const { return mAligned; }
    void release();

private:
    PassProgram mCopy;
    PassProgram mAcross;
    PassQuad mQuad{PassQuad::Fan};
    GLRenderDestination* mCopied = nullptr;
    GLRenderDestination* mAcrossPicture = nullptr;
    uint32_t mNearest = 0;
    int mHalf = -1;
    bool mAligned = false;
};

} // namespace SeparableBilateral

} // namespace Core
} // namespace ZKVideoEngine

#pragma once

#include <cstdint>
#include <vector>

#include "core/Range.h"
#include "engine/render/RenderPass.h"
#include "shape/PathCache.h"

namespace ZKVideoEngine {
namespace Core {

class Brush;
class BrushShader;
class DrawableShape;

// Draws one geometry cache of a drawable shape with one brush: fills by
// stencil-then-cover under the even-odd rule (with optional anti-aliasing
// fringes and inverted, outside filling), strokes as plain triangle strips.
//
// The brush is the drawable's current fill or stroke brush, read at every
// draw, and the program follows the brush's style and the anti-alias flag.
class ShapePainter : public RenderPass {
public:
    enum Mode {
        ModeStencilFill = 0,
        ModeConvexFill = 1,
        ModeStroke = 2,
    };

    ShapePainter(Brush* brush, DrawableShape* drawable, bool isFill);
    ~ShapePainter() override;

    ShapePainter(const ShapePainter&) = delete;
    ShapePainter& operator=(const ShapePainter&) = delete;

    // Takes the cache's runs and range after a rebuild.
    void updateData(bool isFill);
    void drawSelf(GLTexture texture, const TimeUnit& time) override;
    void submitShaderData(BrushShader* program);

    int mode() const { return mMode; }
    bool skip() const { return mSkip; }
    Brush* brush() const { return mBrush; }
    BrushShader* brushProgram() const { return mBrushProgram; }
    float strokeMult() const { return mStrokeMult; }

private:
    void drawFill();
    void drawConvexFill();
    void drawStroke();
    // The steps after the stencil is marked: fringes, then the cover.
    void coverFill();
    void drawFills();
    void drawFringes();
    void drawCover();
    void drawFullDestination();
    // Picks up the drawable's current brush and rebuilds the program when
    // the brush or the anti-alias flag asks for another one.
    bool refreshBrush();
    int first(int offset) const { return mRange->start + offset; }

    DrawableShape* mDrawable;
    bool mIsFill;
    std::vector<PathCache>* mPaths;
    int mCoverOffset;
    int mCoverCount;
    Range* mRange;
    int mMode;
    bool mSkip;
    bool mAntiAlias;
    float mStrokeMult;
    Brush* mBrush;
    BrushShader* mBrushProgram;
    BrushShader* mStencilProgram;
    std::vector<float> mColors;
    std::vector<float> mFrag;
    uint32_t mQuadBuffer;
};

} // namespace Core
} // namespace ZKVideoEngine

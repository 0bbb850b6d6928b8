/*
 * Shrinks a wanted destination size until it meets the texture side limit and, if it is larger
 * than the layer's own picture, the per-area and per-frame pixel bounds too. Each bound yields a
 * scale and the smallest one wins. Grown sizes add up in mUsed, so requests made earlier in a
 * frame leave less for later ones until startFrame.
 */
#include "engine/render/GrownAreaBudget.h"

#include "core/Log.h"
#include "engine/gl/Driver.h"

#include <algorithm>
#include <cmath>

namespace ZKVideoEngine {
namespace Core {

int GrownAreaBudget::maxTextureSide() {
    if (mMaxSide < 0) {
        GLint side = 0;
        if (OpenGLSuite* gl = Driver::GL()) gl->glGetIntegerv(GL_MAX_TEXTURE_SIZE, &side);
        // A result of 0 is kept as well and makes fit skip the side check.
        mMaxSide = side > 0 ? side : 0;
    }
    return mMaxSide;
}

Vec2i GrownAreaBudget::fit(const Vec2i& wanted, const Vec2i& own, const char* what, Vec2i& logged, int copies) {
    if (wanted.x <= 0 || wanted.y <= 0) return wanted;
    copies = std::max(copies, 1);
    const double w = wanted.x, h = wanted.y;
    // Areas are compared, not sides: 200 x 40 is not grown against 100 x 100. Doubles keep the
    // products from overflowing an int.
    const bool grown = w * h > double(std::max(own.x, 0)) * double(std::max(own.y, 0));
    double scale = 1;
    const char* bound = nullptr;
    if (const int side = maxTextureSide()) {
        const double s = std::min(side / w, side / h);
        if (s < scale) scale = s, bound = "the texture limit";
    }
    if (grown) {
        // The root is taken because the scale applies to both sides: 8192 x 8192 against the
        // default bound gives 0.5, so 4096 x 4096.
        const double layer = std::sqrt(double(mLayerPixels) / (w * h));
        if (layer < scale) scale = layer, bound = "the bound of one grown area";
        const double left = double(std::max<int64_t>(mScenePixels - mUsed, 0)) / copies;
        const double scene = std::sqrt(left / (w * h));
        if (scene < scale) scale = scene, bound = "the scene's budget for grown areas";
    }
    Vec2i granted = wanted;
    if (scale < 1) {
        // At least one pixel a side, so the chain still has a picture to hand on.
        granted = Vec2i(std::max(1, static_cast<int>(std::floor(w * scale))),
                        std::max(1, static_cast<int>(std::floor(h * scale))));
        if (logged != wanted) {
            logged = wanted;
            androidLogW("Effect %s: an area of %d x %d pixels is beyond %s; drawn at %d x %d", what, wanted.x,
                        wanted.y, bound, granted.x, granted.y);
        }
    }
    // The granted size is charged, not the wanted one. By default four areas of 4096 x 4096 use up
    // the frame, and a fifth gets 1 x 1.
    if (grown) mUsed += int64_t(granted.x) * granted.y * copies;
    return granted;
}

} // namespace Core
} // namespace ZKVideoEngine

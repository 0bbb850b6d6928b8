#pragma once
// The outline of one laid-out character: the glyphs of its cluster, each at
// its place relative to the pen, in pixels with y down, and the transform
// that places the character in its cell. Glyph outlines stay in the font's
// cache (FontFace), so a path is only valid while its face lives.

#include "text/FontFace.h"

#include <vector>

namespace ZKVideoEngine {
namespace Core {

class TextPath {
public:
    // x' = a·x + b·y + tx, y' = c·x + d·y + ty, in double precision.
    struct Transform {
        double a = 1, b = 0, tx = 0;
        double c = 0, d = 1, ty = 0;

        static Transform translation(double x, double y);
        // Quarter turns: +1 turns clockwise on screen (y down), −1 the other way.
        static Transform quarterTurn(int sign);
        // this · o: o acts first.
        Transform then(const Transform& o) const;
        void apply(double x, double y, double& outX, double& outY) const;
    };

    struct Part {
        const FontFace::Glyph* glyph = nullptr;
        double x = 0; // glyph origin relative to the pen, pixels
        double y = 0;
    };

    // Pixels per font unit.
    double scale = 1;
    std::vector<Part> parts;
    Transform placement;

    bool empty() const;
    // Box of the unplaced glyphs (before placement); all zero when empty.
    void unplacedBox(double& x0, double& y0, double& x1, double& y1) const;
    // Box after placement (exact for the translations and quarter turns used).
    void placedBox(double& x0, double& y0, double& x1, double& y1) const;
};

} // namespace Core
} // namespace ZKVideoEngine

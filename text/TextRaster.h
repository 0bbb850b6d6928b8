#pragma once
// Draws character outlines into a TextImage with source-copy compositing:
// under a coverage c the pixel becomes colour · c + pixel · (1 − c), so a
// transparent colour cuts a shape out of what lies beneath. Coverage comes
// from FreeType's anti-aliasing rasteriser (non-zero winding), strokes from
// its stroker (butt caps, miter joins with limit 4).

#include "text/TextImage.h"
#include "text/TextPath.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_STROKER_H

#include <vector>

namespace ZKVideoEngine {
namespace Core {

class TextRaster {
public:
    // The library of the face whose outlines are drawn.
    explicit TextRaster(FT_Library library);
    ~TextRaster();
    TextRaster(const TextRaster&) = delete;
    TextRaster& operator=(const TextRaster&) = delete;

    // The path placed by its own placement, then by where; colour premultiplied.
    void fill(TextImage& image, const TextPath& path, const TextPath::Transform& where, uint32_t color);
    // A stroke of the given width in pixels along the placed path.
    void stroke(TextImage& image, const TextPath& path, const TextPath::Transform& where, double width,
                uint32_t color);

    // Coverage laid where the picture is known to hold no coverage of that
    // channel yet: channel 24 (alpha) writes c << 24 over transparent
    // pixels, channel 16 (red) ORs c << 16 in; the same words applyCoverage
    // and applyCoverageToRed give there, without reading them first.
    static void placeCoverage(TextImage& image, int x, int y, int width, int height, const uint8_t* coverage,
                              int channel);

    // An 8-bit coverage picture (opaque black drawn over transparent, the
    // alpha alone) with the box of the pixels it inked.
    struct Coverage {
        std::vector<uint8_t> pixels;
        int width = 0, height = 0;
        int x0 = 0, y0 = 0, x1 = -1, y1 = -1; // inked box, empty when x1 < x0
        // width x height transparent pixels; false above the picture limits.
        bool reset(int w, int h);
    };
    // The alpha channel of fill and stroke with opaque black into a
    // transparent picture of the coverage's size, byte for byte.
    void fill(Coverage& coverage, const TextPath& path, const TextPath::Transform& where);
    void stroke(Coverage& coverage, const TextPath& path, const TextPath::Transform& where, double width);
    // The stroke of the placed path as outlines, kept to be drawn at many
    // places: out is replaced.
    void strokeOutlines(const TextPath& path, const TextPath::Transform& where, double width,
                        FontFace::StrokedOutline& out);
    // The stroked outlines moved by (dx, dy) pixels, as stroke draws into
    // a coverage (a point's rounding may differ by 1/64 pixel from stroking
    // the moved path).
    void fill(Coverage& coverage, const FontFace::StrokedOutline& stroked, double dx, double dy);

    // Lays coverage (width x height bytes) at (x, y) with the colour as
    // the rasteriser does: colour · c + pixel · (1 − c), clipped to the image.
    static void applyCoverage(TextImage& image, int x, int y, int width, int height, const uint8_t* coverage,
                              uint32_t color);
    // The same with opaque black into the red channel alone: what drawing
    // into a transparent picture and moving its alpha into red would give,
    // without the second picture. Alpha, green and blue stay.
    static void applyCoverageToRed(TextImage& image, int x, int y, int width, int height, const uint8_t* coverage);

private:
    // Builds the path's outline in 26.6 pixels from part `first` on, as many
    // parts as fit one FreeType outline; returns the next part to build.
    size_t build(const TextPath& path, const TextPath::Transform& where, size_t first);
    // Calls draw with each outline build makes of the placed path.
    template <typename Draw>
    void eachOutline(const TextPath& path, const TextPath::Transform& where, Draw&& draw);
    void render(TextImage& image, FT_Outline& outline, uint32_t color);
    // FreeType's spans of the outline within width x height, to spans(user).
    void render(int width, int height, FT_Outline& outline, FT_SpanFunc spans, void* user);
    // Strokes the outline and calls draw with the stroked one.
    template <typename Draw>
    void strokeOutline(FT_Outline& outline, Draw&& draw);

    FT_Library mLibrary;
    FT_Stroker mStroker = nullptr;
    std::vector<FT_Vector> mPoints;
    std::vector<char> mTags;
    std::vector<short> mContours;
    std::vector<FT_Vector> mStrokePoints;
    std::vector<char> mStrokeTags;
    std::vector<short> mStrokeContours;
};

} // namespace Core
} // namespace ZKVideoEngine

// The glyph atlas of TextBuilder: every laid-out character's fill coverage
// (alpha) and stroke coverage (red) in a square grid of cells.

#include "core/Log.h"
#include "text/FontFace.h"
#include "text/TextBuilderPass.h"
#include "text/TextImage.h"
#include "text/TextRaster.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace ZKVideoEngine {
namespace Core {

namespace {

// The rightmost column rows [top, bottom) reached so far, each row's
// reach raised to at least right. Columns fit 16 bits (a picture side is
// at most 16384 pixels), eight rows to a vector.
int reachRows(int16_t* rows, int top, int bottom, int right) {
    int most = -1;
    int row = top;
#if defined(__SSE2__)
    if (bottom - top >= 8) {
        const __m128i reach = _mm_set1_epi16(int16_t(right));
        __m128i most8 = _mm_set1_epi16(-1);
        for (; row + 16 <= bottom; row += 8) {
            __m128i* at = reinterpret_cast<__m128i*>(rows + row);
            const __m128i was = _mm_loadu_si128(at);
            most8 = _mm_max_epi16(most8, was);
            _mm_storeu_si128(at, _mm_max_epi16(was, reach));
        }
        // The last 8 to 15 rows as two blocks, the second ending at bottom:
        // both are read before either is raised, so rows they share count
        // as they were, and are raised alike.
        __m128i* first = reinterpret_cast<__m128i*>(rows + row);
        __m128i* last = reinterpret_cast<__m128i*>(rows + bottom - 8);
        const __m128i wasFirst = _mm_loadu_si128(first), wasLast = _mm_loadu_si128(last);
        most8 = _mm_max_epi16(most8, _mm_max_epi16(wasFirst, wasLast));
        _mm_storeu_si128(first, _mm_max_epi16(wasFirst, reach));
        _mm_storeu_si128(last, _mm_max_epi16(wasLast, reach));
        row = bottom;
        most8 = _mm_max_epi16(most8, _mm_srli_si128(most8, 8));
        most8 = _mm_max_epi16(most8, _mm_srli_si128(most8, 4));
        most8 = _mm_max_epi16(most8, _mm_srli_si128(most8, 2));
        most = int16_t(_mm_cvtsi128_si32(most8));
    }
#endif
    for (; row < bottom; ++row) {
        const int was = rows[row];
        most = was > most ? was : most;
        rows[row] = int16_t(was > right ? was : right);
    }
    return most;
}

} // namespace

TextBuilder::ImageDataS* TextBuilder::imageData(TextImage& image) const {
    if (image.empty()) return nullptr;
    ImageDataS* data = new ImageDataS();
    data->width = image.width();
    data->height = image.height();
    data->stride = image.stride();
    data->pixels = reinterpret_cast<unsigned char*>(image.release());
    return data;
}

TextBuilder::ImageDataS* TextBuilder::cacheTextureAndLayout(std::vector<LayoutData>& layout) {
    if (!checkPass(mFontSize)) return nullptr;
    FontFace* opened = nullptr;
    FontFace* face = acquireFace(opened);
    if (face == nullptr) return nullptr;
    ImageDataS* atlas = nullptr;
    if (mAdapt && mTextType == kBoxText) {
        float size = adaptStartSize();
        float characterSpace = float(mCharacterSpace);
        float lineSpace = float(mLineSpace);
        float strokeWidth = mStrokeWidth;
        for (;;) {
            const int result =
                cacheTextureAndLayout(face, &atlas, layout, size, characterSpace, lineSpace, strokeWidth);
            // A pass that fails at one size fails at every size.
            if (result != 0) break;
            if (!shrink(size, characterSpace, lineSpace, strokeWidth)) break;
        }
    } else {
        cacheTextureAndLayout(face, &atlas, layout, mFontSize, float(mCharacterSpace), float(mLineSpace),
                              mStrokeWidth);
    }
    releaseFace(opened);
    return atlas;
}

void TextBuilder::packWithin(std::vector<LayoutData>& layout, double side, double margin, double rowPitch,
                             std::vector<double>& cellX, std::vector<double>& cellY, double& widest,
                             double& height) const {
    // Rows as wide as the limit allows, as many as its pixels allow; the
    // characters after the last cell that fits are not drawn.
    const double width = std::min(side, std::floor(std::sqrt(double(TextImage::kMaxPixels))));
    const double tallest = std::min(side, std::floor(double(TextImage::kMaxPixels) / width));
    const double pitch = std::ceil(rowPitch);
    const size_t all = layout.size();
    size_t fits = 0;
    size_t row = 0;
    double x = 0;
    widest = 0;
    for (; fits < all; ++fits) {
        const double cell = margin + layout[fits].cellWidth + 1;
        const size_t at = x > 0 && x + cell > width ? row + 1 : row;
        if (cell > width || double(at + 1) * pitch > tallest) break;
        if (at != row) x = 0;
        row = at;
        cellX[fits] = x;
        cellY[fits] = double(row) * rowPitch;
        x += cell;
        widest = std::max(widest, std::ceil(x));
    }
    height = double(row + 1) * pitch;
    androidLogW("TextBuilder: the glyph atlas holds %zu of %zu characters within %.0f pixels a side", fits, all,
                side);
    layout.resize(fits);
}

int TextBuilder::cacheTextureAndLayout(FontFace* face, ImageDataS** atlasOut, std::vector<LayoutData>& layout,
                                       float size, float characterSpace, float lineSpace, float strokeWidth) {
    if (!checkPass(size)) return -1;
    strokeWidth = passStrokeWidth(strokeWidth, size);
    if (face == nullptr) return -1;
    layout.clear();
    if (!mPass) mPass.reset(new Shaped());
    Shaped& shaped = *mPass;
    const int result = shapeAndLayout(face, size, characterSpace, lineSpace, shaped);
    if (result != 1) return result;
    if (shaped.layout.empty()) return 255;

    const size_t records = shaped.characters.size();
    const size_t n = size_t(std::ceil(std::sqrt(double(records))));
    const double margin = 2.0 * strokeWidth;
    const double rowPitch = margin + (double(shaped.metrics.ascent) + double(shaped.metrics.yMax)) + 1;
    const size_t rows = std::min(n, records / n + 1);

    // Cells row by row, n to a row, each followed by a 1-pixel gap.
    std::vector<double>& cellX = shaped.scratch.cellX;
    std::vector<double>& cellY = shaped.scratch.cellY;
    cellX.assign(shaped.layout.size(), 0.0);
    cellY.assign(shaped.layout.size(), 0.0);
    double farthest = 0;
    double x = 0;
    for (size_t k = 0, row = 0, column = 0; k < shaped.layout.size(); ++k, ++column) {
        if (column == n) {
            column = 0;
            ++row;
        }
        if (column == 0) x = 0;
        cellX[k] = x;
        cellY[k] = double(row) * rowPitch;
        x += margin + shaped.layout[k].cellWidth + 1;
        farthest = std::max(farthest, x);
    }
    // The ceiling of the farthest end is the farthest ceiling.
    double widest = std::ceil(farthest);
    double height = double(rows) * std::ceil(rowPitch);
    const double side = double(std::min(mMaxAtlasSide, TextImage::kMaxSide));
    if (widest > side || height > side || widest * height > double(TextImage::kMaxPixels)) {
        packWithin(shaped.layout, side, margin, rowPitch, cellX, cellY, widest, height);
        if (shaped.layout.empty()) return -1;
    }
    for (size_t k = 0; k < shaped.layout.size(); ++k) {
        LayoutData& d = shaped.layout[k];
        d.atlasRect = Rect(float(cellX[k]), float(cellY[k]), float(margin + d.cellWidth), float(margin + d.cellHeight));
    }

    TextImage fill;
    if (!fill.create(int64_t(widest), int64_t(height))) {
        androidLogE("TextBuilder: no atlas of %.0f x %.0f pixels", widest, height);
        return -1;
    }
    TextRaster raster(face->library());
    // The coverage of cell k's character at its cell's sub-pixel phase,
    // drawn once per character, phase and stroke width and kept by the
    // face. Cells start at fractional places (whole-pixel starts moved the
    // drawn text by up to 1.75/255 on average), so copies of a character
    // share a mask only at the same phase; a rebuild of the same text finds
    // all of its masks.
    using Place = TextCellPlace;
    const double pad = std::ceil(double(strokeWidth)) + 2;
    auto placeOf = [&](size_t k) {
        const CharacterData& c = shaped.characters[shaped.sources[k]];
        Place p;
        p.x = strokeWidth + cellX[k];
        p.y = cellY[k] + strokeWidth;
        p.wholeX = std::floor(p.x + std::min(0.0, c.x0) - pad);
        p.wholeY = std::floor(p.y + std::min(0.0, c.y0) - pad);
        p.atX = p.x - p.wholeX;
        p.atY = p.y - p.wholeY;
        // Room round the outline's box for the stroke and the rasteriser's last pixel.
        const double wide = std::ceil(p.atX + std::max(c.x1, c.cellWidth) + margin + pad);
        const double tall = std::ceil(p.atY + std::max(c.y1, c.cellHeight) + margin + pad);
        p.inPlace = !(wide <= double(TextImage::kMaxSide) && tall <= double(TextImage::kMaxSide) &&
                      std::fabs(p.wholeX) <= double(TextImage::kMaxSide) &&
                      std::fabs(p.wholeY) <= double(TextImage::kMaxSide));
        return p;
    };
    // A mask's key: the width field (-1 for the fill), then the phase, the
    // outline's scale and placement and its parts, byte for byte. Each
    // cell's key after its width field is written once for both channels.
    constexpr size_t kHead = 4 * sizeof(double) + sizeof(TextPath::Transform);
    constexpr size_t kPart = sizeof(const void*) + 2 * sizeof(double);
    TextPassScratch& scratch = shaped.scratch;
    std::vector<Place>& places = scratch.places;
    const size_t cells = shaped.layout.size();
    places.resize(cells);
    size_t keyBytes = 0;
    for (size_t k = 0; k < cells; ++k) {
        keyBytes += kHead - sizeof(double) + kPart * shaped.characters[shaped.sources[k]].outline.parts.size();
    }
    // Sized once: growing it cell by cell fills each key's room twice.
    scratch.keys.resize(keyBytes);
    size_t keyAt = 0;
    scratch.keyEnds.resize(cells);
    scratch.sameKey.resize(cells);
    scratch.cellMasks.assign(cells, TextCellMasks());
    for (size_t k = 0; k < cells; ++k) {
        const Place& p = places[k] = placeOf(k);
        const TextPath& outline = shaped.characters[shaped.sources[k]].outline;
        const size_t start = keyAt;
        keyAt += kHead - sizeof(double) + kPart * outline.parts.size();
        char* at = &scratch.keys[start];
        auto eat = [&at](const void* bytes, size_t n) {
            std::memcpy(at, bytes, n);
            at += n;
        };
        eat(&p.atX, sizeof(p.atX));
        eat(&p.atY, sizeof(p.atY));
        eat(&outline.scale, sizeof(outline.scale));
        eat(&outline.placement, sizeof(outline.placement));
        for (const TextPath::Part& part : outline.parts) {
            eat(&part.glyph, sizeof(part.glyph));
            eat(&part.x, sizeof(part.x));
            eat(&part.y, sizeof(part.y));
        }
        const uint32_t end = uint32_t(keyAt);
        scratch.keyEnds[k] = end;
        const uint32_t lastStart = k == 0 ? 0 : k - 1 < scratch.lastKeyEnds.size() ? scratch.lastKeyEnds[k - 1] : 0;
        scratch.sameKey[k] = k < scratch.lastKeyEnds.size() && scratch.lastKeyEnds[k] - lastStart == end - start &&
                             std::memcmp(scratch.lastKeys.data() + lastStart, scratch.keys.data() + start,
                                         end - start) == 0;
    }
    auto keyStart = [&](size_t k) -> size_t { return k == 0 ? 0 : scratch.keyEnds[k - 1]; };
    std::string key;
    TextRaster::Coverage drawn;
    // The kept (or just drawn) mask of cell k; null when it has no room.
    FontFace::CoverageMask made;
    FontFace::StrokedOutline strokedScratch;
    // Exact strokes (of each cell anew) are kept apart as -2 - width.
    const bool exact = mStrokeEachCell;
    const double strokeField = exact ? -2.0 - double(strokeWidth) : double(strokeWidth);
    auto maskOf = [&](size_t k, const Place& p, bool stroke) -> const FontFace::CoverageMask* {
        // Found for the same key by the pass before, and still kept.
        const uint64_t epoch = face->maskEpoch();
        TextCellMasks& found = scratch.cellMasks[k];
        if (scratch.sameKey[k] != 0) {
            const TextCellMasks& last = scratch.lastCellMasks[k];
            if (!stroke && last.fill != nullptr && last.fillEpoch == epoch) {
                found.fill = last.fill;
                found.fillEpoch = epoch;
                return last.fill;
            }
            if (stroke && last.stroke != nullptr && last.strokeEpoch == epoch &&
                scratch.lastStrokeField == strokeField) {
                found.stroke = last.stroke;
                found.strokeEpoch = epoch;
                return last.stroke;
            }
        }
        auto remember = [&](const FontFace::CoverageMask* mask) {
            (stroke ? found.stroke : found.fill) = mask;
            (stroke ? found.strokeEpoch : found.fillEpoch) = face->maskEpoch();
            return mask;
        };
        const CharacterData& c = shaped.characters[shaped.sources[k]];
        const TextPath& outline = c.outline;
        const double width = stroke ? strokeField : -1.0;
        const size_t start = keyStart(k);
        key.resize(sizeof(double) + scratch.keyEnds[k] - start);
        std::memcpy(&key[0], &width, sizeof(width));
        std::memcpy(&key[sizeof(double)], scratch.keys.data() + start, scratch.keyEnds[k] - start);
        if (const FontFace::CoverageMask* kept = face->findMask(key)) return remember(kept);
        const int wide = int(std::ceil(p.atX + std::max(c.x1, c.cellWidth) + margin + pad));
        const int tall = int(std::ceil(p.atY + std::max(c.y1, c.cellHeight) + margin + pad));
        if (!drawn.reset(wide, tall)) return nullptr;
        const auto where = TextPath::Transform::translation(p.atX, p.atY);
        if (stroke && exact) {
            raster.stroke(drawn, outline, where, strokeWidth);
        } else if (stroke) {
            // The character's stroke at this width, stroked once at the
            // origin and moved to the phase (stroking is most of a cold
            // build). Its key stands where a mask key has the phase, which
            // is never negative.
            constexpr double kNoPhase = -1.0;
            std::memcpy(&key[sizeof(double)], &kNoPhase, sizeof(kNoPhase));
            std::memcpy(&key[2 * sizeof(double)], &kNoPhase, sizeof(kNoPhase));
            const FontFace::StrokedOutline* stroked = face->findStroke(key);
            if (stroked == nullptr) {
                raster.strokeOutlines(outline, TextPath::Transform(), strokeWidth, strokedScratch);
                stroked = face->keepStroke(key, std::move(strokedScratch));
                if (stroked == nullptr) stroked = &strokedScratch;
            }
            raster.fill(drawn, *stroked, p.atX, p.atY);
            std::memcpy(&key[sizeof(double)], &p.atX, sizeof(p.atX));
            std::memcpy(&key[2 * sizeof(double)], &p.atY, sizeof(p.atY));
        } else {
            raster.fill(drawn, outline, where);
        }
        // Kept cropped to its ink.
        made = FontFace::CoverageMask();
        if (drawn.x1 >= drawn.x0) {
            made.x = drawn.x0;
            made.y = drawn.y0;
            made.width = drawn.x1 - drawn.x0 + 1;
            made.height = drawn.y1 - drawn.y0 + 1;
        } else {
            made.width = made.height = 0;
        }
        made.coverage.resize(size_t(made.width) * size_t(made.height));
        for (int j = 0; j < made.height; ++j) {
            std::memcpy(made.coverage.data() + size_t(j) * size_t(made.width),
                        drawn.pixels.data() + size_t(j + made.y) * size_t(wide) + size_t(made.x), size_t(made.width));
        }
        // A mask too large to keep is the pass's own: not remembered.
        const FontFace::CoverageMask* kept = face->keepMask(key, std::move(made));
        return kept != nullptr ? remember(kept) : &made;
    };
    auto drawInPlace = [&](TextImage& image, size_t k, const Place& p, bool stroke) {
        const TextPath& outline = shaped.characters[shaped.sources[k]].outline;
        const auto where = TextPath::Transform::translation(p.x, p.y);
        if (stroke) {
            raster.stroke(image, outline, where, strokeWidth, 0xFF000000u);
        } else {
            raster.fill(image, outline, where, 0xFF000000u);
        }
    };
    // For each atlas row, the rightmost column a mask of this channel
    // reached so far: a mask left of all of them lands on pixels no mask
    // touched (cells rarely overlap) and is written without reading them.
    std::vector<int16_t>& reached = scratch.reached;
    auto untouched = [&](int x, int y, const FontFace::CoverageMask& mask) {
        const int top = std::max(0, y), bottom = std::min(fill.height(), y + mask.height);
        const int left = std::max(0, x), right = std::min(fill.width(), x + mask.width) - 1;
        return reachRows(reached.data(), top, bottom, right) < left;
    };
    bool anyInPlace = false;
    reached.assign(size_t(fill.height()), -1);
    for (size_t k = 0; k < cells; ++k) {
        const Place& p = places[k];
        if (p.inPlace) {
            anyInPlace = true;
            reached.assign(size_t(fill.height()), fill.width());
            drawInPlace(fill, k, p, false);
        } else if (const FontFace::CoverageMask* mask = maskOf(k, p, false)) {
            const int x = int(p.wholeX) + mask->x, y = int(p.wholeY) + mask->y;
            if (untouched(x, y, *mask)) {
                TextRaster::placeCoverage(fill, x, y, mask->width, mask->height, mask->coverage.data(), 24);
            } else {
                TextRaster::applyCoverage(fill, x, y, mask->width, mask->height, mask->coverage.data(), 0xFF000000u);
            }
        }
    }
    if (strokeWidth >= 0.1f && !anyInPlace) {
        // The stroke's coverage goes straight into the red channel of the
        // fill, as the stroke picture's alpha would.
        reached.assign(size_t(fill.height()), -1);
        for (size_t k = 0; k < cells; ++k) {
            const Place& p = places[k];
            if (const FontFace::CoverageMask* mask = maskOf(k, p, true)) {
                const int x = int(p.wholeX) + mask->x, y = int(p.wholeY) + mask->y;
                if (untouched(x, y, *mask)) {
                    TextRaster::placeCoverage(fill, x, y, mask->width, mask->height, mask->coverage.data(), 16);
                } else {
                    TextRaster::applyCoverageToRed(fill, x, y, mask->width, mask->height, mask->coverage.data());
                }
            }
        }
    } else if (strokeWidth >= 0.1f) {
        // Outlines drawn in place need a picture of their own to stroke into.
        TextImage stroke;
        if (!stroke.create(fill.width(), fill.height())) {
            androidLogE("TextBuilder: no atlas of %.0f x %.0f pixels", widest, height);
            return -1;
        }
        for (size_t k = 0; k < cells; ++k) {
            const Place& p = places[k];
            if (p.inPlace) {
                drawInPlace(stroke, k, p, true);
            } else if (const FontFace::CoverageMask* mask = maskOf(k, p, true)) {
                TextRaster::applyCoverage(stroke, int(p.wholeX) + mask->x, int(p.wholeY) + mask->y, mask->width,
                                          mask->height, mask->coverage.data(), 0xFF000000u);
            }
        }
        // The stroke's alpha moves into the red channel of the fill.
        uint32_t* f = fill.pixels();
        const uint32_t* s = stroke.pixels();
        for (size_t i = 0, count = size_t(fill.width()) * size_t(fill.height()); i < count; ++i) f[i] |= s[i] >> 8;
    }
    // This pass's keys and masks are the next pass's to compare with.
    scratch.keys.swap(scratch.lastKeys);
    scratch.keyEnds.swap(scratch.lastKeyEnds);
    scratch.cellMasks.swap(scratch.lastCellMasks);
    scratch.lastStrokeField = strokeField;
    ImageDataS* atlas = imageData(fill);
    if (atlas == nullptr) return -1;
    if (atlasOut != nullptr) {
        *atlasOut = atlas;
    } else {
        freeImageData(atlas);
    }
    // The records go to the caller; its old vector's memory stays for the next pass.
    layout.swap(shaped.layout);
    return 1;
}

} // namespace Core
} // namespace ZKVideoEngine

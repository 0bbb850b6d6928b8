/*
 * Turns glyph outlines into pixels, either straight into a colour image or into an 8-bit coverage
 * that the static functions later lay into an image. Drawing runs through one chain: eachOutline
 * has build pack parts of a path into member buffers as a 26.6 outline, strokeOutline may replace
 * it by its stroke, and render gives FreeType a span callback that blends row by row. The buffers
 * are reused from call to call, so an outline handed to draw holds only until the next build, and
 * one TextRaster cannot serve two threads at once.
 */
#include "text/TextRaster.h"

#include FT_OUTLINE_H

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace ZKVideoEngine {
namespace Core {

namespace {

// FreeType outlines count points and contours in shorts.
constexpr size_t kMaxOutlinePoints = std::numeric_limits<short>::max();
// Points beyond this many pixels from the origin are not drawn: nothing of
// them could reach a picture, and 26.6 arithmetic stays far from overflow.
constexpr double kMaxCoordinate = 1 << 24;

// What copySpans finds behind FreeType's untyped user pointer. It can live on render's stack
// because FT_Outline_Render makes all its callbacks before it returns.
struct SpanTarget {
    TextImage* image;
    uint32_t color;
};

// colour · c + pixel · (1 − c) on all four channels at once, two 16-bit
// lanes at a time, rounded to nearest (x / 255 as (x + 128 + (x + 128) / 256) / 256).
inline uint32_t lerpWord(uint32_t pixel, uint32_t color, uint32_t c) {
    // The weights add up to 255, so a lane peaks at 255 · 255 + 128 = 65153 and even the rounding
    // step cannot carry into its neighbour. Example: colour 255 over 0 at c = 128 gives 32640 +
    // 128 = 32768, plus 128 is 32896, and the high byte is 128.
    const uint32_t rest = 255 - c;
    uint32_t rb = (color & 0x00FF00FFu) * c + (pixel & 0x00FF00FFu) * rest + 0x00800080u;
    rb = ((rb + ((rb >> 8) & 0x00FF00FFu)) >> 8) & 0x00FF00FFu;
    uint32_t ag = ((color >> 8) & 0x00FF00FFu) * c + ((pixel >> 8) & 0x00FF00FFu) * rest + 0x00800080u;
    // Alpha and green were shifted down for the product, and their results end up in the high byte
    // of each lane, which is already their place in the pixel; masking is enough, with no shift.
    ag = (ag + ((ag >> 8) & 0x00FF00FFu)) & 0xFF00FF00u;
    return rb | ag;
}

// FreeType's callback for one row, given as runs of equal coverage. y serves as the row index as
// it stands because build has already turned the outlines to y down.
void copySpans(int y, int count, const FT_Span* spans, void* user) {
    SpanTarget* target = static_cast<SpanTarget*>(user);
    TextImage& image = *target->image;
    if (y < 0 || y >= image.height()) return;
    uint32_t* row = image.pixels() + size_t(y) * size_t(image.width());
    const uint32_t color = target->color;
    for (int i = 0; i < count; ++i) {
        const int start = spans[i].x < 0 ? 0 : spans[i].x;
        const int end = std::min<int>(spans[i].x + spans[i].len, image.width());
        const uint32_t c = spans[i].coverage;
        // At 255 the lerp would return the colour exactly, so the pixel need not be read. A colour
        // of 0 erases it this way.
        if (c == 255) {
            for (int x = start; x < end; ++x) row[x] = color;
        } else {
            for (int x = start; x < end; ++x) row[x] = lerpWord(row[x], color, c);
        }
    }
}

// Opaque black over transparent, the alpha alone: one lane of lerpWord.
void coverageSpans(int y, int count, const FT_Span* spans, void* user) {
    TextRaster::Coverage& target = *static_cast<TextRaster::Coverage*>(user);
    if (y < 0 || y >= target.height) return;
    const int width = target.width;
    uint8_t* row = target.pixels.data() + size_t(y) * size_t(width);
    // The inked box in locals: the byte stores below may alias the target's fields.
    int x0 = width, x1 = -1;
    for (int i = 0; i < count; ++i) {
        const int start = spans[i].x < 0 ? 0 : spans[i].x;
        const int end = std::min<int>(spans[i].x + spans[i].len, width);
        const uint32_t c = spans[i].coverage;
        // Runs without ink, or clipped away entirely, are passed over before the box is updated,
        // since they must not widen it.
        if (c == 0 || start >= end) continue;
        for (int x = start; x < end; ++x) {
            // Over a transparent pixel (every pixel but where outlines of one path meet) the lerp is c.
            const uint32_t a = row[x];
            if (a == 0 || c == 255) {
                row[x] = uint8_t(c);
            } else {
                // Where outlines meet, coverage builds up: 128 over 128 is 32640 + 16256 + 128 =
                // 49024, which rounds to 192.
                const uint32_t v = 255u * c + a * (255u - c) + 0x80u;
                row[x] = uint8_t((v + (v >> 8)) >> 8);
            }
        }
        x0 = std::min(x0, start);
        x1 = std::max(x1, end - 1);
    }
    // x1 is still −1 when no run left ink, and such a row must not stretch y0 and y1.
    if (x1 < 0) return;
    target.x0 = std::min(target.x0, x0);
    target.x1 = std::max(target.x1, x1);
    target.y0 = std::min(target.y0, y);
    target.y1 = std::max(target.y1, y);
}

// lround(v · 64) without the library call: the whole part, then a step away
// from zero from a half on (exact: taking the whole part off a double is).
// Values past 2^52 (never drawn) give 0.
FT_Pos to26Dot6(double v) {
    // Examples: 1.3 becomes 83.2, whole 83 and rest 0.2, so 83; −0.0390625 becomes −2.5, whole −2
    // and rest −0.5, so −3.
    const double s = v * 64.0;
    // Written as a negated comparison so that NaN is caught too; casting it to an integer would be
    // undefined.
    if (!(std::fabs(s) < 4503599627370496.0)) return 0;
    const int64_t whole = static_cast<int64_t>(s);
    const double rest = s - static_cast<double>(whole);
    // Without branches: which way a point rounds is a coin toss.
    return static_cast<FT_Pos>(whole + int64_t(rest >= 0.5) - int64_t(rest <= -0.5));
}

} // namespace

void TextRaster::applyCoverage(TextImage& image, int x, int y, int width, int height, const uint8_t* coverage,
                               uint32_t color) {
    // The columns of the coverage that fall inside the image: at x = −3 in an image 10 wide, a
    // coverage 20 wide uses columns 3 to 12. When it lies wholly to one side, first is not below
    // last and the loops do nothing.
    const int first = std::max(0, -x), last = std::min(width, image.width() - x);
    // Over a transparent pixel the lerp of an opaque black is the coverage itself.
    const bool black = color == 0xFF000000u;
    for (int j = std::max(0, -y); j < height && y + j < image.height(); ++j) {
        // Shifted by x, so that the same index i addresses the pixel and its coverage byte.
        uint32_t* out = image.pixels() + size_t(y + j) * size_t(image.width()) + x;
        const uint8_t* in = coverage + size_t(j) * size_t(width);
        if (black) {
            // Over a row still transparent (cells rarely overlap) each pixel is its coverage.
            uint32_t any = 0;
            for (int i = first; i < last; ++i) any |= out[i];
            if (any == 0) {
                // Zero coverage can be written along with the rest here, since the pixel already
                // holds 0.
                for (int i = first; i < last; ++i) out[i] = uint32_t(in[i]) << 24;
                continue;
            }
        }
        for (int i = first; i < last; ++i) {
            const uint32_t c = in[i];
            if (c == 0) continue;
            if (c == 255) {
                out[i] = color;
            } else if (black && out[i] == 0) {
                out[i] = c << 24;
            } else {
                out[i] = lerpWord(out[i], color, c);
            }
        }
    }
}

void TextRaster::applyCoverageToRed(TextImage& image, int x, int y, int width, int height,
                                    const uint8_t* coverage) {
    const int first = std::max(0, -x), last = std::min(width, image.width() - x);
    for (int j = std::max(0, -y); j < height && y + j < image.height(); ++j) {
        uint32_t* out = image.pixels() + size_t(y + j) * size_t(image.width()) + x;
        const uint8_t* in = coverage + size_t(j) * size_t(width);
        // Over a row without red yet each pixel's red is its coverage.
        uint32_t any = 0;
        for (int i = first; i < last; ++i) any |= out[i];
        // Only the red bits decide. Alpha, green and blue may be set already, and the OR below
        // does not reach them.
        if ((any & 0x00FF0000u) == 0) {
            for (int i = first; i < last; ++i) out[i] |= uint32_t(in[i]) << 16;
            continue;
        }
        for (int i = first; i < last; ++i) {
            const uint32_t c = in[i];
            if (c == 0) continue;
            // One lane of lerpWord: 255 · c + red · (1 − c), rounded alike.
            const uint32_t red = (out[i] >> 16) & 0xFFu;
            uint32_t v = 255u * c + red * (255u - c) + 0x80u;
            v = ((v + (v >> 8)) >> 8) & 0xFFu;
            out[i] = (out[i] & 0xFF00FFFFu) | (v << 16);
        }
    }
}

namespace {

// Types in pairs with equal lane counts, as __builtin_convertvector requires: 16, 8 or 4 coverage
// bytes and the pixels they widen to. vector_size counts bytes, hence 64 for sixteen words.
// placeCoverage uses them where SSE2 is not available.
typedef uint8_t Bytes16 __attribute__((vector_size(16)));
typedef uint32_t Words16 __attribute__((vector_size(64)));
typedef uint8_t Bytes8 __attribute__((vector_size(8)));
typedef uint32_t Words8 __attribute__((vector_size(32)));
typedef uint8_t Bytes4 __attribute__((vector_size(4)));
typedef uint32_t Words4 __attribute__((vector_size(16)));

// c << shift for a vector's worth of coverage bytes; ORed into what is
// there when over is set.
template <typename Bytes, typename Words>
inline void placeBlock(uint32_t* out, const uint8_t* in, int shift, bool over) {
    // Loaded and stored through memcpy because neither pointer need be aligned to the vector's
    // size, which dereferencing a Words pointer would assume.
    Bytes b;
    std::memcpy(&b, in, sizeof(b));
    Words w = __builtin_convertvector(b, Words) << shift;
    if (over) {
        Words was;
        std::memcpy(&was, out, sizeof(was));
        w |= was;
    }
    std::memcpy(out, &w, sizeof(w));
}

} // namespace

#if defined(__SSE2__)
// Four words of c << 24 (over: c << 16 ORed into out) from four coverage
// bytes in the low lanes of b: bytes widen by interleaving with zeros,
// which puts each byte at the top of its word (24) or in its third byte (16).
template <bool over>
inline __m128i widenLow(__m128i b) {
    // Example for a byte 0x7F: with over it becomes the 16-bit lane 0x007F and then the word
    // 0x007F0000; without over it becomes 0x7F00 and then 0x7F000000.
    const __m128i z = _mm_setzero_si128();
    return over ? _mm_unpacklo_epi16(z, _mm_unpacklo_epi8(b, z)) : _mm_unpacklo_epi16(z, _mm_unpacklo_epi8(z, b));
}
// Only the over form reads the destination; the other overwrites it whatever it holds.
template <bool over>
inline void storeWords(uint32_t* out, __m128i w) {
    __m128i* at = reinterpret_cast<__m128i*>(out);
    if (over) w = _mm_or_si128(w, _mm_loadu_si128(at));
    _mm_storeu_si128(at, w);
}
// Sixteen, eight or four coverage bytes at in widened into words at out.
template <bool over>
inline __attribute__((always_inline)) void place16(uint32_t* out, const uint8_t* in) {
    // Widening takes two steps: sixteen bytes become two registers of eight 16-bit lanes, and
    // those become four registers of four words, stored in pixel order. The loads and stores are
    // the unaligned kind, since a row may begin at any pixel.
    const __m128i z = _mm_setzero_si128();
    const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in));
    const __m128i lo = over ? _mm_unpacklo_epi8(b, z) : _mm_unpacklo_epi8(z, b);
    const __m128i hi = over ? _mm_unpackhi_epi8(b, z) : _mm_unpackhi_epi8(z, b);
    storeWords<over>(out, _mm_unpacklo_epi16(z, lo));
    storeWords<over>(out + 4, _mm_unpackhi_epi16(z, lo));
    storeWords<over>(out + 8, _mm_unpacklo_epi16(z, hi));
    storeWords<over>(out + 12, _mm_unpackhi_epi16(z, hi));
}
template <bool over>
inline __attribute__((always_inline)) void place8(uint32_t* out, const uint8_t* in) {
    const __m128i z = _mm_setzero_si128();
    // Reads eight bytes and no more, so a block that ends with the coverage does not run past it.
    const __m128i b = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(in));
    const __m128i lo = over ? _mm_unpacklo_epi8(b, z) : _mm_unpacklo_epi8(z, b);
    storeWords<over>(out, _mm_unpacklo_epi16(z, lo));
    storeWords<over>(out + 4, _mm_unpackhi_epi16(z, lo));
}
template <bool over>
inline __attribute__((always_inline)) void place4(uint32_t* out, const uint8_t* in) {
    // Goes through an integer so that exactly four bytes are read.
    int32_t four;
    std::memcpy(&four, in, sizeof(four));
    storeWords<over>(out, widenLow<over>(_mm_cvtsi32_si128(four)));
}
// Pixels [i, last) of a row. Stored words: a row's last block may overlap
// the one before, its overlapped words stored again with the same value.
// ORed words go block after block and then one by one: reading words just
// stored by an overlapping block would wait for the store.
template <bool over>
inline __attribute__((always_inline)) void placeRow(uint32_t* out, const uint8_t* in, int i, int last) {
    const int n = last - i;
    if (over) {
        // Fewer than 16 pixels remain after this loop, so the 8 and 4 blocks are each needed at
        // most once: 30 pixels go as 16 + 8 + 4 and two single ones.
        for (; i + 16 <= last; i += 16) place16<over>(out + i, in + i);
        if (i + 8 <= last) {
            place8<over>(out + i, in + i);
            i += 8;
        }
        if (i + 4 <= last) {
            place4<over>(out + i, in + i);
            i += 4;
        }
        for (; i < last; ++i) out[i] |= uint32_t(in[i]) << 16;
    } else if (n >= 16) {
        for (; i + 16 <= last; i += 16) place16<over>(out + i, in + i);
        // For 20 pixels the blocks cover 0 to 15 and then 4 to 19. Having n of at least 16 keeps
        // the last block from reaching back before the first pixel.
        if (i < last) place16<over>(out + last - 16, in + last - 16);
    } else if (n >= 8) {
        // Two blocks cover every n from 8 to 15: for 11 pixels, 0 to 7 and 3 to 10. The branch for
        // 4 to 7 pixels works the same way.
        place8<over>(out + i, in + i);
        place8<over>(out + last - 8, in + last - 8);
    } else if (n >= 4) {
        place4<over>(out + i, in + i);
        place4<over>(out + last - 4, in + last - 4);
    } else {
        // A row clipped to nothing also comes here, with n zero or negative, and the loop does not
        // run.
        for (; i < last; ++i) out[i] = uint32_t(in[i]) << 24;
    }
}
#endif

// With channel 24 each pixel of the clipped rectangle is overwritten, also where the coverage is
// 0, so a rectangle laid over earlier ink would erase it. ORing into red leaves the other channels
// alone and needs only the red bits to be empty.
void TextRaster::placeCoverage(TextImage& image, int x, int y, int width, int height, const uint8_t* coverage,
                               int channel) {
    const int first = std::max(0, -x), last = std::min(width, image.width() - x);
    // Every channel value other than 24 is treated as 16.
    const bool over = channel != 24;
#if defined(__SSE2__)
    const int top = std::max(0, -y), bottom = std::min(height, image.height() - y);
    const size_t pitch = size_t(image.width());
    // Rows above the image are skipped once, before the loop; then each pointer advances by its
    // own row length, the image's for out and the coverage's for in.
    uint32_t* out = image.pixels() + (int64_t(y) + top) * int64_t(pitch) + x;
    const uint8_t* in = coverage + size_t(top) * size_t(width);
    if (over) {
        for (int j = top; j < bottom; ++j, out += pitch, in += width) placeRow<true>(out, in, first, last);
    } else {
        for (int j = top; j < bottom; ++j, out += pitch, in += width) placeRow<false>(out, in, first, last);
    }
#else
    const int shift = channel == 24 ? 24 : 16;
    for (int j = std::max(0, -y); j < height && y + j < image.height(); ++j) {
        uint32_t* out = image.pixels() + size_t(y + j) * size_t(image.width()) + x;
        const uint8_t* in = coverage + size_t(j) * size_t(width);
        int i = first;
        for (; i + 16 <= last; i += 16) placeBlock<Bytes16, Words16>(out + i, in + i, shift, over);
        if (i + 8 <= last) {
            placeBlock<Bytes8, Words8>(out + i, in + i, shift, over);
            i += 8;
        }
        if (i + 4 <= last) {
            placeBlock<Bytes4, Words4>(out + i, in + i, shift, over);
            i += 4;
        }
        for (; i < last; ++i) out[i] = (over ? out[i] : 0u) | (uint32_t(in[i]) << shift);
    }
#endif
}

TextRaster::TextRaster(FT_Library library) : mLibrary(library) {
    // Without a stroker, fills still work and the stroke functions return without drawing.
    if (FT_Stroker_New(mLibrary, &mStroker) != 0) mStroker = nullptr;
}

// The stroker was allocated from mLibrary, which must therefore still be alive here. The library
// itself is left to its owner.
TextRaster::~TextRaster() {
    if (mStroker != nullptr) FT_Stroker_Done(mStroker);
}

// Refills mPoints, mTags and mContours from empty and keeps them in step. The result is the number
// of parts once all are done, or else the index of the part that no longer fitted, which
// eachOutline passes back as first. Parts that are null, empty, too large or out of range leave
// nothing in the buffers.
size_t TextRaster::build(const TextPath& path, const TextPath::Transform& where, size_t first) {
    mPoints.clear();
    mTags.clear();
    mContours.clear();
    size_t i = first;
    for (; i < path.parts.size(); ++i) {
        const TextPath::Part& part = path.parts[i];
        if (part.glyph == nullptr || part.glyph->empty()) continue;
        const FontFace::Glyph& g = *part.glyph;
        // Such a glyph would not fit even an empty outline, so it is dropped instead of ending
        // this one.
        if (g.points.size() > kMaxOutlinePoints) continue;
        // Example: with 32000 points collected, a glyph of 1000 would pass the limit of 32767, so
        // it opens the next outline.
        if (mPoints.size() + g.points.size() > kMaxOutlinePoints) break;
        // Font units (y up) to pixels (y down) at the part's place, then placed.
        TextPath::Transform glyph;
        // The minus on d turns y over. With scale 0.05 and the part at (10, 20), the font point
        // (100, 200) lands at (15, 10).
        glyph.a = path.scale;
        glyph.d = -path.scale;
        glyph.tx = part.x;
        glyph.ty = part.y;
        // The last factor acts first: glyph to pixels, then the path's placement, then where.
        const TextPath::Transform m = where.then(path.placement).then(glyph);
        const size_t base = mPoints.size();
        bool inRange = true;
        for (const FT_Vector& p : g.points) {
            double x, y;
            m.apply(static_cast<double>(p.x), static_cast<double>(p.y), x, y);
            if (!(std::fabs(x) < kMaxCoordinate && std::fabs(y) < kMaxCoordinate)) inRange = false;
            mPoints.push_back(FT_Vector{to26Dot6(x), to26Dot6(y)});
        }
        // One point out of range drops the whole glyph. Only points have been added so far, so
        // cutting them back to base is enough; tags and contours have to follow this check to stay
        // in step.
        if (!inRange) {
            mPoints.resize(base);
            continue;
        }
        mTags.insert(mTags.end(), g.tags.begin(), g.tags.end());
        // Contour ends count within their glyph, and base moves them into the joint outline: an
        // end of 11 after 40 earlier points becomes 51. The sum fits a short because the total of
        // points was limited above.
        for (short end : g.contourEnds) mContours.push_back(static_cast<short>(end + base));
    }
    return i;
}

bool TextRaster::Coverage::reset(int w, int h) {
    // Cleared before the checks, so a refused size leaves 0 x 0 and a later fill or stroke draws
    // nothing.
    width = height = 0;
    x0 = y0 = 0;
    x1 = y1 = -1;
    if (w <= 0 || h <= 0 || w > TextImage::kMaxSide || h > TextImage::kMaxSide ||
        int64_t(w) * int64_t(h) > TextImage::kMaxPixels) {
        return false;
    }
    width = w;
    height = h;
    // The box starts inside out, with its low ends at the size and its high ends at −1, so the
    // first inked row sets all four through min and max.
    x0 = w;
    y0 = h;
    pixels.assign(size_t(w) * size_t(h), 0);
    return true;
}

void TextRaster::render(TextImage& image, FT_Outline& outline, uint32_t color) {
    if (image.empty()) return;
    SpanTarget target{&image, color};
    render(image.width(), image.height(), outline, copySpans, &target);
}

void TextRaster::render(int width, int height, FT_Outline& outline, FT_SpanFunc spans, void* user) {
    if (outline.n_points <= 0 || outline.n_contours <= 0 || width <= 0 || height <= 0) return;
    FT_Raster_Params params = {};
    params.source = &outline;
    // DIRECT has FreeType call the span function instead of writing a bitmap, and without CLIP the
    // clip box below would have no effect.
    params.flags = FT_RASTER_FLAG_AA | FT_RASTER_FLAG_DIRECT | FT_RASTER_FLAG_CLIP;
    params.gray_spans = spans;
    params.user = user;
    // The outline's own box, not the whole image: FreeType works band by
    // band over the clip box, and an atlas is many glyphs tall.
    FT_BBox box;
    FT_Outline_Get_CBox(&outline, &box);
    // Whole pixels around the 26.6 box, with one to spare on each side: x from 130 to 200 gives 2
    // − 1 = 1 up to 4 + 1 = 5. The control box also takes in off-curve points, so it may exceed
    // the ink but not cut it.
    params.clip_box.xMin = std::max<FT_Pos>(0, (box.xMin >> 6) - 1);
    params.clip_box.yMin = std::max<FT_Pos>(0, (box.yMin >> 6) - 1);
    params.clip_box.xMax = std::min<FT_Pos>(width, ((box.xMax + 63) >> 6) + 1);
    params.clip_box.yMax = std::min<FT_Pos>(height, ((box.yMax + 63) >> 6) + 1);
    if (params.clip_box.xMin >= params.clip_box.xMax || params.clip_box.yMin >= params.clip_box.yMax) return;
    FT_Outline_Render(mLibrary, &outline, &params);
}

// Parts that share one outline are filled together under a single winding rule. When a path needs
// several outlines, each is rasterised by itself and blended over the ones before.
template <typename Draw>
void TextRaster::eachOutline(const TextPath& path, const TextPath::Transform& where, Draw&& draw) {
    size_t next = 0;
    while (next < path.parts.size()) {
        const size_t after = build(path, where, next);
        if (!mPoints.empty()) {
            FT_Outline outline = {};
            outline.n_points = static_cast<short>(mPoints.size());
            outline.n_contours = static_cast<short>(mContours.size());
            outline.points = mPoints.data();
            outline.tags = mTags.data();
            outline.contours = mContours.data();
            draw(outline);
        }
        // Guarantees progress: if build returned the index it was given, that part is skipped
        // instead of being tried forever.
        next = after > next ? after : next + 1;
    }
}

void TextRaster::fill(TextImage& image, const TextPath& path, const TextPath::Transform& where, uint32_t color) {
    eachOutline(path, where, [&](FT_Outline& outline) { render(image, outline, color); });
}

// The caller sets width and joins with FT_Stroker_Set beforehand, once for all outlines of a path;
// rewinding drops the parsed contours but keeps those settings.
template <typename Draw>
void TextRaster::strokeOutline(FT_Outline& outline, Draw&& draw) {
    FT_UInt points = 0;
    FT_UInt contours = 0;
    // The 0 declares the contours closed, so each yields two borders, one on either side of the
    // line.
    if (FT_Stroker_ParseOutline(mStroker, &outline, 0) == 0 &&
        FT_Stroker_GetCounts(mStroker, &points, &contours) == 0 && points > 0 && contours > 0 &&
        points <= kMaxOutlinePoints && contours <= kMaxOutlinePoints) {
        // FT_Stroker_Export appends to arrays it does not allocate, so they are sized from the
        // counts first, and stroked starts with zero points and contours.
        mStrokePoints.resize(points);
        mStrokeTags.resize(points);
        mStrokeContours.resize(contours);
        FT_Outline stroked = {};
        stroked.points = mStrokePoints.data();
        stroked.tags = mStrokeTags.data();
        stroked.contours = mStrokeContours.data();
        FT_Stroker_Export(mStroker, &stroked);
        draw(stroked);
    }
    // Also reached when a step above failed, so that leftovers do not join the next outline.
    FT_Stroker_Rewind(mStroker);
}

void TextRaster::stroke(TextImage& image, const TextPath& path, const TextPath::Transform& where, double width,
                        uint32_t color) {
    if (mStroker == nullptr || !(width > 0)) return;
    // FreeType takes a radius, hence half the width: 3 pixels become 1.5, or 96 in 26.6. The miter
    // limit of 4 is passed in 16.16.
    FT_Stroker_Set(mStroker, to26Dot6(width / 2), FT_STROKER_LINECAP_BUTT, FT_STROKER_LINEJOIN_MITER_VARIABLE,
                   4 << 16);
    eachOutline(path, where, [&](FT_Outline& outline) {
        strokeOutline(outline, [&](FT_Outline& stroked) { render(image, stroked, color); });
    });
}

// Adds to what the coverage already holds, so a fresh picture needs reset first; the inked box
// grows along with it.
void TextRaster::fill(Coverage& coverage, const TextPath& path, const TextPath::Transform& where) {
    eachOutline(path, where, [&](FT_Outline& outline) {
        render(coverage.width, coverage.height, outline, coverageSpans, &coverage);
    });
}

void TextRaster::stroke(Coverage& coverage, const TextPath& path, const TextPath::Transform& where, double width) {
    if (mStroker == nullptr || !(width > 0)) return;
    FT_Stroker_Set(mStroker, to26Dot6(width / 2), FT_STROKER_LINECAP_BUTT, FT_STROKER_LINEJOIN_MITER_VARIABLE,
                   4 << 16);
    eachOutline(path, where, [&](FT_Outline& outline) {
        strokeOutline(outline, [&](FT_Outline& stroked) {
            render(coverage.width, coverage.height, stroked, coverageSpans, &coverage);
        });
    });
}

void TextRaster::strokeOutlines(const TextPath& path, const TextPath::Transform& where, double width,
                                FontFace::StrokedOutline& out) {
    // Emptied before the checks, so a missing stroker or a width that is not positive leaves no
    // old outlines behind.
    out = FontFace::StrokedOutline();
    if (mStroker == nullptr || !(width > 0)) return;
    FT_Stroker_Set(mStroker, to26Dot6(width / 2), FT_STROKER_LINECAP_BUTT, FT_STROKER_LINEJOIN_MITER_VARIABLE,
                   4 << 16);
    eachOutline(path, where, [&](FT_Outline& outline) {
        strokeOutline(outline, [&](FT_Outline& stroked) {
            // Copied because the next outline overwrites the stroke buffers.
            out.points.insert(out.points.end(), stroked.points, stroked.points + stroked.n_points);
            out.tags.insert(out.tags.end(), stroked.tags, stroked.tags + stroked.n_points);
            out.contours.insert(out.contours.end(), stroked.contours, stroked.contours + stroked.n_contours);
            // The ends are running totals: outline i owns the points from pointEnds[i − 1] up to
            // pointEnds[i], and likewise its contours. The contour indexes themselves still count
            // from the start of their own outline.
            out.pointEnds.push_back(uint32_t(out.points.size()));
            out.contourEnds.push_back(uint32_t(out.contours.size()));
        });
    });
}

void TextRaster::fill(Coverage& coverage, const FontFace::StrokedOutline& stroked, double x, double y) {
    // Rounded once and added to every point, so the stroke keeps its exact shape wherever it is
    // drawn.
    const FT_Pos dx = to26Dot6(x), dy = to26Dot6(y);
    uint32_t firstPoint = 0, firstContour = 0;
    for (size_t i = 0; i < stroked.pointEnds.size(); ++i) {
        // With pointEnds of 40 and 100, the second outline has 60 points, starting at index 40.
        const uint32_t points = stroked.pointEnds[i] - firstPoint;
        const uint32_t contours = stroked.contourEnds[i] - firstContour;
        // mPoints serves as scratch for the moved points; tags and contours do not depend on the
        // position and are used in place.
        mPoints.resize(points);
        const FT_Vector* from = stroked.points.data() + firstPoint;
        for (uint32_t p = 0; p < points; ++p) mPoints[p] = FT_Vector{from[p].x + dx, from[p].y + dy};
        FT_Outline outline = {};
        outline.n_points = static_cast<short>(points);
        outline.n_contours = static_cast<short>(contours);
        outline.points = mPoints.data();
        // FreeType reads the tags and contours of an outline it renders, never writes them.
        outline.tags = const_cast<char*>(stroked.tags.data() + firstPoint);
        outline.contours = const_cast<short*>(stroked.contours.data() + firstContour);
        render(coverage.width, coverage.height, outline, coverageSpans, &coverage);
        firstPoint = stroked.pointEnds[i];
        firstContour = stroked.contourEnds[i];
    }
}

} // namespace Core
} // namespace ZKVideoEngine

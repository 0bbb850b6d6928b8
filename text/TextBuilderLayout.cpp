// Shaping and line breaking of TextBuilder, and the alignment of laid-out
// lines with the animators' offsets.

#include "core/Affine.h"
#include "core/Log.h"
#include "text/FontFace.h"
#include "text/TextBuilderPass.h"

#include <fribidi.h>
#include <hb.h>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace ZKVideoEngine {
namespace Core {

namespace {

// Taken by layoutPoint as the extent when the canvas size is zero, so that its wrap and overflow
// tests stay out of reach for ordinary text.
constexpr double kUnlimited = 2147483647.0;

// Length of the valid UTF-8 sequence at text[i], 0 when it is not one
// (overlong forms, surrogates and values past U+10FFFF are not).
size_t utf8Length(const unsigned char* text, size_t size, size_t i, uint32_t& codepoint) {
    // The lead byte gives the length and the first bits, and each continuation byte adds six more:
    // E2 82 AC starts as 0x02, becomes 0x82 and ends as 0x20AC. The codepoint output may hold a
    // partial value when 0 is returned.
    const unsigned char c = text[i];
    if (c < 0x80) {
        codepoint = c;
        return 1;
    }
    size_t n = 0;
    // Smallest codepoint that needs this many bytes. C0 80 decodes to 0, below the 0x80 of the
    // two-byte form, and is refused as overlong.
    uint32_t min = 0;
    if ((c & 0xE0) == 0xC0) {
        n = 2; min = 0x80; codepoint = c & 0x1F;
    } else if ((c & 0xF0) == 0xE0) {
        n = 3; min = 0x800; codepoint = c & 0x0F;
    } else if ((c & 0xF8) == 0xF0) {
        n = 4; min = 0x10000; codepoint = c & 0x07;
    } else {
        // A continuation byte in lead position (0x80 to 0xBF) and the bytes from 0xF8 up end here.
        return 0;
    }
    // Has to come before the loop, which reads up to text[i + n - 1]; a sequence cut off by the
    // end of the text is refused.
    if (i + n > size) return 0;
    for (size_t k = 1; k < n; ++k) {
        if ((text[i + k] & 0xC0) != 0x80) return 0;
        codepoint = (codepoint << 6) | (text[i + k] & 0x3F);
    }
    if (codepoint < min || codepoint > 0x10FFFF || (codepoint >= 0xD800 && codepoint <= 0xDFFF)) return 0;
    return n;
}

// Spaces, digits and most punctuation are Common and combining marks are Inherited. Taken as
// scripts of their own they would cut a word's run into pieces that are shaped apart.
bool neutralScript(hb_script_t script) {
    return script == HB_SCRIPT_COMMON || script == HB_SCRIPT_INHERITED || script == HB_SCRIPT_UNKNOWN;
}

using Run = TextLayoutRun;

// The runs of one line [start, end) in visual order, from left to right:
// the Unicode bidirectional algorithm (FriBidi) gives every character its
// embedding level, the paragraph's direction coming from its first strong
// character; a run is one level and one script, neutral characters taking
// the script of their neighbour at the same level (marks stay on their
// base); runs are then reordered as the algorithm's rule L2 says, and each
// is shaped in its level's direction. So digits stay in their order inside
// right-to-left text, and the space between a Latin and an Arabic word stays
// between them.
void bidiRuns(const unsigned char* text, size_t size, size_t start, size_t end, TextPassScratch& s) {
    std::vector<Run>& runs = s.runs;
    runs.clear();
    // An empty line leaves s.runs empty, so the caller shapes nothing for it. Everything below can
    // count on at least one character.
    if (start >= end) return;
    std::vector<FriBidiChar>& chars = s.chars;
    std::vector<size_t>& offsets = s.offsets;
    chars.clear();
    offsets.clear();
    // The range must be valid UTF-8 and start on a character boundary: a length of 0 would leave i
    // where it is and the loop would not end. shapeAndLayout checks the whole text before
    // shapeText is called.
    for (size_t i = start; i < end;) {
        uint32_t cp = 0;
        const size_t n = utf8Length(text, size, i, cp);
        chars.push_back(cp);
        offsets.push_back(i);
        i += n;
    }
    // One entry more than there are characters, so that offsets[k + 1] is the end of character k
    // for the last one too.
    offsets.push_back(end);
    const FriBidiStrIndex count = FriBidiStrIndex(chars.size());
    std::vector<FriBidiCharType>& types = s.types;
    std::vector<FriBidiBracketType>& brackets = s.brackets;
    std::vector<FriBidiLevel>& levels = s.levels;
    types.assign(chars.size(), FriBidiCharType(0));
    brackets.assign(chars.size(), FriBidiBracketType(0));
    levels.assign(chars.size(), FriBidiLevel(0));
    fribidi_get_bidi_types(chars.data(), count, types.data());
    fribidi_get_bracket_types(chars.data(), count, types.data(), brackets.data());
    // ON leaves the direction open; the call below writes the resolved one back into base, which
    // the level of trailing white space is then taken from.
    FriBidiParType base = FRIBIDI_PAR_ON;
    // A result of 0 means failure. The line is then treated as plain left-to-right text, with the
    // levels and the base reset together so that they agree.
    if (fribidi_get_par_embedding_levels_ex(types.data(), brackets.data(), count, &base, levels.data()) == 0) {
        std::fill(levels.begin(), levels.end(), FriBidiLevel(0));
        base = FRIBIDI_PAR_LTR;
    }
    // Rule L1: white space at the end of the line takes the paragraph's level.
    const FriBidiLevel baseLevel = FRIBIDI_DIR_TO_LEVEL(base);
    for (size_t k = chars.size(); k-- > 0;) {
        if (!FRIBIDI_IS_EXPLICIT_OR_BN_OR_WS(types[k]) && !FRIBIDI_IS_SEPARATOR(types[k])) break;
        levels[k] = baseLevel;
    }

    hb_unicode_funcs_t* unicode = hb_unicode_funcs_get_default();
    std::vector<hb_script_t>& scripts = s.scripts;
    scripts.assign(chars.size(), HB_SCRIPT_INVALID);
    for (size_t k = 0; k < chars.size(); ++k) {
        scripts[k] = hb_unicode_script(unicode, chars[k]);
        // Reads the neighbour's script after it has been resolved itself, so one letter's script
        // carries over a whole series of spaces and digits at its level.
        if (neutralScript(scripts[k]) && k > 0 && levels[k - 1] == levels[k]) scripts[k] = scripts[k - 1];
    }
    // Second pass, backwards, for neutrals that had no script before them at their level, such as
    // an opening quote at the start of a line. With a single character the loop does not run. A
    // stretch of nothing but neutrals, like "123", keeps its neutral script.
    for (size_t k = chars.size() - 1; k-- > 0;) {
        if (neutralScript(scripts[k]) && levels[k + 1] == levels[k]) scripts[k] = scripts[k + 1];
    }
    // Runs are collected in text order here, as byte ranges; a change of level or script starts a
    // new one. Odd levels are right-to-left.
    for (size_t k = 0; k < chars.size(); ++k) {
        if (!runs.empty() && runs.back().level == levels[k] && runs.back().script == scripts[k]) {
            runs.back().end = offsets[k + 1];
            continue;
        }
        const hb_direction_t direction = (levels[k] & 1) != 0 ? HB_DIRECTION_RTL : HB_DIRECTION_LTR;
        runs.push_back(Run{offsets[k], offsets[k + 1], scripts[k], direction, levels[k]});
    }

    // Rule L2: from the highest level down to the lowest odd one, every
    // sequence of runs at that level or above is reversed.
    FriBidiLevel highest = 0;
    FriBidiLevel lowest = runs.front().level;
    for (const Run& r : runs) {
        highest = std::max(highest, r.level);
        lowest = std::min(lowest, r.level);
    }
    const FriBidiLevel lowestOdd = (lowest & 1) != 0 ? lowest : FriBidiLevel(lowest + 1);
    // Levels 0 1 2 1 for runs A B C D: at level 2 only C is turned, which changes nothing; at
    // level 1 the stretch B C D becomes D C B, giving A D C B. When all levels are 0, lowestOdd is
    // 1 and the loop is skipped.
    for (int level = highest; level >= int(lowestOdd); --level) {
        for (size_t i = 0; i < runs.size();) {
            if (int(runs[i].level) < level) {
                ++i;
                continue;
            }
            size_t j = i;
            while (j < runs.size() && int(runs[j].level) >= level) ++j;
            std::reverse(runs.begin() + std::ptrdiff_t(i), runs.begin() + std::ptrdiff_t(j));
            i = j;
        }
    }
}

// Shapes the text line by line into s.glyphs and s.clusters: each line's
// runs in visual order, each run's clusters as HarfBuzz gives them, up to
// maxCount characters (line ends are not counted).
void shapeText(FontFace* face, const char* text, size_t length, unsigned maxCount, TextPassScratch& s) {
    const unsigned char* bytes = reinterpret_cast<const unsigned char*>(text);
    std::vector<FontFace::ShapedGlyph>& glyphs = s.glyphs;
    std::vector<TextShapedCluster>& clusters = s.clusters;
    std::vector<uint32_t>& starts = s.starts;
    glyphs.clear();
    clusters.clear();
    unsigned counted = 0;
    bool full = false;
    size_t lineStart = 0;
    // The test is <= because a text that ends in a line end still has an empty last line; that
    // pass finds no runs and leaves at the newline check below.
    while (lineStart <= length && !full) {
        // "\n", "\r" and "\r\n" each end a line.
        const size_t lineEnd = std::min(std::strcspn(text + lineStart, "\r\n") + lineStart, length);
        const char* newline = lineEnd < length ? text + lineEnd : nullptr;
        // Reading newline[1] is within bounds even at the last byte, since the text is
        // null-terminated. "\r\n" gives one break of two bytes, not two breaks.
        const size_t endBytes = newline != nullptr && newline[0] == '\r' && newline[1] == '\n' ? 2 : 1;
        bidiRuns(bytes, length, lineStart, lineEnd, s);
        for (const Run& run : s.runs) {
            if (full) break;
            // The glyph array grows over all runs, so this run's glyphs are those from first on,
            // and firstGlyph is an index into the whole array.
            const size_t first = glyphs.size();
            face->shape(text, length, run.start, run.end - run.start, run.script, run.direction, glyphs);
            // Cluster starts in text order give each cluster its byte count.
            starts.clear();
            for (size_t g = first; g < glyphs.size(); ++g) starts.push_back(glyphs[g].cluster);
            // In a right-to-left run the cluster values fall from glyph to glyph, so the next
            // glyph does not tell where a cluster's bytes end. Clusters 4, 2, 0 in a run of bytes
            // 0 to 6 are sorted to 0, 2, 4: cluster 2 ends at 4, and cluster 4, having no
            // successor, ends at run.end, 6.
            std::sort(starts.begin(), starts.end());
            starts.erase(std::unique(starts.begin(), starts.end()), starts.end());
            for (size_t g = first; g < glyphs.size();) {
                // Tested before a cluster is added, so full is set by the first one too many. With
                // maxCount 2 and "ab\ncd", the break after b is still recorded and c stops the
                // work.
                if (counted >= maxCount) {
                    full = true;
                    break;
                }
                ++counted;
                const uint32_t cluster = glyphs[g].cluster;
                const auto next = std::upper_bound(starts.begin(), starts.end(), cluster);
                // Written in place: a record built aside and copied in stalls on its own stores.
                clusters.emplace_back();
                TextShapedCluster& c = clusters.back();
                c.offset = cluster;
                c.byteCount = uint32_t((next != starts.end() ? *next : run.end) - cluster);
                c.firstGlyph = uint32_t(g);
                c.lineBreak = false;
                uint32_t count = 0;
                // Neighbouring glyphs with the same cluster value belong to one record; this also
                // moves g on to the next cluster.
                for (; g < glyphs.size() && glyphs[g].cluster == cluster; ++g) ++count;
                c.glyphCount = count;
            }
        }
        if (newline == nullptr || full) break;
        // A break has no glyphs and is not counted, but it keeps its place among the clusters,
        // which is how the layout functions learn of it.
        clusters.push_back(TextShapedCluster{uint32_t(lineEnd), uint32_t(endBytes), uint32_t(glyphs.size()), 0, true});
        lineStart = lineEnd + endBytes;
    }
}

} // namespace

// Goes from text to placed cells: fill the metrics, shape or reuse the shaping, build one
// CharacterData per cluster, lay them out, then copy the cell data into the layout entries.
// Returns 1 on success, 0 when the text overflows and mAdapt is set, and 255 for invalid UTF-8, no
// characters or a zero box size.
int TextBuilder::shapeAndLayout(FontFace* face, float size, float characterSpace, float lineSpace, Shaped& shaped) {
    const FontFace::DesignMetrics& dm = face->designMetrics();
    // Pixels per design unit. With 1000 units per em and size 50 it is 0.05, so an ascent of 900
    // becomes 45.
    const double scale = double(size) / dm.unitsPerEm;
    FontMetrics& m = shaped.metrics;
    m.size = size;
    m.ascent = float(dm.ascent * scale);
    m.vAscent = float(dm.vAscent * scale);
    m.descent = float(dm.descent * scale);
    m.vDescent = float(dm.vDescent * scale);
    m.lineGap = float(dm.lineGap * scale);
    m.xHeight = float(dm.xHeight * scale);
    m.capHeight = float(dm.capHeight * scale);
    m.xMin = float(dm.xMin * scale);
    // The design box is y up; the metrics' box is y down like the cells.
    m.yMin = float(-dm.yMax * scale);
    m.xMax = float(dm.xMax * scale);
    m.yMax = float(-dm.yMin * scale);
    m.underlinePosition = float(dm.underlinePosition * scale);
    m.underlineThickness = float(dm.underlineThickness * scale);
    m.strikethroughPosition = float(dm.strikethroughPosition * scale);
    m.strikethroughThickness = float(dm.strikethroughThickness * scale);
    // Stored before the text is looked at, so it is up to date even when the call goes on to
    // return 255.
    mLastMetrics = m;

    // The standard distance follows the size, 60 for size 50; otherwise lineSpace is taken as
    // pixels, whatever the size.
    const double baselineDistance = mStandardLineSpace ? 1.2 * size : double(lineSpace);
    // Step from one upright character to the next in vertical text. Without usable vertical
    // metrics it falls back to the horizontal ones. vDescent is subtracted and descent added, so
    // the two are expected with opposite signs.
    double columnAdvance = double(m.vAscent) - double(m.vDescent);
    if (columnAdvance < 1) columnAdvance = double(m.ascent) + double(m.descent);
    // characterSpace is in thousandths of the size: 100 at size 50 adds 5 pixels.
    const double spacePixels = double(characterSpace) / 1000.0 * size;
    const bool vertical = mDirection == kVertical;

    const char* text = mContent.c_str();
    const unsigned char* bytes = reinterpret_cast<const unsigned char*>(text);
    const size_t length = std::strlen(text);
    TextPassScratch& scratch = shaped.scratch;
    TextShapingKey& key = scratch.shapedKey;
    const hb_language_t language = FontFace::shapingLanguage();
    // A pass over what the last one shaped (only the size, spacing, box or
    // stroke changed) lays the kept shaping out afresh.
    const bool kept = key.valid && key.face == face->serial() && key.language == language &&
                      key.maxCount == mMaxCount && key.text == mContent;
    if (!kept) {
        // Cleared first, so that leaving early on bad text cannot let a later pass take the old
        // glyphs for this text. It is set again only once the shaping and all key fields are in
        // place.
        key.valid = false;
        for (size_t i = 0; i < length;) {
            uint32_t cp = 0;
            const size_t n = utf8Length(bytes, length, i, cp);
            if (n == 0) {
                androidLogE("TextBuilder: text is not valid UTF-8 (%zu bytes)", length);
                return 255;
            }
            i += n;
        }
        shapeText(face, text, length, mMaxCount, scratch);
        key.text = mContent;
        key.face = face->serial();
        key.language = language;
        key.maxCount = mMaxCount;
        key.valid = true;
    }

    // The parts vectors of the pass before keep their memory for this one.
    for (CharacterData& c : shaped.characters) {
        c.outline.parts.clear();
        scratch.parts.push_back(std::move(c.outline.parts));
    }
    shaped.characters.clear();
    // Glyph positions are kept in design units and scaled below, which is why the size is not part
    // of the shaping key.
    const FontFace::ShapedGlyph* glyphs = scratch.glyphs.data();
    for (const TextShapedCluster& k : scratch.clusters) {
        CharacterData c;
        // The text runs on past this character, so byteCount is needed to know where it ends.
        c.text = text + k.offset;
        c.byteCount = k.byteCount;
        c.characterSpace = spacePixels;
        c.lineBreak = k.lineBreak;
        if (!k.lineBreak) {
            if (!scratch.parts.empty()) {
                c.outline.parts = std::move(scratch.parts.back());
                scratch.parts.pop_back();
            }
            // True for any character outside ASCII, accented Latin letters included. In vertical
            // text this flag decides between standing upright and lying along the column.
            c.multiByte = bytes[k.offset] >= 0x80;
            c.outline.scale = scale;
            // Summed in whole design units and scaled at each use, so rounding does not build up.
            // After a base with advance 600, a mark with xOffset -300 lands at (600 - 300) * 0.05
            // = 15.
            int32_t pen = 0;
            const FontFace::ShapedGlyph* last = glyphs + k.firstGlyph + k.glyphCount;
            for (const FontFace::ShapedGlyph* g = glyphs + k.firstGlyph; g != last; ++g) {
                // Written in place: a part built aside and copied in stalls on its own stores.
                c.outline.parts.emplace_back();
                TextPath::Part& part = c.outline.parts.back();
                // The part keeps the address of the face's glyph, so the outline depends on the
                // face keeping that glyph in place.
                part.glyph = &face->glyph(g->glyphId);
                part.x = (pen + g->xOffset) * scale;
                part.y = -g->yOffset * scale;
                pen += g->xAdvance;
            }
            const double advance = pen * scale;
            double bx0, by0, bx1, by1;
            c.outline.unplacedBox(bx0, by0, bx1, by1);
            if (vertical && c.multiByte) {
                // Upright in the column: turned a quarter back, the picture turns it again.
                c.cellWidth = double(m.ascent) + double(m.yMax);
                // At least the advance, but larger when the ink ends beyond it or is wider.
                c.cellHeight = std::max({advance, bx1, bx1 - bx0});
                c.outline.placement = TextPath::Transform::translation(m.ascent, c.cellHeight)
                                          .then(TextPath::Transform::quarterTurn(-1));
            } else {
                c.outline.placement = TextPath::Transform();
                // Moves ink that starts left of the origin back to the cell's edge: bx0 of -3
                // gives tx 3. The baseline goes down by the ascent, or further when the ink rises
                // above it: ascent 45 with by0 -50 gives ty 50.
                c.outline.placement.tx = std::max(-bx0, 0.0);
                c.outline.placement.ty = std::max(double(m.ascent), -by0);
            }
            c.outline.placedBox(c.x0, c.y0, c.x1, c.y1);
            if (!(vertical && c.multiByte)) {
                // Needs the placed box from just above. Ink that overhangs the advance widens the
                // cell: an advance of 30 with ink up to 34 gives 34.
                c.cellWidth = std::max(c.x1, advance);
                c.cellHeight = double(m.ascent) + double(m.yMax);
            }
        }
        // One push for both kinds: a second push site is not inlined.
        shaped.characters.push_back(std::move(c));
    }

    // Reached for an empty text and for a limit that admits no character. A text of line breaks
    // alone passes, and gives an empty layout.
    if (shaped.characters.empty()) {
        androidLogE("TextBuilder(gpu): No available character");
        return 255;
    }

    shaped.layout.clear();
    // Runs parallel to layout: sources[k] is the index of entry k in characters. The two differ
    // because breaks get no entry; "a\nb" has three characters, and sources is 0, 2.
    shaped.sources.clear();
    shaped.layout.reserve(shaped.characters.size());
    shaped.sources.reserve(shaped.characters.size());
    shaped.overflow = false;
    int result = 1;
    if (mTextType == kBoxText) {
        layoutBox(shaped, size, baselineDistance, columnAdvance, result);
    } else {
        layoutPoint(shaped, baselineDistance, columnAdvance);
    }
    if (result != 1) return result;
    for (size_t k = 0; k < shaped.layout.size(); ++k) {
        LayoutData& d = shaped.layout[k];
        const CharacterData& c = shaped.characters[shaped.sources[k]];
        d.glyphBox = Rect(float(c.x0), float(c.y0), float(c.x1 - c.x0), float(c.y1 - c.y0));
        d.cellWidth = c.cellWidth;
        d.cellHeight = c.cellHeight;
        d.ascent = m.ascent;
        d.descent = m.descent;
        d.lineGap = m.lineGap;
        d.capHeight = m.capHeight;
        d.text = c.text;
        d.characterSpace = c.characterSpace;
        d.byteCount = c.byteCount;
        d.multiByteCharacter = c.multiByte;
    }
    // The entries placed before the overflow stay in the layout in either case; without mAdapt the
    // shortened text counts as success.
    if (shaped.overflow && mAdapt) return 0;
    return 1;
}

// Fills the box character by character; lines wrap between any two characters, not at words. It
// writes result only on failure, so the caller has to set it to 1 beforehand.
void TextBuilder::layoutBox(Shaped& shaped, float size, double baselineDistance, double columnAdvance,
                            int& result) const {
    const bool vertical = mDirection == kVertical;
    if (mBoxWidth == 0 || mBoxHeight == 0) {
        androidLogE("TextBuilder(gpu): Box size is zero");
        result = 255;
        return;
    }
    // Vertical text is laid out as rows in a turned frame, so the box height limits the length of
    // a line and the width limits how many lines fit.
    const double along = vertical ? mBoxHeight : mBoxWidth;
    const double across = vertical ? mBoxWidth : mBoxHeight;
    double ox = mBoxX;
    double oy = mBoxY;
    if (vertical) {
        Affine turn;
        turn.setRotate(-90);
        // In that frame the layout starts from the corner at mBoxX + mBoxWidth, mBoxY instead of
        // mBoxX, mBoxY.
        const Vec2 origin = turn.getTransform(Vec2(float(mBoxX) + float(mBoxWidth), float(mBoxY)));
        ox = origin.x;
        oy = origin.y;
    }
    shaped.originX = ox;
    shaped.originY = oy;
    const FontMetrics& m = shaped.metrics;
    double x = ox;
    // The first baseline depends on the size, not on the font's ascent, so a cell may begin above
    // the box: size 50 puts it at 35, and an ascent of 45 gives a top of -10.
    double baseline = oy + 0.7 * size;
    unsigned line = 0;
    bool atLineStart = true;
    for (size_t i = 0; i < shaped.characters.size(); ++i) {
        const CharacterData& c = shaped.characters[i];
        const bool upright = vertical && c.multiByte;
        const double width = upright ? double(m.ascent) : c.cellWidth;
        // Checks the first line and lines begun by a break, as a break moves the baseline without
        // a test. One break at the very end of a fitting text therefore causes no overflow.
        // Wrapped lines are tested below, before the move.
        if (atLineStart && baseline > oy + across) {
            shaped.overflow = true;
            return;
        }
        if (c.lineBreak) {
            baseline += baselineDistance;
            x = ox;
            atLineStart = true;
            ++line;
            continue;
        }
        // With a width of 100 and cells of 60, the second character would reach 120 and goes to
        // the next line. The spacing after a character does not count in its own test, only in the
        // position of the one that follows.
        if (x + width > ox + along) {
            if (baseline + baselineDistance > oy + across) {
                shaped.overflow = true;
                return;
            }
            ++line;
            x = ox;
            baseline += baselineDistance;
        }
        LayoutData d;
        const double top = upright ? baseline - 0.8 * size : baseline - double(m.ascent);
        d.layoutRect = Rect(float(x), float(top), float(c.cellWidth), float(c.cellHeight));
        // The limit keeps the number from starting again at 0; layoutWithAnim takes neighbouring
        // entries with equal numbers as one line.
        d.line = static_cast<uint16_t>(std::min(line, 0xFFFFu));
        shaped.layout.push_back(d);
        shaped.sources.push_back(i);
        x += (upright ? columnAdvance : c.cellWidth) + c.characterSpace;
        atLineStart = false;
    }
}

// Point text has no box: the first baseline lies at 0 and the canvas sets the limits. Alignment is
// left to layoutWithAnim, so each line starts at x 0 here.
void TextBuilder::layoutPoint(Shaped& shaped, double baselineDistance, double columnAdvance) const {
    const bool vertical = mDirection == kVertical;
    const double along = mCanvasWidth != 0 ? double(vertical ? mCanvasHeight : mCanvasWidth) : kUnlimited;
    const double across = mCanvasHeight != 0 ? double(vertical ? mCanvasWidth : mCanvasHeight) : kUnlimited;
    const FontMetrics& m = shaped.metrics;
    double x = 0;
    double lineOffset = 0;
    unsigned line = 0;
    for (size_t i = 0; i < shaped.characters.size(); ++i) {
        const CharacterData& c = shaped.characters[i];
        const bool upright = vertical && c.multiByte;
        double top = -double(m.ascent);
        if (vertical) {
            if (!c.multiByte) {
                // Vertical text is centred on the column's line instead of standing on a baseline:
                // ascent 45 and descent 10 give -27.5.
                top = -(double(m.ascent) + double(m.descent)) / 2;
            } else {
                const double h =
                    m.vAscent > 0.1f ? double(m.vAscent) - double(m.vDescent) : c.cellHeight;
                top = -h / 2;
            }
        }
        if (c.lineBreak || x + c.cellWidth > along) {
            // Tests the line about to be started. With distance 60, ascent 45 and a limit of 150,
            // the second line needs 105 and fits, while the third needs 165 and overflows. Unlike
            // in layoutBox, a break at the end of the text is tested as well.
            if (lineOffset + baselineDistance + double(m.ascent) > across) {
                shaped.overflow = true;
                return;
            }
            x = 0;
            lineOffset += baselineDistance;
            ++line;
            // A break is used up by the move; a character that wrapped goes on to be placed at the
            // start of the new line.
            if (c.lineBreak) continue;
        }
        LayoutData d;
        d.layoutRect = Rect(float(x), float(top + lineOffset), float(c.cellWidth), float(c.cellHeight));
        d.line = static_cast<uint16_t>(std::min(line, 0xFFFFu));
        shaped.layout.push_back(d);
        shaped.sources.push_back(i);
        x += (upright ? columnAdvance : c.cellWidth) + c.characterSpace;
    }
}

// Reads layoutRect and writes placedRect, so the same layout can be placed again with other
// animation values. Each line is handled in two steps: place and measure its characters, then
// shift them all for the alignment.
bool TextBuilder::layoutWithAnim(std::vector<LayoutData>& layout, const std::vector<AnimationData>& animation) const {
    if (layout.empty()) {
        androidLogE("layout_datas empty");
        return false;
    }
    const bool vertical = mDirection == kVertical;
    const AnimationData still;
    // Indexed by layout entry, so breaks are not counted. Entries beyond the animation data get
    // the default values; still must outlive the lambda's uses, as a reference to it is returned.
    auto anim = [&](size_t k) -> const AnimationData& { return k < animation.size() ? animation[k] : still; };
    Vec2 offset;
    size_t first = 0;
    bool firstLine = true;
    while (first < layout.size()) {
        size_t end = first;
        while (end < layout.size() && layout[end].line == layout[first].line) ++end;
        // The first line stays put. Each later line adds the mean of its characters' spacing less
        // the base value, and the offset carries on to the lines after it: spacings 10 and 20 with
        // base 5 move this line and all below by 10.
        if (!firstLine) {
            Vec2 mean;
            for (size_t k = first; k < end; ++k) {
                const Vec2& ls = anim(k).lineSpacing;
                mean.x += vertical ? ls.y : ls.x;
                mean.y += vertical ? ls.x : ls.y;
            }
            const float count = float(end - first);
            offset.x += mean.x / count - layout[first].lineSpacingBase.x;
            offset.y += mean.y / count - layout[first].lineSpacingBase.y;
        }
        float pen = offset.x;
        float left = 0;
        float right = 0;
        for (size_t k = first; k < end; ++k) {
            LayoutData& d = layout[k];
            // tracking.x is room before the character and tracking.y room after it, both along the
            // line. With a difference of (2, 3) on three characters they move by 0, 5 and 10,
            // since the first one's leading room is dropped to hold the line's start.
            Vec2 delta(anim(k).tracking.x - d.trackingBase.x, anim(k).tracking.y - d.trackingBase.y);
            if (k == first) delta.x = 0;
            d.placedRect = d.layoutRect;
            d.placedRect.setPoint(Vec2(pen + d.layoutRect.getLeft() + delta.x, offset.y + d.layoutRect.getTop()));
            pen += delta.x + delta.y;
            // Taken over all characters, as negative tracking can put a later one left of an
            // earlier one.
            left = k == first ? d.placedRect.getLeft() : std::min(left, d.placedRect.getLeft());
            right = k == first ? d.placedRect.getRight() : std::max(right, d.placedRect.getRight());
        }
        const LayoutData& last = layout[end - 1];
        if (vertical && last.multiByte()) {
            // An upright cell can be longer than ascent plus descent, and the excess would push
            // the alignment off: a cell of 60 against 55 takes 5 from the line's right end.
            right -= std::max(0.f, float(last.cellWidth) - (last.ascent + last.descent));
        }
        const float width = right - left;
        float shift = 0;
        const float along = float(vertical ? mBoxHeight : mBoxWidth);
        if (mAlignment == kAlignCenter) {
            // A line of 120 in a box of 200 moves by 40 when centred and by 80 at the end. Point
            // text has no box to fill, so it moves back by 60 or 120, which brings the line's
            // middle or end to the point.
            shift = mTextType == kBoxText ? (along - width) / 2 : -width / 2;
        } else if (mAlignment == kAlignEnd) {
            shift = mTextType == kBoxText ? along - width : -width;
        }
        for (size_t k = first; k < end; ++k) {
            Rect& r = layout[k].placedRect;
            r.setLeft(r.getLeft() + shift);
        }
        first = end;
        firstLine = false;
    }
    return true;
}

} // namespace Core
} // namespace ZKVideoEngine

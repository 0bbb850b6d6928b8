#pragma once
// What one layout pass of TextBuilder works on: a record per character read
// (line breaks included) and the layout records made from them. Shared by
// the builder's layout, atlas and picture sources only.

#include "text/FontFace.h"
#include "text/TextBuilder.h"
#include "text/TextPath.h"

#include <fribidi.h>
#include <hb.h>

#include <cstdint>
#include <string>
#include <vector>

namespace ZKVideoEngine {
namespace Core {

// Working memory of a layout pass, kept between passes: emptied, never freed.
struct TextLayoutRun {
    size_t start;
    size_t end;
    hb_script_t script;
    hb_direction_t direction;
    FriBidiLevel level;
};
// Where the atlas pass draws one cell's character.
struct TextCellPlace {
    double x, y;           // where the cell draws the outline
    double wholeX, wholeY; // whole pixels taken off it
    double atX, atY;       // what the mask is drawn at (exact in doubles)
    bool inPlace;          // past any picture's side: drawn straight into the atlas
};
// The masks a cell's character was found or drawn as, each with the face's
// mask epoch it is valid in.
struct TextCellMasks {
    const FontFace::CoverageMask* fill = nullptr;
    const FontFace::CoverageMask* stroke = nullptr;
    uint64_t fillEpoch = 0;
    uint64_t strokeEpoch = 0;
};
// One character of the shaping a pass keeps: a cluster of glyphs
// [firstGlyph, firstGlyph + glyphCount) of the pass's shaped glyphs, or a
// line end (no glyphs).
struct TextShapedCluster {
    uint32_t offset;    // its first byte in the text
    uint32_t byteCount; // of the whole cluster, or of the line end
    uint32_t firstGlyph;
    uint32_t glyphCount;
    bool lineBreak;
};
// Everything the kept shaping came from that can change between passes.
// Not in it, as shaping does not read them: the size (the face shapes in
// font units), letter and line spacing, the box, the stroke and vertical
// text (runs are shaped horizontally either way); the bidi paragraph
// direction comes from the text itself (FriBidi's automatic direction).
struct TextShapingKey {
    bool valid = false;
    std::string text;
    uint64_t face = 0; // FontFace::serial()
    hb_language_t language = nullptr;
    unsigned maxCount = 0; // shaping stops at the character after the last one counted
};
struct TextPassScratch {
    std::vector<FriBidiChar> chars;
    std::vector<size_t> offsets;
    std::vector<FriBidiCharType> types;
    std::vector<FriBidiBracketType> brackets;
    std::vector<FriBidiLevel> levels;
    std::vector<hb_script_t> scripts;
    std::vector<TextLayoutRun> runs;
    // The shaping of the last pass, kept while its key matches: the glyphs
    // of all its runs one after another, and its characters in text order
    // of lines, visual order within a line.
    TextShapingKey shapedKey;
    std::vector<FontFace::ShapedGlyph> glyphs;
    std::vector<TextShapedCluster> clusters;
    std::vector<uint32_t> starts;
    // The outline parts of the characters of the pass before.
    std::vector<std::vector<TextPath::Part>> parts;
    std::vector<double> cellX;
    std::vector<double> cellY;
    std::vector<int16_t> reached; // per atlas row, while masks are laid
    std::vector<TextCellPlace> places;
    // Each cell's mask key without its width field, one after another
    // (ending at keyEnds[k]), and the masks found for it: a rebuild whose
    // cell has the same key as the pass before takes them without the
    // face's index. The pass before's are kept beside this pass's.
    std::string keys, lastKeys;
    std::vector<uint32_t> keyEnds, lastKeyEnds;
    std::vector<TextCellMasks> cellMasks, lastCellMasks;
    std::vector<uint8_t> sameKey; // cell k's key is the pass before's
    double lastStrokeField = 0;   // the width field of lastCellMasks' strokes
};

struct TextBuilder::CharacterData {
    // Box of the placed outline inside the cell.
    double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    double cellWidth = 0;
    double cellHeight = 0;
    TextPath outline; // placed in the cell
    const char* text = nullptr;
    double characterSpace = 0; // pixels
    uint32_t byteCount = 0;
    bool lineBreak = false; // a line end: "\n", "\r" or "\r\n"
    bool multiByte = false; // its first character takes more than one byte
};

struct TextBuilder::Shaped {
    FontMetrics metrics;
    std::vector<CharacterData> characters;
    std::vector<LayoutData> layout;
    std::vector<size_t> sources; // layout[k] comes from characters[sources[k]]
    // Line origin of box text (in the turned frame for vertical text).
    double originX = 0;
    double originY = 0;
    bool overflow = false; // the text did not fit

    TextPassScratch scratch;
};

} // namespace Core
} // namespace ZKVideoEngine

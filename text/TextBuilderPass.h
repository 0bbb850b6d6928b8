#pragma once
// What one layout pass of TextBuilder works on: a record per character read
// (line breaks included) and the layout records made from them. Shared by
// the builder's layout, atlas and picture sources only.

#include "text/TextBuilder.h"
#include "text/TextPath.h"

#include <vector>

namespace ZKVideoEngine {
namespace Core {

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
};

} // namespace Core
} // namespace ZKVideoEngine

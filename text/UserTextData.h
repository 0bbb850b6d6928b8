#pragma once
// The user's overrides of a template text, each with its changed bit. A plain
// copyable value: a text source keeps one, its text provider applies it.
// The setters and queries of each override come with text layout.

#include "core/Color.h"

#include <string>

namespace ZKVideoEngine {
namespace Core {

class UserTextData {
public:
    UserTextData() = default;
    UserTextData(const UserTextData& other) = default;
    UserTextData& operator=(const UserTextData& other) = default;

    // Clears every override and every changed bit.
    void reset() {
        content.clear();
        fontFile.clear();
        fillColor.setNil();
        strokeColor.setNil();
        fontSize = 0;
        strokeWidth = 0;
        strokeOverFill = false;
        adapt = -1;
        changed = 0;
    }

    std::string content;
    std::string fontFile;
    Color fillColor{0, 0, 0, 0};
    Color strokeColor{0, 0, 0, 0};
    int fontSize = 0;
    float strokeWidth = 0;
    bool strokeOverFill = false;
    int adapt = -1;
    // Bits: 1 content, 2 font file, 4 fill, 8 stroke, 0x10 size, 0x20 stroke
    // width, 0x40 stroke style, 0x80 adapt.
    int changed = 0;
};

} // namespace Core
} // namespace ZKVideoEngine

#pragma once
// The user's overrides of a template text, each with its changed bit. A plain
// copyable value: a text source keeps one, its text provider applies it.

#include "core/Color.h"
#include "core/StringUtil.h"

#include <cmath>

#include <string>

namespace ZKVideoEngine {
namespace Core {

class UserTextData {
public:
    UserTextData() = default;
    UserTextData(const UserTextData& other) = default;
    UserTextData& operator=(const UserTextData& other) = default;

    enum Bit : int {
        kContent = 1,
        kFontFile = 2,
        kFillColor = 4,
        kStrokeColor = 8,
        kFontSize = 0x10,
        kStrokeWidth = 0x20,
        kStrokeStyle = 0x40,
        kAdapt = 0x80,
    };

    // Each setter stores its override and sets its bit; line ends become "\n".
    void setContent(const std::string& text) { content = StringUtil::formatNewLine(text); changed |= kContent; }
    void setFontFile(const std::string& path) { fontFile = path; changed |= kFontFile; }
    void setFillColor(const Color& c) { fillColor = c; changed |= kFillColor; }
    void setStrokeColor(const Color& c) { strokeColor = c; changed |= kStrokeColor; }
    void setFontSize(int size) { fontSize = size; changed |= kFontSize; }
    void setStrokeWidth(float width) { strokeWidth = width; changed |= kStrokeWidth; }
    void setStrokeOverFill(bool over) { strokeOverFill = over; changed |= kStrokeStyle; }
    void setAdapt(int value) { adapt = value; changed |= kAdapt; }

    bool contentChanged() const { return (changed & kContent) != 0; }
    bool fontFileChanged() const { return (changed & kFontFile) != 0; }
    bool fillColorChanged() const { return (changed & kFillColor) != 0; }
    bool strokeColorChanged() const { return (changed & kStrokeColor) != 0; }
    bool fontSizeChanged() const { return (changed & kFontSize) != 0; }
    bool strokeWidthChanged() const { return (changed & kStrokeWidth) != 0; }
    bool strokeStyleChanged() const { return (changed & kStrokeStyle) != 0; }
    bool adaptChanged() const { return (changed & kAdapt) != 0; }

    bool operator==(const UserTextData& o) const {
        return changed == o.changed && content == o.content && fontSize == o.fontSize && fontFile == o.fontFile &&
               fillColor == o.fillColor && strokeColor == o.strokeColor && strokeOverFill == o.strokeOverFill &&
               std::fabs(strokeWidth - o.strokeWidth) <= 1e-6f && adapt == o.adapt;
    }
    bool operator!=(const UserTextData& o) const { return !(*this == o); }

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

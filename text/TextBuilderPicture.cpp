// Text pictures of TextBuilder: the whole text drawn in its colours, lines
// aligned, cropped to the text; to memory, to PNG or JPEG files, and from a
// "ui" text description.

#include "core/FileManager.h"
#include "core/Json.h"
#include "core/Log.h"
#include "core/RenderSettings.h"
#include "core/StringUtil.h"
#include "media/ImageLoader.h"
#include "text/FontFace.h"
#include "text/TextBuilderPass.h"
#include "text/TextImage.h"
#include "text/TextRaster.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace ZKVideoEngine {
namespace Core {

// Lays the text out at the given size, sizes a picture for it and draws it there. It returns 1
// once drawn, 0 when adapting text overflows its box, 255 when there is nothing to lay out or the
// picture can't be made, and -1 for a failed check or a null face; any other result than 1 from
// shapeAndLayout passes through. drawToData tries a smaller size only on 0.
int TextBuilder::cache(FontFace* face, TextImage& image, Vec2* offsetOut, float size, float characterSpace,
                       float lineSpace, float strokeWidth) {
    if (!checkPass(size) || face == nullptr) return -1;
    strokeWidth = passStrokeWidth(strokeWidth, size);
    Shaped shaped;
    const int result = shapeAndLayout(face, size, characterSpace, lineSpace, shaped);
    if (result != 1) return result;
    std::vector<LayoutData>& layout = shaped.layout;
    if (layout.empty()) return 255;

    const bool vertical = mDirection == kVertical;
    const bool box = mTextType == kBoxText;
    const double N = strokeWidth;
    // Length of the box in the direction the lines run, in the unturned frame: vertical text is
    // laid out as horizontal lines and turned only when drawn, so its line length is the box
    // height.
    const double along = vertical ? mBoxHeight : mBoxWidth;

    // Lines aligned; the content is the union of the aligned cells, the ink
    // (older layout) the union of the outlines before alignment.
    Rect content;
    Rect ink;
    // Each turn handles one line. This relies on the entries of a line standing next to each other
    // in layout; the inner loop stops at the first entry with another line number.
    for (size_t first = 0; first < layout.size();) {
        size_t end = first;
        double left = layout[first].layoutRect.getLeft();
        double right = layout[first].layoutRect.getRight();
        while (end < layout.size() && layout[end].line == layout[first].line) {
            left = std::min(left, double(layout[end].layoutRect.getLeft()));
            right = std::max(right, double(layout[end].layoutRect.getRight()));
            ++end;
        }
        // Vertical text ending in a multi-byte character doesn't count the part of its last cell
        // beyond ascent plus descent. With a cell of 30, ascent 20 and descent 5, the line
        // measures 5 shorter for alignment; the cell itself keeps its width.
        const LayoutData& last = layout[end - 1];
        if (vertical && last.multiByte()) {
            right -= std::max(0.0, last.cellWidth - (double(last.ascent) + double(last.descent)));
        }
        // The shift starts as minus the line's length, and box text adds the box length to get the
        // free space. A line from 0 to 60 in a box of 100 moves 40 for end and 20 for centre
        // alignment. Without a box the same line moves -60 or -30, so it ends at or is centred on
        // the origin.
        double shift = left - right;
        if (box) shift += along;
        if (mAlignment == kAlignCenter) {
            shift /= 2;
        } else if (mAlignment != kAlignEnd) {
            shift = 0;
        }
        for (size_t k = first; k < end; ++k) {
            LayoutData& d = layout[k];
            const Rect glyph(d.glyphBox.getLeft() + d.layoutRect.getLeft(), d.glyphBox.getTop() + d.layoutRect.getTop(),
                             d.glyphBox.getSize().x, d.glyphBox.getSize().y);
            // Must come before setLeft below, because the ink is measured at the unaligned place.
            // The first cell replaces the rectangle rather than joining it, or the default one
            // would be taken into the union.
            ink = k == 0 ? glyph : ink.unite(glyph);
            d.layoutRect.setLeft(float(d.layoutRect.getLeft() + shift));
            content = k == 0 ? d.layoutRect : content.unite(d.layoutRect);
        }
        first = end;
    }

    int64_t width = 0;
    int64_t height = 0;
    Vec2 offset;
    if (!mOldLayout) {
        const double w = content.getSize().x;
        const double h = content.getSize().y;
        // Room for the stroke is added on both sides and the sum rounded up: a width of 100.2 with
        // a stroke of 3 gives 107 pixels. Vertical text swaps the sides because the content is
        // still in the unturned frame.
        width = int64_t(std::ceil(2 * N + (vertical ? h : w)));
        height = int64_t(std::ceil(2 * N + (vertical ? w : h)));
        if (vertical) {
            // This is where the layout's point (0, 0) lands in the picture, so it has to agree
            // with the transform built below. Turned text sends (x, y) to (width - N + top - y, x
            // + N - left); change one and the other must follow.
            offset = Vec2(float(content.getTop() + width - N), float(N - content.getLeft()));
        } else {
            offset = Vec2(float(N - content.getLeft()), float(N - content.getTop()));
        }
    } else if (mAreaBox) {
        // Here the box position adds to the size only when positive, and the stroke is counted
        // once rather than twice. In both old layout sizes the reported offset stays at its
        // default.
        width = int64_t(std::ceil(double(mBoxWidth) + std::max(mBoxX, 0) + N));
        height = int64_t(std::ceil(double(mBoxHeight) + std::max(mBoxY, 0) + N));
    } else {
        width = int64_t(std::ceil(2 * N + mBoxWidth));
        height = int64_t(std::ceil(2 * N + mBoxHeight));
    }
    if (!image.create(width, height)) {
        androidLogE("TextBuilder: no picture of %lld x %lld pixels", static_cast<long long>(width),
                    static_cast<long long>(height));
        return 255;
    }
    // Written only once the picture exists, so the earlier returns leave the caller's offset
    // untouched. A later return of 0 has already set it.
    if (offsetOut != nullptr) *offsetOut = offset;

    TextPath::Transform where;
    size_t drawn = layout.size();
    if (!mOldLayout) {
        where = TextPath::Transform::translation(N - content.getLeft(), N - content.getTop());
        // then() applies its argument first, so this chain reads backwards: the content moves to
        // the stroke margin, turns clockwise, which puts it at negative x, and is moved right by
        // the picture's width.
        if (vertical) {
            where = TextPath::Transform::translation(double(width), 0)
                        .then(TextPath::Transform::quarterTurn(1))
                        .then(where);
        }
    } else {
        // Ink reaching left of or above the line origin pushes the text further in, beyond the
        // stroke margin. With a stroke of 2 and ink starting 3 before the origin, the shift is 5;
        // ink starting after the origin leaves it at 2.
        const double originX = box ? shaped.originX : 0;
        const double originY = box ? shaped.originY : 0;
        if (vertical) where = TextPath::Transform::quarterTurn(1);
        where = where.then(TextPath::Transform::translation(N - std::min(ink.getLeft() - originX, 0.0),
                                                            N - std::min(ink.getTop() - originY, 0.0)));
        // Extent of the box across the lines. Text without a box gets a huge limit instead, so the
        // overflow test below doesn't trigger at ordinary sizes.
        const double across = box ? double(vertical ? mBoxWidth : mBoxHeight) : 2147483647.0;
        if (ink.getBottom() > originY + across) {
            // Asks drawToData for another try with smaller values. The picture is already created
            // but undrawn at this point, and the next pass creates it again.
            if (mAdapt) return 0;
            // The last line does not fit: it stays undrawn, unless it is the only one.
            const uint16_t lastLine = layout.back().line;
            if (lastLine != layout.front().line) {
                while (drawn > 0 && layout[drawn - 1].line == lastLine) --drawn;
            }
        }
    }

    // With the fill off the colour is the fully transparent word; the fill calls below are still
    // made with it.
    const uint32_t fillColor = mApplyFill ? TextImage::premultiply(mFillColor) : 0u;
    const uint32_t strokeColor = TextImage::premultiply(mStrokeColor);
    TextRaster raster(face->library());
    for (size_t k = 0; k < drawn; ++k) {
        const TextPath& outline = shaped.characters[shaped.sources[k]].outline;
        // The cell's position is applied first, in the unturned frame, and the picture transform
        // after it. The outline is already placed inside its cell.
        const TextPath::Transform at =
            where.then(TextPath::Transform::translation(layout[k].layoutRect.getLeft(), layout[k].layoutRect.getTop()));
        if (N > 0) {
            // What is drawn later lies on top, so the order of the two calls is the whole
            // difference between the stroke styles.
            if (mStrokeStyle == kFillOverStroke) {
                raster.stroke(image, outline, at, N, strokeColor);
                raster.fill(image, outline, at, fillColor);
            } else {
                raster.fill(image, outline, at, fillColor);
                raster.stroke(image, outline, at, N, strokeColor);
            }
        } else {
            raster.fill(image, outline, at, fillColor);
        }
    }
    return 1;
}

// Each side falls back separately from box to canvas to 50: no box and a canvas of 720 x 0 gives
// 720 x 50.
bool TextBuilder::drawBlank(TextImage& image) {
    const int64_t width = mBoxWidth != 0 ? mBoxWidth : (mCanvasWidth != 0 ? mCanvasWidth : 50);
    const int64_t height = mBoxHeight != 0 ? mBoxHeight : (mCanvasHeight != 0 ? mCanvasHeight : 50);
    // Premultiplied like every other picture, so the straight-alpha step
    // gives the background colour back exactly.
    if (!image.create(width, height, TextImage::premultiply(mBackgroundColor))) {
        androidLogE("TextBuilder: no blank picture of %lld x %lld pixels", static_cast<long long>(width),
                    static_cast<long long>(height));
        return false;
    }
    return true;
}

// Returns null when no face can be had or not even a blank picture can be created. A text that
// fails to draw still gives a picture, in the background colour. The result is to be given back
// through freeImageData, as drawToFile does.
TextBuilder::ImageDataS* TextBuilder::drawToData(Vec2* offsetOut, bool keepPremultiplied) {
    FontFace* opened = nullptr;
    FontFace* face = acquireFace(opened);
    if (face == nullptr) return nullptr;
    TextImage image;
    Vec2 offset;
    int result = -1;
    if (mAdapt && mTextType == kBoxText) {
        float size = adaptStartSize();
        float characterSpace = float(mCharacterSpace);
        float lineSpace = float(mLineSpace);
        float strokeWidth = mStrokeWidth;
        // shrink lowers the working copies, not the members, so the builder keeps its settings for
        // the next call. When it refuses, result is still 0 and the blank picture is used.
        for (;;) {
            result = cache(face, image, &offset, size, characterSpace, lineSpace, strokeWidth);
            if (result != 0) break;
            if (!shrink(size, characterSpace, lineSpace, strokeWidth)) break;
        }
    } else {
        result = cache(face, image, &offset, mFontSize, float(mCharacterSpace), float(mLineSpace), mStrokeWidth);
    }
    if (result != 1) {
        // A pass that returned 0 may have stored an offset for a picture that is now replaced, so
        // it is cleared here.
        offset = Vec2();
        drawBlank(image);
    }
    // Comes after the last use of face. The handle passed is opened, which acquireFace set, not
    // the face that was drawn with.
    releaseFace(opened);
    if (offsetOut != nullptr) *offsetOut = offset;
    if (image.empty()) return nullptr;
    if (!keepPremultiplied) image.unpremultiply();
    return imageData(image);
}

namespace {

// 0xAARRGGBB words to R, G, B, A bytes.
std::vector<unsigned char> rgbaBytes(const TextBuilder::ImageDataS& data) {
    std::vector<unsigned char> out(size_t(data.width) * size_t(data.height) * 4);
    const uint32_t* words = reinterpret_cast<const uint32_t*>(data.pixels);
    for (size_t i = 0, n = size_t(data.width) * size_t(data.height); i < n; ++i) {
        // The word 0x80402010 becomes the bytes 40 20 10 80 in hexadecimal. Colours are copied as
        // they are, premultiplied or straight.
        out[i * 4 + 0] = (words[i] >> 16) & 0xFF;
        out[i * 4 + 1] = (words[i] >> 8) & 0xFF;
        out[i * 4 + 2] = words[i] & 0xFF;
        out[i * 4 + 3] = words[i] >> 24;
    }
    return out;
}

// JPEG has no alpha: the picture composited onto the background's colour.
std::vector<unsigned char> rgbBytesOver(const TextBuilder::ImageDataS& data, uint32_t background, bool premultiplied) {
    std::vector<unsigned char> out(size_t(data.width) * size_t(data.height) * 3);
    const uint32_t* words = reinterpret_cast<const uint32_t*>(data.pixels);
    for (size_t i = 0, n = size_t(data.width) * size_t(data.height); i < n; ++i) {
        const uint32_t a = words[i] >> 24;
        for (int c = 0; c < 3; ++c) {
            const int shift = 16 - 8 * c;
            const uint32_t fg = (words[i] >> shift) & 0xFF;
            const uint32_t bg = (background >> shift) & 0xFF;
            // Premultiplied colours already carry their alpha, so only the background is weighted.
            // Straight 200 at alpha 128 over 100 gives 150; its premultiplied form, 100, gives 100
            // + 50, the same. The background's own alpha is ignored. Adding 127 rounds to nearest.
            const uint32_t v = premultiplied ? fg + (bg * (255 - a) + 127) / 255 : (fg * a + bg * (255 - a) + 127) / 255;
            out[i * 3 + c] = static_cast<unsigned char>(std::min<uint32_t>(v, 255));
        }
    }
    return out;
}

} // namespace

bool TextBuilder::drawToFile(const std::string& path, Vec2* offsetOut, bool keepPremultiplied) {
    ImageDataS* data = drawToData(offsetOut, keepPremultiplied);
    if (data == nullptr) return false;
    const std::string suffix = StringUtil::strToUpper(FileManager::suffix(path));
    bool saved = false;
    if (suffix == "PNG") {
        std::vector<unsigned char> rgba = rgbaBytes(*data);
        saved = ImageLoader::instance()->saveToPng(rgba.data(), data->width, data->height, data->width * 4, path);
    } else {
        // Every suffix other than PNG, in either case, ends up here. keepPremultiplied must match
        // what drawToData was given, or the colours are weighted by alpha twice or not at all.
        std::vector<unsigned char> rgb = rgbBytesOver(*data, mBackgroundColor, keepPremultiplied);
        saved = ImageLoader::instance()->saveToJpeg(rgb.data(), data->width, data->height, data->width * 3, path);
    }
    if (!saved) androidLogE("TextBuilder: Failed to save %s", path.c_str());
    freeImageData(data);
    return saved;
}

TextBuilder::ImageDataS* TextBuilder::drawImage(const rapidjson::Value& ui, const std::string& fontPath,
                                                Vec2* offsetOut, bool keepPremultiplied) {
    if (!ui.IsObject()) {
        androidLogE("TextBuilder: text description is not an object");
        return nullptr;
    }
    TextBuilder builder(kFontCacheNone);
    builder.loadFromJson(ui);
    std::string font = fontPath;
    // Fonts are tried in order: the caller's path, the description's file name, its family, style
    // and name, then the default. Each step runs only while the path is still empty.
    if (font.empty() && !builder.fontFile().empty()) font = RenderSettings::findFontByFileName(builder.fontFile());
    if (font.empty()) {
        font = RenderSettings::findFontByFontName(builder.fontFamily(), builder.fontStyle(), builder.fontName());
    }
    if (font.empty()) font = RenderSettings::getDefaultFont();
    builder.setFontFromFile(font, "", "");

    const int type = Json::getInt(ui, "type", 3);
    if (type == 2) {
        builder.setTextType(kBoxText);
        builder.setLayoutAsOldVersion(true);
    }
    Vec2 textOffset;
    const rapidjson::Value* start = Json::member(ui, "img_start");
    const rapidjson::Value* anchor = Json::member(ui, "a");
    // The first source that applies wins: img_start, then the box position, then the anchor. The
    // first two are negated, the anchor is not. The value counts only for type 3, in the sum
    // below.
    if (type == 3 && start != nullptr && Json::size(*start) > 0) {
        textOffset = Vec2(-Json::floatAt(*start, 0, 0), -Json::floatAt(*start, 1, 0));
    } else if (builder.textType() == kBoxText) {
        textOffset = Vec2(-float(builder.boxX()), -float(builder.boxY()));
    } else if (anchor != nullptr && Json::size(*anchor) > 0) {
        textOffset = Vec2(Json::floatAt(*anchor, 0, 0), Json::floatAt(*anchor, 1, 0));
    }
    Vec2 drawOffset;
    ImageDataS* data = builder.drawToData(&drawOffset, keepPremultiplied);
    // For type 3, an img_start of (10, 20) and a draw offset of (32, 5) give (-42, -25). This is
    // written even if data is null, but not when the description was rejected above.
    if (offsetOut != nullptr) {
        *offsetOut = type == 3 ? Vec2(textOffset.x - drawOffset.x, textOffset.y - drawOffset.y)
                               : Vec2(-drawOffset.x, -drawOffset.y);
    }
    return data;
}

TextBuilder::ImageDataS* TextBuilder::drawImage(const std::string& uiJsonText, const std::string& fontPath,
                                                Vec2* offsetOut, bool keepPremultiplied) {
    rapidjson::Document doc;
    // Only the syntax is checked here; valid JSON that is not an object is turned down by the
    // other overload.
    if (!Json::parse(uiJsonText, doc)) {
        androidLogE("TextBuilder: text description does not parse (%zu bytes)", uiJsonText.size());
        return nullptr;
    }
    return drawImage(doc, fontPath, offsetOut, keepPremultiplied);
}

} // namespace Core
} // namespace ZKVideoEngine

/*
 * Gathers the description of one text from setters, JSON or a template, finds the font face it
 * needs, and does the size arithmetic that the drawing passes share. Settings are mostly just
 * stored; a pass then asks acquireFace for a face, draws, and hands whatever came back in opened
 * to releaseFace. The face in mFace belongs to the builder and stays across passes, while an
 * opened one lives for a single drawing. Adapting box text starts at adaptStartSize and goes
 * through shrink after each pass that did not fit.
 */
#include "text/TextBuilder.h"

#include "core/Color.h"
#include "core/Json.h"
#include "core/Log.h"
#include "text/FontFace.h"
#include "text/TextBuilderPass.h"

#include <algorithm>
#include <cstdlib>

namespace ZKVideoEngine {
namespace Core {

// The two parts come from different allocators: the pixels are malloc'd and need free, the record
// is made with new and needs delete. A record without pixels is fine, since free accepts null.
void TextBuilder::freeImageData(ImageDataS* image) {
    if (image == nullptr) return;
    std::free(image->pixels);
    delete image;
}

TextBuilder::TextBuilder(FontCacheMode mode) : mCacheMode(mode) {}

TextBuilder::TextBuilder(const std::string& content, FontCacheMode mode) : mCacheMode(mode), mContent(content) {}

// A copy takes the look of a text, not the text itself: callers copy a
// template's builder and then give it their own content and font.
TextBuilder::TextBuilder(const TextBuilder& other)
    : mCacheMode(other.mCacheMode),
      mAdapt(other.mAdapt),
      mTextType(other.mTextType),
      mCanvasWidth(other.mCanvasWidth),
      mCanvasHeight(other.mCanvasHeight),
      mBoxX(other.mBoxX),
      mBoxY(other.mBoxY),
      mBoxWidth(other.mBoxWidth),
      mBoxHeight(other.mBoxHeight),
      mCharacterSpace(other.mCharacterSpace),
      mLineSpace(other.mLineSpace),
      mStandardLineSpace(other.mStandardLineSpace),
      mFontSize(other.mFontSize),
      mFillColor(other.mFillColor),
      mBackgroundColor(other.mBackgroundColor),
      mApplyFill(other.mApplyFill),
      mDirection(other.mDirection),
      mAlignment(other.mAlignment),
      mStrokeWidth(other.mStrokeWidth),
      mStrokeColor(other.mStrokeColor),
      mStrokeStyle(other.mStrokeStyle),
      mOldLayout(other.mOldLayout),
      mMaxAtlasSide(other.mMaxAtlasSide) {}

// Only the kept face is deleted here; a face opened for one pass is never stored in mFace.
TextBuilder::~TextBuilder() {
    delete mFace;
}

void TextBuilder::setTextBox(int x, int y, unsigned width, unsigned height) {
    mBoxX = x;
    mBoxY = y;
    mBoxWidth = width;
    mBoxHeight = height;
}

void TextBuilder::setFontFace(FontFace* face) {
    // Setting the face already held must do nothing, or the delete below would leave mFace
    // pointing at freed memory.
    if (face == mFace) return;
    delete mFace;
    mFace = face;
}

void TextBuilder::setAdaptive(bool adapt, bool adaptFromBox) {
    mAdapt = adapt;
    mAdaptFromBox = adaptFromBox;
    // Standard line spacing follows the adapt flag, so a later setLineSpace call is needed to
    // bring a fixed spacing back.
    mStandardLineSpace = adapt;
}

bool TextBuilder::setFontFromFile(const std::string& fontFile, const std::string& family, const std::string& style) {
    if (!family.empty()) {
        mFontFamily = family;
        // A leftover PostScript name would still match on its own in loadFontFaceFromFile and
        // could pick a face outside the new family.
        mFontName.clear();
    }
    if (!style.empty()) {
        mFontStyle = style;
        mFontName.clear();
    }
    // Without a kept face, true means only that the path was stored; a bad file shows up when
    // acquireFace opens it.
    if (mCacheMode != kFontCacheKeep) {
        mFontFile = fontFile;
        return true;
    }
    // The old face goes before the new one is tried, so after a failed load mFace is null and the
    // next acquireFace tries the stored settings again.
    setFontFace(nullptr);
    mFontFile = fontFile;
    mFace = loadFontFaceFromFile(fontFile, mFontName, mFontFamily, mFontStyle);
    return mFace != nullptr;
}

// Tries the faces in file order and returns the first that matches by name or by family; the
// caller owns it. A face that fails to open is logged and skipped, so one bad face does not spoil
// a collection.
FontFace* TextBuilder::loadFontFaceFromFile(const std::string& fontFile, const std::string& name,
                                            const std::string& family, const std::string& style) {
    androidLogI("TextBuilder: load a font : %s", fontFile.c_str());
    int count = 0;
    int error = 0;
    if (!FontFace::countFaces(fontFile, count, error)) {
        androidLogE("TextBuilder: Failed to load a font (err=%u)", static_cast<unsigned>(error));
        return nullptr;
    }
    int firstUsable = -1;
    for (int i = 0; i < count; ++i) {
        FontFace* face = FontFace::open(fontFile, i, error);
        if (face == nullptr) {
            androidLogE("TextBuilder: Failed to load a font-face (err=%u)", static_cast<unsigned>(error));
            continue;
        }
        // Only the index is remembered, because the face itself is deleted when it does not match;
        // the fallback opens it a second time.
        if (firstUsable < 0) firstUsable = i;
        const bool byName = !name.empty() && name == face->postScriptName();
        // With no family wanted, a wanted PostScript name still gets its own
        // face rather than the file's first one.
        const bool byFamily = family.empty() ? name.empty()
                                             : family == face->familyName() && (style.empty() || style == face->styleName());
        if (byName || byFamily) return face;
        delete face;
    }
    if (firstUsable < 0) return nullptr;
    return FontFace::open(fontFile, firstUsable, error);
}

namespace {

// "#…" colour text to a packed colour; false for text that gives the nil colour.
bool readColor(const rapidjson::Value& v, uint32_t& out) {
    std::string text;
    if (!Json::takeString(v, text)) return false;
    const Color c(text);
    // The output is written only on success, so a caller's colour survives unreadable text.
    if (c.isNil()) return false;
    out = TextBuilder::convertColor(c.r(), c.g(), c.b(), c.a());
    return true;
}

// The first n integers of an array of at least n integers.
bool readInts(const rapidjson::Value& v, size_t n, int* out) {
    // Longer arrays pass and their extra elements are ignored. A failure at a later element can
    // leave earlier ones written, so the output counts only when the result is true.
    if (Json::size(v) < n) return false;
    for (size_t i = 0; i < n; ++i) {
        const rapidjson::Value* e = Json::at(v, i);
        if (e == nullptr || !Json::takeInt(*e, out[i])) return false;
    }
    return true;
}

} // namespace

// Applies members in document order: absent ones leave the current setting alone, and of two that
// write the same field the later wins.
void TextBuilder::loadFromJson(const rapidjson::Value& value) {
    if (!value.IsObject()) return;
    // Read before the loop because the type decides how the box members are understood and may
    // come after them. A missing or unreadable type counts as 3.
    int boxForm = 3;
    if (const rapidjson::Value* type = Json::member(value, "type")) {
        if (!Json::takeInt(*type, boxForm)) boxForm = 3;
    }
    // Looked up ahead so that editSize outranks area wherever the two stand in the object.
    const bool hasEditSize = Json::member(value, "editSize") != nullptr;
    for (auto it = value.MemberBegin(); it != value.MemberEnd(); ++it) {
        const std::string key(it->name.GetString(), it->name.GetStringLength());
        const rapidjson::Value& v = it->value;
        int i = 0;
        bool b = false;
        std::string s;
        uint32_t color = 0;
        int box[4] = {0, 0, 0, 0};
        if (key == "default") {
            if (Json::takeString(v, s)) mContent = s;
        } else if (key == "max") {
            int64_t count = 0;
            // The conversion to unsigned turns -1 into 0xFFFFFFFF, which is also the default
            // count.
            if (Json::isInteger(v) && Json::takeInt64(v, count)) mMaxCount = static_cast<unsigned>(count);
        } else if (key == "size") {
            // A fractional size is not a size here.
            if (Json::isInteger(v) && Json::takeInt(v, i)) mFontSize = static_cast<float>(i);
        } else if (key == "line_height") {
            // Goes through setLineSpace rather than the field, so that standard line spacing is
            // switched off as well.
            if (Json::isInteger(v) && Json::takeInt(v, i)) setLineSpace(i);
        } else if (key == "character_space") {
            if (Json::isInteger(v) && Json::takeInt(v, i)) mCharacterSpace = i;
        } else if (key == "font") {
            if (Json::takeString(v, s)) mFontName = s;
        } else if (key == "font_family") {
            if (Json::takeString(v, s)) mFontFamily = s;
        } else if (key == "font_style") {
            if (Json::takeString(v, s)) mFontStyle = s;
        } else if (key == "font_file") {
            if (Json::takeString(v, s)) mFontFile = s;
        } else if (key == "apply_fill") {
            if (Json::takeBool(v, b)) mApplyFill = b;
        } else if (key == "fill") {
            if (readColor(v, color)) mFillColor = color;
        } else if (key == "stroke") {
            if (readColor(v, color)) mStrokeColor = color;
        } else if (key == "width") {
            float width = 0;
            // Widths up to 0.1 become 0, in step with the atlas pass, which draws strokes only
            // from 0.1 upwards.
            if (Json::takeFloat(v, width)) mStrokeWidth = width > 0.1f ? width : 0.f;
        } else if (key == "strokeOverFill") {
            if (Json::takeBool(v, b)) mStrokeStyle = b ? kStrokeOverFill : kFillOverStroke;
        } else if (key == "align") {
            if (Json::isInteger(v) && Json::takeInt(v, i)) mAlignment = static_cast<TextAlignmentType>(i);
        } else if (key == "direction") {
            if (Json::isInteger(v) && Json::takeInt(v, i)) mDirection = static_cast<TextDirectionType>(i);
        } else if (key == "editSize" && boxForm == 2) {
            // This form carries only width and height; the box position stays as it was.
            if (readInts(v, 2, box)) {
                mBoxWidth = static_cast<unsigned>(box[0]);
                mBoxHeight = static_cast<unsigned>(box[1]);
                mAreaBox = false;
            }
        } else if (key == "area" && boxForm == 2 && !hasEditSize) {
            if (readInts(v, 4, box)) {
                mAreaBox = true;
                // The area fills in a box that has no size yet; a box already set keeps its
                // numbers, though mAreaBox is raised either way.
                if (mBoxWidth == 0 || mBoxHeight == 0) {
                    setTextBox(box[0], box[1], static_cast<unsigned>(box[2]), static_cast<unsigned>(box[3]));
                }
            }
        } else if ((key == "editSize" || key == "bound") && boxForm == 3) {
            if (readInts(v, 4, box)) {
                setTextBox(box[0], box[1], static_cast<unsigned>(box[2]), static_cast<unsigned>(box[3]));
                mAreaBox = false;
            }
        } else if (key == "box_text") {
            if (Json::takeBool(v, b)) {
                mTextType = b ? kBoxText : kPointText;
            } else if (Json::isInteger(v) && Json::takeInt(v, i)) {
                mTextType = static_cast<TextType>(i);
            }
        } else if (key == "adapt") {
            if (Json::takeBool(v, b)) mAdapt = b;
        }
    }
}

size_t TextBuilder::characterSize(const std::string& text) {
    size_t count = 0;
    for (unsigned char c : text) {
        if (c == 0) break;
        // Counts lead bytes and skips continuation bytes: "é" is C3 A9, where C3 counts and A9
        // does not, giving 1.
        if (c < 0x80 || c > 0xBF) ++count;
    }
    return count;
}

// For example, (1, 0.5, 0, 1) gives 0xFFFF7F00, as 0.5 * 255 = 127.5 is cut to 127.
uint32_t TextBuilder::convertColor(float r, float g, float b, float a) {
    // Channels outside 0..1 (and NaN) are clamped rather than wrapped.
    auto byte = [](float v) {
        // Negated on purpose: NaN fails every comparison and so lands here, before the cast, which
        // would be undefined for it.
        if (!(v > 0)) return 0u;
        if (v >= 1) return 255u;
        return static_cast<uint32_t>(v * 255);
    };
    return byte(a) << 24 | byte(r) << 16 | byte(g) << 8 | byte(b);
}

// NaN and infinity fail too. The lower bound also keeps zero out of the division in shrink.
bool TextBuilder::validSize(float size) {
    return size > 1e-6f && size <= kMaxFontSize;
}

bool TextBuilder::checkPass(float size) const {
    if (!mContent.empty() && validSize(size)) return true;
    // The length only: the text itself is the user's and stays out of the log.
    androidLogE("text length:%zu font_size:%f", mContent.size(), double(size));
    return false;
}

float TextBuilder::passStrokeWidth(float strokeWidth, float size) {
    // The negated test turns NaN into 0 as well. Otherwise a stroke of 30 at size 20 is drawn as
    // 20.
    if (!(strokeWidth > 0)) return 0;
    return std::min(strokeWidth, size);
}

// The side that limits one line is the box height for horizontal text and the box width for
// vertical. With a 600 x 50 box and horizontal text, font size 80 starts at 50 and font size 20 at
// 20, or at 50 with mAdaptFromBox. A zero side gives 0, which checkPass refuses, ending the
// caller's loop.
float TextBuilder::adaptStartSize() const {
    const float box = float(mDirection == kVertical ? mBoxWidth : mBoxHeight);
    const float start = mAdaptFromBox ? box : std::min(mFontSize, box);
    // A box larger than any drawable size starts from the largest one.
    return std::min(start, kMaxFontSize);
}

// Each step takes off a tenth of the size but at least one pixel, so the caller's loop must end.
// Size 50 with stroke 4 becomes 45 with 3.6; below 10 the whole pixel rules, so 5 becomes 4. The
// spacings and the stroke use the same factor to keep their proportion to the glyphs. At size 2
// the result is 1 and the answer false.
bool TextBuilder::shrink(float& size, float& characterSpace, float& lineSpace, float& strokeWidth) {
    const float factor = (size - std::max(0.1f * size, 1.f)) / size;
    size *= factor;
    characterSpace *= factor;
    lineSpace *= factor;
    strokeWidth *= factor;
    return size > 1;
}

FontFace* TextBuilder::acquireFace(FontFace*& opened) {
    // Stays null whenever the builder owns the returned face, so releaseFace then deletes nothing
    // and callers can call it unconditionally.
    opened = nullptr;
    if (mFace != nullptr) return mFace;
    FontFace* face = loadFontFaceFromFile(mFontFile, mFontName, mFontFamily, mFontStyle);
    if (face == nullptr) return nullptr;
    if (mCacheMode == kFontCacheKeep) {
        mFace = face;
    } else {
        opened = face;
    }
    return face;
}

void TextBuilder::releaseFace(FontFace* opened) {
    delete opened;
}

size_t TextBuilder::coverageMaskBytes() const {
    return mFace != nullptr ? mFace->maskBytes() : 0;
}

void TextBuilder::dropCoverageMasks() {
    if (mFace != nullptr) mFace->dropMasks();
}

} // namespace Core
} // namespace ZKVideoEngine

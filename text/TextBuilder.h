#pragma once
// Everything that describes one text (content, font, size, colours, stroke,
// spacing, direction, alignment, box) and the two ways it becomes pixels: a
// glyph atlas with one layout record per character for the GPU text source,
// and one finished picture for text drawn to memory or to a file.
//
// Faces are opened with FreeType and shaped with HarfBuzz (FontFace); the
// layout puts every character (every cluster HarfBuzz makes, so a mark stays
// on its base) into a cell of its own and breaks lines greedily before the
// first cell that does not fit. A plain value: copies share nothing.
//
// The layout is split over TextBuilderLayout.cpp (shaping and line breaking),
// TextBuilderAtlas.cpp (the glyph atlas) and TextBuilderPicture.cpp (pictures
// and files).

#include "core/Rect.h"
#include "core/Vec2.h"
#include "text/AnimationData.h"

#include <rapidjson/document.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace ZKVideoEngine {
namespace Core {

class FontFace;
class TextImage;
class TextPath;

class TextBuilder {
public:
    enum FontCacheMode : int {
        kFontCacheNone = 0, // the face is opened for each layout or drawing and released afterwards
        kFontCacheKeep = 1, // the face is opened once and kept until the builder is destroyed
    };
    enum TextType : int {
        kPointText = 0, // lines grow freely, limited only by the canvas
        kBoxText = 1,   // lines wrap inside the text box
    };
    enum TextDirectionType : int {
        kHorizontal = 0,
        kVertical = 1, // columns, right to left
    };
    enum TextAlignmentType : int {
        kAlignStart = 0,
        kAlignEnd = 1,
        kAlignCenter = 2,
    };
    enum TextStrokeStyle : int {
        kStrokeOverFill = 0,
        kFillOverStroke = 1,
    };

    // The font's metrics at one size, in pixels. The horizontal descent is
    // positive below the baseline; the vertical ones are the font's vhea
    // values scaled; the box (xMin … yMax) is the font's glyph box, y down
    // like the cells: yMax is the box's lowest point below the baseline.
    struct FontMetrics {
        float size = 0;
        float ascent = 0;
        float vAscent = 0;
        float descent = 0;
        float vDescent = 0;
        float lineGap = 0;
        float xHeight = 0;
        float capHeight = 0;
        float xMin = 0;
        float yMin = 0;
        float xMax = 0;
        float yMax = 0;
        float underlinePosition = 0;
        float underlineThickness = 0;
        float strikethroughPosition = 0;
        float strikethroughThickness = 0;
    };

    // One laid-out character, in layout order.
    struct LayoutData {
        Rect atlasRect;  // its cell in the glyph atlas, stroke margins included
        Rect glyphBox;   // the outline's box inside the cell
        Rect placedRect; // after alignment and animation (layoutWithAnim)
        Rect layoutRect; // after line breaking, before alignment
        double cellWidth = 0;
        double cellHeight = 0;
        uint16_t line = 0;
        float ascent = 0;
        float descent = 0;
        float lineGap = 0;
        float capHeight = 0;
        // First byte of the character in the builder's content; valid only
        // until the content changes.
        const char* text = nullptr;
        double characterSpace = 0;  // pixels
        // Bytes of the character: of its whole cluster when marks ride on it.
        uint32_t byteCount = 0;
        Vec2 trackingBase;
        Vec2 lineSpacingBase;
        // Written with more than one byte (it stands upright in vertical
        // text). Kept as a flag: text points into the builder's content,
        // which a later content change frees.
        bool multiByteCharacter = false;

        bool multiByte() const { return multiByteCharacter; }
    };

    // A picture or glyph atlas in malloc'd memory: 0xAARRGGBB words, rows top
    // first. The receiver frees it with freeImageData (pixels and record).
    struct ImageDataS {
        int valid = 1;
        int width = 0;
        int height = 0;
        int64_t stride = 0;
        unsigned char* pixels = nullptr;
        int colorFormat = 2;
    };
    static void freeImageData(ImageDataS* image);

    explicit TextBuilder(FontCacheMode mode = kFontCacheNone);
    TextBuilder(const std::string& content, FontCacheMode mode);
    // Copies the look and the box; not the font, the content or the face
    // (the copy starts without them).
    TextBuilder(const TextBuilder& other);
    TextBuilder& operator=(const TextBuilder&) = delete;
    ~TextBuilder();

    // --- Settings ---
    void setContent(const std::string& content) { mContent = content; }
    void setTextType(TextType type) { mTextType = type; }
    void setCanvasSize(unsigned width, unsigned height) { mCanvasWidth = width; mCanvasHeight = height; }
    void setTextBox(int x, int y, unsigned width, unsigned height);
    // The builder owns the face from then on (null drops its face).
    void setFontFace(FontFace* face);
    void setFontSize(float size) { mFontSize = size; }
    // The coverage masks the kept face holds for later atlas builds (none
    // without a kept face), in bytes; dropping them makes the next build draw
    // every character anew.
    size_t coverageMaskBytes() const;
    void dropCoverageMasks();
    // Strokes each cell's character anew at its own place instead of moving
    // the character's kept stroke there (up to 1/64 pixel apart): the exact,
    // slower form, to compare atlases with. Its masks are kept apart.
    void setStrokeEachCell(bool each) { mStrokeEachCell = each; }
    void setMaxCount(unsigned count) { mMaxCount = count; }
    void setFontColor(uint32_t color) { mFillColor = color; }
    void setBackgroundColor(uint32_t color) { mBackgroundColor = color; }
    void setCharacterSpace(int thousandths) { mCharacterSpace = thousandths; }
    void setLineSpace(int pixels) { mLineSpace = pixels; mStandardLineSpace = false; }
    void setStandardLineSpace(bool standard) { mStandardLineSpace = standard; }
    void setTextDirection(TextDirectionType direction) { mDirection = direction; }
    void setAlignment(TextAlignmentType alignment) { mAlignment = alignment; }
    void setStrokeWidth(float width) { mStrokeWidth = width; }
    void setStrokeColor(uint32_t color) { mStrokeColor = color; }
    void setStrokeStyle(TextStrokeStyle style) { mStrokeStyle = style; }
    void setLayoutAsOldVersion(bool old) { mOldLayout = old; }
    void setAdaptive(bool adapt, bool adaptFromBox);
    // The largest atlas side the drawing context can hold (its maximum
    // texture size); an atlas that would be larger holds what fits.
    void setMaxAtlasSide(int side) { mMaxAtlasSide = side > 0 ? side : kDefaultMaxAtlasSide; }
    int maxAtlasSide() const { return mMaxAtlasSide; }

    const std::string& content() const { return mContent; }
    TextType textType() const { return mTextType; }
    unsigned canvasWidth() const { return mCanvasWidth; }
    unsigned canvasHeight() const { return mCanvasHeight; }
    int boxX() const { return mBoxX; }
    int boxY() const { return mBoxY; }
    unsigned boxWidth() const { return mBoxWidth; }
    unsigned boxHeight() const { return mBoxHeight; }
    FontFace* fontFace() const { return mFace; }
    FontCacheMode cacheMode() const { return mCacheMode; }
    float fontSize() const { return mFontSize; }
    unsigned maxCount() const { return mMaxCount; }
    uint32_t fontColor() const { return mFillColor; }
    uint32_t backgroundColor() const { return mBackgroundColor; }
    int characterSpace() const { return mCharacterSpace; }
    int lineSpace() const { return mLineSpace; }
    bool standardLineSpace() const { return mStandardLineSpace; }
    TextDirectionType textDirection() const { return mDirection; }
    TextAlignmentType alignment() const { return mAlignment; }
    float strokeWidth() const { return mStrokeWidth; }
    uint32_t strokeColor() const { return mStrokeColor; }
    TextStrokeStyle strokeStyle() const { return mStrokeStyle; }
    bool applyFill() const { return mApplyFill; }
    bool adaptive() const { return mAdapt; }
    bool adaptFromBox() const { return mAdaptFromBox; }
    bool layoutAsOldVersion() const { return mOldLayout; }
    bool areaBox() const { return mAreaBox; }
    const std::string& fontName() const { return mFontName; }
    const std::string& fontFamily() const { return mFontFamily; }
    const std::string& fontStyle() const { return mFontStyle; }
    const std::string& fontFile() const { return mFontFile; }
    const FontMetrics& lastFontMetrics() const { return mLastMetrics; }

    // --- Fonts ---
    // A non-empty family or style replaces the stored one and clears the
    // font name. With cache mode 1 the face is opened at once (the result
    // says whether it opened); otherwise only the path is stored.
    bool setFontFromFile(const std::string& fontFile, const std::string& family, const std::string& style);
    // The face of the file that matches the PostScript name, else the family
    // and style; else the first usable face. Null when none is usable.
    static FontFace* loadFontFaceFromFile(const std::string& fontFile, const std::string& name,
                                          const std::string& family, const std::string& style);

    // Reads a text description ("text_property"); members of the wrong kind are skipped.
    void loadFromJson(const rapidjson::Value& value);

    // UTF-8 characters up to the first NUL (bytes that are not 0x80 … 0xBF).
    static size_t characterSize(const std::string& text);
    // Four channels 0..1 packed as 0xAARRGGBB, each product truncated.
    static uint32_t convertColor(float r, float g, float b, float a);

    // --- Glyph atlas ---
    // Lays the text out into layout and draws every character's fill (alpha)
    // and stroke (red) coverage into a new atlas; null when nothing can be
    // drawn. Adapting box text shrinks until it fits.
    ImageDataS* cacheTextureAndLayout(std::vector<LayoutData>& layout);
    // One pass at one size: 1 drawn, 0 does not fit (adapting), 255 or −1 failed.
    int cacheTextureAndLayout(FontFace* face, ImageDataS** atlasOut, std::vector<LayoutData>& layout, float size,
                              float characterSpace, float lineSpace, float strokeWidth);

    // Aligns each line and applies the animators' tracking and line spacing
    // (one record per layout record); false for an empty layout.
    bool layoutWithAnim(std::vector<LayoutData>& layout, const std::vector<AnimationData>& animation) const;

    // --- Pictures ---
    // One picture at one size: 1 drawn, 0 does not fit (adapting), 255 or −1
    // nothing to draw. offsetOut (may be null) gets the text origin.
    int cache(FontFace* face, TextImage& image, Vec2* offsetOut, float size, float characterSpace,
              float lineSpace, float strokeWidth);
    // A picture of the background colour, of the box, else canvas, else 50 × 50 size.
    bool drawBlank(TextImage& image);
    // The picture (straight alpha unless keepPremultiplied), or null.
    ImageDataS* drawToData(Vec2* offsetOut, bool keepPremultiplied);
    // Draws and saves: PNG for a ".png" path in any case, JPEG otherwise.
    bool drawToFile(const std::string& path, Vec2* offsetOut, bool keepPremultiplied);
    // Renders a "ui" text description with a font file (or the font registry).
    static ImageDataS* drawImage(const rapidjson::Value& ui, const std::string& fontPath, Vec2* offsetOut,
                                 bool keepPremultiplied);
    static ImageDataS* drawImage(const std::string& uiJsonText, const std::string& fontPath, Vec2* offsetOut,
                                 bool keepPremultiplied);

private:
    struct CharacterData;
    struct Shaped;

    // The builder's face, or one opened from its font settings (kept with
    // cache mode 1, else handed back in opened for the caller to release).
    FontFace* acquireFace(FontFace*& opened);
    void releaseFace(FontFace* opened);

    // Shapes the content and lays it out at one size: 1 done, 0 overflow
    // while adapting, 255 nothing to lay out. shaped.layout[k] came from
    // shaped.characters[shaped.sources[k]].
    int shapeAndLayout(FontFace* face, float size, float characterSpace, float lineSpace, Shaped& shaped);
    void layoutBox(Shaped& shaped, float size, double baselineDistance, double columnAdvance, int& result) const;
    void layoutPoint(Shaped& shaped, double baselineDistance, double columnAdvance) const;
    // Sizes above this come only from broken descriptions: a glyph of 4096
    // pixels is already larger than any frame the engine draws.
    static constexpr float kMaxFontSize = 4096;
    // A size a pass can draw at: above 1e-6 and at most kMaxFontSize.
    static bool validSize(float size);
    // The stroke a pass draws: 0 for none (or not a number), at most the
    // size, since a wider stroke covers every glyph and its neighbours and
    // only broken descriptions ask for one.
    static float passStrokeWidth(float strokeWidth, float size);
    // Packs the cells into rows within side (and the picture's pixel limit)
    // when the square grid does not fit; drops the records that do not fit.
    void packWithin(std::vector<LayoutData>& layout, double side, double margin, double rowPitch,
                    std::vector<double>& cellX, std::vector<double>& cellY, double& widest, double& height) const;
    static constexpr int kDefaultMaxAtlasSide = 16384;
    // Empty content or a size that cannot be drawn: logged, false.
    bool checkPass(float size) const;
    // The size an adapting box text starts shrinking from.
    float adaptStartSize() const;
    // One shrinking step of an adapting text; false once the size is 1 or less.
    static bool shrink(float& size, float& characterSpace, float& lineSpace, float& strokeWidth);
    // The picture's pixels handed over to a new record; null for an empty picture.
    ImageDataS* imageData(TextImage& image) const;

    std::string mFontName;
    std::string mFontFamily;
    std::string mFontStyle;
    std::string mFontFile;
    FontMetrics mLastMetrics;
    FontCacheMode mCacheMode = kFontCacheNone;
    bool mAdapt = false;
    bool mAdaptFromBox = false;
    std::string mContent;
    TextType mTextType = kPointText;
    unsigned mCanvasWidth = 0;
    unsigned mCanvasHeight = 0;
    int mBoxX = 0;
    int mBoxY = 0;
    unsigned mBoxWidth = 0;
    unsigned mBoxHeight = 0;
    int mCharacterSpace = 0;
    int mLineSpace = 0;
    bool mStandardLineSpace = true;
    FontFace* mFace = nullptr;
    float mFontSize = 20;
    unsigned mMaxCount = 0xFFFFFFFFu;
    uint32_t mFillColor = 0xFFFFFFFFu;
    uint32_t mBackgroundColor = 0x00FFFFFFu;
    bool mApplyFill = true;
    TextDirectionType mDirection = kHorizontal;
    TextAlignmentType mAlignment = kAlignStart;
    float mStrokeWidth = 0;
    uint32_t mStrokeColor = 0xFF000000u;
    TextStrokeStyle mStrokeStyle = kFillOverStroke;
    bool mOldLayout = false;
    bool mAreaBox = false;
    int mMaxAtlasSide = kDefaultMaxAtlasSide;
    bool mStrokeEachCell = false;
    // The atlas pass's records and buffers, kept so that a rebuild reuses
    // their memory instead of allocating it again, and its shaping, which a
    // rebuild of the same text with the same face and character limit lays
    // out again instead of shaping anew (a box, size, spacing or stroke
    // change).
    std::unique_ptr<Shaped> mPass;
};

} // namespace Core
} // namespace ZKVideoEngine

#pragma once
// One face of a font file, opened for text layout: its names, its design
// metrics (hhea, OS/2, vhea, head and post tables), shaping of runs of text
// with HarfBuzz and glyph outlines from FreeType in font units. Outlines are
// cached per glyph, so repeated letters are read once per face.
//
// Each face owns its own FreeType library object, so two faces may be used on
// two threads at once; one face is used by one thread at a time.

#include <ft2build.h>
#include FT_FREETYPE_H

#include <hb.h>

#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace ZKVideoEngine {
namespace Core {

class FontFace {
public:
    // Metrics in font units. The horizontal descent is a positive distance
    // below the baseline; the vertical ascent and descent are the vhea values
    // as the font stores them (the descent usually negative), 0 without vhea.
    // The box is the head table's glyph box, y up.
    struct DesignMetrics {
        int unitsPerEm = 0;
        int ascent = 0;
        int descent = 0;
        int lineGap = 0;
        int vAscent = 0;
        int vDescent = 0;
        int xHeight = 0;
        int capHeight = 0;
        int xMin = 0;
        int yMin = 0;
        int xMax = 0;
        int yMax = 0;
        int underlinePosition = 0;
        int underlineThickness = 0;
        int strikethroughPosition = 0;
        int strikethroughThickness = 0;
    };

    // A glyph outline in font units, y up, in FreeType's point and tag form.
    struct Glyph {
        std::vector<FT_Vector> points;
        std::vector<char> tags;
        std::vector<short> contourEnds;
        // Exact bounding box; all zero for an empty outline.
        double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
        bool empty() const { return points.empty(); }
    };

    // One glyph of a shaped run, in visual order; positions in font units.
    struct ShapedGlyph {
        uint32_t glyphId = 0;
        uint32_t cluster = 0; // byte offset of the glyph's first character in the text
        int32_t xAdvance = 0;
        int32_t xOffset = 0;
        int32_t yOffset = 0; // y up
    };

    // Number of faces in the file; false when FreeType cannot read it, with
    // its error code in error.
    static bool countFaces(const std::string& path, int& count, int& error);
    // Face index of the file, or null with FreeType's error code (0 when the
    // face opened but has no scalable outlines, which layout needs).
    static FontFace* open(const std::string& path, int index, int& error);

    ~FontFace();
    FontFace(const FontFace&) = delete;
    FontFace& operator=(const FontFace&) = delete;

    const std::string& path() const { return mPath; }
    int index() const { return mIndex; }
    const std::string& familyName() const { return mFamily; }
    const std::string& styleName() const { return mStyle; }
    const std::string& postScriptName() const { return mPostScript; }
    const DesignMetrics& designMetrics() const { return mMetrics; }
    FT_Library library() const { return mLibrary; }

    // Shapes text[start, start + length) with the whole text as context, in
    // the given script and direction. Kerning and optional Latin ligatures
    // are off (every character keeps a cell of its own); contextual forms,
    // required ligatures and mark placement stay on. Appends to out.
    // Besides its arguments, shaping reads only what serial() names (the
    // face, its fixed features, its scale of one unit per font unit: no
    // pixel size enters it) and shapingLanguage().
    void shape(const char* text, size_t textLength, size_t start, size_t length, hb_script_t script,
               hb_direction_t direction, std::vector<ShapedGlyph>& out);
    // Names this face among all faces opened in the process (a face opened
    // later at the same address has another one).
    uint64_t serial() const { return mSerial; }
    // The language runs are shaped in (the process's default).
    static hb_language_t shapingLanguage() { return hb_language_get_default(); }
    // Runs this face has shaped.
    uint64_t shapedRuns() const { return mShapedRuns; }

    // The cached outline of a glyph; an empty outline for a glyph that does
    // not load. The reference stays valid while the face lives.
    const Glyph& glyph(uint32_t glyphId);

    // The coverage of one character drawn at one sub-pixel phase into an
    // atlas cell, kept across atlas builds: width x height bytes whose
    // top-left lies (x, y) whole pixels from the place the cell drew it at.
    struct CoverageMask {
        int x = 0, y = 0;
        int width = 0, height = 0;
        std::vector<uint8_t> coverage;
    };
    // The stroke of one character at one width, stroked once with its
    // origin at (0, 0) and moved per cell: FreeType outlines of 26.6 points,
    // outline i ending before pointEnds[i] and contourEnds[i].
    struct StrokedOutline {
        std::vector<FT_Vector> points;
        std::vector<char> tags;
        std::vector<short> contours; // each outline's own point numbers
        std::vector<uint32_t> pointEnds, contourEnds;
    };
    // The mask kept under key, or null.
    const CoverageMask* findMask(const std::string& key) const;
    // Stroked outlines are kept beside the masks, counted in the same bound
    // and dropped with them; their keys must differ from every mask key.
    const StrokedOutline* findStroke(const std::string& key) const;
    const StrokedOutline* keepStroke(const std::string& key, StrokedOutline&& stroke);
    // Keeps the mask under key and answers it; past kMaxMaskBytes the masks
    // kept before are dropped first (a mask larger than that is not kept,
    // and null is answered).
    const CoverageMask* keepMask(const std::string& key, CoverageMask&& mask);
    size_t maskBytes() const { return mMaskBytes; }
    void dropMasks();
    // Names the masks kept now: it changes whenever kept masks are dropped,
    // and no two faces share one, so a mask found while it was e (a pointer
    // into what the face keeps) is still valid while it is e.
    uint64_t maskEpoch() const { return mMaskEpoch; }
    static constexpr size_t kMaxMaskBytes = size_t(8) << 20;

private:
    FontFace() = default;
    void readMetrics();

    std::string mPath;
    int mIndex = 0;
    std::string mFamily;
    std::string mStyle;
    std::string mPostScript;
    DesignMetrics mMetrics;
    FT_Library mLibrary = nullptr;
    FT_Face mFace = nullptr;
    hb_font_t* mFont = nullptr;
    hb_buffer_t* mBuffer = nullptr;
    std::unordered_map<uint32_t, std::unique_ptr<Glyph>> mGlyphs;
    // The outlines found last, by the glyph id's low byte: a paragraph's
    // letters come from a few dozen glyphs.
    struct RecentGlyph {
        uint32_t id = 0xFFFFFFFFu;
        const Glyph* glyph = nullptr;
    };
    RecentGlyph mRecentGlyphs[256];
    // The kept masks in the order kept, found through an open-addressed
    // index of their keys' hashes (a lookup per atlas cell stays within
    // one or two cache lines of the index).
    struct KeptMask {
        uint64_t hash;
        std::string key;
        CoverageMask mask;
        StrokedOutline stroke;
    };
    const KeptMask* keep(const std::string& key, size_t bytes, KeptMask&& entry);
    static uint64_t maskKeyHash(const std::string& key);
    const KeptMask* findKept(const std::string& key, uint64_t hash) const;
    void index(uint32_t entry);
    std::deque<KeptMask> mKept;
    std::vector<uint32_t> mSlots; // entry + 1, 0 when free; a power of two, at most half full
    size_t mMaskBytes = 0;
    uint64_t mMaskEpoch = 0;
    uint64_t mSerial = 0;
    uint64_t mShapedRuns = 0;
};

} // namespace Core
} // namespace ZKVideoEngine

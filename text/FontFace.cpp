/*
 * Opens a face through FreeType, builds a HarfBuzz font over the same face, and answers metrics,
 * shaped runs and unscaled outlines from the pair. Shaping yields glyph ids, and glyph() turns an
 * id into an outline read once and then cached. A second store holds masks and strokes under
 * byte-string keys, found through a hash index and bounded by one byte count; on overflow all of
 * it is dropped together and the epoch changes. The HarfBuzz buffer, the FreeType glyph slot and
 * the caches are reused between calls without locks.
 */
#include "text/FontFace.h"

#include "core/RenderSettings.h"

#include FT_OUTLINE_H
#include FT_BBOX_H
#include FT_TRUETYPE_TABLES_H

#include <hb-ft.h>
#include <hb-ot.h>

#include <algorithm>
#include <atomic>
#include <cstring>

namespace ZKVideoEngine {
namespace Core {

namespace {

// OS/2 fsSelection bit 7: the typographic metrics are the ones to use.
constexpr FT_UShort kUseTypoMetrics = 1u << 7;

// Mask epochs of every face come from one count, so none repeats.
uint64_t nextMaskEpoch() {
    static std::atomic<uint64_t> count{0};
    // Relaxed order is enough: the count only has to hand out distinct numbers and orders no other
    // memory. The first epoch is 1.
    return count.fetch_add(1, std::memory_order_relaxed) + 1;
}

// FreeType's names may be null, and a std::string must not be built from a null pointer.
std::string orEmpty(const char* text) {
    return text != nullptr ? text : "";
}

// Off: kerning and the optional ligatures, so that Latin text keeps one cell
// per letter and no pair spacing. Everything a script needs stays on.
const hb_feature_t kFeatures[] = {
    {HB_TAG('k', 'e', 'r', 'n'), 0, HB_FEATURE_GLOBAL_START, HB_FEATURE_GLOBAL_END},
    {HB_TAG('l', 'i', 'g', 'a'), 0, HB_FEATURE_GLOBAL_START, HB_FEATURE_GLOBAL_END},
    {HB_TAG('c', 'l', 'i', 'g'), 0, HB_FEATURE_GLOBAL_START, HB_FEATURE_GLOBAL_END},
};

} // namespace

bool FontFace::countFaces(const std::string& path, int& count, int& error) {
    count = 0;
    FT_Library library = nullptr;
    error = FT_Init_FreeType(&library);
    if (error != 0) return false;
    FT_Face probe = nullptr;
    // To FreeType a negative index means a probe: the face it gives serves only to read num_faces.
    error = RenderSettings::openFontFace(library, path, -1, &probe);
    if (error == 0 && probe != nullptr) {
        count = static_cast<int>(probe->num_faces);
        FT_Done_Face(probe);
    }
    FT_Done_FreeType(library);
    return error == 0;
}

FontFace* FontFace::open(const std::string& path, int index, int& error) {
    // Owned here until release(), so each early return runs the destructor, which frees whatever
    // has been opened so far. This is why the handles start as null.
    std::unique_ptr<FontFace> face(new FontFace());
    face->mPath = path;
    face->mIndex = index;
    face->mMaskEpoch = nextMaskEpoch();
    static std::atomic<uint64_t> faces{0};
    face->mSerial = faces.fetch_add(1, std::memory_order_relaxed) + 1;
    error = FT_Init_FreeType(&face->mLibrary);
    if (error != 0) return nullptr;
    error = RenderSettings::openFontFace(face->mLibrary, path, index, &face->mFace);
    if (error != 0 || face->mFace == nullptr) {
        face->mFace = nullptr;
        return nullptr;
    }
    // Bitmap-only faces have nothing to lay out or stroke.
    if (!FT_IS_SCALABLE(face->mFace) || face->mFace->units_per_EM == 0) {
        error = 0;
        return nullptr;
    }
    face->mFamily = orEmpty(face->mFace->family_name);
    face->mStyle = orEmpty(face->mFace->style_name);
    face->mPostScript = orEmpty(FT_Get_Postscript_Name(face->mFace));
    face->readMetrics();

    // HarfBuzz reads its tables through FreeType's face: the file is opened once.
    hb_face_t* hbFace = hb_ft_face_create_referenced(face->mFace);
    face->mFont = hb_font_create(hbFace);
    hb_face_destroy(hbFace);
    hb_ot_font_set_funcs(face->mFont);
    // With the scale equal to the em size, one position unit is one font unit: in a face of 1000
    // units per em, a half-em advance comes back as 500.
    hb_font_set_scale(face->mFont, face->mMetrics.unitsPerEm, face->mMetrics.unitsPerEm);
    face->mBuffer = hb_buffer_create();
    return face.release();
}

FontFace::~FontFace() {
    // The order matters: the font still refers to mFace, and FT_Done_FreeType destroys the faces
    // left in its library, so the library goes last.
    if (mBuffer != nullptr) hb_buffer_destroy(mBuffer);
    if (mFont != nullptr) hb_font_destroy(mFont);
    if (mFace != nullptr) FT_Done_Face(mFace);
    if (mLibrary != nullptr) FT_Done_FreeType(mLibrary);
}

// Later tables override earlier ones: FreeType's general values first, then hhea, then the
// typographic values of OS/2 if its flag asks for them. A table that is absent leaves the values
// before it in place.
void FontFace::readMetrics() {
    DesignMetrics& m = mMetrics;
    m.unitsPerEm = mFace->units_per_EM;
    m.ascent = mFace->ascender;
    m.descent = -mFace->descender;
    // The descender is negative below the baseline, so height 1100, ascender 800 and descender
    // -200 leave a gap of 1100 - 800 - 200 = 100.
    m.lineGap = mFace->height - mFace->ascender + mFace->descender;
    if (const auto* hhea = static_cast<const TT_HoriHeader*>(FT_Get_Sfnt_Table(mFace, FT_SFNT_HHEA))) {
        m.ascent = hhea->Ascender;
        m.descent = -hhea->Descender;
        m.lineGap = hhea->Line_Gap;
    }
    if (const auto* os2 = static_cast<const TT_OS2*>(FT_Get_Sfnt_Table(mFace, FT_SFNT_OS2))) {
        // FreeType marks a missing OS/2 table with version 0xFFFF.
        if (os2->version != 0xFFFF) {
            if ((os2->fsSelection & kUseTypoMetrics) != 0) {
                m.ascent = os2->sTypoAscender;
                m.descent = -os2->sTypoDescender;
                m.lineGap = os2->sTypoLineGap;
            }
            // The x-height and cap height fields exist from version 2 of the table on; for older
            // ones both stay 0.
            if (os2->version >= 2) {
                m.xHeight = os2->sxHeight;
                m.capHeight = os2->sCapHeight;
            }
            m.strikethroughPosition = os2->yStrikeoutPosition;
            m.strikethroughThickness = os2->yStrikeoutSize;
        }
    }
    if (const auto* vhea = static_cast<const TT_VertHeader*>(FT_Get_Sfnt_Table(mFace, FT_SFNT_VHEA))) {
        m.vAscent = vhea->Ascender;
        m.vDescent = vhea->Descender;
    }
    m.xMin = static_cast<int>(mFace->bbox.xMin);
    m.yMin = static_cast<int>(mFace->bbox.yMin);
    m.xMax = static_cast<int>(mFace->bbox.xMax);
    m.yMax = static_cast<int>(mFace->bbox.yMax);
    m.underlinePosition = mFace->underline_position;
    m.underlineThickness = mFace->underline_thickness;
}

void FontFace::shape(const char* text, size_t textLength, size_t start, size_t length, hb_script_t script,
                     hb_direction_t direction, std::vector<ShapedGlyph>& out) {
    hb_buffer_clear_contents(mBuffer);
    // The whole text is passed with the run as a range inside it, so letters beside the run can
    // still affect its joining forms, and clusters count bytes from the start of text, not of the
    // run.
    hb_buffer_add_utf8(mBuffer, text, static_cast<int>(textLength), static_cast<unsigned>(start),
                       static_cast<int>(length));
    hb_buffer_set_script(mBuffer, script);
    hb_buffer_set_direction(mBuffer, direction);
    hb_buffer_set_language(mBuffer, shapingLanguage());
    ++mShapedRuns;
    hb_shape(mFont, mBuffer, kFeatures, sizeof(kFeatures) / sizeof(kFeatures[0]));
    unsigned count = 0;
    const hb_glyph_info_t* infos = hb_buffer_get_glyph_infos(mBuffer, &count);
    const hb_glyph_position_t* positions = hb_buffer_get_glyph_positions(mBuffer, &count);
    // Glyphs go after those already in out, so a caller can gather several runs in one vector. The
    // info and position arrays belong to the buffer and are copied before its next use.
    const size_t base = out.size();
    out.resize(base + count);
    ShapedGlyph* to = out.data() + base;
    for (unsigned i = 0; i < count; ++i) {
        to[i].glyphId = infos[i].codepoint;
        to[i].cluster = infos[i].cluster;
        to[i].xAdvance = positions[i].x_advance;
        to[i].xOffset = positions[i].x_offset;
        to[i].yOffset = positions[i].y_offset;
    }
}

const FontFace::Glyph& FontFace::glyph(uint32_t glyphId) {
    // A direct-mapped front cache: ids 5 and 261 share slot 5 and replace each other there, while
    // both stay in mGlyphs. The map holds each glyph by unique_ptr, so a rehash does not move it
    // and the pointers kept here stay valid.
    RecentGlyph& recent = mRecentGlyphs[glyphId & 0xFFu];
    if (recent.id == glyphId) return *recent.glyph;
    auto found = mGlyphs.find(glyphId);
    if (found != mGlyphs.end()) {
        recent.id = glyphId;
        recent.glyph = found->second.get();
        return *found->second;
    }
    std::unique_ptr<Glyph> g(new Glyph());
    const FT_Int32 flags = FT_LOAD_NO_SCALE | FT_LOAD_NO_HINTING | FT_LOAD_NO_BITMAP | FT_LOAD_IGNORE_TRANSFORM;
    // A glyph that fails to load or has no outline is cached empty as well, so it is not tried
    // again.
    if (FT_Load_Glyph(mFace, glyphId, flags) == 0 && mFace->glyph->format == FT_GLYPH_FORMAT_OUTLINE) {
        FT_Outline& o = mFace->glyph->outline;
        if (o.n_points > 0 && o.n_contours > 0) {
            // Copied, because the next load overwrites the face's single glyph slot.
            g->points.assign(o.points, o.points + o.n_points);
            g->tags.assign(o.tags, o.tags + o.n_points);
            g->contourEnds.assign(o.contours, o.contours + o.n_contours);
            FT_BBox box;
            if (FT_Outline_Get_BBox(&o, &box) == 0) {
                g->x0 = static_cast<double>(box.xMin);
                g->y0 = static_cast<double>(box.yMin);
                g->x1 = static_cast<double>(box.xMax);
                g->y1 = static_cast<double>(box.yMax);
            }
        }
    }
    const Glyph& result = *g;
    recent.id = glyphId;
    recent.glyph = g.get();
    mGlyphs.emplace(glyphId, std::move(g));
    return result;
}

uint64_t FontFace::maskKeyHash(const std::string& key) {
    // Mask keys are runs of 8-byte fields: hashed a word at a time.
    uint64_t h = 0x243F6A8885A308D3ull ^ key.size();
    size_t i = 0;
    for (; i + 8 <= key.size(); i += 8) {
        uint64_t w;
        std::memcpy(&w, key.data() + i, sizeof(w));
        h = (h ^ w) * 0x9E3779B97F4A7C15ull;
        h ^= h >> 29;
    }
    for (; i < key.size(); ++i) h = (h ^ uint8_t(key[i])) * 0x100000001B3ull;
    return h ^ (h >> 32);
}

const FontFace::KeptMask* FontFace::findKept(const std::string& key, uint64_t hash) const {
    if (mSlots.empty()) return nullptr;
    const size_t mask = mSlots.size() - 1;
    // Linear probing with wrap-around. It ends because at least half the slots are free, and a
    // free slot proves the key absent, as entries are never removed singly.
    for (size_t i = size_t(hash) & mask;; i = (i + 1) & mask) {
        const uint32_t slot = mSlots[i];
        if (slot == 0) return nullptr;
        const KeptMask& kept = mKept[slot - 1];
        if (kept.hash == hash && kept.key == key) return &kept;
    }
}

// Needs a free slot and does not look for duplicates; keep() sees to both before calling.
void FontFace::index(uint32_t entry) {
    const size_t mask = mSlots.size() - 1;
    size_t i = size_t(mKept[entry].hash) & mask;
    while (mSlots[i] != 0) i = (i + 1) & mask;
    mSlots[i] = entry + 1;
}

const FontFace::CoverageMask* FontFace::findMask(const std::string& key) const {
    const KeptMask* kept = findKept(key, maskKeyHash(key));
    return kept != nullptr ? &kept->mask : nullptr;
}

const FontFace::CoverageMask* FontFace::keepMask(const std::string& key, CoverageMask&& mask) {
    // Measured before the move empties the vector. On the refusal below nothing has been moved, so
    // the caller's mask is intact.
    const size_t bytes = mask.coverage.size() + key.size() + sizeof(KeptMask);
    // Too large to keep: the caller keeps its own.
    if (bytes > kMaxMaskBytes) return nullptr;
    KeptMask entry;
    entry.mask = std::move(mask);
    const KeptMask* kept = keep(key, bytes, std::move(entry));
    return kept != nullptr ? &kept->mask : nullptr;
}

const FontFace::StrokedOutline* FontFace::findStroke(const std::string& key) const {
    const KeptMask* kept = findKept(key, maskKeyHash(key));
    return kept != nullptr ? &kept->stroke : nullptr;
}

const FontFace::StrokedOutline* FontFace::keepStroke(const std::string& key, StrokedOutline&& stroke) {
    const size_t bytes = stroke.points.size() * (sizeof(FT_Vector) + sizeof(char)) +
                         stroke.contours.size() * sizeof(short) +
                         (stroke.pointEnds.size() + stroke.contourEnds.size()) * sizeof(uint32_t) + key.size() +
                         sizeof(KeptMask);
    if (bytes > kMaxMaskBytes) return nullptr;
    KeptMask entry;
    entry.stroke = std::move(stroke);
    const KeptMask* kept = keep(key, bytes, std::move(entry));
    return kept != nullptr ? &kept->stroke : nullptr;
}

const FontFace::KeptMask* FontFace::keep(const std::string& key, size_t bytes, KeptMask&& entry) {
    // The bound is 8388608 bytes: with 8388000 kept, an entry of 1000 drops everything before it
    // is stored. Pointers handed out earlier are dead from then on.
    if (mMaskBytes + bytes > kMaxMaskBytes) dropMasks();
    const uint64_t hash = maskKeyHash(key);
    // A key already present keeps its first entry; the new one is discarded and not counted.
    if (const KeptMask* kept = findKept(key, hash)) return kept;
    // Counts the entry about to be added: 1024 slots serve 512 entries, and the 513th doubles them
    // to 2048. Slot positions depend on the table size, so all entries are indexed anew.
    if ((mKept.size() + 1) * 2 > mSlots.size()) {
        mSlots.assign(std::max<size_t>(1024, mSlots.size() * 2), 0);
        for (uint32_t e = 0; e < uint32_t(mKept.size()); ++e) index(e);
    }
    entry.hash = hash;
    entry.key = key;
    mKept.push_back(std::move(entry));
    index(uint32_t(mKept.size() - 1));
    mMaskBytes += bytes;
    // Adding at the end of a deque does not move its elements, so this address holds until
    // dropMasks().
    return &mKept.back();
}

void FontFace::dropMasks() {
    mKept.clear();
    // The slots hold numbers into mKept and must go with it; findKept() treats an empty index as
    // nothing kept.
    mSlots.clear();
    mMaskBytes = 0;
    mMaskEpoch = nextMaskEpoch();
}

} // namespace Core
} // namespace ZKVideoEngine

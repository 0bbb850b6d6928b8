/*
 * Covers the render options, the conversions that shrink or enlarge values by a percentage, the
 * cache of media metadata and the font registry. Options and metadata belong to a RenderSettings
 * object and are copied with it, while fonts live in static members that outlast a test, so the
 * font tests run in a fixture that empties them before and after. The media test creates its clips
 * with the ffmpeg command, and the font tests read fonts installed under fixed system paths.
 */
#include "core/RenderSettings.h"

#include "shape/Shape.h"

#include "support/LogRecorder.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

using namespace ZKVideoEngine::Core;
namespace fs = std::filesystem;

namespace {

// The registry tests load these files from disk, so the DejaVu and WenQuanYi fonts must be
// installed at exactly these places.
const std::string kDejaVu = "/usr/share/fonts/truetype/dejavu/";
const std::string kSans = kDejaVu + "DejaVuSans.ttf";
const std::string kSansBold = kDejaVu + "DejaVuSans-Bold.ttf";
const std::string kSerif = kDejaVu + "DejaVuSerif.ttf";
const std::string kMono = kDejaVu + "DejaVuSansMono.ttf";
const std::string kZenHei = "/usr/share/fonts/truetype/wqy/wqy-zenhei.ttc";

// The registry is process-wide: every test starts from an empty one.
class FontRegistry : public testing::Test {
protected:
    void SetUp() override { reset(); }
    void TearDown() override { reset(); }
    static void reset() {
        RenderSettings::clearFonts();
        // clearFonts keeps the default font, so it has to be emptied separately or it would leak
        // into the next test.
        RenderSettings::mDefaultFont.clear();
    }
};

} // namespace

TEST(RenderSettings, DefaultsAndSetters) {
    RenderSettings s;
    EXPECT_FALSE(s.textAnimationByTime);
    EXPECT_TRUE(s.templateAudio);
    EXPECT_FALSE(s.sourceCacheEnabled);
    EXPECT_EQ(s.sourceCacheSize, 314572800LL);
    EXPECT_FALSE(s.loopAsset);
    EXPECT_EQ(s.resolutionRatio(), 100);
    s.enableSourceCache(true);
    s.setSourceCacheSize(1024);
    s.setLoopAsset(true);
    s.setResolutionRatio(50);
    EXPECT_TRUE(s.sourceCacheEnabled);
    EXPECT_EQ(s.sourceCacheSize, 1024);
    EXPECT_TRUE(s.loopAsset);
    EXPECT_EQ(s.resolutionRatio(), 50);
}

TEST(RenderSettings, IntegerConversionRoundsNearlyWholeValuesElseFloors) {
    struct Case { int ratio, value, result; };
    // Worked cases: 50% of 1081 is 540.5 and floors to 540, and 75% of −3 is −2.25 and floors to
    // −3, away from zero. 33% of 300 must give 99 even if the float product falls a hair short.
    // 400% of 1000000000 exceeds an int and stops at its maximum.
    const Case kCases[] = {
        {100, 1081, 1081}, {100, -7, -7},
        {50, 1080, 540}, {50, 1081, 540},
        {33, 300, 99}, {75, -3, -3}, {75, 4, 3},
        {150, 3, 4},
        // r x v used to be multiplied in 32 bits, which overflowed here.
        {50, 100000000, 50000000}, {400, 1000000000, 2147483647},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(std::to_string(c.ratio) + "% of " + std::to_string(c.value));
        RenderSettings s;
        s.setResolutionRatio(c.ratio);
        EXPECT_EQ(s.convertByResolutionRatio(c.value), c.result);
    }
}

TEST(RenderSettings, ValueConversionsByRatio) {
    RenderSettings s;
    s.setResolutionRatio(50);
    EXPECT_FLOAT_EQ(s.convertByResolutionRatio(3.0f), 1.5f);
    Vec2 v = s.convertByResolutionRatio(Vec2(3.0f, -5.0f));
    EXPECT_FLOAT_EQ(v.x, 1.5f);
    EXPECT_FLOAT_EQ(v.y, -2.5f);
    Vec2i vi = s.convertByResolutionRatio(Vec2i(3, -3));
    // Integer vectors drop the fraction toward zero, so −1.5 becomes −1, while the plain int
    // conversion floors and would give −2.
    EXPECT_EQ(vi, Vec2i(1, -1));

    Affine a(true);
    // The ratio applies to the translation m02 and m12 alone; m00 and m01 are factors without a
    // unit of length and must not change.
    a.m00 = 2.0f;
    a.m01 = 0.5f;
    a.m02 = 40.0f;
    a.m12 = -10.0f;
    Affine half = s.convertByResolutionRatio(a);
    EXPECT_FLOAT_EQ(half.m00, 2.0f);
    EXPECT_FLOAT_EQ(half.m01, 0.5f);
    EXPECT_FLOAT_EQ(half.m02, 20.0f);
    EXPECT_FLOAT_EQ(half.m12, -5.0f);

    s.setResolutionRatio(100);
    Affine same = s.convertByResolutionRatio(a);
    EXPECT_FLOAT_EQ(same.m02, 40.0f);
    EXPECT_FLOAT_EQ(same.m12, -10.0f);
}

TEST(RenderSettings, MatrixAndShapeConversions) {
    RenderSettings s;
    Mat4 m;
    for (int i = 0; i < 16; ++i) m[i] = static_cast<float>(i + 1);
    std::unique_ptr<Shape> shape(Shape::createRect(10, 20, 40, 60));

    // At full size nothing changes.
    for (bool is3D : {true, false}) {
        Mat4 same = s.convertByResolutionRatio(m, 1280, 720, is3D);
        for (int i = 0; i < 16; ++i) EXPECT_EQ(same[i], m[i]) << i;
    }
    // The shape is converted in place and the same pointer comes back, so the unique_ptr remains
    // the one owner and the result must not be deleted.
    EXPECT_EQ(s.convertByResolutionRatio(shape.get()), shape.get());
    EXPECT_FLOAT_EQ(shape->getBbox().getRight(), 50.0f);

    s.setResolutionRatio(50);
    Mat4 half3D = s.convertByResolutionRatio(m, 1280, 720, true);
    for (int i = 0; i < 16; ++i) {
        // For 3D the ratio touches just the translation in elements 12 to 14. Halving element 15
        // as well would cancel that out in a perspective divide.
        EXPECT_FLOAT_EQ(half3D[i], i >= 12 && i <= 14 ? m[i] / 2 : m[i]) << i;
    }
    EXPECT_EQ(s.convertByResolutionRatio(shape.get()), shape.get());
    // The rectangle has its corner at (10, 20) and measures 40 × 60, so its edges 10, 20, 50 and
    // 80 halve to 5, 10, 25 and 40.
    Rect box = shape->getBbox();
    EXPECT_FLOAT_EQ(box.getLeft(), 5.0f);
    EXPECT_FLOAT_EQ(box.getTop(), 10.0f);
    EXPECT_FLOAT_EQ(box.getRight(), 25.0f);
    EXPECT_FLOAT_EQ(box.getBottom(), 40.0f);
    // A null shape passes straight through; the cast selects the Shape overload among the several
    // conversions.
    EXPECT_EQ(s.convertByResolutionRatio(static_cast<Shape*>(nullptr)), nullptr);
}

TEST(RenderSettings, MetadataCacheByPath) {
    RenderSettings s;
    VideoSourceMetadata m;
    m.valid = true;
    m.width = 1920;
    m.fps = 30;
    s.addVideoSourceMetadata("/v/a.mp4", m);
    ASSERT_NE(s.findMetadataByName("/v/a.mp4"), nullptr);
    EXPECT_EQ(s.findMetadataByName("/v/a.mp4")->width, 1920);
    EXPECT_EQ(s.findMetadataByName("/v/b.mp4"), nullptr);

    // A cached entry is answered without probing; writes go into the cache.
    zktest::LogRecorder rec;
    VideoSourceMetadata& cached = s.findVideoMetaData("/v/a.mp4");
    EXPECT_EQ(&cached, s.findMetadataByName("/v/a.mp4"));
    cached.duration = 12.5;
    // The GIF lookup sees the duration written through the video lookup's reference: both use one
    // cache, keyed by path and not by kind of media.
    EXPECT_EQ(s.findGifMetaData("/v/a.mp4").duration, 12.5);
    EXPECT_EQ(rec.entries().size(), 0u);

    // Copies are independent afterwards.
    RenderSettings copy = s;
    copy.addVideoSourceMetadata("/v/c.mp4", m);
    copy.removeVideoSourceMetadata("/v/a.mp4");
    EXPECT_EQ(s.findMetadataByName("/v/c.mp4"), nullptr);
    EXPECT_NE(s.findMetadataByName("/v/a.mp4"), nullptr);

    m.width = 640;
    // Adding under a path already present replaces its record, and removing an unknown path does
    // nothing.
    s.addVideoSourceMetadata("/v/a.mp4", m);
    EXPECT_EQ(s.findMetadataByName("/v/a.mp4")->width, 640);
    s.removeVideoSourceMetadata("/v/missing.mp4");
    s.clearVideoSourceMetadata();
    EXPECT_EQ(s.findMetadataByName("/v/a.mp4"), nullptr);
}

TEST(RenderSettings, MediaIsProbedOnceAndKept) {
    std::string pattern = (fs::temp_directory_path() / "zk-meta-XXXXXX").string();
    // mkdtemp writes the final name over the X characters, so it needs a writable buffer ending in
    // a null byte.
    std::vector<char> buffer(pattern.begin(), pattern.end());
    buffer.push_back('\0');
    const std::string dir = mkdtemp(buffer.data());
    const std::string video = dir + "/clip.mp4";
    const std::string gif = dir + "/anim.gif";
    const std::string make = "ffmpeg -hide_banner -loglevel error -nostdin -y -f lavfi -i color=c=red:s=64x48:r=15:d=1 "
                             "-c:v mpeg4 '" + video + "' && ffmpeg -hide_banner -loglevel error -nostdin -y "
                             "-f lavfi -i color=c=blue:s=32x24:r=10:d=0.5 '" + gif + "'";
    // The two commands are joined by &&, so a failure in either gives a non-zero status and stops
    // the test before it looks at a missing clip.
    ASSERT_EQ(system(make.c_str()), 0);

    RenderSettings s;
    VideoSourceMetadata& first = s.findVideoMetaData(video);
    EXPECT_TRUE(first.valid);
    EXPECT_EQ(first.width, 64);
    EXPECT_EQ(first.height, 48);
    EXPECT_NEAR(first.fps, 15.0, 1e-6);
    VideoSourceMetadata& firstGif = s.findGifMetaData(gif);
    EXPECT_TRUE(firstGif.valid);
    EXPECT_EQ(firstGif.width, 32);

    // Once probed, a path is answered from the cache: the files are gone now.
    fs::remove_all(dir);
    // The address must still match although the GIF was added in between, so cache entries may not
    // move when others are inserted; callers hold references to them.
    EXPECT_EQ(&s.findVideoMetaData(video), &first);
    EXPECT_TRUE(s.findVideoMetaData(video).valid);
    EXPECT_TRUE(s.findGifMetaData(gif).valid);

    // A file that cannot be read is kept with the empty record, not probed again.
    VideoSourceMetadata& missing = s.findVideoMetaData(dir + "/missing.mp4");
    EXPECT_FALSE(missing.valid);
    EXPECT_EQ(&s.findVideoMetaData(dir + "/missing.mp4"), &missing);
    // A non-null result says only that the path has an entry, so a caller must also look at valid
    // before using the numbers.
    EXPECT_NE(s.findMetadataByName(dir + "/missing.mp4"), nullptr);
}

TEST_F(FontRegistry, RegistersEachFileOnce) {
    EXPECT_EQ(RenderSettings::getFontLength(), 0);
    EXPECT_TRUE(RenderSettings::loadFontFile(kSans));
    // False means that nothing was added, not that the file is unreadable: a path already
    // registered gives the same answer.
    EXPECT_FALSE(RenderSettings::loadFontFile(kSans));
    EXPECT_EQ(RenderSettings::getFontLength(), 1);
    EXPECT_EQ(RenderSettings::mFontFilePostScriptMap.at("DejaVuSans"), 0);
    EXPECT_EQ(RenderSettings::mFontFileFamilyMap.at("DejaVu Sans").at("Book"), 0);

    EXPECT_TRUE(RenderSettings::loadFontFiles({kSansBold, kSerif}));
    EXPECT_EQ(RenderSettings::getFontLength(), 3);
    EXPECT_EQ(RenderSettings::mFontFileFamilyMap.at("DejaVu Sans").size(), 2u);
    // The list form returns false when it adds no file, be it because all are registered already
    // or because the list is empty.
    EXPECT_FALSE(RenderSettings::loadFontFiles({kSerif, kSans}));
    EXPECT_FALSE(RenderSettings::loadFontFiles({}));
    EXPECT_EQ(RenderSettings::getFontLength(), 3);
}

TEST_F(FontRegistry, EveryFaceOfACollection) {
    ASSERT_TRUE(RenderSettings::loadFontFile(kZenHei));
    // A collection counts as one file, yet each face is registered under its own names, so three
    // PostScript names lead to the same path.
    EXPECT_EQ(RenderSettings::getFontLength(), 1);
    for (const char* name : {"WenQuanYiZenHei", "WenQuanYiZenHeiMono", "WenQuanYiZenHeiSharp"}) {
        SCOPED_TRACE(name);
        ASSERT_EQ(RenderSettings::mFontFilePostScriptMap.count(name), 1u);
        EXPECT_EQ(RenderSettings::findFontByFontName("any", "", name), kZenHei);
    }
    EXPECT_EQ(RenderSettings::mFontFileFamilyMap.size(), 3u);
}

TEST_F(FontRegistry, LookUpsByNames) {
    ASSERT_TRUE(RenderSettings::loadFontFiles({kSans, kSansBold, kSerif}));
    struct Case { const char* family; const char* style; const char* postScript; std::string path; };
    // An empty family gives no result even when the PostScript name is known. Otherwise a known
    // PostScript name decides, then family and style. An unknown family gives an empty path and
    // not the default font.
    const Case kCases[] = {
        {"DejaVu Sans", "Bold", "", kSansBold},
        {"DejaVu Sans", "Book", "", kSans},
        // An unknown style falls back to the family's first style, byte-wise: "Bold" < "Book".
        {"DejaVu Sans", "NoSuchStyle", "", kSansBold},
        {"DejaVu Sans", "Book", "DejaVuSerif", kSerif}, // the PostScript name wins
        {"DejaVu Sans", "Book", "NoSuchName", kSans},
        {"", "Book", "DejaVuSerif", ""},
        {"", "", "", ""},
        {"No Family", "Book", "", ""},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(std::string(c.family) + "/" + c.style + "/" + c.postScript);
        EXPECT_EQ(RenderSettings::findFontByFontName(c.family, c.style, c.postScript), c.path);
    }
    // The match is on the full file name, extension included, but without the folder.
    EXPECT_EQ(RenderSettings::findFontByFileName("DejaVuSerif.ttf"), kSerif);
    EXPECT_EQ(RenderSettings::findFontByFileName("DejaVuSerif"), "");
}

TEST_F(FontRegistry, DefaultFont) {
    {
        // The inner scope limits the recorder to the empty registry, where each of the two lookups
        // logs the message once.
        zktest::LogRecorder rec;
        EXPECT_EQ(RenderSettings::getDefaultFont(), "");
        EXPECT_EQ(RenderSettings::findFontByFontName("DejaVu Sans", "Book", ""), "");
        EXPECT_EQ(rec.count("RenderSettings: Font not set"), 2u);
    }
    ASSERT_TRUE(RenderSettings::loadFontFiles({kSans, kSansBold}));
    EXPECT_EQ(RenderSettings::getDefaultFont(), kSans); // the first registered file

    // kSerif is not registered yet, so making it the default also registers it and the count goes
    // from 2 to 3.
    RenderSettings::setDefaultFont(kSerif);
    EXPECT_EQ(RenderSettings::getDefaultFont(), kSerif);
    EXPECT_EQ(RenderSettings::getFontLength(), 3);
    // An already registered file used to leave the old default in place.
    RenderSettings::setDefaultFont(kSansBold);
    EXPECT_EQ(RenderSettings::getDefaultFont(), kSansBold);
    EXPECT_EQ(RenderSettings::getFontLength(), 3);
    // A font that cannot be loaded leaves the previous default in place.
    RenderSettings::setDefaultFont("/no/such/font.ttf");
    EXPECT_EQ(RenderSettings::getDefaultFont(), kSansBold);

    RenderSettings::clearFonts();
    EXPECT_EQ(RenderSettings::getFontLength(), 0);
    EXPECT_EQ(RenderSettings::getDefaultFont(), kSansBold); // kept by clearFonts
}

TEST_F(FontRegistry, FolderLoadingAndFilesThatAreNotFonts) {
    std::string pattern = (fs::temp_directory_path() / "zk-fonts-XXXXXX").string();
    std::vector<char> buffer(pattern.begin(), pattern.end());
    buffer.push_back('\0');
    const std::string dir = mkdtemp(buffer.data());
    fs::create_directories(dir + "/a/b");
    fs::copy_file(kMono, dir + "/a/b/Mono.ttf");
    fs::copy_file(kSerif, dir + "/Serif.ttf");
    std::ofstream(dir + "/README.txt") << "not a font";
    std::ofstream(dir + "/.hidden.ttf") << "skipped";

    zktest::LogRecorder rec;
    RenderSettings::loadFontFromFolder(dir);
    // Two fonts are found, one of them two folders down, so the search is recursive.
    EXPECT_EQ(RenderSettings::getFontLength(), 2);
    EXPECT_EQ(RenderSettings::findFontByFontName("DejaVu Sans Mono", "Book", ""), dir + "/a/b/Mono.ttf");
    EXPECT_EQ(rec.count("RenderSettings: Failed to load font:" + dir + "/README.txt"), 1u);
    // The hidden file is not a font either, so the absence of a message about it shows that it was
    // passed over before any attempt to load it.
    EXPECT_EQ(rec.count("hidden"), 0u);
    EXPECT_FALSE(RenderSettings::loadFontFile(dir + "/README.txt"));
    EXPECT_FALSE(RenderSettings::loadFontFile(dir + "/missing.ttf"));
    RenderSettings::loadSystemFont();
    // loadSystemFont is expected to add nothing to the registry here.
    EXPECT_EQ(RenderSettings::getFontLength(), 2);
    fs::remove_all(dir);
}

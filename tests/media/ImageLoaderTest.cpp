/*
 * Loads, probes and saves small pictures through the image loader and compares the pixels, sizes
 * and log messages with known values. Loading from a path through the platform decoder gives rows
 * top first, while loading from memory or to a given size gives them bottom first, so the helpers
 * wrap each result with its row order and let the checks address pixels from the top. Bad input
 * has to end in a null result, for most cases with a given log message. The last tests swap the
 * shared platform decoder for a counting fake, which must be put back before the fake goes out of
 * scope.
 */
#include "media/ImageLoader.h"
#include "platform/BitmapDecoder.h"

#include "MediaFixtures.h"
#include "support/LogRecorder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

using ZKVideoEngine::Core::BitmapDecoder;
using ZKVideoEngine::Core::ColorFormat;
using ZKVideoEngine::Core::ImageLoader;
using ZKVideoEngine::Core::PlatformBitmap;
using ZKVideoEngine::Core::PlatformBitmapInfo;
using mediatest::fixture;

namespace {

// JPEG colours drift a little from what was encoded.
const int kJpegTolerance = 24;

// One loaded picture, owning its buffer. The loader's result is released with free, so the deleter
// is named here; a unique_ptr with a function pointer deleter cannot be default constructed
// without one. Null data means the load failed, and at() must not be called then.
struct Pixels {
    int width = 0;
    int height = 0;
    bool bottomUp = false;
    std::unique_ptr<unsigned char, decltype(&std::free)> data{nullptr, &std::free};

    // The pixel at (x, y) counted from the top row, whatever the row order.
    const unsigned char* at(int x, int y) const {
        // With 3 x 2 pixels stored bottom row first, the top left pixel is in stored row 2 - 1 - 0
        // = 1 and so starts at byte (1 * 3 + 0) * 4 = 12. Rows are taken as packed, with no
        // padding.
        const int row = bottomUp ? height - 1 - y : y;
        return data.get() + (static_cast<size_t>(row) * width + x) * 4;
    }
};

// Loads through the overload that reports the picture's own size, which goes through the shared
// BitmapDecoder. A failed load is handed back as null data and not flagged here, since several
// tests expect it; the format is checked only when pixels came back.
Pixels platformLoad(const std::string& path) {
    Pixels p;
    ColorFormat format = ColorFormat::Unknown;
    p.data.reset(ImageLoader::instance()->load(path, p.width, p.height, format, p.bottomUp));
    if (p.data) { EXPECT_EQ(format, ColorFormat::RGBA); }
    return p;
}

// A file that is missing or cannot be opened gives an empty vector and no error, which the bad
// picture cases use to feed the memory road zero bytes.
std::vector<unsigned char> fileBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<unsigned char>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Takes the bytes by value, so the loader gets a buffer of its own and the caller can go on using
// the original.
Pixels memoryLoad(std::vector<unsigned char> bytes) {
    Pixels p;
    ColorFormat format = ColorFormat::Unknown;
    p.data.reset(ImageLoader::instance()->load(bytes.data(), static_cast<unsigned>(bytes.size()), p.width, p.height,
                                               format, p.bottomUp));
    return p;
}

::testing::AssertionResult colourNear(const unsigned char* p, int r, int g, int b, int tolerance) {
    // Each channel must be within the tolerance by itself. Alpha is left out, so callers that care
    // about it compare bytes instead.
    if (std::abs(p[0] - r) <= tolerance && std::abs(p[1] - g) <= tolerance && std::abs(p[2] - b) <= tolerance) {
        return ::testing::AssertionSuccess();
    }
    return ::testing::AssertionFailure() << "got (" << int(p[0]) << ", " << int(p[1]) << ", " << int(p[2])
                                         << ") expected (" << r << ", " << g << ", " << b << ")";
}

TEST(ImageLoader, TypesFilesByContentsThenByName) {
    struct Case {
        const char* file;
        int type;
    };
    // The last three are not pictures and must give type 0.
    const Case kCases[] = {
        {"quadrants.jpg", 1}, {"quadrants.bmp", 3}, {"quadrants.png", 5},
        {"png-named.gif", 5}, // contents win over the name
        {"unknown.gif", 4},   // unknown contents: the name decides
        {"index.mp4", 0},     {"tone.wav", 0}, {"random.bin", 0},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.file);
        EXPECT_EQ(ImageLoader::instance()->getImageType(fixture(c.file)), c.type);
    }
    EXPECT_EQ(ImageLoader::instance(), ImageLoader::m_inst);
}

// The quadrants picture (top left red, top right green, bottom left blue,
// bottom right white) under each Exif orientation, as it is meant to show.
struct Orientation {
    // Also picks the fixture: 6 stands for exif6.jpg.
    int value;
    // The size after turning. The quarter turns and the transposed forms exchange the sides of the
    // 32 x 16 picture.
    int width, height;
    // Colours of the top-left, top-right, bottom-left and bottom-right quadrants.
    char corners[5];
};
// The letters go top left, top right, bottom left, bottom right. For 6, a clockwise quarter turn
// of RGBW brings the bottom left blue to the top left and the red to the top right, then white and
// green below: BRWG.
const Orientation kOrientations[] = {
    {1, 32, 16, "RGBW"},
    {3, 32, 16, "WBGR"}, // half turn
    {6, 16, 32, "BRWG"}, // quarter turn clockwise
    {8, 16, 32, "GWRB"}, // quarter turn anticlockwise
    {5, 16, 32, "RBGW"}, // transposed
    {7, 16, 32, "WGBR"}, // transposed across the other diagonal
};

// Samples the middle of each quadrant, away from the seams where JPEG mixes neighbouring colours.
// For a 16 x 32 picture the columns are 4 and 12 and the rows 8 and 24, so i = 2 reads (4, 24),
// the bottom left.
void expectCorners(const Pixels& p, const char* corners) {
    const int qx[2] = {p.width / 4, p.width * 3 / 4};
    const int qy[2] = {p.height / 4, p.height * 3 / 4};
    for (int i = 0; i < 4; ++i) {
        int r = 0, g = 0, b = 0;
        switch (corners[i]) {
        case 'R': r = 255; break;
        case 'G': g = 255; break;
        case 'B': b = 255; break;
        // W, the remaining letter in the table.
        default: r = g = b = 255; break;
        }
        EXPECT_TRUE(colourNear(p.at(qx[i % 2], qy[i / 2]), r, g, b, kJpegTolerance)) << "quadrant " << i;
    }
}

TEST(ImageLoader, ExifOrientationTurnsThePictureAndItsSize) {
    for (const Orientation& o : kOrientations) {
        const std::string path = fixture("exif" + std::to_string(o.value) + ".jpg");
        SCOPED_TRACE(path);
        int w = 0, h = 0;
        ASSERT_TRUE(ImageLoader::instance()->getImageInfo(path, w, h));
        EXPECT_EQ(w, o.width);
        EXPECT_EQ(h, o.height);
        const std::vector<unsigned char> bytes = fileBytes(path);
        const char* encoded = reinterpret_cast<const char*>(bytes.data());
        // The probe on encoded bytes must agree with the probe on the path, turned size included.
        ASSERT_TRUE(ImageLoader::instance()->getImageInfo(encoded, bytes.size(), w, h));
        EXPECT_EQ(w, o.width);
        EXPECT_EQ(h, o.height);

        // Orientations 5 and 7 used to exchange the sides without turning
        // the pixels, which sheared the picture.
        Pixels platform = platformLoad(path);
        // Fatal on purpose: expectCorners would read through a null pointer.
        ASSERT_TRUE(platform.data);
        EXPECT_FALSE(platform.bottomUp);
        EXPECT_EQ(platform.width, o.width);
        EXPECT_EQ(platform.height, o.height);
        expectCorners(platform, o.corners);

        Pixels memory = memoryLoad(bytes);
        ASSERT_TRUE(memory.data);
        // The row order differs from the platform road, yet the same corners are expected, because
        // at() evens it out.
        EXPECT_TRUE(memory.bottomUp);
        EXPECT_EQ(memory.width, o.width);
        EXPECT_EQ(memory.height, o.height);
        expectCorners(memory, o.corners);
    }
}

TEST(ImageLoader, RoadsDeliverStraightRgbaInTheirRowOrder) {
    // Top row (200, 100, 50, 128), bottom row (10, 20, 30, 255).
    Pixels platform = platformLoad(fixture("alpha.png"));
    ASSERT_TRUE(platform.data);
    ASSERT_EQ(platform.width, 3);
    ASSERT_EQ(platform.height, 2);
    EXPECT_FALSE(platform.bottomUp);
    // The half transparent pixel tells straight alpha from premultiplied: multiplied by 128 / 255,
    // its red of 200 would come out near 100.
    const unsigned char topFirst[8] = {200, 100, 50, 128, 10, 20, 30, 255};
    EXPECT_EQ(0, std::memcmp(platform.data.get(), topFirst, 4));
    // Byte 12 is the start of the second stored row, 3 pixels of 4 bytes further on. Only the
    // first pixel of each row is compared.
    EXPECT_EQ(0, std::memcmp(platform.data.get() + 12, topFirst + 4, 4));

    Pixels memory = memoryLoad(fileBytes(fixture("alpha.png")));
    ASSERT_TRUE(memory.data);
    EXPECT_TRUE(memory.bottomUp);
    // The same two pixels in exchanged places: the bottom row is stored first here.
    EXPECT_EQ(0, std::memcmp(memory.data.get(), topFirst + 4, 4));
    EXPECT_EQ(0, std::memcmp(memory.data.get() + 12, topFirst, 4));

    Pixels pixel = memoryLoad(fileBytes(fixture("pixel.png")));
    ASSERT_TRUE(pixel.data);
    // Three different colour values, so exchanged red and blue would show.
    const unsigned char orange[4] = {0xFF, 0x80, 0x40, 0xFF};
    EXPECT_EQ(0, std::memcmp(pixel.data.get(), orange, 4));
}

TEST(ImageLoader, FileRoadScalesAndCropsToFill) {
    // 400 x 400 with red = 255 x / 399 and green = 255 y / 399: filling
    // 200 x 100 keeps the band of rows 100 to 300.
    ColorFormat format = ColorFormat::Unknown;
    Pixels p;
    // This overload takes the wanted size as input and does not report one, so at() needs the size
    // set by hand.
    p.width = 200;
    p.height = 100;
    p.data.reset(ImageLoader::instance()->load(fixture("square.png"), format, 200, 100, p.bottomUp));
    ASSERT_TRUE(p.data);
    EXPECT_TRUE(p.bottomUp);
    EXPECT_EQ(format, ColorFormat::RGBA);
    // Halving gives 200 x 200, of which the middle 100 rows stay. Output row 0 comes from about
    // source row 100, and 255 * 100 / 399 is 64; row 99 comes from about row 299, which gives 191.
    // The tolerance of 4 leaves room for the scaling filter.
    EXPECT_TRUE(colourNear(p.at(0, 0), 0, 64, 0, 4));
    EXPECT_TRUE(colourNear(p.at(199, 0), 255, 64, 0, 4));
    EXPECT_TRUE(colourNear(p.at(100, 50), 128, 128, 0, 4));
    EXPECT_TRUE(colourNear(p.at(0, 99), 0, 191, 0, 4));
}

TEST(ImageLoader, SavesPngThatReadsBackTheSame) {
    struct Case {
        int width, height, pitch;
    };
    // Three pixels take 12 bytes, so a pitch of 16 leaves 4 bytes of padding after each row.
    const Case kCases[] = {{2, 1, 8}, {3, 2, 16}}; // rows packed, and padded
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.pitch);
        // The filler stays in the padding, where a writer that ignored the pitch would pick it up
        // as pixels.
        std::vector<unsigned char> rgba(static_cast<size_t>(c.pitch) * c.height, 0xEE);
        for (int y = 0; y < c.height; ++y) {
            for (int x = 0; x < c.width; ++x) {
                unsigned char* p = &rgba[y * c.pitch + x * 4];
                p[0] = static_cast<unsigned char>(40 * x + 1);
                p[1] = static_cast<unsigned char>(100 * y + 2);
                p[2] = 3;
                // Alpha differs between neighbours and is mostly below 255, so colours survive the
                // trip only if they are stored straight. At x = 2, y = 1 the sum is 260 and the
                // cast keeps 4.
                p[3] = static_cast<unsigned char>(60 + 50 * x + 100 * y);
            }
        }
        const std::string path = std::string(ZK_TEST_BUILD_DIR) + "/saved.png";
        ASSERT_TRUE(ImageLoader::instance()->saveToPng(rgba.data(), c.width, c.height, c.pitch, path));
        Pixels back = platformLoad(path);
        ASSERT_TRUE(back.data);
        ASSERT_EQ(back.width, c.width);
        ASSERT_EQ(back.height, c.height);
        for (int y = 0; y < c.height; ++y) {
            // Compares the pixels of a row without its padding.
            EXPECT_EQ(0, std::memcmp(back.at(0, y), &rgba[y * c.pitch], c.width * 4)) << "row " << y;
        }
    }
    unsigned char one[4] = {};
    // Two pixels need 8 bytes a row, so a pitch of 4 must be refused; the buffer holds just one
    // pixel.
    EXPECT_FALSE(ImageLoader::instance()->saveToPng(one, 2, 1, 4, std::string(ZK_TEST_BUILD_DIR) + "/short.png"));
    EXPECT_FALSE(ImageLoader::instance()->saveToPng(one, 1, 1, 4, "/no/such/folder/x.png"));
}

// A BMP whose header gives the picture a width of 0.
std::vector<unsigned char> zeroWidthBmp() {
    // 14 bytes of file header, 40 of info header and 4 of pixel data. BMP fields are little
    // endian, so setting the lowest byte is enough for these small values, and the width at offset
    // 18 stays 0.
    std::vector<unsigned char> b(58, 0);
    b[0] = 'B';
    b[1] = 'M';
    b[2] = 58;
    b[10] = 54;             // pixel data offset
    b[14] = 40;             // info header size
    b[22] = 1;              // height 1, width 0
    b[26] = 1;              // planes
    b[28] = 24;             // bits per pixel
    return b;
}

TEST(ImageLoader, BadPicturesFailWithTheirMessage) {
    const std::string zeroBmp = std::string(ZK_TEST_BUILD_DIR) + "/zero-width.bmp";
    {
        const std::vector<unsigned char> bytes = zeroWidthBmp();
        // The temporary stream closes at the end of this statement, so the file is complete before
        // the loop reads it.
        std::ofstream(zeroBmp, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    }
    // A null message means that nothing is asked of that road's log; for the size probe its result
    // is then not checked either.
    struct Case {
        std::string path;
        const char* infoMessage;     // file size probe
        const char* platformMessage; // platform road
        const char* fileMessage;     // FreeImage file road
    };
    const Case kCases[] = {
        {fixture("random.bin"), nullptr, "decode file failed: ", nullptr},
        {fixture("missing.png"), "load failed!", "decode file failed: ", "load failed!"},
        {fixture("empty.png"), "load failed!", "decode file failed: ", "load failed!"},
        {fixture("unknown.gif"), "load failed!", "decode file failed: ", "load failed!"},
        {zeroBmp, "load failed!", "decode file failed: ", "load failed!"},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.path);
        zktest::LogRecorder log;
        int w = -1, h = -1;
        const bool info = ImageLoader::instance()->getImageInfo(c.path, w, h);
        if (c.infoMessage != nullptr) {
            EXPECT_FALSE(info);
            EXPECT_TRUE(log.contains(c.infoMessage));
        }
        Pixels p = platformLoad(c.path);
        EXPECT_FALSE(p.data);
        if (c.platformMessage != nullptr) { EXPECT_TRUE(log.contains(c.platformMessage)); }
        ColorFormat format;
        bool bottomUp = false;
        unsigned char* scaled = ImageLoader::instance()->load(c.path, format, 8, 8, bottomUp);
        EXPECT_EQ(scaled, nullptr);
        // Does nothing for the expected null, and avoids a leak if the check above fails.
        std::free(scaled);
        if (c.fileMessage != nullptr) { EXPECT_TRUE(log.contains(c.fileMessage)); }
        Pixels memory = memoryLoad(fileBytes(c.path));
        EXPECT_FALSE(memory.data);
    }
    // Nothing identifiable in memory: no message at all.
    zktest::LogRecorder log;
    int w = 0, h = 0;
    // Null with length 0 must be turned down quietly, like unknown bytes.
    EXPECT_FALSE(ImageLoader::instance()->getImageInfo(nullptr, 0, w, h));
    const std::vector<unsigned char> random = fileBytes(fixture("random.bin"));
    const char* encoded = reinterpret_cast<const char*>(random.data());
    EXPECT_FALSE(ImageLoader::instance()->getImageInfo(encoded, random.size(), w, h));
    EXPECT_FALSE(memoryLoad(random).data);
    EXPECT_TRUE(log.entries().empty());
}

// A platform decoder handing out bitmaps of a chosen size and format, that
// counts what is locked and what is given back.
class FakeDecoder : public BitmapDecoder {
public:
    uint32_t width = 2, height = 2;
    // The format of what decodeFile hands out. Any other than this default is expected to make the
    // loader ask for a copy.
    int32_t format = ZKVideoEngine::Core::kPlatformBitmapFormatRgba8888;
    bool copyFails = false;
    bool turnFails = false;
    int made = 0, recycled = 0, locks = 0, unlocks = 0, copies = 0;

    int sdk = 33;
    bool straightFails = false;
    // The straightAlpha argument of each decodeFile call, in order.
    std::vector<bool> straightAsked;

    int sdkLevel() override { return sdk; }
    PlatformBitmap* decodeFile(const std::string&, bool straightAlpha) override {
        straightAsked.push_back(straightAlpha);
        return straightAlpha && straightFails ? nullptr : make(format);
    }
    bool getInfo(PlatformBitmap* bitmap, PlatformBitmapInfo& info) override {
        info.width = width;
        info.height = height;
        info.stride = width * 4;
        // A fake bitmap is nothing but a heap integer holding its format, made by make() and
        // deleted by recycle().
        info.format = *reinterpret_cast<int32_t*>(bitmap);
        return true;
    }
    // Makes a new bitmap and leaves the source alone, so the loader has two to recycle. The call
    // is counted even when it fails; createBitmap works the same way.
    PlatformBitmap* copy(PlatformBitmap*) override {
        ++copies;
        return copyFails ? nullptr : make(ZKVideoEngine::Core::kPlatformBitmapFormatRgba8888);
    }
    PlatformBitmap* createBitmap(PlatformBitmap*, float, bool) override {
        ++turns;
        return turnFails ? nullptr : make(ZKVideoEngine::Core::kPlatformBitmapFormatRgba8888);
    }
    int turns = 0;
    void* lockPixels(PlatformBitmap*) override {
        ++locks;
        // The same 16 bytes whatever size getInfo reports: exactly 2 x 2 pixels. A larger claimed
        // size must be refused before its pixels are read.
        return pixels;
    }
    void unlockPixels(PlatformBitmap*) override { ++unlocks; }
    void recycle(PlatformBitmap* bitmap) override {
        ++recycled;
        delete reinterpret_cast<int32_t*>(bitmap);
    }

private:
    PlatformBitmap* make(int32_t f) {
        ++made;
        return reinterpret_cast<PlatformBitmap*>(new int32_t(f));
    }
    unsigned char pixels[16] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
};

TEST(ImageLoader, PlatformRoadGivesBackEveryBitmapItMade) {
    struct Case {
        const char* name;
        const char* file;
        uint32_t width, height;
        int32_t format;
        bool copyFails, turnFails;
        bool delivered;
        const char* message;
    };
    // In the absurd case 70000 x 70000 x 4 is 19,600,000,000 bytes, which 32 bits would cut to
    // 2,420,130,816.
    const Case kCases[] = {
        {"rgba", "quadrants.png", 2, 2, 1, false, false, true, nullptr},
        {"converted", "quadrants.png", 2, 2, 4, false, false, true, nullptr},
        {"turned", "exif6.jpg", 2, 2, 1, false, false, true, nullptr},
        // Read as 4 bytes a pixel, another layout would run past its rows.
        {"not convertible", "quadrants.png", 2, 2, 4, true, false, false, "bitmap convert failed: "},
        // Unturned pixels would not have the size the probes report.
        {"not turnable", "exif6.jpg", 2, 2, 1, false, true, false, "bitmap turn failed: "},
        // Used to allocate width x height x 4 in 32 bits (too little) and,
        // when the allocation failed, to leave the bitmap locked.
        {"absurd", "quadrants.png", 70000, 70000, 1, false, false, false, "too large: 70000 x 70000"},
        {"empty", "quadrants.png", 0, 5, 1, false, false, false, "size = 0 !"},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        FakeDecoder fake;
        fake.width = c.width;
        fake.height = c.height;
        fake.format = c.format;
        fake.copyFails = c.copyFails;
        fake.turnFails = c.turnFails;
        BitmapDecoder* previous = BitmapDecoder::setShared(&fake);
        zktest::LogRecorder log;
        Pixels p = platformLoad(fixture(c.file));
        // Put back straight after the load, before any check, so the shared pointer does not
        // outlive the local fake.
        BitmapDecoder::setShared(previous);

        EXPECT_EQ(static_cast<bool>(p.data), c.delivered);
        if (c.delivered) {
            EXPECT_EQ(p.width, 2);
            EXPECT_EQ(0, std::memcmp(p.data.get(), "\x01\x02\x03\x04", 4));
        }
        if (c.message != nullptr) { EXPECT_TRUE(log.contains(c.message)); }
        // Holds on the failing paths too. The converted case makes two bitmaps, the decoded one
        // and its copy; the not convertible case makes one.
        EXPECT_EQ(fake.recycled, fake.made);
        EXPECT_EQ(fake.unlocks, fake.locks);
        EXPECT_EQ(fake.copies, c.format == 1 ? 0 : 1);
        // The fake ignores the path it is given, so the turn can only come from the orientation
        // the loader finds in the real file.
        EXPECT_EQ(fake.turns, std::string(c.file) == "exif6.jpg" ? 1 : 0);
    }
}

// Straight alpha is asked for from API level 19 on; when that decode fails,
// or on older platforms, the defaults decode.
TEST(ImageLoader, PlatformRoadAsksForStraightAlphaWhereItCan) {
    struct Case {
        int sdk;
        bool straightFails;
        std::vector<bool> asked;
    };
    // At level 19 with a failing straight decode the loader asks twice, first with true and then
    // with false; at 18 and 0 it asks once, with false.
    const Case kCases[] = {{33, false, {true}}, {19, true, {true, false}}, {18, false, {false}}, {0, false, {false}}};
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.sdk);
        FakeDecoder fake;
        fake.sdk = c.sdk;
        fake.straightFails = c.straightFails;
        BitmapDecoder* previous = BitmapDecoder::setShared(&fake);
        Pixels p = platformLoad(fixture("quadrants.png"));
        BitmapDecoder::setShared(previous);
        EXPECT_TRUE(p.data);
        // Compares number and order of the requests, so a needless second decode fails as well.
        EXPECT_EQ(fake.straightAsked, c.asked);
        EXPECT_EQ(fake.recycled, fake.made);
    }
}

} // namespace

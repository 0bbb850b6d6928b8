// Picture formats whose FreeImage reader has no header-only read: their size
// is read from the first bytes, so the picture bound holds before decoding.

#include "media/ImageLoader.h"
#include "media/PictureHeaderSize.h"

#include "support/LogRecorder.h"
#include "support/ScratchTemplate.h"
#include "writers/WriterTestKit.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

using namespace ZKVideoEngine::Core;

namespace {

// The four writers below append integers byte by byte, so the result does not depend on the host's
// byte order. DDS and GIF use the little-endian pair; ILBM and JPEG 2000 use the big-endian one.
// For example, 30000 is 0x7530 and is stored here as 30 75, but by be16 as 75 30. le16 and be16
// drop any bits above the low 16.
void le16(std::string& s, uint32_t v) {
    s.push_back(static_cast<char>(v & 0xFF));
    s.push_back(static_cast<char>((v >> 8) & 0xFF));
}
void le32(std::string& s, uint32_t v) {
    le16(s, v & 0xFFFF);
    le16(s, v >> 16);
}
void be16(std::string& s, uint32_t v) {
    s.push_back(static_cast<char>((v >> 8) & 0xFF));
    s.push_back(static_cast<char>(v & 0xFF));
}
void be32(std::string& s, uint32_t v) {
    be16(s, v >> 16);
    be16(s, v & 0xFFFF);
}

// A DDS of width x height: uncompressed 32-bit pixels, or DXT1 blocks; `data` bytes follow the header.
std::string dds(uint32_t width, uint32_t height, bool dxt1, size_t data) {
    // The signature and header add up to 128 bytes, so 256 bytes of data make a 384-byte file
    // whatever size it claims. Nothing ties `data` to width and height; the caller decides whether
    // the pixels are complete.
    std::string s = "DDS ";
    le32(s, 124);
    le32(s, dxt1 ? 0x81007 : 0x100F);
    // DDS stores height before width, so swapping these two lines would transpose the claimed
    // size.
    le32(s, height);
    le32(s, width);
    le32(s, dxt1 ? 0 : width * 4);
    le32(s, 0);
    le32(s, 0);
    s.append(44, '\0');
    le32(s, 32);
    le32(s, dxt1 ? 0x4 : 0x41);
    s += dxt1 ? "DXT1" : std::string(4, '\0');
    le32(s, dxt1 ? 0 : 32);
    le32(s, dxt1 ? 0 : 0x00FF0000);
    le32(s, dxt1 ? 0 : 0x0000FF00);
    le32(s, dxt1 ? 0 : 0x000000FF);
    le32(s, dxt1 ? 0 : 0xFF000000);
    le32(s, 0x1000);
    s.append(16, '\0');
    s.append(data, '\x7F');
    return s;
}

// An 8-plane ILBM of width x height, uncompressed, grey ramp palette; `rows` rows of body.
std::string lbm(uint32_t width, uint32_t height, uint32_t rows) {
    std::string bmhd;
    be16(bmhd, width);
    be16(bmhd, height);
    be32(bmhd, 0);
    // The length is passed explicitly because the literal holds zero bytes, at which the plain
    // constructor would stop. The same applies to the other binary literals in this file.
    bmhd += std::string("\x08\x00\x00\x00", 4);
    be16(bmhd, 0);
    bmhd += std::string("\x01\x01", 2);
    be16(bmhd, width);
    be16(bmhd, height);
    std::string cmap;
    for (int i = 0; i < 256; ++i) cmap.append(3, static_cast<char>(i));
    // Each plane's row is padded to a whole number of 16-bit words. A width of 5 gives (5 + 15) /
    // 16 * 2 = 2 bytes, so 3 rows of 8 planes need 2 * 8 * 3 = 48 bytes.
    const uint32_t rowBytes = (width + 15) / 16 * 2;
    const std::string body(static_cast<size_t>(rowBytes) * 8 * rows, '\x55');
    std::string chunks;
    // The header chunk must come before the body, since it says how the body is laid out.
    for (const auto& chunk : {std::make_pair("BMHD", bmhd), std::make_pair("CMAP", cmap), std::make_pair("BODY", body)}) {
        chunks += chunk.first;
        be32(chunks, static_cast<uint32_t>(chunk.second.size()));
        chunks += chunk.second;
        // IFF chunks start on even offsets. The pad byte is left out of the chunk's own length but
        // is counted in the FORM length below.
        if (chunk.second.size() % 2 != 0) chunks.push_back('\0');
    }
    std::string s = "FORM";
    // The FORM length covers the four bytes of "ILBM" as well as the chunks, hence the 4.
    be32(s, static_cast<uint32_t>(chunks.size() + 4));
    return s + "ILBM" + chunks;
}

std::string wbmp(uint32_t width, uint32_t height, size_t data) {
    std::string s("\x00\x00", 2);
    for (uint32_t v : {width, height}) {
        std::string bytes(1, static_cast<char>(v & 0x7F));
        // WBMP sizes are written in groups of 7 bits, highest first, with the top bit set on every
        // byte but the last. The loop therefore inserts at the front: 16384 becomes 81 80 00,
        // while 12 fits in the single byte 0C.
        for (v >>= 7; v != 0; v >>= 7) bytes.insert(bytes.begin(), static_cast<char>(0x80 | (v & 0x7F)));
        s += bytes;
    }
    return s + std::string(data, '\xF0');
}

std::string xbm(uint32_t width, uint32_t height, const std::string& bits) {
    return "#define t_width " + std::to_string(width) + "\n#define t_height " + std::to_string(height) +
           "\nstatic char t_bits[] = {" + bits + "};\n";
}

// A GIF whose screen and first frame have the given sizes; no pixel data.
std::string gif(uint32_t screenW, uint32_t screenH, uint32_t frameW, uint32_t frameH) {
    std::string s = "GIF89a";
    le16(s, screenW);
    le16(s, screenH);
    s += std::string("\x80\x00\x00", 3);
    s += std::string("\x00\x00\x00\xFF\xFF\xFF", 6);
    // The comment extension means a reader has to step over a block to find the frame size, rather
    // than look at a fixed offset. Everything up to its end is 26 bytes, which is where the
    // no-frame case below cuts the file.
    s += std::string("\x21\xFE\x03hey\x00", 7); // a comment before the frame
    s.push_back('\x2C');
    le16(s, 0);
    le16(s, 0);
    le16(s, frameW);
    le16(s, frameH);
    s += std::string("\x00\x02\x02\x44\x01\x00\x3B", 7);
    return s;
}

std::string j2k(uint32_t width, uint32_t height) {
    std::string s("\xFF\x4F\xFF\x51", 4);
    be16(s, 41);
    be16(s, 0);
    be32(s, width);
    be32(s, height);
    // These zeros begin with the image offset. JPEG 2000 measures the picture from that offset, so
    // at zero the two fields above are the full width and height.
    s.append(16, '\0');
    return s + std::string(64, '\0');
}

std::string readAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Uses the decoder as the reference: the size told beforehand must equal the size of the pixels
// that load returns, both from a path and from memory.
TEST(PictureHeaderSize, RealPicturesOfEachFormatTellTheSizeTheyDecodeTo) {
    zktest::ScratchTemplate scratch;
    struct Case {
        std::string name;
        std::string bytes; // empty: made by the ffmpeg tool
        const char* ffmpeg;
    };
    // The size is odd and not square, so swapped sides or a width rounded up to whole bytes or
    // blocks would show up as a mismatch.
    const std::string source = "-f lavfi -i testsrc=s=37x23:d=1 -frames:v 1 ";
    const Case kCases[] = {
        {"a.gif", "", "-pix_fmt rgb8"},
        {"raw.sgi", "", "-rle 0"},
        {"rle.sgi", "", "-rle 1"},
        {"a.xbm", "", "-pix_fmt monow"},
        {"a.j2k", "", "-c:v jpeg2000"},
        {"a.jp2", "", "-c:v jpeg2000 -format jp2"},
        {"a.dds", dds(5, 3, false, 5 * 3 * 4), ""},
        {"a.lbm", lbm(5, 3, 3), ""},
        {"a.wbmp", wbmp(12, 3, 6), ""},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        std::string path = scratch.folder() + c.name;
        if (c.bytes.empty()) {
            writertest::run("ffmpeg -v error -nostdin -y " + source + c.ffmpeg + " -f image2 -update 1 " +
                            writertest::shellQuoted(path));
        } else {
            path = scratch.write(c.name, c.bytes);
        }
        int w = 0, h = 0;
        ASSERT_TRUE(ImageLoader::instance()->getImageInfo(path, w, h));
        ColorFormat format = ColorFormat::Unknown;
        bool bottomUp = false;
        int dw = 0, dh = 0;
        unsigned char* pixels = ImageLoader::instance()->load(path, dw, dh, format, bottomUp);
        ASSERT_NE(pixels, nullptr);
        // The caller owns the pixels and releases them with free.
        std::free(pixels);
        EXPECT_EQ(w, dw);
        EXPECT_EQ(h, dh);
        const std::string bytes = readAll(path);
        int mw = 0, mh = 0;
        // WBMP has no signature: only its file name tells it, and a picture in memory has none.
        if (c.name == "a.wbmp") continue;
        ASSERT_TRUE(ImageLoader::instance()->getImageInfo(bytes.data(), bytes.size(), mw, mh));
        EXPECT_EQ(mw, dw);
        EXPECT_EQ(mh, dh);
    }
}

TEST(PictureHeaderSize, HugeClaimsAreRefusedBeforeDecoding) {
    // These formats told their size only by decoding: a 384-byte DDS claiming
    // 30000 x 30000 took 7 GB, a 79-byte XBM claiming 16384 x 16384 took 445 s.
    zktest::ScratchTemplate scratch;
    // Each row claims a large picture, or hides its size, in a small file. All three ways of
    // loading must return null and log the given reason.
    struct Case {
        const char* name;
        std::string bytes;
        bool sizeTold;     // the probe tells the claimed size (the loads refuse it)
        const char* logged;
    };
    // Two reasons occur for a size that is told. A 16384 x 16384 DXT1 picture needs 4096 * 4096
    // blocks of 8 bytes, about 134 MB, so 256 bytes are "shorter than" that. The GIF rows check
    // the screen and the first frame separately, since either one alone can be "too large".
    const Case kCases[] = {
        {"claims-30000.dds", dds(30000, 30000, true, 256), true, "shorter than"},
        {"short-16384.dds", dds(16384, 16384, true, 256), true, "shorter than"},
        {"claims-65535.sgi", std::string("\x01\xDA\x00\x01\x00\x02\xFF\xFF\xFF\xFF\x00\x01", 12) + std::string(600, '\0'),
         true, "shorter than"},
        {"rle-65535.sgi", std::string("\x01\xDA\x01\x01\x00\x02\xFF\xFF\xFF\xFF\x00\x01", 12) + std::string(600, '\0'),
         true, "shorter than"},
        {"short-16384.sgi", std::string("\x01\xDA\x01\x01\x00\x02\x40\x00\x40\x00\x00\x01", 12) + std::string(600, '\0'),
         true, "shorter than"},
        {"claims-30000.lbm", lbm(30000, 30000, 1), true, "too large"},
        {"short-16384.xbm", xbm(16384, 16384, "0x00"), true, "shorter than"},
        {"short-16384.wbmp", wbmp(16384, 16384, 8), true, "shorter than"},
        {"screen-30000.gif", gif(30000, 30000, 1, 1), true, "too large"},
        {"frame-30000.gif", gif(16, 16, 30000, 30000), true, "too large"},
        {"no-frame.gif", gif(16, 16, 1, 1).substr(0, 26), false, "cannot be read before decoding"},
        {"claims-100000.j2k", j2k(100000, 100000), true, "too large"},
        {"a.mng", std::string("\x8AMNG\r\n\x1A\n", 8) + std::string(64, '\0'), false, "cannot be read before decoding"},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        const std::string path = scratch.write(c.name, c.bytes);
        zktest::LogRecorder log;
        int w = 0, h = 0;
        EXPECT_EQ(ImageLoader::instance()->getImageInfo(path, w, h), c.sizeTold);
        // Guards against a probe that succeeds but reports some smaller size than the header
        // claims.
        if (c.sizeTold) { EXPECT_GE(std::max(w, h), 16384); }
        std::vector<unsigned char> copy(c.bytes.begin(), c.bytes.end());
        const bool named = std::string(c.name).find(".wbmp") != std::string::npos; // told by its name alone
        EXPECT_EQ(ImageLoader::instance()->getImageInfo(reinterpret_cast<const char*>(copy.data()), copy.size(), w, h),
                  c.sizeTold && !named);
        ColorFormat format = ColorFormat::Unknown;
        bool bottomUp = false;
        unsigned char* platform = ImageLoader::instance()->load(path, w, h, format, bottomUp);
        unsigned char* scaled = ImageLoader::instance()->load(path, format, 8, 8, bottomUp);
        unsigned char* memory =
            ImageLoader::instance()->load(copy.data(), static_cast<unsigned>(copy.size()), w, h, format, bottomUp);
        EXPECT_EQ(platform, nullptr);
        EXPECT_EQ(scaled, nullptr);
        EXPECT_EQ(memory, nullptr);
        // The checks above are not fatal, so these lines also run when a load wrongly returned
        // pixels; freeing null does nothing.
        std::free(platform);
        std::free(scaled);
        std::free(memory);
        // There is one message for each refused load. A WBMP in memory has no name to identify it,
        // so only its two loads by path must log this reason.
        EXPECT_GE(log.count(c.logged), named ? 2u : 3u);
    }
}

} // namespace

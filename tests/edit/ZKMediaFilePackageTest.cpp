#include "edit/ZKMediaFilePackage.h"

#include "support/LogRecorder.h"
#include "support/ScratchTemplate.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>

using namespace ZKEdit;

namespace {

uint32_t crc32Of(const std::string& bytes) {
    uint32_t crc = 0xFFFFFFFFu;
    for (unsigned char c : bytes) {
        crc ^= c;
        for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

void putBig32(std::string& s, uint32_t v) {
    for (int shift = 24; shift >= 0; shift -= 8) s.push_back(static_cast<char>((v >> shift) & 0xFF));
}

void putChunk(std::string& png, const std::string& type, const std::string& data) {
    putBig32(png, static_cast<uint32_t>(data.size()));
    png += type + data;
    putBig32(png, crc32Of(type + data));
}

// An RGB PNG whose header claims width x height, with a few bytes of image data.
std::string pngClaiming(uint32_t width, uint32_t height) {
    std::string header;
    putBig32(header, width);
    putBig32(header, height);
    header += std::string("\x08\x02\x00\x00\x00", 5);
    std::string png = "\x89PNG\r\n\x1a\n";
    putChunk(png, "IHDR", header);
    putChunk(png, "IDAT", std::string("\x78\x01\x00\x40\x00\xBF\xFF", 7) + std::string(64, '\0'));
    putChunk(png, "IEND", "");
    return png;
}

} // namespace

TEST(ZKMediaFilePackage, PicturesTheLoaderWouldRefuseAreUnusable) {
    // Only the header was read: a picture over the decode bound, or one cut
    // after its header, was reported usable with its claimed size.
    zktest::ScratchTemplate scratch;
    const std::string whole = scratch.folder() + "whole.png";
    zktest::ScratchTemplate::writePng(whole, 8, 6, {255, 0, 0, 255}, {0, 0, 255, 255});
    std::ifstream in(whole, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    struct Case {
        const char* name;
        std::string bytes;
        bool valid;
    };
    const Case kCases[] = {
        {"whole.png", bytes, true},
        {"claims-46341.png", pngClaiming(46341, 46341), false},
        // The header and the start of the image data.
        {"cut.png", bytes.substr(0, bytes.size() - 24), false},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        const std::string path = scratch.write(c.name, c.bytes);
        zktest::LogRecorder log;
        ZKMediaFilePackage package(path);
        EXPECT_EQ(package.isValid(), c.valid);
        if (c.valid) {
            EXPECT_EQ(package.resourceData()->width, 8);
            EXPECT_EQ(package.resourceData()->height, 6);
        } else {
            EXPECT_TRUE(log.contains("picture cannot be used"));
        }
    }
}

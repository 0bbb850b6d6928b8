#include "media/PictureHeaderSize.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <string>

namespace ZKVideoEngine {
namespace Core {

namespace {

using Result = PictureHeaderSize::Result;

// Sides beyond this are far past any picture bound; the byte counts of the
// truncation checks stay well inside 64 bits below it.
const uint64_t kLongestSide = 1u << 20;

// Bytes of the head, read without running past it.
class Head {
public:
    Head(const uint8_t* data, size_t size) : mData(data), mSize(size) {}
    bool has(size_t offset, size_t count) const { return offset <= mSize && count <= mSize - offset; }
    uint32_t u8(size_t at) const { return mData[at]; }
    uint32_t le16(size_t at) const { return mData[at] | (mData[at + 1] << 8); }
    uint32_t be16(size_t at) const { return (mData[at] << 8) | mData[at + 1]; }
    uint32_t le32(size_t at) const { return le16(at) | (le16(at + 2) << 16); }
    uint32_t be32(size_t at) const { return (be16(at) << 16) | be16(at + 2); }
    bool tagAt(size_t at, const char* tag) const {
        const size_t n = std::strlen(tag);
        return has(at, n) && std::memcmp(mData + at, tag, n) == 0;
    }
    const uint8_t* data() const { return mData; }
    size_t size() const { return mSize; }

private:
    const uint8_t* mData;
    size_t mSize;
};

Result known(unsigned w, unsigned h, unsigned& width, unsigned& height) {
    width = w;
    height = h;
    return PictureHeaderSize::Known;
}

// The logical screen and the first picture's frame: the decoder makes the larger.
Result readGif(const Head& head, unsigned& width, unsigned& height) {
    if (!head.has(0, 13) || !(head.tagAt(0, "GIF87a") || head.tagAt(0, "GIF89a"))) return PictureHeaderSize::Unreadable;
    const unsigned screenW = head.le16(6), screenH = head.le16(8);
    const uint32_t flags = head.u8(10);
    size_t at = 13 + ((flags & 0x80) != 0 ? 3u * (2u << (flags & 7)) : 0u);
    while (head.has(at, 1)) {
        const uint32_t block = head.u8(at);
        if (block == 0x2C) {
            if (!head.has(at, 10)) break;
            const unsigned frameW = head.le16(at + 1) + head.le16(at + 5);
            const unsigned frameH = head.le16(at + 3) + head.le16(at + 7);
            return known(std::max(screenW, frameW), std::max(screenH, frameH), width, height);
        }
        if (block != 0x21 || !head.has(at, 2)) break;
        // An extension: its label, then sub-blocks up to an empty one.
        at += 2;
        while (head.has(at, 1) && head.u8(at) != 0) at += 1 + head.u8(at);
        at += 1;
    }
    return PictureHeaderSize::Unreadable;
}

Result readDds(const Head& head, uint64_t fileSize, unsigned& width, unsigned& height) {
    if (!head.has(0, 128) || !head.tagAt(0, "DDS ")) return PictureHeaderSize::Unreadable;
    const uint64_t h = head.le32(12), w = head.le32(16);
    // Past any bound: refused by the caller as too large, whatever the file holds.
    if (w > kLongestSide || h > kLongestSide) return known(static_cast<unsigned>(w), static_cast<unsigned>(h), width, height);
    // The pixel format: block-compressed (DXT1 8 bytes, the others 16 per
    // 4 x 4 block) or so many bits a pixel.
    const bool fourCc = (head.le32(80) & 0x4) != 0;
    uint64_t bytes = 0;
    if (fourCc) {
        const uint64_t blocks = ((w + 3) / 4) * ((h + 3) / 4);
        bytes = blocks * (head.tagAt(84, "DXT1") ? 8 : 16);
    } else {
        bytes = w * h * (head.le32(88) / 8);
    }
    known(static_cast<unsigned>(w), static_cast<unsigned>(h), width, height);
    return fileSize < 128 + bytes ? PictureHeaderSize::Truncated : PictureHeaderSize::Known;
}

Result readSgi(const Head& head, uint64_t fileSize, unsigned& width, unsigned& height) {
    if (!head.has(0, 12) || head.be16(0) != 474) return PictureHeaderSize::Unreadable;
    const uint64_t w = head.be16(6), h = head.be16(8), channels = std::max(head.be16(10), 1u);
    const uint64_t bytesPerChannel = std::max(head.u8(3), 1u);
    // Uncompressed rows follow the 512-byte header; run-length ones are
    // reached through two tables of a 32-bit entry per row and channel.
    const uint64_t needed = head.u8(2) == 0 ? 512 + w * h * channels * bytesPerChannel : 512 + 8 * h * channels;
    known(static_cast<unsigned>(w), static_cast<unsigned>(h), width, height);
    return fileSize < needed ? PictureHeaderSize::Truncated : PictureHeaderSize::Known;
}

Result readIff(const Head& head, unsigned& width, unsigned& height) {
    if (!head.tagAt(0, "FORM") || !head.has(0, 12)) return PictureHeaderSize::Unreadable;
    size_t at = 12;
    while (head.has(at, 8)) {
        const uint64_t size = head.be32(at + 4);
        if (head.tagAt(at, "BMHD")) {
            if (!head.has(at + 8, 4)) break;
            return known(head.be16(at + 8), head.be16(at + 10), width, height);
        }
        at += 8 + size + (size & 1);
    }
    return PictureHeaderSize::Unreadable;
}

// "#define <name>_width <n>" and "_height": each 8 pixels of a row take a
// byte written as at least two characters in the file.
Result readXbm(const Head& head, uint64_t fileSize, unsigned& width, unsigned& height) {
    const std::string text(reinterpret_cast<const char*>(head.data()), std::min<size_t>(head.size(), 4096));
    long w = -1, h = -1;
    size_t at = 0;
    while ((at = text.find("#define", at)) != std::string::npos) {
        at += 7;
        size_t nameStart = at;
        while (nameStart < text.size() && std::isspace(static_cast<unsigned char>(text[nameStart]))) ++nameStart;
        size_t nameEnd = nameStart;
        while (nameEnd < text.size() && !std::isspace(static_cast<unsigned char>(text[nameEnd]))) ++nameEnd;
        const std::string name = text.substr(nameStart, nameEnd - nameStart);
        const long value = std::strtol(text.c_str() + nameEnd, nullptr, 10);
        auto endsWith = [&](const char* suffix) {
            const size_t n = std::strlen(suffix);
            return name.size() >= n && name.compare(name.size() - n, n, suffix) == 0;
        };
        if (endsWith("width")) w = value;
        if (endsWith("height")) h = value;
        at = nameEnd;
    }
    if (w <= 0 || h <= 0) return PictureHeaderSize::Unreadable;
    if (static_cast<uint64_t>(w) > kLongestSide || static_cast<uint64_t>(h) > kLongestSide) {
        return known(static_cast<unsigned>(std::min<long>(w, 0x7FFFFFFF)),
                     static_cast<unsigned>(std::min<long>(h, 0x7FFFFFFF)), width, height);
    }
    const uint64_t bytes = (static_cast<uint64_t>(w) + 7) / 8 * static_cast<uint64_t>(h);
    known(static_cast<unsigned>(w), static_cast<unsigned>(h), width, height);
    return fileSize < 2 * bytes ? PictureHeaderSize::Truncated : PictureHeaderSize::Known;
}

// Multi-byte integers of 7 bits a byte, the top bit saying another follows.
bool wbmpInteger(const Head& head, size_t& at, uint64_t& value) {
    value = 0;
    // Four bytes give 28 bits, far past any picture bound.
    for (int i = 0; i < 4; ++i, ++at) {
        if (!head.has(at, 1)) return false;
        value = (value << 7) | (head.u8(at) & 0x7F);
        if ((head.u8(at) & 0x80) == 0) {
            ++at;
            return true;
        }
    }
    return false;
}

Result readWbmp(const Head& head, uint64_t fileSize, unsigned& width, unsigned& height) {
    size_t at = 0;
    uint64_t type = 0, w = 0, h = 0;
    if (!wbmpInteger(head, at, type) || type != 0 || !head.has(at, 1)) return PictureHeaderSize::Unreadable;
    // The fixed header byte, then extension headers while its top bit is set.
    bool more = (head.u8(at++) & 0x80) != 0;
    while (more) {
        if (!head.has(at, 1)) return PictureHeaderSize::Unreadable;
        more = (head.u8(at++) & 0x80) != 0;
    }
    if (!wbmpInteger(head, at, w) || !wbmpInteger(head, at, h)) return PictureHeaderSize::Unreadable;
    // One bit a pixel, rows padded to whole bytes.
    known(static_cast<unsigned>(w), static_cast<unsigned>(h), width, height);
    return fileSize < at + (w + 7) / 8 * h ? PictureHeaderSize::Truncated : PictureHeaderSize::Known;
}

// A JPEG 2000 code stream's size marker: the image area less its offset.
Result readCodeStream(const Head& head, size_t at, unsigned& width, unsigned& height) {
    if (!head.has(at, 24) || head.be16(at) != 0xFF4F || head.be16(at + 2) != 0xFF51) {
        return PictureHeaderSize::Unreadable;
    }
    const uint32_t xs = head.be32(at + 8), ys = head.be32(at + 12);
    const uint32_t x0 = head.be32(at + 16), y0 = head.be32(at + 20);
    if (x0 >= xs || y0 >= ys) return PictureHeaderSize::Unreadable;
    return known(xs - x0, ys - y0, width, height);
}

// Boxes up to the code stream; its header box's size when the stream lies beyond the head.
Result readJp2(const Head& head, unsigned& width, unsigned& height) {
    size_t at = 0;
    bool headerSize = false;
    unsigned w = 0, h = 0;
    while (head.has(at, 8)) {
        uint64_t length = head.be32(at);
        size_t content = at + 8;
        if (length == 1) {
            if (!head.has(at, 16)) break;
            length = (static_cast<uint64_t>(head.be32(at + 8)) << 32) | head.be32(at + 12);
            content = at + 16;
        }
        if (head.tagAt(at + 4, "jp2c")) return readCodeStream(head, content, width, height);
        if (head.tagAt(at + 4, "jp2h")) {
            // A super box: its first box is the image header.
            if (head.has(content, 16) && head.tagAt(content + 4, "ihdr")) {
                h = head.be32(content + 8);
                w = head.be32(content + 12);
                headerSize = true;
            }
        }
        if (length == 0 || length < content - at) break;
        at += static_cast<size_t>(std::min<uint64_t>(length, head.size()));
    }
    if (headerSize) return known(w, h, width, height);
    return PictureHeaderSize::Unreadable;
}

} // namespace

PictureHeaderSize::Result PictureHeaderSize::read(FREE_IMAGE_FORMAT format, const uint8_t* data, size_t headSize,
                                                  uint64_t fileSize, unsigned& width, unsigned& height) {
    width = height = 0;
    if (data == nullptr) return Unreadable;
    const Head head(data, std::min(headSize, kHeadBytes));
    switch (format) {
    case FIF_GIF: return readGif(head, width, height);
    case FIF_DDS: return readDds(head, fileSize, width, height);
    case FIF_SGI: return readSgi(head, fileSize, width, height);
    case FIF_IFF: return readIff(head, width, height);
    case FIF_XBM: return readXbm(head, fileSize, width, height);
    case FIF_WBMP: return readWbmp(head, fileSize, width, height);
    case FIF_J2K: return readCodeStream(head, 0, width, height);
    case FIF_JP2: return readJp2(head, width, height);
    // The Commodore 64 picture has one size.
    case FIF_KOALA: return known(320, 200, width, height);
    default: return Unreadable;
    }
}

} // namespace Core
} // namespace ZKVideoEngine

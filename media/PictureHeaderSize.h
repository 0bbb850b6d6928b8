#pragma once
// The size of a picture read from its first bytes, for the formats whose
// FreeImage reader cannot stop after the header (it decodes the whole
// picture to tell its size, so a tiny file claiming a huge one would be
// decoded before any bound could be checked).

#include <FreeImage.h>

#include <cstddef>
#include <cstdint>

namespace ZKVideoEngine {
namespace Core {

struct PictureHeaderSize {
    enum Result {
        Known,      // width and height are what the decoder will make
        Unreadable, // no size can be told before decoding: the picture is refused
        Truncated,  // the file is too short for the width x height pixels it claims
    };

    // How many leading bytes the readers look at, at most.
    static constexpr size_t kHeadBytes = 256 * 1024;

    // head: the first bytes of the file (up to kHeadBytes); fileSize: the
    // whole file's length in bytes.
    static Result read(FREE_IMAGE_FORMAT format, const uint8_t* head, size_t headSize, uint64_t fileSize,
                       unsigned& width, unsigned& height);
};

} // namespace Core
} // namespace ZKVideoEngine

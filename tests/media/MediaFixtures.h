#pragma once
// Paths of the files made by make-fixtures.sh, and reading back the index a
// fixture frame codes in its colour (red = 8n, green = 255 - 8n).

#include <cmath>
#include <cstdint>
#include <fstream>
#include <string>

extern "C" {
#include <libavutil/frame.h>
}

namespace mediatest {

inline std::string fixture(const std::string& name) { return std::string(ZK_TEST_FIXTURE_DIR) + "/" + name; }

// A number that FFmpeg's own tools counted, written beside a fixture.
inline int64_t fixtureCount(const std::string& name) {
    std::ifstream in(fixture(name));
    int64_t value = -1;
    in >> value;
    return value;
}

// Index coded by the centre pixel of a packed RGBA or RGB frame; -1 when the
// colour is not one of the codes (red and green disagree).
inline int frameIndex(const AVFrame* frame, int bytesPerPixel) {
    if (frame == nullptr || frame->data[0] == nullptr) return -1;
    const uint8_t* p = frame->data[0] + (frame->height / 2) * frame->linesize[0] + (frame->width / 2) * bytesPerPixel;
    const int fromRed = static_cast<int>(std::lround(p[0] / 8.0));
    const int fromGreen = static_cast<int>(std::lround((255 - p[1]) / 8.0));
    return fromRed == fromGreen ? fromRed : -1;
}

} // namespace mediatest

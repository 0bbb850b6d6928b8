#pragma once
// Pictures whose header reads but whose pixels do not decode.

#include "support/ScratchTemplate.h"

#include <fstream>
#include <iterator>
#include <string>

namespace zktest {

// A PNG cut short after its header (a 64 x 64 picture).
inline void writeCutPng(const std::string& path) {
    const std::string whole = path + ".whole.png";
    ScratchTemplate::writePng(whole, 64, 64, Rgba8{255, 0, 255, 255}, Rgba8{255, 0, 255, 255});
    std::ifstream in(whole, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::ofstream(path, std::ios::binary) << bytes.substr(0, 60);
}

// A whole PNG of 20000 x 64, past the longest side the decoder takes.
inline void writeTooWidePng(const std::string& path) {
    ScratchTemplate::writePng(path, 20000, 64, Rgba8{255, 0, 255, 255}, Rgba8{255, 0, 255, 255});
}

} // namespace zktest

#pragma once
// Writes small GIF files for the GIF tests with giflib's encoder: a global
// palette, an optional "NETSCAPE2.0" loop count and frames with their own
// rectangle, delay, disposal and transparent index.

#include <gif_lib.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace mediatest {

struct GifColour {
    uint8_t r, g, b;
};

struct GifFrame {
    int left = 0, top = 0, width = 0, height = 0;
    int delay = 0;        // hundredths of a second
    int disposal = 0;     // 0..3
    int transparent = -1; // palette index, -1 for none
    std::vector<uint8_t> pixels; // width * height palette indices
    bool control = true;  // write a graphics control extension
};

struct GifPlan {
    int width = 0, height = 0;
    int background = 0;
    std::vector<GifColour> palette; // a power of two, at least 2
    int loopCount = -1;             // -1: no NETSCAPE2.0 block
    std::vector<GifFrame> frames;
};

// The file's bytes; offsets[i] is where frame i's image descriptor starts.
struct GifBytes {
    std::vector<uint8_t> data;
    std::vector<size_t> offsets;
};

inline int gifAppend(GifFileType* gif, const GifByteType* bytes, int count) {
    auto* out = static_cast<GifBytes*>(gif->UserData);
    out->data.insert(out->data.end(), bytes, bytes + count);
    return count;
}

// Empty when giflib refuses the description.
inline GifBytes encodeGif(const GifPlan& plan) {
    GifBytes out;
    int error = 0;
    GifFileType* gif = EGifOpen(&out, gifAppend, &error);
    if (gif == nullptr) return {};
    std::vector<GifColorType> colours;
    for (const GifColour& c : plan.palette) colours.push_back({c.r, c.g, c.b});
    ColorMapObject* map = GifMakeMapObject(static_cast<int>(colours.size()), colours.data());
    bool ok = map != nullptr;
    EGifSetGifVersion(gif, true);
    ok = ok && EGifPutScreenDesc(gif, plan.width, plan.height, 8, plan.background, map) == GIF_OK;
    if (ok && plan.loopCount >= 0) {
        const uint8_t loop[3] = {1, static_cast<uint8_t>(plan.loopCount & 0xFF),
                                 static_cast<uint8_t>(plan.loopCount >> 8)};
        ok = EGifPutExtensionLeader(gif, APPLICATION_EXT_FUNC_CODE) == GIF_OK &&
             EGifPutExtensionBlock(gif, 11, "NETSCAPE2.0") == GIF_OK && EGifPutExtensionBlock(gif, 3, loop) == GIF_OK &&
             EGifPutExtensionTrailer(gif) == GIF_OK;
    }
    for (const GifFrame& f : plan.frames) {
        if (!ok) break;
        if (f.control) {
            GraphicsControlBlock gcb;
            gcb.DisposalMode = f.disposal;
            gcb.UserInputFlag = false;
            gcb.DelayTime = f.delay;
            gcb.TransparentColor = f.transparent;
            GifByteType ext[4];
            EGifGCBToExtension(&gcb, ext);
            ok = EGifPutExtension(gif, GRAPHICS_EXT_FUNC_CODE, 4, ext) == GIF_OK;
        }
        out.offsets.push_back(out.data.size());
        std::vector<uint8_t> pixels = f.pixels;
        ok = ok && EGifPutImageDesc(gif, f.left, f.top, f.width, f.height, false, nullptr) == GIF_OK &&
             EGifPutLine(gif, pixels.data(), static_cast<int>(pixels.size())) == GIF_OK;
    }
    ok = EGifCloseFile(gif, &error) == GIF_OK && ok;
    GifFreeMapObject(map);
    if (!ok) return {};
    return out;
}

inline bool writeBytes(const std::string& path, const std::vector<uint8_t>& data) {
    FILE* f = std::fopen(path.c_str(), "wb");
    if (f == nullptr) return false;
    const bool ok = std::fwrite(data.data(), 1, data.size(), f) == data.size();
    return std::fclose(f) == 0 && ok;
}

// Moves frame i's rectangle to (left, top) in the encoded bytes, where the
// encoder would refuse to put it.
inline void moveGifFrame(GifBytes& gif, size_t frame, int left, int top) {
    uint8_t* d = gif.data.data() + gif.offsets[frame];
    d[1] = static_cast<uint8_t>(left & 0xFF);
    d[2] = static_cast<uint8_t>(left >> 8);
    d[3] = static_cast<uint8_t>(top & 0xFF);
    d[4] = static_cast<uint8_t>(top >> 8);
}

// A frame filling its rectangle with one palette index.
inline GifFrame solidFrame(int left, int top, int width, int height, uint8_t index, int delay = 10, int disposal = 0,
                           int transparent = -1) {
    GifFrame f;
    f.left = left;
    f.top = top;
    f.width = width;
    f.height = height;
    f.delay = delay;
    f.disposal = disposal;
    f.transparent = transparent;
    f.pixels.assign(static_cast<size_t>(width) * height, index);
    return f;
}

} // namespace mediatest

// The platform picture decoder on a host without a Java VM, with FreeImage
// behind it. It keeps the framework's contract: a file decodes as stored
// (the Exif orientation is not applied, as BitmapFactory does not), into
// RGBA 8888 rows top first, premultiplied unless straight alpha is asked.

#include "platform/BitmapDecoder.h"

#include "core/PixelBufferSize.h"

#include <FreeImage.h>

#include <atomic>
#include <cstring>
#include <vector>

namespace ZKVideoEngine {
namespace Core {

// Every bitmap made here is packed RGBA, so its stride is width * 4 and no operation has to
// convert formats.
struct PlatformBitmap {
    uint32_t width = 0;
    uint32_t height = 0;
    std::vector<uint8_t> rgba; // width * height * 4, top row first
    int locks = 0;
};

namespace {

// Each bitmap returned is a separate heap object with its own pixels, so recycling a source leaves
// its copies and turned versions usable.
class BitmapDecoderStandIn : public BitmapDecoder {
public:
    // A current platform: decodeFile honours the straight-alpha request.
    int sdkLevel() override { return 33; }

    PlatformBitmap* decodeFile(const std::string& path, bool straightAlpha) override {
        // The file's content decides the format first; the name's extension is consulted only when
        // the content is not recognised.
        FREE_IMAGE_FORMAT format = FreeImage_GetFileType(path.c_str(), 0);
        if (format == FIF_UNKNOWN) format = FreeImage_GetFIFFromFilename(path.c_str());
        if (format == FIF_UNKNOWN || !FreeImage_FIFSupportsReading(format)) return nullptr;
        FIBITMAP* image = FreeImage_Load(format, path.c_str(), 0);
        if (image == nullptr) return nullptr;
        // Whatever depth the file has, the pixel loop then meets a single 4-byte layout. The
        // conversion returns a new image, so the loaded one is unloaded at once, even when the
        // conversion failed.
        FIBITMAP* image32 = FreeImage_ConvertTo32Bits(image);
        FreeImage_Unload(image);
        if (image32 == nullptr) return nullptr;
        PlatformBitmap* bitmap = fromFreeImage(image32, straightAlpha);
        FreeImage_Unload(image32);
        return bitmap;
    }

    bool getInfo(PlatformBitmap* bitmap, PlatformBitmapInfo& info) override {
        if (bitmap == nullptr) return false;
        info.width = bitmap->width;
        info.height = bitmap->height;
        info.stride = bitmap->width * 4;
        info.format = kPlatformBitmapFormatRgba8888;
        return true;
    }

    PlatformBitmap* copy(PlatformBitmap* bitmap) override {
        if (bitmap == nullptr) return nullptr;
        PlatformBitmap* out = new PlatformBitmap();
        out->width = bitmap->width;
        out->height = bitmap->height;
        out->rgba = bitmap->rgba;
        return out;
    }

    PlatformBitmap* createBitmap(PlatformBitmap* bitmap, float degrees, bool mirror) override {
        if (bitmap == nullptr) return nullptr;
        // Reduces the angle to 0 to 3 clockwise quarter turns. For -90 the remainder is -1, and
        // adding 4 gives 3; 450 gives 5, which becomes 1. An angle between multiples of 90 is cut
        // down towards zero.
        const int turns = ((static_cast<int>(degrees) / 90) % 4 + 4) % 4;
        const uint32_t w = bitmap->width;
        const uint32_t h = bitmap->height;
        PlatformBitmap* out = new PlatformBitmap();
        out->width = (turns % 2) ? h : w;
        out->height = (turns % 2) ? w : h;
        out->rgba.resize(bitmap->rgba.size());
        for (uint32_t y = 0; y < out->height; ++y) {
            for (uint32_t x = 0; x < out->width; ++x) {
                // Where the output pixel comes from in the mirrored picture...
                uint32_t mx = x, my = y;
                // The loop walks the output and looks backwards for each source pixel, so the turn
                // is undone before the mirroring. For a 3 x 2 picture turned once clockwise the
                // output is 2 x 3, and its top left pixel comes from x 0, y 1, the old bottom
                // left. With mirroring, that x becomes 2.
                switch (turns) {
                case 1: mx = y; my = h - 1 - x; break;         // quarter turn clockwise
                case 2: mx = w - 1 - x; my = h - 1 - y; break; // half turn
                case 3: mx = w - 1 - y; my = x; break;         // quarter turn anticlockwise
                default: break;
                }
                // ...and in the stored one.
                const uint32_t sx = mirror ? w - 1 - mx : mx;
                std::memcpy(&out->rgba[(static_cast<size_t>(y) * out->width + x) * 4],
                            &bitmap->rgba[(static_cast<size_t>(my) * w + sx) * 4], 4);
            }
        }
        return out;
    }

    void* lockPixels(PlatformBitmap* bitmap) override {
        // The pointer stays good until recycle, since the pixel vector is not resized once the
        // bitmap has been handed out.
        if (bitmap == nullptr || bitmap->rgba.empty()) return nullptr;
        ++bitmap->locks;
        return bitmap->rgba.data();
    }

    void unlockPixels(PlatformBitmap* bitmap) override {
        // An unlock without a matching lock is ignored, so the count does not fall below zero.
        if (bitmap != nullptr && bitmap->locks > 0) --bitmap->locks;
    }

    // Deletes at once whatever the lock count is, so pointers from lockPixels must no longer be in
    // use. Null is accepted.
    void recycle(PlatformBitmap* bitmap) override { delete bitmap; }

private:
    static PlatformBitmap* fromFreeImage(FIBITMAP* image32, bool straightAlpha) {
        const uint32_t w = FreeImage_GetWidth(image32);
        const uint32_t h = FreeImage_GetHeight(image32);
        size_t bytes = 0;
        // Dimensions whose byte count cannot be computed end here as a failed decode, before
        // anything is allocated.
        if (!PixelBufferBytes(w, h, 4, bytes)) return nullptr;
        PlatformBitmap* bitmap = new PlatformBitmap();
        bitmap->width = w;
        bitmap->height = h;
        bitmap->rgba.resize(bytes);
        for (uint32_t y = 0; y < h; ++y) {
            // FreeImage keeps the bottom row first, pixels as B, G, R, A.
            const BYTE* src = FreeImage_GetScanLine(image32, static_cast<int>(h - 1 - y));
            uint8_t* dst = &bitmap->rgba[static_cast<size_t>(y) * w * 4];
            for (uint32_t x = 0; x < w; ++x, src += 4, dst += 4) {
                const uint8_t a = src[FI_RGBA_ALPHA];
                dst[0] = src[FI_RGBA_RED];
                dst[1] = src[FI_RGBA_GREEN];
                dst[2] = src[FI_RGBA_BLUE];
                dst[3] = a;
                if (!straightAlpha) {
                    // Adding 127 rounds to the nearest value: 201 at alpha 128 gives 25855 / 255 =
                    // 101, where plain division would give 100. Alpha 255 leaves the colour
                    // unchanged and alpha 0 makes it black.
                    for (int c = 0; c < 3; ++c) dst[c] = static_cast<uint8_t>((dst[c] * a + 127) / 255);
                }
            }
        }
        return bitmap;
    }
};

BitmapDecoderStandIn gStandIn;
// Null stands for gStandIn, so the process has a decoder before anyone calls setShared.
std::atomic<BitmapDecoder*> gShared{nullptr};

} // namespace

BitmapDecoder* BitmapDecoder::shared() {
    BitmapDecoder* decoder = gShared.load();
    return decoder != nullptr ? decoder : &gStandIn;
}

BitmapDecoder* BitmapDecoder::setShared(BitmapDecoder* decoder) {
    // The swap is one atomic step, so two concurrent callers cannot both be given the same
    // replaced decoder. The result is never null, and passing it back later restores what was in
    // place before.
    BitmapDecoder* previous = gShared.exchange(decoder);
    return previous != nullptr ? previous : &gStandIn;
}

} // namespace Core
} // namespace ZKVideoEngine

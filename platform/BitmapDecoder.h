#pragma once
// The platform's picture decoder as the picture loader reaches it. On Android
// each operation is one framework call made through JNI (BitmapFactory,
// Bitmap, Matrix) or one NDK bitmap call; on a host without a Java VM the
// process is served by a stand-in with the same contract: RGBA 8888 with
// straight alpha when asked, rows top first, null on failure.
//
// Bitmaps are handles local to the calling thread's call; every one that an
// operation returns is given back with recycle().

#include <cstdint>
#include <string>

namespace ZKVideoEngine {
namespace Core {

// An android.graphics.Bitmap (a JNI local reference on Android).
struct PlatformBitmap;

// The fields of AndroidBitmapInfo the loader reads.
struct PlatformBitmapInfo {
    uint32_t width = 0;
    uint32_t height = 0;
    uint32_t stride = 0; // bytes per row
    int32_t format = 0;  // kPlatformBitmapFormatRgba8888, or another platform format
};

// ANDROID_BITMAP_FORMAT_RGBA_8888.
constexpr int32_t kPlatformBitmapFormatRgba8888 = 1;

class BitmapDecoder {
public:
    virtual ~BitmapDecoder() = default;

    // The decoder of the process. Safe to call from any thread.
    static BitmapDecoder* shared();
    // Puts another decoder in place (null: back to the process's own) and
    // returns the one it replaced; not owned. For hosts and tests.
    static BitmapDecoder* setShared(BitmapDecoder* decoder);

    // The platform's API level ("ro.build.version.sdk"); 0 when unreadable.
    virtual int sdkLevel() = 0;
    // BitmapFactory.decodeFile; with straightAlpha the options ask for
    // unpremultiplied pixels, without it the platform's defaults apply.
    virtual PlatformBitmap* decodeFile(const std::string& path, bool straightAlpha) = 0;
    // AndroidBitmap_getInfo.
    virtual bool getInfo(PlatformBitmap* bitmap, PlatformBitmapInfo& info) = 0;
    // Bitmap.copy(Bitmap.Config.ARGB_8888, false).
    virtual PlatformBitmap* copy(PlatformBitmap* bitmap) = 0;
    // Bitmap.createBitmap(bitmap, 0, 0, width, height, matrix, true) with a
    // Matrix that first mirrors left to right when asked (postScale(-1, 1))
    // and then turns clockwise by degrees (postRotate), a multiple of 90.
    virtual PlatformBitmap* createBitmap(PlatformBitmap* bitmap, float degrees, bool mirror) = 0;
    // AndroidBitmap_lockPixels and AndroidBitmap_unlockPixels.
    virtual void* lockPixels(PlatformBitmap* bitmap) = 0;
    virtual void unlockPixels(PlatformBitmap* bitmap) = 0;
    // Bitmap.recycle() and the release of the reference.
    virtual void recycle(PlatformBitmap* bitmap) = 0;
};

} // namespace Core
} // namespace ZKVideoEngine

#include "media/ImageLoader.h"

#include "core/FileManager.h"
#include "core/Log.h"
#include "core/PixelBufferSize.h"
#include "media/PictureHeaderSize.h"
#include "platform/BitmapDecoder.h"

#include <FreeImage.h>

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <utility>
#include <vector>

#include <unistd.h>

namespace ZKVideoEngine {
namespace Core {

ImageLoader* ImageLoader::m_inst = nullptr;

namespace {

constexpr WORD kExifOrientationTag = 274;

unsigned DLL_CALLCONV readFile(void* buffer, unsigned size, unsigned count, fi_handle handle) {
    return static_cast<unsigned>(std::fread(buffer, size, count, static_cast<FILE*>(handle)));
}
unsigned DLL_CALLCONV writeNothing(void*, unsigned, unsigned, fi_handle) { return 0; }
int DLL_CALLCONV seekFile(fi_handle handle, long offset, int origin) {
    return std::fseek(static_cast<FILE*>(handle), offset, origin);
}
long DLL_CALLCONV tellFile(fi_handle handle) { return std::ftell(static_cast<FILE*>(handle)); }

// A picture file read by FreeImage through its own descriptor. Only a
// regular file opens: a named pipe in a picture's place would block.
class PictureFile {
public:
    // The format from the contents, else from the name (also when the file
    // does not open, as FreeImage's own probe does).
    explicit PictureFile(const std::string& path) {
        const int fd = FileManager::openRegularFile(path);
        if (fd < 0 && FileManager::exist(path)) androidLogE("Not a regular file: %s", path.c_str());
        mFile = fd >= 0 ? fdopen(fd, "rb") : nullptr;
        if (fd >= 0 && mFile == nullptr) close(fd);
        if (mFile != nullptr) mFormat = FreeImage_GetFileTypeFromHandle(&mIo, mFile, 0);
        if (mFormat == FIF_UNKNOWN) mFormat = FreeImage_GetFIFFromFilename(path.c_str());
    }
    ~PictureFile() {
        if (mFile != nullptr) std::fclose(mFile);
    }
    PictureFile(const PictureFile&) = delete;
    PictureFile& operator=(const PictureFile&) = delete;

    bool isOpen() const { return mFile != nullptr; }
    // The first bytes, for the formats whose size is read by hand; false when unreadable.
    bool head(std::vector<uint8_t>& bytes, uint64_t& fileSize) {
        bytes.clear();
        fileSize = 0;
        if (mFile == nullptr || std::fseek(mFile, 0, SEEK_END) != 0) return false;
        const long end = std::ftell(mFile);
        if (end < 0 || std::fseek(mFile, 0, SEEK_SET) != 0) return false;
        fileSize = static_cast<uint64_t>(end);
        bytes.resize(static_cast<size_t>(std::min<uint64_t>(fileSize, PictureHeaderSize::kHeadBytes)));
        bytes.resize(std::fread(bytes.data(), 1, bytes.size(), mFile));
        return true;
    }
    FREE_IMAGE_FORMAT format() const { return mFormat; }
    FIBITMAP* load(int flags) {
        if (mFile == nullptr || mFormat == FIF_UNKNOWN || !FreeImage_FIFSupportsReading(mFormat)) return nullptr;
        if (std::fseek(mFile, 0, SEEK_SET) != 0) return nullptr;
        return FreeImage_LoadFromHandle(mFormat, &mIo, mFile, flags);
    }

private:
    FreeImageIO mIo{readFile, writeNothing, seekFile, tellFile};
    FILE* mFile = nullptr;
    FREE_IMAGE_FORMAT mFormat = FIF_UNKNOWN;
};

FREE_IMAGE_FORMAT identifyFile(const std::string& path) { return PictureFile(path).format(); }

int imageTypeOf(FREE_IMAGE_FORMAT format) {
    switch (format) {
    case FIF_UNKNOWN: return kImageTypeNone;
    case FIF_JPEG: return kImageTypeJPEG;
    case FIF_JP2: return kImageTypeJP2;
    case FIF_BMP: return kImageTypeBMP;
    case FIF_GIF: return kImageTypeGIF;
    case FIF_PNG: return kImageTypePNG;
    default: return kImageTypeOther;
    }
}

// The Exif orientation of a loaded JPEG or JP2 picture; 0 when it has none.
int exifOrientation(FREE_IMAGE_FORMAT format, FIBITMAP* image) {
    if (format != FIF_JPEG && format != FIF_JP2) return 0;
    FITAG* tag = nullptr;
    if (!FreeImage_GetMetadata(FIMD_EXIF_MAIN, image, "Orientation", &tag) || tag == nullptr) return 0;
    if (FreeImage_GetTagID(tag) != kExifOrientationTag || FreeImage_GetTagType(tag) != FIDT_SHORT ||
        FreeImage_GetTagCount(tag) < 1 || FreeImage_GetTagValue(tag) == nullptr) {
        return 0;
    }
    return *static_cast<const WORD*>(FreeImage_GetTagValue(tag));
}

// Orientations 5 to 8 are stored a quarter turn away from how they show.
bool exchangesSides(int orientation) { return orientation >= 5 && orientation <= 8; }

// Within what can be decoded and shown: no side longer than a texture can
// be, no buffer above the pixel-buffer limit.
bool pictureFits(unsigned width, unsigned height) {
    size_t bytes = 0;
    return width <= kMaxPictureSide && height <= kMaxPictureSide && PixelBufferBytes(width, height, 4, bytes);
}

// Size and Exif orientation from the header alone; false (with its log line)
// when the header gives a size too large to decode. A format that cannot
// read its header alone passes: its size is known only once decoded.
bool headerFits(FREE_IMAGE_FORMAT format, FIBITMAP* header, const char* name, int* orientation) {
    if (orientation != nullptr) *orientation = 0;
    if (header == nullptr) return true;
    const unsigned w = FreeImage_GetWidth(header);
    const unsigned h = FreeImage_GetHeight(header);
    if (orientation != nullptr) *orientation = exifOrientation(format, header);
    FreeImage_Unload(header);
    if (pictureFits(w, h)) return true;
    androidLogE("image(%s) too large: %u x %u", name, w, h);
    return false;
}

// The size a picture's header claims, for a format whose reader cannot stop
// after its header, from its first bytes; false, logged under name, when it
// cannot be told so. *decodable becomes false when the file is too short
// for what it claims.
bool sizeFromHead(FREE_IMAGE_FORMAT format, const uint8_t* head, size_t headSize, uint64_t fileSize,
                  const char* name, unsigned& width, unsigned& height, bool* decodable) {
    if (decodable != nullptr) *decodable = true;
    switch (PictureHeaderSize::read(format, head, headSize, fileSize, width, height)) {
    case PictureHeaderSize::Known: return true;
    case PictureHeaderSize::Truncated:
        // Its decoder would still allocate and fill (or scan for) every pixel claimed.
        if (decodable != nullptr) *decodable = false;
        return true;
    case PictureHeaderSize::Unreadable: break;
    }
    androidLogE("image(%s): its size cannot be read before decoding", name);
    return false;
}

bool headFits(FREE_IMAGE_FORMAT format, const uint8_t* head, size_t headSize, uint64_t fileSize, const char* name) {
    unsigned w = 0, h = 0;
    bool decodable = true;
    if (!sizeFromHead(format, head, headSize, fileSize, name, w, h, &decodable)) return false;
    if (!decodable) {
        androidLogE("image(%s) is shorter than the %u x %u pixels it claims", name, w, h);
        return false;
    }
    if (pictureFits(w, h)) return true;
    androidLogE("image(%s) too large: %u x %u", name, w, h);
    return false;
}

// Size and orientation of a file's picture before any decoding: FreeImage's
// header read where its reader has one, else the first bytes read here.
// False (logged) when the size is unknown; the size itself is not bounded.
bool fileSize(PictureFile& file, const std::string& path, unsigned& width, unsigned& height, int* orientation,
              bool* decodable = nullptr) {
    if (orientation != nullptr) *orientation = 0;
    if (decodable != nullptr) *decodable = true;
    const FREE_IMAGE_FORMAT format = file.format();
    if (format == FIF_UNKNOWN || !FreeImage_FIFSupportsReading(format)) return false;
    if (FreeImage_FIFSupportsNoPixels(format)) {
        FIBITMAP* header = file.load(FIF_LOAD_NOPIXELS);
        if (header == nullptr) return false;
        width = FreeImage_GetWidth(header);
        height = FreeImage_GetHeight(header);
        if (orientation != nullptr) *orientation = exifOrientation(format, header);
        FreeImage_Unload(header);
        return true;
    }
    std::vector<uint8_t> head;
    uint64_t length = 0;
    if (!file.head(head, length)) return false;
    return sizeFromHead(format, head.data(), head.size(), length, path.c_str(), width, height, decodable);
}

bool fileHeaderFits(PictureFile& file, const std::string& path, int* orientation) {
    unsigned w = 0, h = 0;
    bool decodable = true;
    const FREE_IMAGE_FORMAT format = file.format();
    if (!fileSize(file, path, w, h, orientation, &decodable)) {
        // A header that does not read, or no known format, leaves the decoder
        // to fail on its own; a format told only by decoding is refused.
        return format == FIF_UNKNOWN || !FreeImage_FIFSupportsReading(format) || FreeImage_FIFSupportsNoPixels(format);
    }
    if (!decodable) {
        androidLogE("image(%s) is shorter than the %u x %u pixels it claims", path.c_str(), w, h);
        return false;
    }
    if (pictureFits(w, h)) return true;
    androidLogE("image(%s) too large: %u x %u", path.c_str(), w, h);
    return false;
}

// How the platform road shows a stored picture: mirrored left to right first
// (orientations 5 and 7, the transposed ones), then turned clockwise.
struct Turn {
    float degrees = 0;
    bool mirror = false;
    bool any() const { return degrees != 0 || mirror; }
};

Turn turnFor(int orientation) {
    switch (orientation) {
    case 3: return {180, false};
    case 5: return {270, true};
    case 6: return {90, false};
    case 7: return {90, true};
    case 8: return {270, false};
    default: return {};
    }
}

// A malloc block of the picture in R, G, B, A order, rows bottom first as
// FreeImage keeps them; null when it cannot be had. The image is not unloaded.
unsigned char* rgbaBlockFrom(FIBITMAP* image) {
    FIBITMAP* image32 = image;
    const FREE_IMAGE_COLOR_TYPE colourType = FreeImage_GetColorType(image);
    if (FreeImage_GetImageType(image) != FIT_BITMAP || FreeImage_GetBPP(image) != 32 ||
        (colourType != FIC_RGB && colourType != FIC_RGBALPHA)) {
        image32 = FreeImage_ConvertTo32Bits(image);
        if (image32 == nullptr) return nullptr;
    }
    const unsigned w = FreeImage_GetWidth(image32);
    const unsigned h = FreeImage_GetHeight(image32);
    size_t bytes = 0;
    unsigned char* block = nullptr;
    if (PixelBufferBytes(w, h, 4, bytes)) block = static_cast<unsigned char*>(std::malloc(bytes));
    if (block != nullptr) {
        for (unsigned y = 0; y < h; ++y) {
            const BYTE* src = FreeImage_GetScanLine(image32, static_cast<int>(y));
            unsigned char* dst = block + static_cast<size_t>(y) * w * 4;
            for (unsigned x = 0; x < w; ++x, src += 4, dst += 4) {
                dst[0] = src[FI_RGBA_RED];
                dst[1] = src[FI_RGBA_GREEN];
                dst[2] = src[FI_RGBA_BLUE];
                dst[3] = src[FI_RGBA_ALPHA];
            }
        }
    }
    if (image32 != image) FreeImage_Unload(image32);
    return block;
}

// Header size of a memory picture; false with its message when unreadable.
bool memoryImageInfo(BYTE* data, DWORD size, int& width, int& height) {
    FIMEMORY* stream = FreeImage_OpenMemory(data, size);
    if (stream == nullptr) return false;
    const FREE_IMAGE_FORMAT format = FreeImage_GetFileTypeFromMemory(stream, 0);
    if (format == FIF_UNKNOWN) {
        FreeImage_CloseMemory(stream);
        return false;
    }
    if (FreeImage_FIFSupportsReading(format) && !FreeImage_FIFSupportsNoPixels(format)) {
        FreeImage_CloseMemory(stream);
        unsigned w = 0, h = 0;
        if (!sizeFromHead(format, data, size, size, "in memory", w, h, nullptr)) return false;
        width = static_cast<int>(std::min<unsigned>(w, INT_MAX));
        height = static_cast<int>(std::min<unsigned>(h, INT_MAX));
        return true;
    }
    FIBITMAP* header = FreeImage_FIFSupportsReading(format)
                           ? FreeImage_LoadFromMemory(format, stream, FIF_LOAD_NOPIXELS)
                           : nullptr;
    if (header == nullptr) {
        androidLogE("image data load failed!");
        FreeImage_CloseMemory(stream);
        return false;
    }
    width = static_cast<int>(FreeImage_GetWidth(header));
    height = static_cast<int>(FreeImage_GetHeight(header));
    if (exchangesSides(exifOrientation(format, header))) std::swap(width, height);
    FreeImage_Unload(header);
    FreeImage_CloseMemory(stream);
    return true;
}

} // namespace

ImageLoader* ImageLoader::instance() {
    static std::once_flag once;
    std::call_once(once, [] { m_inst = new ImageLoader(); });
    return m_inst;
}

ImageLoader::~ImageLoader() {
    if (m_inst == this) m_inst = nullptr;
}

int ImageLoader::getImageType(const std::string& path) { return imageTypeOf(identifyFile(path)); }

bool ImageLoader::getImageInfo(const std::string& path, int& width, int& height) {
    PictureFile file(path);
    if (file.format() == FIF_UNKNOWN) return false;
    unsigned w = 0, h = 0;
    int orientation = 0;
    if (!fileSize(file, path, w, h, &orientation)) {
        androidLogE("image(%s) load failed!", path.c_str());
        return false;
    }
    width = static_cast<int>(std::min<unsigned>(w, INT_MAX));
    height = static_cast<int>(std::min<unsigned>(h, INT_MAX));
    if (exchangesSides(orientation)) std::swap(width, height);
    return true;
}

bool ImageLoader::getImageInfo(const char* data, unsigned long size, int& width, int& height) {
    if (data == nullptr || size == 0) return false;
    // FreeImage streams are addressed with 32 bits.
    if (size > UINT_MAX) {
        androidLogE("image data load failed!");
        return false;
    }
    return memoryImageInfo(reinterpret_cast<BYTE*>(const_cast<char*>(data)), static_cast<DWORD>(size), width,
                           height);
}

unsigned char* ImageLoader::load(const std::string& path, int& width, int& height, ColorFormat& format,
                                 bool& bottomUp) {
    int orientation = 0;
    {
        // The size is read before decoding: a small file can claim a picture
        // far too large to decode. The platform decoder opens the file by
        // path, so a named pipe is turned away here first.
        PictureFile file(path);
        if (!file.isOpen()) {
            androidLogE("decode file failed: %s", path.c_str());
            return nullptr;
        }
        if (!fileHeaderFits(file, path, &orientation)) {
            androidLogE("decode file failed: %s", path.c_str());
            return nullptr;
        }
    }
    BitmapDecoder* decoder = BitmapDecoder::shared();
    PlatformBitmap* bitmap = nullptr;
    // Straight alpha can be asked for from API level 19 on.
    if (decoder->sdkLevel() >= 19) bitmap = decoder->decodeFile(path, true);
    if (bitmap == nullptr) bitmap = decoder->decodeFile(path, false);
    if (bitmap == nullptr) {
        androidLogE("decode file failed: %s", path.c_str());
        return nullptr;
    }

    PlatformBitmapInfo info;
    if (!decoder->getInfo(bitmap, info)) {
        androidLogE("decode file failed: %s", path.c_str());
        decoder->recycle(bitmap);
        return nullptr;
    }
    if (info.format != kPlatformBitmapFormatRgba8888) {
        PlatformBitmap* converted = decoder->copy(bitmap);
        decoder->recycle(bitmap);
        // Reading 4 bytes a pixel out of another layout would run past its rows.
        if (converted == nullptr || !decoder->getInfo(converted, info) ||
            info.format != kPlatformBitmapFormatRgba8888) {
            androidLogE("bitmap convert failed: %s", path.c_str());
            if (converted != nullptr) decoder->recycle(converted);
            return nullptr;
        }
        bitmap = converted;
    }

    const Turn turn = turnFor(orientation);
    if (turn.any()) {
        PlatformBitmap* turned = decoder->createBitmap(bitmap, turn.degrees, turn.mirror);
        decoder->recycle(bitmap);
        // Unturned pixels would not have the size the probes report.
        if (turned == nullptr || !decoder->getInfo(turned, info) || info.format != kPlatformBitmapFormatRgba8888) {
            androidLogE("bitmap turn failed: %s", path.c_str());
            if (turned != nullptr) decoder->recycle(turned);
            return nullptr;
        }
        bitmap = turned;
    }

    void* pixels = decoder->lockPixels(bitmap);
    if (pixels == nullptr) {
        decoder->recycle(bitmap);
        return nullptr;
    }
    size_t rowBytes = 0;
    size_t bytes = 0;
    unsigned char* block = nullptr;
    const bool sized = PixelBufferBytes(info.width, 1, 4, rowBytes) && info.stride >= rowBytes &&
                       PixelBufferBytes(info.width, info.height, 4, bytes);
    if (info.width == 0 || info.height == 0) {
        androidLogE("image(%s) size = 0 !", path.c_str());
    } else if (!sized) {
        androidLogE("image(%s) too large: %u x %u", path.c_str(), info.width, info.height);
    } else {
        block = static_cast<unsigned char*>(std::malloc(bytes));
        if (block == nullptr) androidLogE("malloc failed : %s", path.c_str());
    }
    if (block != nullptr) {
        const unsigned char* src = static_cast<const unsigned char*>(pixels);
        for (uint32_t y = 0; y < info.height; ++y) {
            std::memcpy(block + y * rowBytes, src + static_cast<size_t>(y) * info.stride, rowBytes);
        }
    }
    // Released on every road: a bitmap left locked is never freed.
    decoder->unlockPixels(bitmap);
    decoder->recycle(bitmap);
    if (block == nullptr) return nullptr;

    width = static_cast<int>(info.width);
    height = static_cast<int>(info.height);
    format = ColorFormat::RGBA;
    bottomUp = false;
    return block;
}

unsigned char* ImageLoader::load(unsigned char* data, unsigned int size, int& width, int& height,
                                 ColorFormat& format, bool& bottomUp) {
    if (data == nullptr || size == 0) return nullptr;
    FIMEMORY* stream = FreeImage_OpenMemory(data, size);
    if (stream == nullptr) return nullptr;
    const FREE_IMAGE_FORMAT fif = FreeImage_GetFileTypeFromMemory(stream, 0);
    if (fif == FIF_UNKNOWN) {
        FreeImage_CloseMemory(stream);
        return nullptr;
    }
    const bool headerOnly = FreeImage_FIFSupportsNoPixels(fif);
    FIBITMAP* header = FreeImage_FIFSupportsReading(fif) && headerOnly
                           ? FreeImage_LoadFromMemory(fif, stream, FIF_LOAD_NOPIXELS)
                           : nullptr;
    if (!headerFits(fif, header, "in memory", nullptr) ||
        (!headerOnly && !headFits(fif, data, size, size, "in memory"))) {
        FreeImage_CloseMemory(stream);
        return nullptr;
    }
    FreeImage_SeekMemory(stream, 0, SEEK_SET);
    FIBITMAP* image = FreeImage_FIFSupportsReading(fif)
                          ? FreeImage_LoadFromMemory(fif, stream, fif == FIF_JPEG ? JPEG_EXIFROTATE : 0)
                          : nullptr;
    if (image == nullptr) {
        androidLogE("image load from memory failed!");
        FreeImage_CloseMemory(stream);
        return nullptr;
    }
    const unsigned w = FreeImage_GetWidth(image);
    const unsigned h = FreeImage_GetHeight(image);
    unsigned char* block = nullptr;
    if (w == 0 || h == 0) {
        androidLogE("image size = 0 !");
    } else {
        block = rgbaBlockFrom(image);
        if (block == nullptr) androidLogE("image load from memory failed!");
    }
    FreeImage_Unload(image);
    FreeImage_CloseMemory(stream);
    if (block == nullptr) return nullptr;
    width = static_cast<int>(w);
    height = static_cast<int>(h);
    format = ColorFormat::RGBA;
    bottomUp = true;
    return block;
}

unsigned char* ImageLoader::load(const std::string& path, ColorFormat& format, int width, int height,
                                 bool& bottomUp) {
    PictureFile file(path);
    const FREE_IMAGE_FORMAT fif = file.format();
    if (fif == FIF_UNKNOWN) return nullptr;
    if (width < 0 || height < 0 || !pictureFits(static_cast<unsigned>(width), static_cast<unsigned>(height))) {
        androidLogE("image(%s) too large: %d x %d", path.c_str(), width, height);
        return nullptr;
    }
    if (!fileHeaderFits(file, path, nullptr)) return nullptr;
    FIBITMAP* image = file.load(fif == FIF_JPEG ? JPEG_EXIFROTATE : 0);
    if (image == nullptr) {
        androidLogE("image(%s) load failed!", path.c_str());
        return nullptr;
    }
    const unsigned w = FreeImage_GetWidth(image);
    const unsigned h = FreeImage_GetHeight(image);
    if (w == 0 || h == 0) {
        FreeImage_Unload(image);
        androidLogE("image(%s) size = 0 !", path.c_str());
        return nullptr;
    }
    if (w != static_cast<unsigned>(width) || h != static_cast<unsigned>(height)) {
        // Cover the requested size, cropping equally on both sides of the longer axis.
        const float f = std::max(static_cast<float>(width) / w, static_cast<float>(height) / h);
        const int left = static_cast<int>((w - width / f) / 2);
        const int top = static_cast<int>((h - height / f) / 2);
        const int right = static_cast<int>((width / f + w) / 2);
        const int bottom = static_cast<int>((height / f + h) / 2);
        FIBITMAP* scaled = FreeImage_RescaleRect(image, width, height, left, top, right, bottom, FILTER_CATMULLROM, 0);
        FreeImage_Unload(image);
        if (scaled == nullptr) {
            androidLogE("image(%s) load failed!", path.c_str());
            return nullptr;
        }
        image = scaled;
    }
    unsigned char* block = rgbaBlockFrom(image);
    const unsigned outWidth = FreeImage_GetWidth(image);
    const unsigned outHeight = FreeImage_GetHeight(image);
    FreeImage_Unload(image);
    // The caller sizes its texture by the request.
    if (block != nullptr && (outWidth != static_cast<unsigned>(width) || outHeight != static_cast<unsigned>(height))) {
        std::free(block);
        block = nullptr;
    }
    if (block == nullptr) {
        androidLogE("image(%s) load failed!", path.c_str());
        return nullptr;
    }
    format = ColorFormat::RGBA;
    bottomUp = true;
    return block;
}

void ImageLoader::convertPixel(unsigned char* destination, unsigned char* source, int width, int height, int) {
    size_t bytes = 0;
    if (destination == nullptr || source == nullptr || !PixelBufferBytes(width, height, 4, bytes)) return;
    std::memcpy(destination, source, bytes);
}

bool ImageLoader::saveToPng(unsigned char* data, int width, int height, int pitch, const std::string& path) {
    size_t rowBytes = 0;
    size_t bytes = 0;
    if (data == nullptr || !PixelBufferBytes(width, 1, 4, rowBytes) || pitch < static_cast<int64_t>(rowBytes) ||
        !PixelBufferBytes(height, pitch, bytes)) {
        return false;
    }
    FIBITMAP* image = FreeImage_ConvertFromRawBits(data, width, height, pitch, 32, 0xFF0000, 0x00FF00, 0x0000FF, TRUE);
    if (image == nullptr) return false;
    for (int y = 0; y < height; ++y) {
        BYTE* p = FreeImage_GetScanLine(image, y);
        for (int x = 0; x < width; ++x, p += 4) std::swap(p[0], p[2]);
    }
    const bool saved = FreeImage_Save(FIF_PNG, image, path.c_str(), 0) == TRUE;
    FreeImage_Unload(image);
    return saved;
}

bool ImageLoader::saveToJpeg(const unsigned char* data, int width, int height, int pitch, const std::string& path) {
    size_t rowBytes = 0;
    size_t bytes = 0;
    if (data == nullptr || !PixelBufferBytes(width, 1, 3, rowBytes) || pitch < static_cast<int64_t>(rowBytes) ||
        !PixelBufferBytes(height, pitch, bytes)) {
        return false;
    }
    FIBITMAP* image = FreeImage_ConvertFromRawBits(const_cast<BYTE*>(data), width, height, pitch, 24, 0xFF0000,
                                                   0x00FF00, 0x0000FF, TRUE);
    if (image == nullptr) return false;
    // FreeImage keeps blue first in memory.
    for (int y = 0; y < height; ++y) {
        BYTE* p = FreeImage_GetScanLine(image, y);
        for (int x = 0; x < width; ++x, p += 3) std::swap(p[0], p[2]);
    }
    const bool saved = FreeImage_Save(FIF_JPEG, image, path.c_str(), JPEG_QUALITYSUPERB) == TRUE;
    FreeImage_Unload(image);
    return saved;
}

} // namespace Core
} // namespace ZKVideoEngine

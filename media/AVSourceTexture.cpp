// The uploads of media sources: decoded frames, picture files and encoded
// pictures into 2D textures on unit 0 (linear, clamped). A texture keeps the
// size and format it was specified at, so that a picture of the same size replaces its
// contents in place and one of another size specifies it anew.

#include "media/AVSource.h"

#include "core/Log.h"
#include "engine/gl/Driver.h"
#include "media/ImageLoader.h"

#include "media/SourceManager.h"

#include <cstdlib>
#include <map>
#include <utility>

namespace ZKVideoEngine {
namespace Core {

namespace {

// Equal means the same width, height and format: an RGBA picture of 640x480 does not fit into RGB
// storage of 640x480.
struct Storage {
    int width;
    int height;
    GLenum format;
    bool operator==(const Storage& o) const { return width == o.width && height == o.height && format == o.format; }
};

// Texture id -> the size and format its storage was specified at. GL thread only.
std::map<uint32_t, Storage>& specifiedSizes() {
    static std::map<uint32_t, Storage> sizes;
    return sizes;
}

void setTextureParameters(OpenGLSuite* gl) {
    gl->glTexParameterf(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    gl->glTexParameterf(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    gl->glTexParameterf(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    gl->glTexParameterf(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
}

} // namespace

// Must accompany the deletion of a texture, because GL may hand the same id out again. With a
// stale entry of matching size, uploadPixels would write into a new texture that has no storage
// yet. An unknown id is ignored.
void AVSource::forgetTexture(uint32_t id) {
    specifiedSizes().erase(id);
}

// rowPixels is the distance between rows in pixels; 0, or anything up to width, means packed rows.
// Null or empty input returns before any GL call, so the texture keeps its old picture.
void AVSource::uploadPixels(GLTexture* texture, const unsigned char* pixels, int width, int height, ColorFormat format,
                            int rowPixels) {
    if (!texture || !pixels || width <= 0 || height <= 0) return;
    OpenGLSuite* gl = Driver::GL();
    const GLenum glFormat = format == ColorFormat::RGB ? GL_RGB : GL_RGBA;
    // RGB rows need not end on a multiple of four bytes: 5 pixels take 15 bytes, and GL's default
    // alignment of 4 would step 16.
    gl->glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    // With a width of 100 and rows of 128 pixels, GL skips the 28 padding pixels after each row.
    gl->glPixelStorei(GL_UNPACK_ROW_LENGTH, rowPixels > width ? rowPixels : 0);
    gl->glActiveTexture(GL_TEXTURE0);
    if (texture->id == 0) {
        gl->glGenTextures(1, &texture->id);
        gl->glBindTexture(GL_TEXTURE_2D, texture->id);
        // Set just for a texture generated here; one that arrives with an id keeps its own
        // filtering and wrapping.
        setTextureParameters(gl);
    } else {
        gl->glBindTexture(GL_TEXTURE_2D, texture->id);
    }
    auto& sizes = specifiedSizes();
    auto known = sizes.find(texture->id);
    const Storage wanted{width, height, glFormat};
    if (known != sizes.end() && known->second == wanted) {
        gl->glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, width, height, glFormat, GL_UNSIGNED_BYTE, pixels);
    } else {
        // A texture made elsewhere or at another size: writing a picture of
        // this size into its old storage would cut it or leave stale rows.
        gl->glTexImage2D(GL_TEXTURE_2D, 0, glFormat, width, height, 0, glFormat, GL_UNSIGNED_BYTE, pixels);
        sizes[texture->id] = wanted;
    }
    gl->glBindTexture(GL_TEXTURE_2D, 0);
    // The row length is state of the context, so left set it would skew the next upload that
    // expects packed rows.
    gl->glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
}

// The size is reported even when the data is not filled yet, so a caller can learn the dimensions
// without an upload.
void AVSource::updateImageTexture(ZKPixelData* pixelData, GLTexture* texture, int* width, int* height, unsigned,
                                  unsigned) {
    if (!pixelData) {
        androidLogE("invalid pixelData");
        return;
    }
    if (width) *width = pixelData->width;
    if (height) *height = pixelData->height;
    if (!pixelData->filled || !pixelData->data) return;
    // GL counts the row length in pixels: 512 bytes per row at 4 bytes per pixel become 128.
    uploadPixels(texture, pixelData->data, pixelData->width, pixelData->height, pixelData->colorFormat,
                 pixelData->rowBytes / ZKPixelData::bytesPerPixel(pixelData->colorFormat));
    // GL takes the first row as the bottom one, so a picture stored top row first ends up upside
    // down in the texture, and the flag records that.
    if (texture) texture->flipped = !pixelData->bottomUp;
}

void AVSource::updateImageTexture(std::string path, GLTexture* texture, int* width, int* height) {
    int w = 0;
    int h = 0;
    ColorFormat format = ColorFormat::RGBA;
    bool bottomUp = false;
    unsigned char* pixels = ImageLoader::instance()->load(path, w, h, format, bottomUp);
    uploadPicture(pixels, w, h, format, bottomUp, texture, width, height);
}

// Null data or a size of 0 skips the decoder and goes on as a failed decode.
void AVSource::updateImageTexture(unsigned char* data, unsigned long size, GLTexture* texture, int* width,
                                  int* height) {
    int w = 0;
    int h = 0;
    ColorFormat format = ColorFormat::RGBA;
    bool bottomUp = false;
    unsigned char* pixels =
        data && size > 0 ? ImageLoader::instance()->load(data, static_cast<unsigned int>(size), w, h, format, bottomUp)
                         : nullptr;
    uploadPicture(pixels, w, h, format, bottomUp, texture, width, height);
}

// Takes ownership of pixels and frees them with std::free, so they have to come from malloc. A
// failed decode arrives as null: both sizes become 0 and the texture is left as it was.
void AVSource::uploadPicture(unsigned char* pixels, int w, int h, ColorFormat format, bool bottomUp,
                             GLTexture* texture, int* width, int* height) {
    if (!pixels) w = h = 0;
    if (width) *width = w;
    if (height) *height = h;
    if (!pixels) return;
    uploadPixels(texture, pixels, w, h, format, 0);
    if (texture) texture->flipped = !bottomUp;
    // GL has copied the pixels by the time the upload call returns, so they can go now.
    std::free(pixels);
}

// The contents are undefined until something is drawn or uploaded. The caller owns the id and has
// to pass it to forgetTexture when deleting it.
uint32_t AVSource::createEmptyTexture(int width, int height, bool alpha) {
    OpenGLSuite* gl = Driver::GL();
    gl->glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    gl->glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
    GLuint id = 0;
    gl->glGenTextures(1, &id);
    gl->glActiveTexture(GL_TEXTURE0);
    gl->glBindTexture(GL_TEXTURE_2D, id);
    const GLenum format = alpha ? GL_RGBA : GL_RGB;
    gl->glTexImage2D(GL_TEXTURE_2D, 0, format, width, height, 0, format, GL_UNSIGNED_BYTE, nullptr);
    setTextureParameters(gl);
    gl->glBindTexture(GL_TEXTURE_2D, 0);
    // Recorded so that a later uploadPixels of the same size and format writes in place.
    specifiedSizes()[id] = Storage{width, height, format};
    return id;
}

} // namespace Core
} // namespace ZKVideoEngine

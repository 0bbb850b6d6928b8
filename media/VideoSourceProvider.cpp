/*
 * Decodes one video file through its reader and hands each converted RGBA frame out as a texture
 * upload or as a copy on the heap. A read moves the reader to a frame; the upload, copy, layout
 * and time stamp calls then describe that frame until the next read. Picture sizes come from the
 * metadata copied at construction, so a stream that changes size midway still yields pictures of
 * one size.
 */
#include "media/VideoSourceProvider.h"

#include "engine/gl/Driver.h"
#include "media/FFVideoReader.h"
#include "core/PixelBufferSize.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace ZKVideoEngine {
namespace Core {

// Owned by the provider and deleted with it, after the reader.
struct VideoSourceProviderPrivate {
    FFVideoReader* reader = nullptr;
    std::string path;
};

namespace {

// The converted frame when the reader holds one with pixels.
AVFrame* currentFrame(FFVideoReader* reader) {
    // Callers divide and multiply by the line size, so a frame whose line size is zero or negative
    // counts as no frame.
    if (!reader->getDecodeFrameContext()->hasFrame) return nullptr;
    AVFrame* frame = reader->getColorConvertedFrame();
    if (frame == nullptr || frame->data[0] == nullptr || frame->linesize[0] <= 0) return nullptr;
    return frame;
}

} // namespace

// The path is taken back from the reader, not from the argument, and kept here so that getFilePath
// can return a reference to it.
VideoSourceProvider::VideoSourceProvider(const std::string& path, GLContext*) : d(new VideoSourceProviderPrivate()) {
    d->reader = new FFVideoReader(path, ColorFormat::RGBA);
    d->path = d->reader->getFilePath();
    metadata = *d->reader->getMetadata();
}

VideoSourceProvider::~VideoSourceProvider() {
    delete d->reader;
    delete d;
}

bool VideoSourceProvider::isValid() { return d->reader->validForDecode(); }

const std::string& VideoSourceProvider::getFilePath() { return d->path; }

bool VideoSourceProvider::readNextFrame(RenderManager*) { return isValid() && d->reader->readNextFrame(); }

bool VideoSourceProvider::readFrame(RenderManager*, const TimeUnit& time) {
    return isValid() && d->reader->readFrame(time);
}

bool VideoSourceProvider::updateTextureWithCurrentFrameData(RenderManager*, GLTexture* texture) {
    if (texture == nullptr || !isValid()) return false;
    AVFrame* frame = currentFrame(d->reader);
    if (frame == nullptr) return false;
    OpenGLSuite* gl = Driver::GL();
    gl->glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    gl->glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
    texture->flipped = true;
    // Storage is made only for a texture without an id. One that arrives with an id is not resized
    // here, so it must already hold the uploaded area.
    if (texture->id == 0) texture->id = createRgbaTexture(metadata.width, metadata.height, nullptr);
    // Padded rows upload as they are. A stream that changed size on the way
    // uploads only what its frame holds, never reading past its planes.
    gl->glPixelStorei(GL_UNPACK_ROW_LENGTH, frame->linesize[0] / 4);
    gl->glActiveTexture(GL_TEXTURE0);
    gl->glBindTexture(GL_TEXTURE_2D, texture->id);
    // A 1918 pixel wide frame with a line size of 7680 has a row length of 1920, and the last 2
    // pixels of each row are skipped.
    gl->glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, std::min(metadata.width, frame->width),
                        std::min(metadata.height, frame->height), GL_RGBA, GL_UNSIGNED_BYTE, frame->data[0]);
    gl->glBindTexture(GL_TEXTURE_2D, 0);
    // Row length is context-wide state; left set, it would skew later uploads that expect packed
    // rows.
    gl->glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
    return true;
}

bool VideoSourceProvider::ownTexture() { return false; }

// The caller receives a malloc or calloc buffer of its own and releases it with free; null means
// no frame, a size that could not be computed or no memory.
unsigned char* VideoSourceProvider::getCurrentFrameData() {
    if (!isValid()) return nullptr;
    AVFrame* frame = currentFrame(d->reader);
    if (frame == nullptr) return nullptr;
    size_t bytes = 0;
    if (frame->width == metadata.width && frame->height == metadata.height) {
        if (!PixelBufferBytes(metadata.height, frame->linesize[0], bytes)) return nullptr;
        unsigned char* copy = static_cast<unsigned char*>(std::malloc(bytes));
        if (copy != nullptr) std::memcpy(copy, frame->data[0], bytes);
        return copy;
    }
    // A stream that changed size on the way: the picture is delivered at the
    // size the metadata promised, packed, with what the frame holds at its
    // top left and zeros elsewhere.
    size_t rowBytes = 0;
    if (!PixelBufferBytes(metadata.width, 1, 4, rowBytes) || !PixelBufferBytes(metadata.height, rowBytes, bytes)) {
        return nullptr;
    }
    unsigned char* copy = static_cast<unsigned char*>(std::calloc(1, bytes));
    if (copy == nullptr) return nullptr;
    // With 1280 promised and a frame 640 wide, 2560 of the 5120 bytes in a row are copied. A
    // negative width is raised to 0 before the cast, which would otherwise make it huge.
    const size_t rowCopy = std::min(rowBytes, static_cast<size_t>(std::max(frame->width, 0)) * 4);
    const int rows = std::min(metadata.height, frame->height);
    for (int y = 0; y < rows; ++y) {
        std::memcpy(copy + y * rowBytes, frame->data[0] + static_cast<size_t>(y) * frame->linesize[0], rowCopy);
    }
    return copy;
}

bool VideoSourceProvider::getCurrentFrameLayout(int& width, int& height, int& rowBytes) {
    // Cleared first, so that a false return for want of a frame leaves zeros and not the caller's
    // old values.
    width = height = rowBytes = 0;
    if (!isValid()) return false;
    AVFrame* frame = currentFrame(d->reader);
    if (frame == nullptr) return false;
    width = metadata.width;
    height = metadata.height;
    // The two shapes getCurrentFrameData copies out.
    rowBytes = frame->width == metadata.width && frame->height == metadata.height ? frame->linesize[0] : width * 4;
    return width > 0 && height > 0;
}

TimeUnit VideoSourceProvider::getCurrentTimeStamp() {
    if (!isValid() || !d->reader->getDecodeFrameContext()->hasFrame) return TimeUnit();
    VideoSourceMetadata* m = d->reader->getMetadata();
    // 300 frames over 10 seconds give 30. The result is stored in the reader's record, so later
    // calls find it there; without a positive duration the rate stays 0.
    if (m->fps == 0 && m->duration > 0) m->fps = static_cast<double>(m->frameCount) / m->duration;
    return TimeUnit(d->reader->getDecodeFrameContext()->seconds, m->fps);
}

ColorFormat VideoSourceProvider::outputColorFormat() {
    return isValid() ? ColorFormat::RGBA : ColorFormat::Unknown;
}

} // namespace Core
} // namespace ZKVideoEngine

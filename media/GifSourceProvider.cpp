/*
 * Plays an animated GIF by frame index or by time. The constructor turns the frame delays into
 * start times within one pass and into totals over the passes. A time given to readFrame becomes
 * an index in seekToMicroseconds, and both this road and plain stepping end in
 * readNextFrame(long), which alone draws on the canvas. currentFrame records which frame the
 * canvas holds, and uploading or copying yields nothing until a first frame is drawn.
 */
#include "media/GifSourceProvider.h"

#include "core/VeSeconds.h"
#include "engine/gl/Driver.h"
#include "media/GifDecoder.h"
#include "core/PixelBufferSize.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <iterator>

namespace ZKVideoEngine {
namespace Core {

namespace {
// Length of a frame without delay, and of a one-frame GIF's pass.
constexpr int64_t kDefaultFrameMilliseconds = 100;
} // namespace

GifSourceProvider::GifSourceProvider(const std::string& path, bool readAllFrames)
    : decoder(new GifDecoder(path.c_str(), readAllFrames)) {
    if (!decoder->hasFile()) {
        metadata.valid = false;
        return;
    }
    filePath = path;
    metadata.width = decoder->screenWidth();
    metadata.height = decoder->screenHeight();
    metadata.colorFormat = ColorFormat::RGBA;
    metadata.valid = true;
    // From the header alone timeMap stays empty, which makes seekToMicroseconds return false.
    if (!readAllFrames) return;

    const int n = decoder->frameCount();
    passes = decoder->getLoopCount() + 1;
    int64_t c = 0;
    if (n == 1) {
        timeMap[0] = 0;
        c = kDefaultFrameMilliseconds;
    } else {
        // Delays of 50, 0 and 70 ms give the starts 0, 50 and 150 and a pass of 220 ms; with 3
        // passes that is 660 ms and 9 frames.
        for (int i = 0; i < n; ++i) {
            timeMap[c] = i;
            const int delay = decoder->delay(i);
            c += delay != 0 ? delay : kDefaultFrameMilliseconds;
        }
    }
    metadata.duration = static_cast<double>(c) / 1000.0 * passes;
    totalMilliseconds = c * passes;
    metadata.frameCount = static_cast<int64_t>(n) * passes;
    metadata.fps = metadata.duration > 0 ? static_cast<double>(metadata.frameCount) / metadata.duration : 0;
}

GifSourceProvider::~GifSourceProvider() {
    std::free(canvas);
    delete decoder;
}

bool GifSourceProvider::isValid() { return metadata.valid; }

const std::string& GifSourceProvider::getFilePath() { return filePath; }

// currentFrame counts within one pass, so the step after the last frame wraps to frame 0 when
// there are several passes; with a single pass it is clamped to the last frame and returns false.
bool GifSourceProvider::readNextFrame(RenderManager*) { return readNextFrame(static_cast<long>(currentFrame) + 1); }

bool GifSourceProvider::readFrame(RenderManager*, const TimeUnit& time) {
    // Kept within what a long holds (a time that is not a number reads as the start).
    double microseconds = time.seconds() * 1000000.0;
    // The negated test also catches NaN, for which any ordered comparison is false.
    if (!(microseconds >= -1e15)) microseconds = -1e15;
    if (microseconds > 1e15) microseconds = 1e15;
    return seekToMicroseconds(static_cast<long>(microseconds));
}

bool GifSourceProvider::seekToMicroseconds(long microseconds) {
    if (timeMap.empty() || passes < 1) return false;
    const int64_t ms = std::max<int64_t>(microseconds / 1000, 0);
    const int64_t pass = totalMilliseconds / passes;
    if (pass <= 0) return false;
    // Every pass plays at the GIF's own speed; the end of the last pass
    // keeps the last frame.
    const int64_t t = ms >= totalMilliseconds ? pass - 1 : ms % pass;
    // upper_bound finds the first start after t, so the entry before it is the frame on show: with
    // starts 0, 50 and 150, t = 149 gives frame 1 and t = 150 gives frame 2.
    auto entry = timeMap.upper_bound(t);
    if (entry != timeMap.begin()) entry = std::prev(entry);
    return readNextFrame(static_cast<long>(entry->second));
}

bool GifSourceProvider::readNextFrame(long frame) {
    const int n = decoder->frameCount();
    if (!metadata.valid || n == 0) return false;
    if (metadata.frameCount == 0) metadata.frameCount = VeSeconds2Frames(metadata.duration, metadata.fps, true);
    frame = std::max<long>(0, std::min<long>(frame, static_cast<long>(metadata.frameCount) - 1));
    const uint32_t perPass = static_cast<uint32_t>(metadata.frameCount) / static_cast<uint32_t>(passes);
    // Folds an index over all passes into one pass: with 3 frames and 3 passes, 7 becomes 1.
    if (perPass != 0) frame = static_cast<long>(static_cast<uint32_t>(frame) % perPass);
    if (frame >= n) return false;

    if (canvas == nullptr) {
        size_t bytes = 0;
        if (!PixelBufferBytes(metadata.width, metadata.height, 4, bytes)) return false;
        canvas = static_cast<uint32_t*>(std::calloc(1, bytes));
        if (canvas == nullptr) return false;
    } else if (frame == currentFrame) {
        return false;
    }
    // GIF frames build on earlier ones, so a step back cannot continue from the canvas; -1 is also
    // what the first draw passes.
    if (frame < currentFrame) currentFrame = -1;
    decoder->drawFrame(static_cast<int>(frame), canvas, currentFrame);
    currentFrame = static_cast<int>(frame);
    return true;
}

bool GifSourceProvider::updateTextureWithCurrentFrameData(RenderManager*, GLTexture* texture) {
    // Nothing composed yet: there is nothing to upload.
    if (texture == nullptr || canvas == nullptr) return false;
    OpenGLSuite* gl = Driver::GL();
    gl->glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    gl->glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
    if (texture->id == 0) {
        texture->id = createRgbaTexture(metadata.width, metadata.height, canvas);
    } else {
        // Replaces the pixels in place, so an existing texture must already have the GIF's size.
        gl->glActiveTexture(GL_TEXTURE0);
        gl->glBindTexture(GL_TEXTURE_2D, texture->id);
        gl->glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, metadata.width, metadata.height, GL_RGBA, GL_UNSIGNED_BYTE,
                            canvas);
        gl->glBindTexture(GL_TEXTURE_2D, 0);
    }
    texture->flipped = true;
    return true;
}

// The caller owns the returned copy and releases it with free; later draws do not change it.
unsigned char* GifSourceProvider::getCurrentFrameData() {
    if (canvas == nullptr) return nullptr;
    size_t bytes = 0;
    const int bytesPerPixel = metadata.colorFormat == ColorFormat::RGB ? 3 : 4;
    if (!PixelBufferBytes(metadata.width, metadata.height, bytesPerPixel, bytes)) return nullptr;
    unsigned char* copy = static_cast<unsigned char*>(std::malloc(bytes));
    if (copy != nullptr) std::memcpy(copy, canvas, bytes);
    return copy;
}

// The time lies within the first pass whatever pass is playing, and is 0 before any draw. Stepping
// through the map by index relies on starts rising with the frame number.
TimeUnit GifSourceProvider::getCurrentTimeStamp() {
    if (timeMap.empty()) return TimeUnit();
    auto entry = timeMap.begin();
    if (currentFrame >= static_cast<int>(timeMap.size())) {
        entry = std::prev(timeMap.end());
    } else if (currentFrame >= 1) {
        std::advance(entry, currentFrame);
    }
    return TimeUnit(static_cast<double>(entry->first) / 1000.0, metadata.fps);
}

ColorFormat GifSourceProvider::outputColorFormat() { return ColorFormat::RGBA; }

} // namespace Core
} // namespace ZKVideoEngine

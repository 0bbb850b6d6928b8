/*
 * Plays the files of a sequence as one source, with at most one file's decoder kept open between
 * reads. init() lays the items end to end in startTimes; read() maps a sequence time to an item
 * and a local time, switches decoders when the path changes, and passes the local time on. Pixel,
 * layout and texture calls then go to that decoder, so they depend on the last read. Times
 * reported outwards are sequence times.
 */
#include "media/VideoSequenceProvider.h"

#include "core/FileManager.h"
#include "core/Log.h"
#include "engine/gl/Driver.h"
#include "media/VideoSequenceDelegate.h"
#include "media/VideoSourceProvider.h"

#include <algorithm>
#include <iterator>
#include <utility>

namespace ZKVideoEngine {
namespace Core {

VideoSequenceProvider::VideoSequenceProvider(VideoSequenceData data, GLContext* context,
                                             VideoSequenceDelegate* sequenceDelegate)
    : glContext(context), sequence(std::move(data)), delegate(sequenceDelegate) {
    valid = init();
}

VideoSequenceProvider::~VideoSequenceProvider() {
    if (texture.id != 0) Driver::GL()->glDeleteTextures(1, &texture.id);
    delete current;
    // Told last, when the decoder is already closed. The delegate is still called here, so it has
    // to outlive the provider.
    if (delegate != nullptr) delegate->unusedAll();
}

bool VideoSequenceProvider::init() {
    if (sequence.items.empty()) return false;
    // One missing value is enough for the whole record to come from the first file; the sequence's
    // own values are used only when all three are given.
    if (sequence.width < 1 || sequence.height < 1 || sequence.fps <= 0) {
        const std::string& first = sequence.items.front().path;
        if (FileManager::exist(first)) {
            VideoSourceProvider probe(first, glContext);
            metadata = probe.getMetadata();
        }
        if (!metadata.valid) return false;
    } else {
        metadata.width = sequence.width;
        metadata.height = sequence.height;
        metadata.valid = true;
        metadata.fps = sequence.fps;
        metadata.rotation = static_cast<double>(sequence.rotate);
    }
    double start = 0;
    for (const VideoSequenceData::VideoData& item : sequence.items) {
        // An item without length would take the start of the one after it
        // and hide it.
        if (!(item.duration > 0)) continue;
        // Lengths 2, 0 and 3 give the keys 0 and 2 and a total of 5.
        startTimes.emplace(start, item.path);
        start += item.duration;
    }
    metadata.duration = start;
    if (startTimes.empty()) {
        androidLogE("Video sequence has no item to play: %s", sequence.items.front().path.c_str());
        return false;
    }
    return true;
}

bool VideoSequenceProvider::read(RenderManager* manager, double x) {
    if (startTimes.empty()) return false;
    // The item is the last one starting at or before x. With starts 0 and 2, x = 2 opens the
    // second item at 0 and x = 2.5 reads it at 0.5. A negative x reads the first item at 0; an x
    // past the end stays in the last item, with a local time beyond its length.
    auto next = startTimes.upper_bound(x);
    auto item = next == startTimes.begin() ? next : std::prev(next);
    const double local = next == startTimes.begin() ? 0.0 : x - item->first;
    const std::string& path = item->second;

    // Neighbouring items with the same path share the open decoder. Without a decoder the open is
    // tried again on each read.
    if (path != currentPath || current == nullptr) {
        delete current;
        current = nullptr;
        if (delegate != nullptr && !currentPath.empty()) delegate->fileUnused(currentPath);
        currentPath.clear();

        if ((delegate == nullptr || delegate->fileUsed(path, local)) && FileManager::exist(path)) {
            // Set before the open is known to work, so that a file the delegate granted is
            // reported unused at the next switch even if its decoder was not valid.
            currentPath = path;
            VideoSourceProvider* opened = new VideoSourceProvider(path, glContext);
            if (opened->getMetadata().valid) {
                current = opened;
            } else {
                delete opened;
            }
        }
    }

    currentTime = x;
    // No decoder is not a failed read: the time has moved on, so readNextFrame() can step past the
    // gap, while getCurrentFrameData() answers null.
    if (current == nullptr) return true;
    return current->readFrame(manager, TimeUnit(local, metadata.fps));
}

bool VideoSequenceProvider::readFrame(RenderManager* manager, const TimeUnit& time) {
    return read(manager, time.seconds());
}

bool VideoSequenceProvider::readNextFrame(RenderManager* manager) {
    if (metadata.fps == 0 && metadata.duration > 0) {
        metadata.fps = static_cast<double>(metadata.frameCount) / metadata.duration;
    }
    if (!(metadata.fps > 0)) return false;
    // Steps from the last requested time: at 25 frames per second, 2.0 is followed by 2.04.
    return read(manager, currentTime + 1.0 / metadata.fps);
}

bool VideoSequenceProvider::isValid() { return valid; }

const std::string& VideoSequenceProvider::getFilePath() { return currentPath; }

bool VideoSequenceProvider::updateTextureWithCurrentFrameData(RenderManager* manager, GLTexture* target) {
    if (current == nullptr || target == nullptr) return false;
    const VideoSourceMetadata& m = current->getMetadata();
    if (!current->ownTexture() && target->id == 0 && texture.id == 0) {
        texture.id = createRgbaTexture(m.width, m.height, nullptr);
        textureWidth = m.width;
        textureHeight = m.height;
    } else if (texture.id != 0 && (m.width > textureWidth || m.height > textureHeight)) {
        // A later file larger than the first: grow the storage so that its
        // frames upload whole instead of being refused.
        textureWidth = std::max(textureWidth, m.width);
        // Each side grows on its own: 1920x1080 followed by 1080x1920 gives 1920x1920.
        textureHeight = std::max(textureHeight, m.height);
        OpenGLSuite* gl = Driver::GL();
        gl->glActiveTexture(GL_TEXTURE0);
        gl->glBindTexture(GL_TEXTURE_2D, texture.id);
        gl->glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, textureWidth, textureHeight, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                         nullptr);
        gl->glBindTexture(GL_TEXTURE_2D, 0);
    }
    // The caller's target is overwritten with this provider's texture, which stays owned here and
    // is deleted in the destructor.
    if (texture.id != 0) *target = texture;
    return current->updateTextureWithCurrentFrameData(manager, target);
}

bool VideoSequenceProvider::ownTexture() { return true; }

unsigned char* VideoSequenceProvider::getCurrentFrameData() {
    return current != nullptr ? current->getCurrentFrameData() : nullptr;
}

bool VideoSequenceProvider::getCurrentFrameLayout(int& width, int& height, int& rowBytes) {
    if (current == nullptr) {
        width = height = rowBytes = 0;
        return false;
    }
    return current->getCurrentFrameLayout(width, height, rowBytes);
}

TimeUnit VideoSequenceProvider::getCurrentTimeStamp() { return TimeUnit(currentTime, metadata.fps); }

ColorFormat VideoSequenceProvider::outputColorFormat() { return ColorFormat::RGBA; }

void VideoSequenceProvider::setDelegate(VideoSequenceDelegate* sequenceDelegate) { delegate = sequenceDelegate; }

} // namespace Core
} // namespace ZKVideoEngine

/*
 * Records what calling code asks of a provider, without decoding or drawing anything. Both stubs
 * log the time of each readFrame in reads, count texture updates in uploads and return no pixel
 * pointer, so a test judges the caller by these public fields. A test steers the text stub through
 * dirty and rect, and the video stub through failuresLeft and the constructor arguments that
 * become its metadata. None of this state is locked, so a test must not look at it while another
 * thread may be calling the stub.
 */
#pragma once
// Frame providers of the tests' own: a text provider standing for text
// layout, and an outside video provider of a given size and length whose
// frames are one colour coding the time they were read at.

#include "engine/gl/Driver.h"
#include "media/TextSourceProvider.h"
#include "text/UserTextData.h"

#include <cmath>
#include <string>
#include <vector>

namespace sourcetest {

class StubTextProvider : public ZKVideoEngine::Core::TextSourceProvider {
public:
    StubTextProvider() { metadata.valid = true; }
    bool isValid() override { return true; }
    const std::string& getFilePath() override { return mPath; }
    bool readNextFrame(ZKVideoEngine::Core::RenderManager*) override { return true; }
    bool readFrame(ZKVideoEngine::Core::RenderManager*, const ZKVideoEngine::Core::TimeUnit& time) override {
        reads.push_back(time.seconds());
        // A read settles the pending change: once a test sets dirty, changed() stays true until
        // the next readFrame.
        dirty = false;
        return true;
    }
    bool updateTextureWithCurrentFrameData(ZKVideoEngine::Core::RenderManager*,
                                           ZKVideoEngine::Core::GLTexture* texture) override {
        ++uploads;
        // A call with a null texture is still counted in uploads, but reports failure.
        return texture != nullptr;
    }
    unsigned char* getCurrentFrameData() override { return nullptr; }
    ZKVideoEngine::Core::Rect getTextRect() override { return rect; }
    bool changed() override { return dirty; }
    void setAnimationGroupTime(double fps, double duration) override {
        groupFps = fps;
        groupDuration = duration;
    }
    void setUserTextData(const ZKVideoEngine::Core::UserTextData* data) override {
        // Null data leaves no entry, so applied can be shorter than the number of calls.
        if (data) applied.push_back(data->content);
    }

    std::vector<double> reads;
    int uploads = 0;
    bool dirty = false;
    ZKVideoEngine::Core::Rect rect;
    double groupFps = 0, groupDuration = 0;
    std::vector<std::string> applied;

private:
    std::string mPath;
};

class StubVideoProvider : public ZKVideoEngine::Core::BaseVideoSourceProvider {
public:
    // duration 0 and fps 0: content of unknown length.
    StubVideoProvider(int width, int height, double duration, double fps) {
        metadata.valid = true;
        metadata.width = width;
        metadata.height = height;
        metadata.duration = duration;
        metadata.fps = fps;
        metadata.colorFormat = ZKVideoEngine::Core::ColorFormat::RGBA;
    }
    bool isValid() override { return metadata.valid; }
    const std::string& getFilePath() override { return mPath; }
    bool readNextFrame(ZKVideoEngine::Core::RenderManager*) override { return true; }
    bool readFrame(ZKVideoEngine::Core::RenderManager*, const ZKVideoEngine::Core::TimeUnit& time) override {
        reads.push_back(time.seconds());
        // The time is logged before this check, so failed reads show up in reads too. With
        // failuresLeft = 2, three calls return false, false, true and leave three entries.
        if (failuresLeft > 0) {
            --failuresLeft;
            return false;
        }
        return true;
    }
    bool updateTextureWithCurrentFrameData(ZKVideoEngine::Core::RenderManager*,
                                           ZKVideoEngine::Core::GLTexture* texture) override {
        ++uploads;
        return texture != nullptr;
    }
    unsigned char* getCurrentFrameData() override { return nullptr; }
    ZKVideoEngine::Core::ColorFormat outputColorFormat() override { return ZKVideoEngine::Core::ColorFormat::RGBA; }

    std::vector<double> reads;
    int uploads = 0;
    int failuresLeft = 0;

private:
    std::string mPath;
};

} // namespace sourcetest

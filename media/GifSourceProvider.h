#pragma once
// The frame provider of an animated GIF: maps a time to a frame through the
// start times of one pass, keeps the composed canvas and uploads it. Opened
// on the header alone it only tells the GIF's size. Used by one thread at a
// time; the upload runs on the GL thread.

#include "media/BaseVideoSourceProvider.h"

#include <cstdint>
#include <map>

class GifDecoder;

namespace ZKVideoEngine {
namespace Core {

class GifSourceProvider : public BaseVideoSourceProvider {
public:
    GifSourceProvider(const std::string& path, bool readAllFrames);
    ~GifSourceProvider() override;

    bool isValid() override;
    const std::string& getFilePath() override;
    bool readNextFrame(RenderManager* manager) override;
    bool readFrame(RenderManager* manager, const TimeUnit& time) override;
    bool updateTextureWithCurrentFrameData(RenderManager* manager, GLTexture* texture) override;
    unsigned char* getCurrentFrameData() override;
    TimeUnit getCurrentTimeStamp() override;
    ColorFormat outputColorFormat() override;

    // Draws a frame; false when it is already on the canvas (nothing new).
    bool readNextFrame(long frame);
    bool seekToMicroseconds(long microseconds);
    // Start of every frame within one pass, in milliseconds.
    std::map<int64_t, int> getTimeMap() const { return timeMap; }

private:
    int currentFrame = -1;
    // One pass times passes.
    int64_t totalMilliseconds = 0;
    int passes = 1;
    std::string filePath;
    std::map<int64_t, int> timeMap;
    GifDecoder* decoder = nullptr;
    uint32_t* canvas = nullptr;
};

} // namespace Core
} // namespace ZKVideoEngine

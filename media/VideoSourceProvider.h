#pragma once
// The frame provider of one video file: an FFVideoReader delivering RGBA.
// Opening one, reading its metadata and deleting it is also how a video file
// is probed.

#include "media/BaseVideoSourceProvider.h"

namespace ZKVideoEngine {
namespace Core {

struct GLContext;
struct VideoSourceProviderPrivate;

class VideoSourceProvider : public BaseVideoSourceProvider {
public:
    // Never fails outright: isValid() tells. The context is not used and may be null.
    VideoSourceProvider(const std::string& path, GLContext* context);
    ~VideoSourceProvider() override;

    bool isValid() override;
    const std::string& getFilePath() override;
    bool readNextFrame(RenderManager* manager) override;
    // False also when the current frame already covers the time.
    bool readFrame(RenderManager* manager, const TimeUnit& time) override;
    bool updateTextureWithCurrentFrameData(RenderManager* manager, GLTexture* texture) override;
    bool ownTexture() override;
    // Plane 0 of the converted frame, rows at its line size.
    unsigned char* getCurrentFrameData() override;
    bool getCurrentFrameLayout(int& width, int& height, int& rowBytes) override;
    TimeUnit getCurrentTimeStamp() override;
    ColorFormat outputColorFormat() override;

private:
    VideoSourceProviderPrivate* d = nullptr;
};

} // namespace Core
} // namespace ZKVideoEngine

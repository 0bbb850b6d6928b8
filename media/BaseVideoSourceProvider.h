#pragma once
// A moving source handed out frame by frame: moved to a time or to the next
// frame, then its current frame uploaded into a GL texture or copied out as
// bytes. Video files, video sequences, GIF files and texts implement it. No
// lock: one thread uses a provider at a time; reading never touches GL.

#include "core/TimeUnit.h"
#include "engine/gl/GLTexture.h"
#include "media/ColorFormat.h"
#include "media/VideoSourceMetadata.h"

#include <string>

namespace ZKVideoEngine {
namespace Core {

class RenderManager;

class BaseVideoSourceProvider {
public:
    BaseVideoSourceProvider() = default;
    virtual ~BaseVideoSourceProvider() = default;
    BaseVideoSourceProvider(const BaseVideoSourceProvider&) = delete;
    BaseVideoSourceProvider& operator=(const BaseVideoSourceProvider&) = delete;

    // Users may write derived fields (a frame count from duration and rate) back.
    VideoSourceMetadata& getMetadata() { return metadata; }

    // The content was opened and frames can be read.
    virtual bool isValid() = 0;
    virtual const std::string& getFilePath() = 0;
    virtual bool readNextFrame(RenderManager* manager) = 0;
    // True when a new frame is ready to be uploaded.
    virtual bool readFrame(RenderManager* manager, const TimeUnit& time);
    // GL thread only; creates the texture when its id is 0.
    virtual bool updateTextureWithCurrentFrameData(RenderManager* manager, GLTexture* texture) = 0;
    // True when the texture uploaded into belongs to the provider.
    virtual bool ownTexture();
    // A malloc copy of the current frame's pixels (the caller frees it), or null.
    virtual unsigned char* getCurrentFrameData() = 0;
    // Size and row length in bytes of what getCurrentFrameData hands out now;
    // false when there is no current frame. By default the metadata size, packed.
    virtual bool getCurrentFrameLayout(int& width, int& height, int& rowBytes);
    virtual TimeUnit getCurrentTimeStamp();
    virtual ColorFormat outputColorFormat() = 0;

protected:
    // A new RGBA texture on unit 0 with linear filtering and edge clamping,
    // holding pixels (null: undefined contents); left unbound.
    static uint32_t createRgbaTexture(int width, int height, const void* pixels);

    VideoSourceMetadata metadata;
};

} // namespace Core
} // namespace ZKVideoEngine

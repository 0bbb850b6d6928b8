#pragma once
// Video files played one after another as one clip. One inner file provider
// is open at a time, switched when a read lands in another item; the
// delegate hears which files are used. Reading may run on any thread; the
// upload and the destruction run on the GL thread (the provider owns its
// texture).

#include "media/BaseVideoSourceProvider.h"
#include "media/VideoSequenceData.h"

#include <map>

namespace ZKVideoEngine {
namespace Core {

struct GLContext;
class VideoSequenceDelegate;
class VideoSourceProvider;

class VideoSequenceProvider : public BaseVideoSourceProvider {
public:
    VideoSequenceProvider(VideoSequenceData sequence, GLContext* context, VideoSequenceDelegate* delegate);
    ~VideoSequenceProvider() override;

    bool init();
    // Brings the item of the sequence time x (seconds) to its local time.
    bool read(RenderManager* manager, double x);

    bool isValid() override;
    const std::string& getFilePath() override;
    bool readNextFrame(RenderManager* manager) override;
    bool readFrame(RenderManager* manager, const TimeUnit& time) override;
    bool updateTextureWithCurrentFrameData(RenderManager* manager, GLTexture* texture) override;
    bool ownTexture() override;
    unsigned char* getCurrentFrameData() override;
    // The current file's frame, whose size may differ from the sequence's.
    bool getCurrentFrameLayout(int& width, int& height, int& rowBytes) override;
    TimeUnit getCurrentTimeStamp() override;
    ColorFormat outputColorFormat() override;

    void setDelegate(VideoSequenceDelegate* delegate);

private:
    GLContext* glContext = nullptr;
    VideoSequenceData sequence;
    bool valid = false;
    double currentTime = -1.0;
    std::string currentPath;
    VideoSourceProvider* current = nullptr;
    // Start of each item in sequence seconds.
    std::map<double, std::string> startTimes;
    GLTexture texture;
    // Size the texture's storage was made at.
    int textureWidth = 0;
    int textureHeight = 0;
    VideoSequenceDelegate* delegate = nullptr;
};

} // namespace Core
} // namespace ZKVideoEngine

#pragma once
// What an AV layer shows. The media-sources subsystem owns the class; until
// its header exists, this stand-in holds what the layer model asks of a
// source: kind, id, size, duration, users and, for a composition source, the
// composition it shows. The stand-in steps aside by itself once
// "media/AVSource.h" is there.

#if __has_include("media/AVSource.h")
#include "media/AVSource.h"
#else

#include "core/TimeUnit.h"
#include "engine/gl/GLTexture.h"

#include <set>
#include <string>

namespace ZKVideoEngine {
namespace Core {

class RenderAVLayer;
class RenderComp;
class RenderManager;

class AVSource {
public:
    // A composition source; registers itself with the renderer.
    AVSource(RenderComp* comp, std::string id, RenderManager* renderer);
    // A copy under a new id, registered with the same renderer.
    AVSource(const AVSource& other);
    AVSource& operator=(const AVSource&) = delete;
    virtual ~AVSource();

    const std::string& key() const { return mKey; }
    // 1 file, 3 composition, 4 solid colour, 5 outside provider, 6 text.
    int sourceType() const { return mSourceType; }
    // For a file: 0 none, 1 video, 2 still picture, 3 image sequence, 4 GIF.
    int fileType() const { return mFileType; }
    int width(bool scaled) const;
    int height(bool scaled) const;
    double frameRate() const;
    TimeUnit sourceDuration();
    RenderComp* sourceComp() const { return mSourceType == 3 ? mComp : nullptr; }

    void useThisSource(RenderAVLayer* layer);
    void unuseThisSource(RenderAVLayer* layer);
    std::set<RenderAVLayer*> passesUseThisSource() const { return mUsers; }
    bool hasAnimatedSource();
    GLTexture glTexture();

    bool valid = false;

protected:
    std::string mKey;
    int mSourceType;
    int mFileType = 0;
    RenderComp* mComp = nullptr;
    RenderManager* mRenderer;
    std::set<RenderAVLayer*> mUsers;
};

} // namespace Core
} // namespace ZKVideoEngine

#endif

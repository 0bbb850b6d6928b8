#pragma once
// What an AV layer shows. One class covers every kind of content: a file
// (video, picture, picture sequence, GIF, video sequence, or an encoded
// picture held in memory), a GL texture handed in from outside, a
// composition drawn on demand, a solid colour, a text and an outside frame
// provider. The scene renderer creates, registers and owns sources; layers
// attach them and the source counts its users. Decoding is delegated to the
// picture loader and the frame providers, or to the renderer's frame cache
// when it has one.
//
// No lock: a source is created, probed, updated, released and destroyed on
// the thread that owns the GL context.

#include "core/Color.h"
#include "core/TimeUnit.h"
#include "core/Vec2.h"
#include "engine/config/VeReplaceableAssetInfo.h"
#include "engine/gl/GLTexture.h"
#include "media/AVSourceType.h"
#include "media/ColorFormat.h"
#include "media/VideoSourceMetadata.h"

#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace ZKVideoEngine {
namespace Core {

class BaseVideoSourceProvider;
class RenderAVLayer;
class RenderComp;
class RenderManager;
class RotateRenderPass;
class SourceManager;
class TextSourceProvider;
class UserTextData;
class VideoSequenceData;
class VideoSequenceDelegate;
class ZKPixelData;

class AVSource {
public:
    // Each constructor registers the source with the renderer under its key.
    // An encoded picture in memory (the bytes are copied).
    AVSource(std::string key, RenderManager* manager, const char* data, unsigned long size);
    // A file, classified by the probe; fps 0 plays it at its own rate.
    AVSource(std::string key, RenderManager* manager, const std::string& path, double fps);
    // A text from a text data file.
    AVSource(std::string key, RenderManager* manager, const std::string& path, bool textWithAnimation);
    // A text over a given provider (not owned).
    AVSource(std::string key, RenderManager* manager, TextSourceProvider* provider);
    // An outside frame provider (required, not owned).
    AVSource(std::string key, RenderManager* manager, BaseVideoSourceProvider* provider, double fps);
    // Pictures shown one per frame (at least one file).
    AVSource(std::string key, RenderManager* manager, const std::vector<std::string>& files, double fps);
    // A texture supplied from outside; never deleted here.
    AVSource(std::string key, RenderManager* manager, GLTexture texture, ColorFormat format, int width, int height);
    // A composition drawn on demand (not owned); null attaches nothing yet.
    AVSource(std::string key, RenderManager* manager, RenderComp* comp);
    AVSource(std::string key, RenderManager* manager, const Color& color, int width, int height);
    // Video files played one after another; the sequence is taken over.
    AVSource(std::string key, RenderManager* manager, VideoSequenceData sequence, VideoSequenceDelegate* delegate);
    // An independent source under a new key, without users or decoded data.
    AVSource(const AVSource& other);
    AVSource& operator=(const AVSource&) = delete;
    virtual ~AVSource();

    // ---- queries ----
    AVSourceType sourceType() const { return mSourceType; }
    AVFileType fileType() const { return mFileType; }
    const std::string& key() const { return mKey; }
    const std::string& mainFile() const { return mMainFile; }
    const unsigned char* imageData() const { return mImageData; }
    size_t imageSize() const { return mImageSize; }
    std::vector<std::string> imageSequenceFiles() const { return mImageSequenceFiles; }
    VideoSequenceData* videoSequenceData() const { return mVideoSequenceData; }
    VideoSequenceDelegate* videoSequenceDelegate() const { return mVideoSequenceDelegate; }
    RenderComp* sourceComp() const { return mSourceComp; }
    const Color& sourceColor() const { return mSourceColor; }
    double frameRate() const { return mFrameRate; }
    float pixelAspectRatio() const { return mPixelAspectRatio; }
    const std::string& getConfigJson() const { return mConfigJson; }
    VeReplaceableAssetInfo& sourceExtraAttribute() { return mExtraAttribute; }
    std::set<RenderAVLayer*> passesUseThisSource() const { return mUsers; }
    bool noneUseThisSource() const { return mUsers.empty(); }
    bool playback() const { return mPlayback; }
    ColorFormat colorFormat() const { return mColorFormat; }
    BaseVideoSourceProvider* provider() const { return mProvider; }
    // The markers of the last update that did work.
    int64_t lastFrame() const { return mLastFrame; }
    double lastSourceTime() const { return mLastSourceTime; }

    // Full size, or with scaled set the preview size.
    int width(bool scaled) const;
    int height(bool scaled) const;
    // For a picture sequence the file at index (the last one past the end);
    // otherwise the main file.
    std::string getFullFilePath(size_t index) const;
    TimeUnit sourceDuration();
    // The rate of the content itself, ignoring the override.
    double originalFrameRate();
    bool hasAnimatedSource();

    // ---- setters ----
    void setFrameRate(double fps) { mFrameRate = fps; }
    // Only for the renderer, which re-registers the source under the new key.
    void setKey(std::string key) { mKey = std::move(key); }
    // The size a template gives a source that has none of its own yet.
    void setSize(int width, int height) {
        mWidth = width;
        mHeight = height;
    }
    void setConfigJson(std::string json) { mConfigJson = std::move(json); }
    void setPlayback(bool playback);
    void setSourceExtraAttribute(const VeReplaceableAssetInfo& info);
    void setMainMediaFile(std::string path);
    void setImageSequenceFiles(std::vector<std::string> files);
    void setMainTexture(GLTexture texture);
    void setSourceComp(RenderComp* comp);
    // Text sources only; made on first call.
    UserTextData* getUserTextData();
    // Text sources only; made on first call when the source has none.
    TextSourceProvider* getTextProvider();
    bool prepareRotatePass(VideoSourceMetadata& metadata);
    void loadSourceInfo();

    // ---- users and release ----
    void useThisSource(RenderAVLayer* layer);
    void unuseThisSource(RenderAVLayer* layer);
    // A user no longer needs the decoded data; released once every user said so.
    void unload(RenderAVLayer* layer);
    void forceUnload(bool unprepareComp);

    // ---- time and frames ----
    // Brings the texture to the time; nothing without users or when not valid.
    void update(RenderAVLayer* layer, const TimeUnit& time, bool drawComp);
    // Adds the source times update would use for the time, by key.
    void generateSourceTime(RenderAVLayer* layer, const TimeUnit& time, std::map<std::string, std::vector<double>>& times);
    void updateAVFile(RenderAVLayer* layer, const TimeUnit& time);
    void updateVideo(RenderAVLayer* layer, const TimeUnit& time);
    void updateImage(RenderAVLayer* layer, const TimeUnit& time);
    void updateImageSequence(RenderAVLayer* layer, const TimeUnit& time);
    void updateGif(RenderAVLayer* layer, const TimeUnit& time);
    void updateText(RenderAVLayer* layer, const TimeUnit& time);
    void updateCustomProvider(RenderAVLayer* layer, const TimeUnit& time);
    void updateSolidColor(RenderAVLayer* layer, const TimeUnit& time);
    void updateComp(RenderAVLayer* layer, const TimeUnit& time, bool dirty, bool drawComp);
    // The texture to draw: the rotated one, the own one, or the renderer's
    // default picture while there is none.
    GLTexture glTexture();
    void setCacheCompTextureForOIT(bool on);
    // Origin of the current text rectangle of a text source; (0, 0) otherwise.
    Vec2 getTextAnchorOffset(bool scaled);

    // Uploads a decoded frame, a picture file or an encoded picture into the
    // texture (made when its id is 0). The outputs are written when not null.
    static void updateImageTexture(ZKPixelData* pixelData, GLTexture* texture, int* width, int* height, unsigned,
                                   unsigned);
    static void updateImageTexture(std::string path, GLTexture* texture, int* width, int* height);
    static void updateImageTexture(unsigned char* data, unsigned long size, GLTexture* texture, int* width,
                                   int* height);
    // A new texture of the size without contents; RGBA with alpha, else RGB.
    static uint32_t createEmptyTexture(int width, int height, bool alpha);

    // Seconds added to every time given to update (loop index x loop length
    // of a sticker overlay).
    double timeOffset = 0;
    // The content can be shown; the probe sets it.
    bool valid = true;

private:
    // The fields every constructor starts from.
    AVSource(std::string key, RenderManager* manager, AVSourceType type, AVFileType fileType);
    SourceManager* frameCache() const;
    bool clipInForce() const;
    void clampClip(double duration);
    void deleteRotatePass();
    void deleteTexture();
    void probeFile();
    void probeFileFromCache(SourceManager* cache);
    void probeVideoSequence();
    void probeCustomProvider();
    void takeRotation(double degrees, int width, int height);
    // Source time of a video, GIF or sequence for the layer time t.
    TimeUnit mediaSourceTime(RenderAVLayer* layer, const TimeUnit& t, VideoSourceMetadata metadata) const;
    // File index of a picture sequence for the layer time t.
    size_t sequenceIndex(RenderAVLayer* layer, const TimeUnit& t) const;
    TimeUnit compTime(const TimeUnit& t) const;
    void redrawRotatePass(RenderAVLayer* layer);
    void updateFromCache(SourceManager* cache, double seconds, bool dropTextureWithoutFrame);
    VideoSourceMetadata sequenceMetadata() const;
    // Upload bookkeeping: the size each texture was specified at.
    static void uploadPixels(GLTexture* texture, const unsigned char* pixels, int width, int height,
                             ColorFormat format, int rowPixels);
    static void forgetTexture(uint32_t id);
    // Uploads a decoded picture (none: size 0, nothing uploaded), writes the
    // outputs given and frees the pixels.
    static void uploadPicture(unsigned char* pixels, int w, int h, ColorFormat format, bool bottomUp,
                              GLTexture* texture, int* width, int* height);

    std::set<RenderAVLayer*> mUnloadedLayers;
    std::set<RenderAVLayer*> mUsers;
    bool mCacheCompTextureForOIT = false;
    std::map<int64_t, GLTexture> mCompTextureCache;
    bool mPlayback = false;
    VeReplaceableAssetInfo mExtraAttribute;
    int32_t mWidth = 0;
    int32_t mHeight = 0;
    double mFrameRate = 0;
    std::string mKey;
    std::string mMainFile;
    unsigned char* mImageData = nullptr;
    size_t mImageSize = 0;
    UserTextData* mUserTextData = nullptr;
    std::string mConfigJson;
    std::vector<std::string> mImageSequenceFiles;
    VideoSequenceData* mVideoSequenceData = nullptr;
    GLTexture mTexture;
    int64_t mLastFrame = -1;
    double mLastSourceTime = -1000;
    // The picture did not decode; cleared with the markers.
    bool mPictureFailed = false;
    bool mOwnsProvider = true;
    bool mTextWithAnimation = false;
    BaseVideoSourceProvider* mProvider = nullptr;
    RotateRenderPass* mRotatePass = nullptr;
    ColorFormat mColorFormat = ColorFormat::RGBA;
    AVFileType mFileType;
    AVSourceType mSourceType;
    Color mSourceColor;
    RenderComp* mSourceComp = nullptr;
    float mPixelAspectRatio = 1.0f;
    RenderManager* mRenderManager;
    VideoSequenceDelegate* mVideoSequenceDelegate = nullptr;
};

// For a composition source, the composition's own source times at compTime;
// otherwise seconds under the source's key.
void InputData(AVSource* source, std::map<std::string, std::vector<double>>& times, double seconds,
               const TimeUnit& compTime);

} // namespace Core
} // namespace ZKVideoEngine

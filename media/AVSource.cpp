/*
 * Represents one piece of content for layers to draw, be it a file, text, a frame provider, a
 * texture, a composition or a plain colour, with its size, rate, clip and rotation. Constructors
 * register the source with the render manager; loadSourceInfo then reads the content through the
 * frame cache, or probes it directly when there is none. Layers sign on as users, and the GL data
 * is released once all of them have given it up. A change of file must release before it probes,
 * because releasing also drops the rotation pass that probing builds.
 */
#include "media/AVSource.h"

#include "core/Log.h"
#include "core/RenderSettings.h"
#include "core/Unique.h"
#include "core/VeSeconds.h"
#include "engine/gl/Driver.h"
#include "engine/render/RenderComp.h"
#include "engine/render/RenderManager.h"
#include "engine/render/RotateRenderPass.h"
#include "media/BaseVideoSourceProvider.h"
#include "media/MediaFileProbe.h"
#include "media/TextSourceProvider.h"
#include "media/VideoSequenceData.h"
#include "text/TextProviderFactory.h"
#include "text/UserTextData.h"

#include "media/SourceManager.h"

#include <cstdlib>
#include <cstring>
#include <utility>

namespace ZKVideoEngine {
namespace Core {

namespace {

// A frame-rate override within this of 0 means the content's own rate.
const double kRateEpsilon = 1e-6;

// Such a turn lays the picture on its side, so width and height change places; a half turn keeps
// them.
bool quarterTurn(RotationType type) {
    return type == RotationQuarter || type == RotationThreeQuarters;
}

// Rate and duration of metadata, each derived from the other and the frame
// count when missing, and written back as the metadata cache expects.
double metadataRate(VideoSourceMetadata& m) {
    // Example: 90 frames in 3 seconds with no rate give 30. The result is stored in m, so the
    // caller's record is completed too. With rate and duration both missing nothing is divided and
    // the rate stays as it was.
    if (m.fps <= 0 && m.duration > 0) m.fps = static_cast<double>(m.frameCount) / m.duration;
    return m.fps;
}

double metadataDuration(VideoSourceMetadata& m) {
    // Example: 120 frames at 24 a second give 5 seconds.
    if (m.duration <= 0 && m.fps > 0) m.duration = static_cast<double>(m.frameCount) / m.fps;
    return m.duration;
}

} // namespace

// ---- construction ----

AVSource::AVSource(std::string key, RenderManager* manager, AVSourceType type, AVFileType fileType)
    : mKey(std::move(key)), mFileType(fileType), mSourceType(type), mRenderManager(manager) {
    if (type != AVSourceType::Comp && manager) mExtraAttribute.loop = manager->getSettings()->loopAsset ? 1 : 0;
    // Runs before the body of a delegating constructor, so the manager receives a source whose
    // path, size and provider are not yet set.
    if (manager) manager->addSource(this);
}

// A picture held in memory. The bytes are copied, so the caller's buffer may go once the
// constructor returns; the free in the destructor matches the malloc here.
AVSource::AVSource(std::string key, RenderManager* manager, const char* data, unsigned long size)
    : AVSource(std::move(key), manager, AVSourceType::File, AVFileType::Image) {
    if (data && size > 0) {
        mImageData = static_cast<unsigned char*>(std::malloc(size));
        if (mImageData) {
            std::memcpy(mImageData, data, size);
            mImageSize = size;
        }
    }
    // With a cache its entry decides validity and size, and the direct probe below is skipped. No
    // entry means not valid.
    if (SourceManager* cache = frameCache()) {
        SourceData* entry = cache->addSource(this);
        valid = entry && entry->valid;
        if (entry) {
            mWidth = entry->width;
            mHeight = entry->height;
        }
        return;
    }
    // A picture that cannot be read is not shown: it would otherwise be a
    // valid source of size 0.
    const MediaFileInfo picture = MediaFileProbe::probePicture(mImageData, mImageSize, "(picture in memory)");
    valid = picture.valid;
    mWidth = picture.width;
    mHeight = picture.height;
}

// Image is a provisional type: loadSourceInfo replaces it with what the file turns out to be, such
// as a video or a GIF.
AVSource::AVSource(std::string key, RenderManager* manager, const std::string& path, double fps)
    : AVSource(std::move(key), manager, AVSourceType::File, AVFileType::Image) {
    mMainFile = path;
    mFrameRate = fps;
    loadSourceInfo();
}

AVSource::AVSource(std::string key, RenderManager* manager, const std::string& path, bool textWithAnimation)
    : AVSource(std::move(key), manager, AVSourceType::Text, AVFileType::None) {
    mMainFile = path;
    mTextWithAnimation = textWithAnimation;
    loadSourceInfo();
}

// A provider passed in stays the caller's, and forceUnload does not delete it. For null the flag
// keeps its default, and getTextProvider creates a provider when asked.
AVSource::AVSource(std::string key, RenderManager* manager, TextSourceProvider* provider)
    : AVSource(std::move(key), manager, AVSourceType::Text, AVFileType::None) {
    mProvider = provider;
    if (provider) mOwnsProvider = false;
}

// The provider is borrowed and has to outlive this source, since the destructor still asks it who
// owns the texture.
AVSource::AVSource(std::string key, RenderManager* manager, BaseVideoSourceProvider* provider, double fps)
    : AVSource(std::move(key), manager, AVSourceType::CustomProvider, AVFileType::None) {
    mProvider = provider;
    mOwnsProvider = false;
    mFrameRate = fps;
    loadSourceInfo();
}

AVSource::AVSource(std::string key, RenderManager* manager, const std::vector<std::string>& files, double fps)
    : AVSource(std::move(key), manager, AVSourceType::File, AVFileType::ImageSequence) {
    if (!files.empty()) mMainFile = files.front();
    mImageSequenceFiles = files;
    mFrameRate = fps;
    loadSourceInfo();
}

// Nothing is probed: the size is taken as given, and forceUnload leaves the texture alone.
AVSource::AVSource(std::string key, RenderManager* manager, GLTexture texture, ColorFormat format, int width,
                   int height)
    : AVSource(std::move(key), manager, AVSourceType::Texture, AVFileType::None) {
    mTexture = texture;
    mColorFormat = format;
    mWidth = width;
    mHeight = height;
}

AVSource::AVSource(std::string key, RenderManager* manager, RenderComp* comp)
    : AVSource(std::move(key), manager, AVSourceType::Comp, AVFileType::None) {
    if (!comp) return;
    mSourceComp = comp;
    loadSourceInfo();
}

AVSource::AVSource(std::string key, RenderManager* manager, const Color& color, int width, int height)
    : AVSource(std::move(key), manager, AVSourceType::Solid, AVFileType::None) {
    mSourceColor = color;
    mWidth = width;
    mHeight = height;
}

// The sequence is moved to the heap and deleted by the destructor; the delegate is kept as a plain
// pointer and is not deleted here.
AVSource::AVSource(std::string key, RenderManager* manager, VideoSequenceData sequence,
                   VideoSequenceDelegate* delegate)
    : AVSource(std::move(key), manager, AVSourceType::File, AVFileType::VideoSequence) {
    mVideoSequenceData = new VideoSequenceData(std::move(sequence));
    mVideoSequenceDelegate = delegate;
    valid = mVideoSequenceData->isVideoValid();
    loadSourceInfo();
}

// The key is new because the destructor deletes the cache entry by key: with a shared key, the
// first of the two sources to go would take the other's entry along. Users and rotation pass are
// not taken over; loadSourceInfo builds the pass anew.
AVSource::AVSource(const AVSource& other)
    : timeOffset(other.timeOffset),
      valid(other.valid),
      mPlayback(other.mPlayback),
      mExtraAttribute(other.mExtraAttribute),
      mWidth(other.mWidth),
      mHeight(other.mHeight),
      mFrameRate(other.mFrameRate),
      mKey(Unique::GenerateID()),
      mMainFile(other.mMainFile),
      mConfigJson(other.mConfigJson),
      mImageSequenceFiles(other.mImageSequenceFiles),
      mOwnsProvider(other.mOwnsProvider),
      mTextWithAnimation(other.mTextWithAnimation),
      mColorFormat(other.mColorFormat),
      mFileType(other.mFileType),
      mSourceType(other.mSourceType),
      mSourceColor(other.mSourceColor),
      mRenderManager(other.mRenderManager) {
    // Deep copies: each source deletes its own user data and sequence, so shared pointers would be
    // deleted twice.
    if (other.mUserTextData) mUserTextData = new UserTextData(*other.mUserTextData);
    if (other.mVideoSequenceData) mVideoSequenceData = new VideoSequenceData(*other.mVideoSequenceData);
    // A copy of a picture in memory needs the picture: without the bytes it
    // would have nothing to decode.
    if (other.mImageData && other.mImageSize > 0) {
        mImageData = static_cast<unsigned char*>(std::malloc(other.mImageSize));
        if (mImageData) {
            std::memcpy(mImageData, other.mImageData, other.mImageSize);
            mImageSize = other.mImageSize;
        }
    }
    if (mRenderManager) mRenderManager->addSource(this);

    // The copy shows a duplicate of the composition, found by the name the manager returns. If
    // that fails, mSourceComp is not assigned and the size stays the one copied from the other
    // source.
    if (mSourceType == AVSourceType::Comp) {
        if (other.mSourceComp && mRenderManager) {
            std::map<std::string, std::string> reused;
            std::string name = mRenderManager->duplicateCompWithReusedSource(other.mSourceComp, reused);
            RenderComp* copy = name.empty() ? nullptr : mRenderManager->comp(name);
            if (copy) {
                mSourceComp = copy;
                loadSourceInfo();
            }
        }
        return;
    }
    // Only a borrowed provider is shared; an owned one would be deleted by both sources. A text
    // copy without one gets its own from getTextProvider. This precedes loadSourceInfo, which
    // reads a custom provider's metadata through mProvider.
    if (!other.mOwnsProvider) mProvider = other.mProvider;
    loadSourceInfo();
}

AVSource::~AVSource() {
    // false keeps the destructor from calling unprepare on the composition. Textures are deleted
    // here, so the GL context has to be current.
    forceUnload(false);
    if (SourceManager* cache = frameCache()) cache->deleteSource(mKey);
    std::free(mImageData);
    delete mUserTextData;
    delete mVideoSequenceData;
}

SourceManager* AVSource::frameCache() const {
    // Null, for want of a manager or of a cache, is a normal answer and selects direct probing.
    return mRenderManager ? mRenderManager->sourceManager() : nullptr;
}

// ---- queries ----

int AVSource::width(bool scaled) const {
    if (!scaled || !mRenderManager) return mWidth;
    return mRenderManager->getSettings()->convertByResolutionRatio(mWidth);
}

int AVSource::height(bool scaled) const {
    if (!scaled || !mRenderManager) return mHeight;
    return mRenderManager->getSettings()->convertByResolutionRatio(mHeight);
}

std::string AVSource::getFullFilePath(size_t index) const {
    // Past the end the last picture is held: with 3 files, index 1 gives the second and index 7
    // the third. Other kinds of source ignore the index.
    if (mFileType != AVFileType::ImageSequence || mImageSequenceFiles.empty()) return mMainFile;
    return index < mImageSequenceFiles.size() ? mImageSequenceFiles[index] : mImageSequenceFiles.back();
}

TimeUnit AVSource::sourceDuration() {
    if (!valid) return TimeUnit();
    // The override replaces the rate. A duration in seconds stays that of the content, but a
    // length counted in frames changes with it.
    const bool overridden = std::abs(mFrameRate) > kRateEpsilon;
    const double sceneRate = mRenderManager ? mRenderManager->frameRate() : 0;
    switch (mSourceType) {
    case AVSourceType::CustomProvider: {
        if (!mProvider) return TimeUnit();
        VideoSourceMetadata& m = mProvider->getMetadata();
        const double duration = metadataDuration(m);
        const double rate = metadataRate(m);
        return TimeUnit(duration, overridden ? mFrameRate : rate);
    }
    case AVSourceType::Comp:
        if (!mSourceComp) break;
        return TimeUnit(mSourceComp->duration(), overridden ? mFrameRate : mSourceComp->frameRate());
    case AVSourceType::File:
        switch (mFileType) {
        case AVFileType::Video:
        case AVFileType::Gif: {
            VideoSourceMetadata fallback;
            // Starts on an empty record, so that the lines below can read through m even with
            // neither provider nor manager.
            VideoSourceMetadata* m = &fallback;
            if (mProvider) {
                m = &mProvider->getMetadata();
            } else if (mRenderManager) {
                RenderSettings* settings = mRenderManager->getSettings();
                m = mFileType == AVFileType::Video ? &settings->findVideoMetaData(mMainFile)
                                                   : &settings->findGifMetaData(mMainFile);
            }
            const double duration = metadataDuration(*m);
            const double rate = metadataRate(*m);
            // Example: a 10 second file with a clip from 2 to 5 lasts 3 seconds.
            return TimeUnit(clipInForce() ? mExtraAttribute.clipEnd - mExtraAttribute.clipStart : duration,
                            overridden ? mFrameRate : rate);
        }
        case AVFileType::ImageSequence:
            // The count is passed as int64_t, meaning frames and not seconds: 50 pictures at 25 a
            // second last 2 seconds.
            return TimeUnit(static_cast<int64_t>(mImageSequenceFiles.size()), overridden ? mFrameRate : sceneRate);
        case AVFileType::VideoSequence: {
            double duration = mVideoSequenceData ? mVideoSequenceData->duration() : 0;
            double rate = mVideoSequenceData ? mVideoSequenceData->fps : sceneRate;
            if (clipInForce()) duration = mExtraAttribute.clipEnd - mExtraAttribute.clipStart;
            return TimeUnit(duration, overridden ? mFrameRate : rate);
        }
        default:
            // A still picture lasts one frame of the scene, whatever its override.
            return TimeUnit(int64_t(1), sceneRate);
        }
    default:
        break;
    }
    // Text, textures, solids and a Comp source without a composition end here with a single frame.
    return TimeUnit(int64_t(1), overridden ? mFrameRate : sceneRate);
}

// The rate of the content itself, without regard to the override in mFrameRate. Still pictures,
// picture sequences, text, textures and solids take the scene's rate. An invalid source gives 0.
double AVSource::originalFrameRate() {
    if (!valid) return 0;
    const double sceneRate = mRenderManager ? mRenderManager->frameRate() : 0;
    switch (mSourceType) {
    case AVSourceType::CustomProvider:
        return mProvider ? metadataRate(mProvider->getMetadata()) : 0;
    case AVSourceType::Comp:
        return mSourceComp ? mSourceComp->frameRate() : sceneRate;
    case AVSourceType::File:
        if (mFileType == AVFileType::Video || mFileType == AVFileType::Gif) {
            if (mProvider) return metadataRate(mProvider->getMetadata());
            if (!mRenderManager) return 0;
            RenderSettings* settings = mRenderManager->getSettings();
            return metadataRate(mFileType == AVFileType::Video ? settings->findVideoMetaData(mMainFile)
                                                               : settings->findGifMetaData(mMainFile));
        }
        if (mFileType == AVFileType::VideoSequence) return mVideoSequenceData ? mVideoSequenceData->fps : 0;
        return sceneRate;
    default:
        return sceneRate;
    }
}

// Text and custom providers count as animated without a look at their content. A picture sequence
// needs two files, as one alone never changes.
bool AVSource::hasAnimatedSource() {
    switch (mSourceType) {
    case AVSourceType::CustomProvider:
    case AVSourceType::Text:
        return true;
    case AVSourceType::File:
        switch (mFileType) {
        case AVFileType::ImageSequence:
            return mImageSequenceFiles.size() >= 2;
        case AVFileType::Video:
        case AVFileType::Gif:
        case AVFileType::VideoSequence:
            return true;
        default:
            return false;
        }
    case AVSourceType::Comp:
        return mSourceComp && mSourceComp->hasAnimation();
    default:
        return false;
    }
}

// ---- setters ----

void AVSource::setPlayback(bool playback) {
    // Setting the same mode again keeps the frame state. A real change writes the same reset
    // values as loadSourceInfo.
    if (playback == mPlayback) return;
    mPlayback = playback;
    mLastFrame = -1;
    mLastSourceTime = -1000;
    mPictureFailed = false;
}

void AVSource::setSourceExtraAttribute(const VeReplaceableAssetInfo& info) {
    // Stored for every kind of source, ahead of the tests; only the clip of a valid video or GIF
    // is clamped here.
    mExtraAttribute = info;
    if (!valid || !clipInForce() || mSourceType != AVSourceType::File) return;
    if (mFileType != AVFileType::Gif && mFileType != AVFileType::Video) return;
    // Without valid metadata the duration stays 0, and clamping to the range 0 to 0 leaves no clip
    // in force.
    double duration = 0;
    if (mRenderManager) {
        RenderSettings* settings = mRenderManager->getSettings();
        VideoSourceMetadata& m = mFileType == AVFileType::Video ? settings->findVideoMetaData(mMainFile)
                                                                : settings->findGifMetaData(mMainFile);
        if (m.valid) duration = metadataDuration(m);
    }
    clampClip(duration);
}

void AVSource::setMainMediaFile(std::string path) {
    if (mSourceType != AVSourceType::File) return;
    mMainFile = std::move(path);
    // The attributes were set for the old file, so they return to their defaults. Releasing comes
    // before probing: it drops the old texture, owned provider and rotation pass, and in the
    // reverse order it would delete the pass just built for the new file.
    mExtraAttribute = VeReplaceableAssetInfo();
    forceUnload(true);
    loadSourceInfo();
}

void AVSource::setImageSequenceFiles(std::vector<std::string> files) {
    if (files.empty() || mSourceType != AVSourceType::File || mFileType != AVFileType::ImageSequence) return;
    mImageSequenceFiles = std::move(files);
    // The parameter is taken by value, so the first path is copied and the list stays whole. The
    // list is stored before this call because probing asks whether it is empty.
    setMainMediaFile(mImageSequenceFiles.front());
}

void AVSource::setMainTexture(GLTexture texture) {
    if (mSourceType == AVSourceType::Texture) mTexture = texture;
}

void AVSource::setSourceComp(RenderComp* comp) {
    if (mSourceType != AVSourceType::Comp || !comp) return;
    mSourceComp = comp;
    loadSourceInfo();
}

UserTextData* AVSource::getUserTextData() {
    if (mSourceType != AVSourceType::Text) return nullptr;
    // Created on first use and owned by this source until its destructor; the caller must not
    // delete it.
    if (!mUserTextData) mUserTextData = new UserTextData();
    return mUserTextData;
}

TextSourceProvider* AVSource::getTextProvider() {
    if (mSourceType != AVSourceType::Text) return nullptr;
    // A provider made here is owned: forceUnload deletes it, and the next call makes another, so
    // the pointer must not be held across an unload. The cast gives null if the provider is not a
    // text provider.
    if (!mProvider) {
        mProvider = TextProviderFactory::createTextProvider(mMainFile, mRenderManager, true);
        mOwnsProvider = true;
    }
    return dynamic_cast<TextSourceProvider*>(mProvider);
}

// Makes the pass when it is missing and reports whether it did. Unlike takeRotation it leaves the
// shown size alone, and an existing pass is not compared with the metadata.
bool AVSource::prepareRotatePass(VideoSourceMetadata& metadata) {
    if (mRotatePass) return false;
    const RotationType type = RotateRenderPass::rotationTypeForDegrees(static_cast<int>(metadata.rotation));
    if (type == RotationNone) return false;
    mRotatePass = new RotateRenderPass(metadata.width, metadata.height, type);
    return true;
}

// ---- probe ----

bool AVSource::clipInForce() const {
    // Either end is enough: 0 to 4.5 is a clip, 0 to 0 is none. A negative end alone does not
    // count.
    return mExtraAttribute.clipEnd > 0.001 || mExtraAttribute.clipStart > 0.001;
}

void AVSource::clampClip(double duration) {
    if (!clipInForce()) return;
    // Example for 10 seconds of content: 8 to 15 becomes 8 to 10, and 3 to -1 becomes 3 to 10, as
    // a negative end stands for the end of the content.
    mExtraAttribute.clipStart = VeSecondsClamp(mExtraAttribute.clipStart, 0, duration);
    mExtraAttribute.clipEnd =
        mExtraAttribute.clipEnd >= 0 ? VeSecondsClamp(mExtraAttribute.clipEnd, 0, duration) : duration;
}

void AVSource::deleteRotatePass() {
    delete mRotatePass;
    mRotatePass = nullptr;
}

// The rotation pass and the shown size of content of width x height turned
// by the degrees.
void AVSource::takeRotation(double degrees, int width, int height) {
    // Callers delete the old pass first, because the assignment below does not.
    const RotationType type = RotateRenderPass::rotationTypeForDegrees(static_cast<int>(degrees));
    if (type != RotationNone) {
        mRotatePass = new RotateRenderPass(width, height, type);
    }
    // The pass is given the size before turning, while the source shows the size after it: 1920 x
    // 1080 with a quarter turn is shown as 1080 x 1920.
    mWidth = quarterTurn(type) ? height : width;
    mHeight = quarterTurn(type) ? width : height;
}

void AVSource::loadSourceInfo() {
    mLastFrame = -1;
    mLastSourceTime = -1000;
    mPictureFailed = false;
    switch (mSourceType) {
    case AVSourceType::File:
        // With a cache all File sources go through it, video sequences included;
        // probeVideoSequence and probeFile serve those without one.
        if (SourceManager* cache = frameCache()) {
            probeFileFromCache(cache);
            return;
        }
        if (mFileType == AVFileType::VideoSequence) {
            probeVideoSequence();
        } else {
            probeFile();
        }
        return;
    case AVSourceType::Comp:
        if (!mSourceComp) return;
        mWidth = mSourceComp->width(false);
        mHeight = mSourceComp->height(false);
        mColorFormat = ColorFormat::RGBA;
        return;
    case AVSourceType::CustomProvider:
        probeCustomProvider();
        return;
    case AVSourceType::Text:
        // A text provider that was handed in needs no file, so validity is left alone. Otherwise
        // valid says only that a path was given; the file is not opened here.
        if (!mOwnsProvider) return;
        valid = !mMainFile.empty();
        if (!valid) androidLogE("File not found: %s", mMainFile.c_str());
        return;
    default:
        return;
    }
}

void AVSource::probeFileFromCache(SourceManager* cache) {
    SourceData* entry = cache->addSource(this);
    if (!entry) {
        valid = false;
        return;
    }
    const AVFileType kind = entry->fileType;
    // Between a single picture and a picture sequence this source's own file list decides,
    // whichever of the two the entry names.
    if (kind == AVFileType::Image || kind == AVFileType::ImageSequence) {
        mFileType = mImageSequenceFiles.empty() ? AVFileType::Image : AVFileType::ImageSequence;
    } else {
        mFileType = kind;
    }
    mColorFormat = entry->colorFormat;
    mPixelAspectRatio = entry->pixelAspect;
    deleteRotatePass();
    // A pass of its own: the entry's pass would hold whichever source drew
    // last, and the entry may be deleted while this source lives.
    if (entry->rotatePass) {
        mRotatePass = new RotateRenderPass(entry->width, entry->height, entry->rotatePass->rotationType());
    }
    mWidth = mRotatePass ? mRotatePass->width(false) : entry->width;
    mHeight = mRotatePass ? mRotatePass->height(false) : entry->height;
    valid = entry->valid;
    clampClip(entry->duration);
}

void AVSource::probeFile() {
    // A copy of a picture in memory has no file: it is read from its bytes.
    if (mMainFile.empty() && mImageData) {
        const MediaFileInfo picture = MediaFileProbe::probePicture(mImageData, mImageSize, "(picture in memory)");
        mFileType = AVFileType::Image;
        valid = picture.valid;
        mWidth = picture.width;
        mHeight = picture.height;
        mColorFormat = ColorFormat::RGBA;
        return;
    }
    if (!MediaFileProbe::exists(mMainFile)) {
        valid = false;
        return;
    }
    RenderSettings* settings = mRenderManager ? mRenderManager->getSettings() : nullptr;
    const MediaFileInfo file =
        MediaFileProbe::probe(mMainFile, !mImageSequenceFiles.empty(), settings, MediaFileProbe::GifHeader);
    // Kind and validity are taken over even from a failed probe; the size is set only for valid
    // content.
    mFileType = file.kind;
    valid = file.valid;
    switch (file.kind) {
    case AVFileType::Gif:
        if (!valid) return;
        mWidth = file.width;
        mHeight = file.height;
        mColorFormat = file.colorFormat;
        if (clipInForce() && settings) clampClip(metadataDuration(settings->findGifMetaData(mMainFile)));
        return;
    case AVFileType::Video: {
        // Done ahead of the test, so that an invalid video keeps no pass of earlier content.
        deleteRotatePass();
        if (!valid) {
            if (file.metadata) androidLogE("Unsupported file:%s", mMainFile.c_str());
            return;
        }
        VideoSourceMetadata& m = *file.metadata;
        takeRotation(m.rotation, m.width, m.height);
        mColorFormat = file.colorFormat;
        mPixelAspectRatio = m.pixelAspect;
        clampClip(metadataDuration(m));
        return;
    }
    default:
        if (!valid) return;
        mWidth = file.width;
        mHeight = file.height;
        mColorFormat = file.colorFormat;
        return;
    }
}

void AVSource::probeVideoSequence() {
    deleteRotatePass();
    valid = mVideoSequenceData && mVideoSequenceData->isVideoValid();
    if (!valid) {
        // The sequence may be invalid because it is missing or empty, and front() needs an item,
        // so a path is logged only when there is one.
        const bool any = mVideoSequenceData && !mVideoSequenceData->items.empty();
        androidLogE("Video sequence invalid :%s", any ? mVideoSequenceData->items.front().path.c_str() : "");
        return;
    }
    takeRotation(mVideoSequenceData->rotate, mVideoSequenceData->width, mVideoSequenceData->height);
    mColorFormat = ColorFormat::RGBA;
    mPixelAspectRatio = 1.0f;
    clampClip(mVideoSequenceData->duration());
}

void AVSource::probeCustomProvider() {
    deleteRotatePass();
    // The provider's own metadata decides validity. No clip is clamped on this path, in keeping
    // with sourceDuration, which ignores clips for custom providers.
    if (!mProvider || !mProvider->getMetadata().valid) {
        valid = false;
        return;
    }
    VideoSourceMetadata& m = mProvider->getMetadata();
    valid = true;
    takeRotation(m.rotation, m.width, m.height);
    mColorFormat = ColorFormat::RGBA;
    mPixelAspectRatio = m.pixelAspect;
}

// ---- users and release ----

void AVSource::useThisSource(RenderAVLayer* layer) {
    mUsers.insert(layer);
}

void AVSource::unuseThisSource(RenderAVLayer* layer) {
    mUsers.erase(layer);
    // A layer that leaves no longer counts among those that released the data.
    mUnloadedLayers.erase(layer);
}

// Example with two users: the first call marks one layer and keeps the data, the second brings the
// marks to two of two and forceUnload runs. Calls from a layer that is no user, or that is already
// marked, do not count. With no users at all the release is immediate.
void AVSource::unload(RenderAVLayer* layer) {
    if (mUsers.empty()) {
        forceUnload(true);
        return;
    }
    if (mUnloadedLayers.size() >= mUsers.size()) return;
    if (!mUsers.count(layer) || mUnloadedLayers.count(layer)) return;
    mUnloadedLayers.insert(layer);
    if (mUnloadedLayers.size() >= mUsers.size()) forceUnload(true);
}

void AVSource::deleteTexture() {
    if (mTexture.id != 0) {
        // Done before the deletion, since GL may give the same number to a new texture afterwards.
        forgetTexture(mTexture.id);
        Driver::GL()->glDeleteTextures(1, &mTexture.id);
    }
    mTexture = GLTexture();
}

// Releases the GL data whoever still uses the source. Size, validity and users stay as they are.
// The GL context has to be current, and unprepareComp matters for Comp sources only.
void AVSource::forceUnload(bool unprepareComp) {
    switch (mSourceType) {
    case AVSourceType::Texture:
        // The texture belongs to whoever handed it in.
        mLastFrame = -1;
        mLastSourceTime = -1000;
        return;
    case AVSourceType::File:
    case AVSourceType::Text:
    case AVSourceType::CustomProvider:
        // Asked while the provider still exists, as it may be deleted below. If it owns the
        // texture, only the handle is dropped here.
        if (mProvider && mProvider->ownTexture()) {
            mTexture = GLTexture();
        } else {
            deleteTexture();
        }
        // A custom provider is borrowed, whatever the flag says. Clearing the pointer lets
        // getTextProvider make a new one.
        if (mProvider && mOwnsProvider && mSourceType != AVSourceType::CustomProvider) {
            delete mProvider;
            mProvider = nullptr;
        }
        break;
    case AVSourceType::Comp: {
        // The texture is one of the per-frame textures when that cache is on:
        // each is deleted once.
        bool cached = false;
        // Looks for mTexture among the cached frames while deleting them; the loop does not stop
        // at a match, because the remaining entries have to be deleted too.
        for (auto& entry : mCompTextureCache) {
            cached = cached || entry.second.id == mTexture.id;
            forgetTexture(entry.second.id);
            Driver::GL()->glDeleteTextures(1, &entry.second.id);
        }
        mCompTextureCache.clear();
        // When mTexture went with the cache its id is cleared first, so deleteTexture finds 0 and
        // does nothing; otherwise deleteTexture removes it.
        if (cached) mTexture = GLTexture();
        deleteTexture();
        if (mSourceComp && unprepareComp) mSourceComp->unprepare();
        break;
    }
    default:
        deleteTexture();
        break;
    }
    deleteRotatePass();
    mLastFrame = -1;
    mLastSourceTime = -1000;
    mPictureFailed = false;
}

} // namespace Core
} // namespace ZKVideoEngine

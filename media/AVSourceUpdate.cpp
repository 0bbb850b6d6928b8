// Bringing a media source to a time: each kind obtains the picture of its
// source time (frame cache, its own frame provider, the picture loader, a
// composition, a cleared texture or a text provider) and uploads it.

#include "media/AVSource.h"

#include "core/Log.h"
#include "core/RenderSettings.h"
#include "core/VeSeconds.h"
#include "core/VersionManager.h"
#include "engine/config/Config.h"
#include "engine/gl/Driver.h"
#include "engine/gl/GLFrameBufferManager.h"
#include "engine/gl/GLRenderDestination.h"
#include "engine/render/RenderAVLayer.h"
#include "engine/render/RenderComp.h"
#include "engine/render/RenderManager.h"
#include "engine/render/RotateRenderPass.h"
#include "media/BaseVideoSourceProvider.h"
#include "media/GifSourceProvider.h"
#include "media/ImageLoader.h"
#include "media/TextSourceProvider.h"
#include "media/VideoSequenceData.h"
#include "media/VideoSequenceProvider.h"
#include "media/VideoSourceProvider.h"
#include "text/TextProviderFactory.h"
#include "text/UserTextData.h"

#include "media/SourceManager.h"

#include <cmath>
#include <cstdlib>

namespace ZKVideoEngine {
namespace Core {

namespace {

// Must agree with the function of the same name in media/AVSourceTime.cpp, or custom providers
// would recognise an override by another threshold than files do.
bool rateOverridden(double fps) {
    return std::fabs(static_cast<float>(fps)) > 1e-6f;
}

} // namespace

// The entry point for each kind of source. mLastFrame holds the frame last handled, so that
// several calls within one frame do the work once; a source without users or not valid is left
// alone.
void AVSource::update(RenderAVLayer* layer, const TimeUnit& time, bool drawComp) {
    if (mUsers.empty() || !valid) return;
    // Done before the frame check, so a layer leaves the unloaded set even when the picture is
    // already current.
    mUnloadedLayers.erase(layer);
    const TimeUnit t(time.seconds() + timeOffset, time.fps());
    const int64_t frame = t.frame(false);
    switch (mSourceType) {
    case AVSourceType::File:
        if (mLastFrame == frame) return;
        updateAVFile(layer, t);
        // Set whether or not a picture was obtained, so a failed frame is not tried again until
        // the frame number changes.
        mLastFrame = frame;
        return;
    case AVSourceType::Comp: {
        if (!mSourceComp) return;
        // Changed content has to be drawn again even at an unchanged time. The flag is read here
        // because updateComp clears it.
        const bool dirty = mSourceComp->isContentDirty();
        if (!dirty && mLastFrame == frame) return;
        updateComp(layer, t, dirty, drawComp);
        mLastFrame = frame;
        return;
    }
    case AVSourceType::Solid:
        // mLastFrame is not advanced here; updateSolidColor itself returns once the texture
        // exists.
        if (mLastFrame != frame) updateSolidColor(layer, t);
        return;
    case AVSourceType::CustomProvider:
        // Called on each update without a frame check, since updateCustomProvider uses mLastFrame
        // as a count of the frames read from a live feed.
        updateCustomProvider(layer, t);
        return;
    case AVSourceType::Text:
        if (mLastFrame == frame) {
            // Within the same frame the text is drawn again only if its provider reports a change.
            TextSourceProvider* text = dynamic_cast<TextSourceProvider*>(mProvider);
            if (!text || !text->changed()) return;
        }
        updateText(layer, t);
        mLastFrame = frame;
        return;
    default:
        return;
    }
}

void AVSource::updateAVFile(RenderAVLayer* layer, const TimeUnit& time) {
    switch (mFileType) {
    case AVFileType::Video:
    case AVFileType::VideoSequence:
        updateVideo(layer, time);
        return;
    case AVFileType::Image:
        updateImage(layer, time);
        return;
    case AVFileType::ImageSequence:
        updateImageSequence(layer, time);
        return;
    case AVFileType::Gif:
        updateGif(layer, time);
        return;
    default:
        return;
    }
}

// Brings the rotated copy in line with mTexture and has to follow each upload, because glTexture
// prefers the rotated one. Without a pass or a texture there is nothing to draw.
void AVSource::redrawRotatePass(RenderAVLayer* layer) {
    if (!mRotatePass || mTexture.id == 0) return;
    GLFrameBufferManager* frameBuffers = layer ? layer->frameBufferManager()
                                               : (mRenderManager ? mRenderManager->frameBufferManager() : nullptr);
    // Looked up before the pass draws, so that rendering can go on into the destination the caller
    // had bound.
    GLRenderDestination* current = frameBuffers ? frameBuffers->currentDestination() : nullptr;
    mRotatePass->draw(mTexture, TimeUnit());
    // The pass leaves frame buffer 0 bound.
    if (current) current->bindDestination();
}

// Asks the cache for the frame at a time and uploads it if it is not the one already shown. When
// the cache has none, video drops its texture, while the other kinds keep the last picture.
void AVSource::updateFromCache(SourceManager* cache, double seconds, bool dropTextureWithoutFrame) {
    std::shared_ptr<ZKPixelData> pixels = cache->getDataFromManager(mKey, seconds);
    if (!pixels) {
        if (dropTextureWithoutFrame) deleteTexture();
        return;
    }
    // Compares the frame's own time, not the requested one. Content at 25 fps on a 50 fps timeline
    // gives the same frame for two updates, and the second skips the upload.
    if (VeSecondsEqual(pixels->time.seconds(), mLastSourceTime, true)) return;
    mLastSourceTime = pixels->time.seconds();
    updateImageTexture(pixels.get(), &mTexture, nullptr, nullptr, 0, 0);
}

// With a frame cache the decoded pixels come from there and no provider is opened; otherwise a
// provider is made on first use and kept. Both ways compute the source time with mediaSourceTime,
// so loop, clip and reversal behave the same.
void AVSource::updateVideo(RenderAVLayer* layer, const TimeUnit& time) {
    if (!mRenderManager) return;
    const bool sequence = mFileType == AVFileType::VideoSequence;
    if (SourceManager* cache = frameCache()) {
        VideoSourceMetadata m = sequence ? sequenceMetadata() : mRenderManager->getSettings()->findVideoMetaData(mMainFile);
        prepareRotatePass(m);
        const double previous = mLastSourceTime;
        updateFromCache(cache, mediaSourceTime(layer, time, m).seconds(), true);
        // A changed time shows that updateFromCache uploaded something; otherwise the rotated copy
        // is still current and the pass is spared.
        if (mLastSourceTime != previous) redrawRotatePass(layer);
        return;
    }
    if (!mProvider) {
        if (sequence) {
            if (!mVideoSequenceData) return;
            mProvider = new VideoSequenceProvider(*mVideoSequenceData, mRenderManager->glContext(),
                                                  mVideoSequenceDelegate);
        } else {
            mProvider = new VideoSourceProvider(mMainFile, mRenderManager->glContext());
        }
        mOwnsProvider = true;
    }
    // A provider that could not open its content is kept, so the file is not opened again for each
    // frame.
    if (!mProvider->isValid()) {
        androidLogE("Video not find or unsupport video format : %s", mMainFile.c_str());
        return;
    }
    prepareRotatePass(mProvider->getMetadata());
    const TimeUnit s = mediaSourceTime(layer, time, mProvider->getMetadata());
    // False means that no new frame is ready; the texture and its rotated copy keep the previous
    // one.
    if (!mProvider->readFrame(mRenderManager, s)) return;
    mProvider->updateTextureWithCurrentFrameData(mRenderManager, &mTexture);
    redrawRotatePass(layer);
}

// Works like updateVideo but without a rotation pass, and keeps the last picture when the cache
// has no frame.
void AVSource::updateGif(RenderAVLayer* layer, const TimeUnit& time) {
    if (!mRenderManager) return;
    if (SourceManager* cache = frameCache()) {
        const VideoSourceMetadata m = mRenderManager->getSettings()->findGifMetaData(mMainFile);
        updateFromCache(cache, mediaSourceTime(layer, time, m).seconds(), false);
        return;
    }
    if (!mProvider) {
        mProvider = new GifSourceProvider(mMainFile, true);
        mOwnsProvider = true;
    }
    if (!mProvider->isValid()) {
        androidLogE("Gif(%s) not valid", mMainFile.c_str());
        return;
    }
    const TimeUnit s = mediaSourceTime(layer, time, mProvider->getMetadata());
    if (mProvider->readFrame(mRenderManager, s)) mProvider->updateTextureWithCurrentFrameData(mRenderManager, &mTexture);
}

// A still picture is uploaded once, so the time plays no part and an existing texture ends the
// call. Encoded data in memory is used only when there is no file path.
void AVSource::updateImage(RenderAVLayer*, const TimeUnit&) {
    if (mTexture.id != 0 || mPictureFailed) return;
    if (SourceManager* cache = frameCache()) {
        updateFromCache(cache, 0, false);
    } else if (mMainFile.empty() && mImageData) {
        updateImageTexture(mImageData, mImageSize, &mTexture, nullptr, nullptr);
    } else {
        updateImageTexture(mMainFile, &mTexture, nullptr, nullptr);
    }
    // A picture that does not decode is not decoded again every frame; a
    // release or a new probe tries again.
    mPictureFailed = mTexture.id == 0;
}

// For this kind mLastSourceTime holds a file index, not seconds, and a negative value means that
// nothing has been shown.
void AVSource::updateImageSequence(RenderAVLayer* layer, const TimeUnit& time) {
    const size_t index = sequenceIndex(layer, time);
    if (mLastSourceTime >= 0 && static_cast<size_t>(std::llround(mLastSourceTime)) == index) return;
    if (SourceManager* cache = frameCache()) {
        // The cache compares frame times; a new index always uploads.
        mLastSourceTime = -1000;
        updateFromCache(cache, static_cast<double>(index), false);
    } else if (!mImageSequenceFiles.empty()) {
        updateImageTexture(getFullFilePath(index), &mTexture, nullptr, nullptr);
    }
    // Overwrites the frame time that updateFromCache may have stored, so that the next call
    // compares an index with an index.
    mLastSourceTime = static_cast<double>(index);
}

// Moves the composition to its source time and, if drawing is wanted, renders it. Normally the
// result stays in the composition's own destination. With mCacheCompTextureForOIT each frame is
// also copied into a texture of its own, so a frame that comes round again in a loop is not
// rendered twice.
void AVSource::updateComp(RenderAVLayer* layer, const TimeUnit& time, bool dirty, bool drawComp) {
    RenderComp* comp = mSourceComp;
    const TimeUnit c = compTime(time);
    // Has to be read before the move below, or the frame change could not be detected.
    const int64_t before = comp->currentLocalTime().frame(false);
    comp->setCurrentCompTime(c);
    comp->setCurrentOwner(layer);
    if (drawComp) {
        const TimeUnit local = comp->currentLocalTime();
        if (mCacheCompTextureForOIT) {
            const int64_t frame = local.frame(false);
            auto cached = mCompTextureCache.find(frame);
            if (!dirty && cached != mCompTextureCache.end()) {
                // mTexture now shares its id with the cache entry, which remains the owner.
                mTexture = cached->second;
            } else {
                comp->draw(GLTexture(), local);
                GLRenderDestination* destination = comp->getDestination();
                GLFrameBufferManager* frameBuffers = comp->frameBufferManager();
                if (destination && frameBuffers) {
                    const int w = width(true);
                    const int h = height(true);
                    // glCopyTexSubImage2D reads from the bound frame buffer, so the composition's
                    // destination has to be current during the copy.
                    frameBuffers->pushDestination(destination);
                    // A changed frame that is already cached is copied into its old texture; a new
                    // id would replace the entry and leave the old texture undeleted.
                    const uint32_t id = dirty && cached != mCompTextureCache.end() ? cached->second.id
                                                                                  : createEmptyTexture(w, h, true);
                    OpenGLSuite* gl = Driver::GL();
                    gl->glActiveTexture(GL_TEXTURE0);
                    gl->glBindTexture(GL_TEXTURE_2D, id);
                    gl->glCopyTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, 0, 0, w, h);
                    gl->glBindTexture(GL_TEXTURE_2D, 0);
                    frameBuffers->popDestination(false);
                    // The copy keeps the row order of the source, so the flipped flag has to come
                    // along.
                    mTexture = GLTexture(id, comp->getOutputTexture().flipped);
                    mCompTextureCache[frame] = mTexture;
                }
            }
        } else if (dirty || !comp->getDestination() || before != local.frame(false)) {
            comp->draw(GLTexture(), local);
        }
    }
    comp->markContentDirty(false);
}

// Switching off frees the cached textures and needs the GL thread. Each id leaves the size table
// before it is deleted, as GL may reuse it.
void AVSource::setCacheCompTextureForOIT(bool on) {
    mCacheCompTextureForOIT = on;
    if (on) return;
    for (auto& entry : mCompTextureCache) {
        forgetTexture(entry.second.id);
        Driver::GL()->glDeleteTextures(1, &entry.second.id);
    }
    mCompTextureCache.clear();
    // mTexture may refer to one of the textures just deleted.
    mTexture = GLTexture();
}

// The colour is cleared into a texture once and then reused. A size that scales to 0 or less makes
// no texture, and glTexture then falls back to the default one.
void AVSource::updateSolidColor(RenderAVLayer*, const TimeUnit&) {
    if (mTexture.id != 0 || !mRenderManager) return;
    const RenderSettings* settings = mRenderManager->getSettings();
    const int w = settings->convertByResolutionRatio(mWidth);
    const int h = settings->convertByResolutionRatio(mHeight);
    if (w <= 0 || h <= 0) return;
    const uint32_t id = createEmptyTexture(w, h, true);
    GLRenderDestination* destination = new GLRenderDestination(w, h, static_cast<int>(id), false, -1);
    GLFrameBufferManager* frameBuffers = mRenderManager->frameBufferManager();
    frameBuffers->pushDestination(destination);
    OpenGLSuite* gl = Driver::GL();
    gl->glClearColor(mSourceColor.r(), mSourceColor.g(), mSourceColor.b(), mSourceColor.a());
    gl->glClear(GL_COLOR_BUFFER_BIT);
    // Later bare clears expect transparent black, not this colour.
    gl->glClearColor(0, 0, 0, 0);
    frameBuffers->popDestination(false);
    // The texture is taken from the destination before that is deleted, since mTexture goes on
    // using it.
    mTexture = GLTexture(destination->grabTextureForRead(false), false);
    delete destination;
}

// The size of a text source follows from its layout, so mWidth and mHeight are refreshed after
// each drawing. Fractions are cut off: 120.7 becomes 120.
void AVSource::updateText(RenderAVLayer* layer, const TimeUnit& time) {
    if (!mProvider) {
        mProvider = TextProviderFactory::createTextProvider(mMainFile, mRenderManager, mTextWithAnimation);
        mOwnsProvider = true;
        TextSourceProvider* made = dynamic_cast<TextSourceProvider*>(mProvider);
        // Templates up to 2.2.7 time their text animations by the layer.
        if (made && layer && !mMainFile.empty() && mRenderManager && mRenderManager->config() &&
            VersionManager::compareVersion(mRenderManager->config()->version(), "2.2.7", true) != 1) {
            const TimeUnit duration = layer->layerDuration();
            made->setAnimationGroupTime(duration.fps(), duration.seconds());
        }
    }
    TextSourceProvider* text = dynamic_cast<TextSourceProvider*>(mProvider);
    if (!text) return;
    // Handed over before readFrame, so that the frame read below already has the new text.
    if (mUserTextData) {
        text->setUserTextData(mUserTextData);
        mUserTextData->reset();
    }
    text->readFrame(mRenderManager, time);
    text->updateTextureWithCurrentFrameData(mRenderManager, &mTexture);
    const Rect rect = text->getTextRect();
    mWidth = static_cast<int32_t>(rect.getSize().x);
    mHeight = static_cast<int32_t>(rect.getSize().y);
}

void AVSource::updateCustomProvider(RenderAVLayer* layer, const TimeUnit& time) {
    if (!mProvider) return;
    // A reference, so a frame count worked out here stays in the provider: 2 s at 30 fps are
    // stored as 60 frames and not computed again.
    VideoSourceMetadata& m = mProvider->getMetadata();
    if (m.frameCount == 0) m.frameCount = VeSeconds2Frames(m.duration, m.fps, true);
    if (m.frameCount == 0) {
        // Content of unknown length, such as a live feed: read on, and start
        // over from 0 when it has nothing at the time.
        if (mProvider->readFrame(mRenderManager, time)) {
            // Here mLastFrame counts successful reads and is not a timeline frame; a restart sets
            // it to 1 for the frame just read.
            ++mLastFrame;
        } else {
            mLastFrame = 0;
            // Time 0 as seconds: frame 0 at a live feed's rate of 0 would be NaN s.
            if (!mProvider->readFrame(mRenderManager, TimeUnit(0.0, m.fps))) return;
            mLastFrame = 1;
        }
        mProvider->updateTextureWithCurrentFrameData(mRenderManager, &mTexture);
        return;
    }
    if (!mProvider->isValid()) {
        androidLogE("Video not find or unsupported video format");
        return;
    }
    prepareRotatePass(m);
    double rate = m.fps;
    if (rate <= 0 && m.duration > 0) rate = static_cast<double>(m.frameCount) / m.duration;
    double duration = m.duration;
    if (duration <= 0 && rate > 0) duration = static_cast<double>(m.frameCount) / rate;
    // The override scales the time as in mediaSourceTime, but clip and reversal are not applied.
    // Without the loop, a time past the end goes to the provider as it is.
    const double k = rateOverridden(mFrameRate) && rate > 0 ? mFrameRate / rate : 1.0;
    TimeUnit c(k * time.seconds(), rate);
    if (mExtraAttribute.loop) c = TimeUnit(VeSecondsMod(c.seconds(), duration, true), rate);
    if (!mProvider->readFrame(mRenderManager, c)) return;
    mProvider->updateTextureWithCurrentFrameData(mRenderManager, &mTexture);
    redrawRotatePass(layer);
}

// Picks what a layer should sample: a composition's output or its cached frame, the rotated copy
// if there is one, else mTexture. The default texture stands in for an mTexture that has no id
// yet.
GLTexture AVSource::glTexture() {
    GLTexture texture = mTexture;
    if (mSourceType == AVSourceType::Comp && mSourceComp) {
        if (!mCacheCompTextureForOIT || mCompTextureCache.empty()) return mSourceComp->getOutputTexture();
    } else if (mRotatePass) {
        const GLTexture rotated = mRotatePass->getRotatedTexture();
        if (rotated.id != 0) return rotated;
    }
    if (texture.id == 0 && mRenderManager) return mRenderManager->defaultTexture();
    return texture;
}

// The top-level position of the text's rectangle, or zero for other kinds of source and before a
// text provider exists. Scaled applies the resolution ratio, as updateSolidColor does for sizes.
Vec2 AVSource::getTextAnchorOffset(bool scaled) {
    TextSourceProvider* text = mSourceType == AVSourceType::Text ? dynamic_cast<TextSourceProvider*>(mProvider)
                                                                   : nullptr;
    if (!text) return Vec2();
    const Rect rect = text->getTextRect();
    const Vec2 origin = rect.getPoint();
    if (!scaled || !mRenderManager) return origin;
    const RenderSettings* settings = mRenderManager->getSettings();
    return Vec2(settings->convertByResolutionRatio(origin.x), settings->convertByResolutionRatio(origin.y));
}

} // namespace Core
} // namespace ZKVideoEngine

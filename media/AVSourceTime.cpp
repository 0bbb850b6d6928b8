// Source time of a media source: how a layer time becomes the time of the
// content (rate override, loop, clip, reverse playback, the stretch nudge),
// and the times the frame cache's prediction asks for.

#include "media/AVSource.h"

#include "core/RenderSettings.h"
#include "core/VeSeconds.h"
#include "engine/render/RenderAVLayer.h"
#include "engine/render/RenderComp.h"
#include "engine/render/RenderManager.h"
#include "media/VideoSequenceData.h"

#include <cmath>
#include <utility>

namespace ZKVideoEngine {
namespace Core {

namespace {

using SourceTimes = std::map<std::string, std::vector<double>>;

// A layer that plays its time backwards lands a hair before a frame
// boundary, so that the end of the content shows its last frame, not 0.
double stretchNudge(RenderAVLayer* layer) {
    return layer && layer->stretch() < 0 ? 1e-5 : 0;
}

// A rate within a millionth of 0 means that no override is set and the content plays at its own
// rate.
bool rateOverridden(double fps) {
    return std::fabs(static_cast<float>(fps)) > 1e-6f;
}

} // namespace

// A missing rate or duration is worked out from the frame count: 300 frames in 10 s give 30 fps.
// An override of 60 then makes k = 2, so layer time 2.5 s becomes 5 s. Looped in a clip from 2 s
// to 6 s, that wraps to 1 s and yields 3 s, or 2 + (4 - 1) = 5 s when reversed.
TimeUnit AVSource::mediaSourceTime(RenderAVLayer* layer, const TimeUnit& t, VideoSourceMetadata m) const {
    double rate = m.fps;
    if (rate <= 0 && m.duration > 0) rate = static_cast<double>(m.frameCount) / m.duration;
    double duration = m.duration;
    if (duration <= 0 && rate > 0) duration = static_cast<double>(m.frameCount) / rate;

    const double k = rateOverridden(mFrameRate) && rate > 0 ? mFrameRate / rate : 1.0;
    double length = duration;
    double start = 0;
    if (clipInForce()) {
        // The clip's length replaces the full duration, so that loop, clamp and reversal all stay
        // inside the clip; its start is added back at the end.
        length = mExtraAttribute.clipEnd - mExtraAttribute.clipStart;
        start = mExtraAttribute.clipStart;
    }
    const double n = stretchNudge(layer);
    // The override scales the time with the loop off too: a clip played at
    // twice its rate ends at half the layer time either way.
    const double m2 = mExtraAttribute.loop ? VeSecondsMod(k * t.seconds() - n, length, true)
                                           : VeSecondsClamp(k * t.seconds() - n, 0, length);
    TimeUnit s(start + m2, rate);
    if (mPlayback) s.setTime(start + (length - m2));
    return s;
}

// Turns a time into a position in the file list. The rate is the override, else that of the
// layer's parent composition, else the render manager's; with none above 0 the first index is
// used.
size_t AVSource::sequenceIndex(RenderAVLayer* layer, const TimeUnit& t) const {
    double rate = mFrameRate;
    if (!rateOverridden(rate)) {
        rate = layer && layer->parentComp() ? layer->parentComp()->frameRate()
                                            : (mRenderManager ? mRenderManager->frameRate() : 0);
    }
    const size_t count = mImageSequenceFiles.size();
    if (rate <= 0) return 0;
    const double length = static_cast<double>(count) / rate;
    const double n = stretchNudge(layer);
    // Without the loop, the clamp stops a millisecond short of the end: 10 files at 25 fps last
    // 0.4 s, and 0.399 s is 9.975 frames, still below 10. At 0.4 s the modulo below would wrap to
    // the first file.
    const double m = mExtraAttribute.loop ? VeSecondsMod(t.seconds() - n, length, true)
                                          : VeSecondsClamp(t.seconds() - n, 0, length - 0.001);
    // The 1e-5 added here is in frames and smaller than the nudge, which is in seconds. At 25 fps,
    // 0.2 s becomes 4.99976 frames and so picks frame 4, not 5.
    int64_t frame = layer && layer->stretch() < 0 ? static_cast<int64_t>(std::floor(rate * m + 1e-5))
                                                  : VeSeconds2Frames(m, rate, false);
    if (frame < 0) frame = 0;
    // An empty list must not reach the modulo, which would divide by zero.
    size_t index = count ? static_cast<size_t>(frame) % count : static_cast<size_t>(frame);
    // Reversed, the first frame shows the last file and the last the first.
    if (mPlayback && count) index = count - 1 - index;
    return index;
}

// Needs mSourceComp set; both callers check it first. The order is override, loop, reversal: for a
// 10 s composition at 30 fps with an override of 15, 24 s becomes 12 s, wraps to 2 s and reverses
// to 8 s.
TimeUnit AVSource::compTime(const TimeUnit& t) const {
    const double compRate = mSourceComp->frameRate();
    const double k = rateOverridden(mFrameRate) && compRate > 0 ? mFrameRate / compRate : 1.0;
    TimeUnit c(k * t.seconds(), compRate);
    const double duration = mSourceComp->duration();
    if (mExtraAttribute.loop) c = TimeUnit(VeSecondsMod(c.seconds(), duration, true), compRate);
    if (mPlayback) c.setTime(duration - c.seconds());
    return c;
}

// Without sequence data the metadata comes back with its defaults and valid is not set here.
VideoSourceMetadata AVSource::sequenceMetadata() const {
    VideoSourceMetadata m;
    if (!mVideoSequenceData) return m;
    m.valid = true;
    m.width = mVideoSequenceData->width;
    m.height = mVideoSequenceData->height;
    m.rotation = mVideoSequenceData->rotate;
    m.fps = mVideoSequenceData->fps;
    m.duration = mVideoSequenceData->duration();
    m.colorFormat = ColorFormat::RGBA;
    return m;
}

void AVSource::generateSourceTime(RenderAVLayer* layer, const TimeUnit& t, SourceTimes& times) {
    if (!valid) return;
    if (mSourceType == AVSourceType::Comp) {
        if (!mSourceComp) return;
        // The composition is moved only to learn its local time, then given its previous one.
        // updateComp compares the times before and after its own move, and a time left moved here
        // could hide the change from it.
        const TimeUnit previous = mSourceComp->currentLocalTime();
        mSourceComp->setCurrentCompTime(compTime(t));
        const TimeUnit local = mSourceComp->currentLocalTime();
        mSourceComp->setCurrentCompTime(previous);
        InputData(this, times, local.seconds(), local);
        return;
    }
    if (mSourceType != AVSourceType::File || !mRenderManager) return;
    switch (mFileType) {
    case AVFileType::Image:
        // Has to match the time 0 that updateImage asks the cache for.
        InputData(this, times, 0, t);
        return;
    case AVFileType::ImageSequence:
        // For an image sequence the time is the file index, the same number updateImageSequence
        // looks up in the cache.
        InputData(this, times, static_cast<double>(sequenceIndex(layer, t)), t);
        return;
    case AVFileType::Gif:
        InputData(this, times, mediaSourceTime(layer, t, mRenderManager->getSettings()->findGifMetaData(mMainFile)).seconds(),
                  t);
        return;
    case AVFileType::Video:
        InputData(this, times,
                  mediaSourceTime(layer, t, mRenderManager->getSettings()->findVideoMetaData(mMainFile)).seconds(), t);
        return;
    case AVFileType::VideoSequence:
        InputData(this, times, mediaSourceTime(layer, t, sequenceMetadata()).seconds(), t);
        return;
    default:
        return;
    }
}

// A composition adds no entry itself but passes its local time on to its own contents. Other
// sources append to the list under their key, and repeated times are kept.
void InputData(AVSource* source, std::map<std::string, std::vector<double>>& times, double seconds,
               const TimeUnit& compTime) {
    if (!source) return;
    if (source->sourceType() == AVSourceType::Comp && source->sourceComp()) {
        source->sourceComp()->generateSourceTime(compTime, times);
        return;
    }
    times[source->key()].push_back(seconds);
}

} // namespace Core
} // namespace ZKVideoEngine

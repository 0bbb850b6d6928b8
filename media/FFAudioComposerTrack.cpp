// The composer's tracks: trimming, placing and the graph's buffer source.

#include "media/FFAudioComposer.h"

#include "core/Log.h"

#include <algorithm>
#include <cinttypes>
#include <cstdio>

extern "C" {
#include <libavfilter/buffersrc.h>
#include <libavutil/channel_layout.h>
}

namespace ZKVideoEngine {
namespace Core {

FFAudioComposer::AudioTrack::AudioTrack(FFAudioReader* reader, FFAudioComposer* owner)
    : mReader(reader), mOwner(owner) {
    mFileDuration = reader != nullptr ? reader->getDurationSeconds() : 0.f;
    mDuration = mFileDuration;
    mBufferFilter = avfilter_get_by_name("abuffer");
}

FFAudioComposer::AudioTrack::~AudioTrack() {
    // The buffer source belongs to the graph, which frees it.
    delete mReader;
}

bool FFAudioComposer::AudioTrack::isTrimmed() const { return mTrimStart != 0.f || mDuration != mFileDuration; }

bool FFAudioComposer::AudioTrack::setStartTime(float seconds, bool keepDuration) {
    const float x = std::min(seconds, mFileDuration);
    if (!keepDuration) mDuration = mDuration - (x - mTrimStart);
    mTrimStart = x;
    mDuration = std::max(std::min(mDuration, mFileDuration), 0.f);
    return mReader->seekAudioFrame(static_cast<int64_t>(x * 1000));
}

void FFAudioComposer::AudioTrack::setDuration(float seconds) {
    mDuration = std::max(std::min(seconds, mFileDuration), 0.f);
}

void FFAudioComposer::AudioTrack::setVolume(float volume) { mVolume = std::max(std::min(volume, 1.f), 0.f); }

bool FFAudioComposer::AudioTrack::setupFilter(AVFilterGraph* graph) {
    mBufferSource = nullptr;
    if (graph == nullptr || mBufferFilter == nullptr) return false;
    // A stream that only counts its channels gives no layout: the buffer
    // source refuses 0, so it gets the usual layout for that count.
    uint64_t layout = mReader->getChannelLayout();
    if (layout == 0) {
        AVChannelLayout standard;
        av_channel_layout_default(&standard, std::max(mReader->getChannelCount(), 1));
        layout = standard.order == AV_CHANNEL_ORDER_NATIVE ? standard.u.mask : AV_CH_LAYOUT_MONO;
        av_channel_layout_uninit(&standard);
    }
    const char* formatName = av_get_sample_fmt_name(mReader->getSampleFormat());
    char args[1024];
    // Timestamps count the samples fed, so the source's time base is 1 / rate.
    std::snprintf(args, sizeof(args), "time_base=%d/%d:sample_rate=%d:sample_fmt=%s:channel_layout=0x%" PRIx64, 1,
                  mReader->getSampleRate(), mReader->getSampleRate(), formatName != nullptr ? formatName : "none",
                  layout);
    if (avfilter_graph_create_filter(&mBufferSource, mBufferFilter, mName.c_str(), args, nullptr, graph) < 0) {
        androidLogE("create audio graph filter failed : %s : %s ", mName.c_str(), args);
        mBufferSource = nullptr;
        return false;
    }
    return true;
}

void FFAudioComposer::AudioTrack::rewind() {
    mFinished = false;
    mFirstFedTime = -1.0;
    mFedSamples = 0;
    mReader->seekAudioFrame(static_cast<int64_t>(mTrimStart * 1000));
}

void FFAudioComposer::AudioTrack::finish() {
    if (mFinished) return;
    mFinished = true;
    if (mBufferSource != nullptr && av_buffersrc_add_frame(mBufferSource, nullptr) < 0) {
        androidLogE("track:%lu fail to add frame", static_cast<unsigned long>(mIndex));
    }
}

} // namespace Core
} // namespace ZKVideoEngine

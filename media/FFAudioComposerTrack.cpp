// The composer's tracks: trimming, placing and the graph's buffer source.

#include "media/FFAudioComposer.h"

#include "core/Log.h"

#include <algorithm>
#include <cinttypes>
#include <cmath>
#include <cstdio>

extern "C" {
#include <libavfilter/buffersrc.h>
#include <libavutil/channel_layout.h>
#include <libavutil/samplefmt.h>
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
    return seekToTrim();
}

bool FFAudioComposer::AudioTrack::seekToTrim() {
    const int rate = mReader->getSampleRate();
    mSkipTo = mTrimStart > 0 ? std::llround(static_cast<double>(mTrimStart) * rate) : 0;
    mNextSample = -1;
    if (mSkipTo <= 0) return mReader->seekAudioFrame(0);
    // A packet-level seek lands on a packet boundary, late by up to a frame,
    // and the frames just after a seek do not decode whole: seek earlier and
    // drop up to the sample.
    return mReader->seekBefore(static_cast<int64_t>(std::floor(static_cast<double>(mTrimStart) * 1000)));
}

bool FFAudioComposer::AudioTrack::dropBeforeTrim(AVFrame* frame) {
    if (mSkipTo <= 0) return true;
    int64_t first = mReader->sampleOf(frame);
    if (first < 0) first = mNextSample;
    if (first < 0) {
        // No time to go by: the seek's landing is as near as it gets.
        mSkipTo = 0;
        return true;
    }
    mNextSample = first + frame->nb_samples;
    if (mNextSample <= mSkipTo) return false;
    const int drop = static_cast<int>(std::max<int64_t>(mSkipTo - first, 0));
    mSkipTo = 0;
    if (drop == 0) return true;
    AVFrame* rest = av_frame_alloc();
    if (rest == nullptr) return false;
    rest->format = frame->format;
    rest->sample_rate = frame->sample_rate;
    rest->nb_samples = frame->nb_samples - drop;
    if (av_channel_layout_copy(&rest->ch_layout, &frame->ch_layout) < 0 || av_frame_get_buffer(rest, 0) < 0) {
        av_frame_free(&rest);
        return false;
    }
    av_samples_copy(rest->extended_data, frame->extended_data, 0, drop, rest->nb_samples,
                    frame->ch_layout.nb_channels, static_cast<AVSampleFormat>(frame->format));
    av_frame_unref(frame);
    av_frame_move_ref(frame, rest);
    av_frame_free(&rest);
    return true;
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
    seekToTrim();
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

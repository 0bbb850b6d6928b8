/*
 * Runs a mixdown by pulling decoded frames from the tracks, pushing them through the filter graph
 * and cutting the result into equal blocks. prepareForExport resets the state and builds the FIFO
 * and graph; exportLoop then alternates between draining the sink and feeding the sources, one
 * block of time per round. mFrameCount is the output clock: block positions derive from it, and it
 * is compared with mTotalBlocks to decide when the output is complete. An existing mFifo marks the
 * settings as fixed, since the FIFO, the graph and the output frame all have to agree on them.
 */
#include "media/FFAudioComposer.h"

#include "core/Log.h"

#include <algorithm>
#include <cmath>

extern "C" {
#include <libavfilter/buffersink.h>
#include <libavfilter/buffersrc.h>
#include <libavutil/channel_layout.h>
#include <libavutil/samplefmt.h>
}

namespace ZKVideoEngine {
namespace Core {

FFAudioComposer::FFAudioComposer(FFAudioComposerDelegate* delegate) : mDelegate(delegate) {
    mOutputFrame = av_frame_alloc();
}

// The list is emptied before releaseGraph runs, because that method writes to every track still in
// it.
FFAudioComposer::~FFAudioComposer() {
    av_frame_free(&mOutputFrame);
    for (AudioTrack* track : mTracks) delete track;
    mTracks.clear();
    releaseGraph();
}

// Freeing the graph frees its filter contexts too, so the sink and each track's source pointer are
// cleared to keep them from dangling. Freeing the FIFO unlocks the setters.
void FFAudioComposer::releaseGraph() {
    avfilter_graph_free(&mGraph);
    mSink = nullptr;
    for (AudioTrack* track : mTracks) track->mBufferSource = nullptr;
    if (mFifo != nullptr) {
        av_audio_fifo_free(mFifo);
        mFifo = nullptr;
    }
    mGraphReady = false;
}

void FFAudioComposer::setSampleFormat(AVSampleFormat format) {
    if (mFifo == nullptr) mSampleFormat = format;
}

// Keeps FFmpeg's default layout for the count as a mask: 1 channel gives 4 (front centre), 2 give
// 3 (left and right). A count without a native default leaves 0, which initFilters later refuses.
void FFAudioComposer::setChannelCount(int count) {
    if (mFifo != nullptr) return;
    mChannelCount = count;
    AVChannelLayout layout;
    av_channel_layout_default(&layout, count);
    mChannelLayout = layout.order == AV_CHANNEL_ORDER_NATIVE ? layout.u.mask : 0;
    av_channel_layout_uninit(&layout);
}

void FFAudioComposer::setSampleRate(int rate) {
    if (mFifo == nullptr) mSampleRate = rate;
}

void FFAudioComposer::setSamplePerFrame(int samples) {
    if (mFifo == nullptr) mSamplesPerFrame = samples;
}

FFAudioComposer::AudioTrack* FFAudioComposer::addAudioTrack(const std::string& path) {
    auto* reader = new FFAudioReader(path.c_str());
    if (!reader->hasAudio()) {
        delete reader;
        return nullptr;
    }
    // From here on the track holds the reader; only the branch above deletes it directly.
    auto* track = new AudioTrack(reader, this);
    mTracks.push_back(track);
    track->mIndex = static_cast<int64_t>(mTracks.size() - 1);
    return track;
}

FFAudioComposer::AudioTrack* FFAudioComposer::getAudioTrack(size_t index) const {
    return index < mTracks.size() ? mTracks[index] : nullptr;
}

void FFAudioComposer::renumberTracks() {
    for (size_t i = 0; i < mTracks.size(); ++i) mTracks[i]->mIndex = static_cast<int64_t>(i);
}

// The search comes first, so a pointer that is not in this composer's list is never deleted. Later
// tracks move down: after removing index 1 of three, the old index 2 becomes 1, and indexes kept
// by callers have to be refreshed.
bool FFAudioComposer::removeAudioTrack(AudioTrack* track) {
    auto it = std::find(mTracks.begin(), mTracks.end(), track);
    if (it == mTracks.end()) return false;
    mTracks.erase(it);
    delete track;
    renumberTracks();
    return true;
}

bool FFAudioComposer::removeAudioTrack(size_t index) {
    if (index >= mTracks.size()) return false;
    return removeAudioTrack(mTracks[index]);
}

float FFAudioComposer::getStartTimeForTrack(size_t index) const { return 0.f; }

// Like the other per-track getters that look up a track, this answers an index out of range with a
// neutral value instead of failing.
float FFAudioComposer::getInPointForTrack(size_t index) const {
    const AudioTrack* track = getAudioTrack(index);
    return track != nullptr ? track->getInPoint() : 0.f;
}

float FFAudioComposer::getOutPointForTrack(size_t index) const {
    const AudioTrack* track = getAudioTrack(index);
    return track != nullptr ? track->getOutPoint() : 0.f;
}

float FFAudioComposer::getVolumeForTrack(size_t index) const {
    const AudioTrack* track = getAudioTrack(index);
    return track != nullptr ? track->getVolume() : 0.f;
}

float FFAudioComposer::getDurationForTrack(size_t index) const {
    const AudioTrack* track = getAudioTrack(index);
    return track != nullptr ? track->getDuration() : 0.f;
}

bool FFAudioComposer::isTrackTrimmed(size_t index) const {
    const AudioTrack* track = getAudioTrack(index);
    return track != nullptr && track->isTrimmed();
}

// False stands for a missing track as well as for a failed seek.
bool FFAudioComposer::setTrackStartTime(size_t index, float seconds, bool keepDuration) {
    AudioTrack* track = getAudioTrack(index);
    return track != nullptr && track->setStartTime(seconds, keepDuration);
}

void FFAudioComposer::setTrackInPoint(size_t index, float seconds) {
    if (AudioTrack* track = getAudioTrack(index)) track->setInPoint(seconds);
}

void FFAudioComposer::setTrackDuration(size_t index, float seconds) {
    if (AudioTrack* track = getAudioTrack(index)) track->setDuration(seconds);
}

void FFAudioComposer::setTrackVolume(size_t index, float volume) {
    if (AudioTrack* track = getAudioTrack(index)) track->setVolume(volume);
}

// Of this composer's own settings (they are fixed once an export is prepared).
float FFAudioComposer::frameDuration() const {
    // 1024 samples at 44100 Hz last about 0.0232 seconds. The rate check avoids a division by
    // zero.
    return mSampleRate > 0 ? static_cast<float>(mSamplesPerFrame) / static_cast<float>(mSampleRate) : 0.f;
}

float FFAudioComposer::getPresentationTimeForSample(int64_t frameIndex) const {
    return static_cast<float>(frameIndex) * frameDuration();
}

bool FFAudioComposer::exportAudio() {
    if (mDelegate != nullptr) mDelegate->onExportStart();
    // A failed preparation without tracks falls through to exportLoop, which reports the end to
    // the delegate and returns false itself.
    if (!prepareForExport() && !mTracks.empty()) {
        androidLogE("Audio export: the mix graph could not be built");
        if (mDelegate != nullptr) mDelegate->onAudioFrame(nullptr, 0, true);
        return false;
    }
    return exportLoop();
}

bool FFAudioComposer::prepareForExport() {
    releaseGraph();
    mFrameCount = 0;
    mCurrentTime = 0.f;
    mStop = false;
    mFailed = false;
    av_frame_unref(mOutputFrame);
    // A second export starts from the tracks' beginnings again.
    for (AudioTrack* track : mTracks) track->rewind();
    if (mSamplesPerFrame <= 0 || mSampleRate <= 0 || mChannelCount <= 0) {
        androidLogE("Audio export: %d samples per frame at %d Hz, %d channels cannot be mixed", mSamplesPerFrame,
                    mSampleRate, mChannelCount);
        return false;
    }
    // Room for 30 blocks is only the starting size, as av_audio_fifo_write enlarges the FIFO when
    // needed.
    mFifo = av_audio_fifo_alloc(mSampleFormat, mChannelCount, 30 * mSamplesPerFrame);
    if (mFifo == nullptr) return false;
    float duration = mMaxDuration;
    if (duration == -1.f) {
        duration = 0.f;
        for (const AudioTrack* track : mTracks) duration = std::max(duration, track->getOutPoint());
    }
    // Rounds up to whole blocks: 1 second at 44100 Hz in blocks of 1024 is 43.07, hence 44. The
    // small subtraction keeps a rounding error from adding a block, so 441.0000000001 stays 441.
    mTotalBlocks = duration > 0 ? static_cast<int64_t>(std::ceil(static_cast<double>(duration) * mSampleRate /
                                                                  mSamplesPerFrame - 1e-9))
                                : 0;
    if (mTracks.empty()) return false;
    const std::string description = composeFilterDescription();
    mGraphReady = initFilters(description.c_str());
    return mGraphReady;
}

bool FFAudioComposer::exportLoop() {
    if (mTracks.empty() || !mGraphReady) {
        if (mDelegate != nullptr) mDelegate->onAudioFrame(nullptr, 0, true);
        return false;
    }
    double t = 0;
    // The sources get one block of audio before the first drain, so the graph has something to
    // work on.
    if (fillAudioFifoBuffer(0)) {
        while (mFrameCount < mTotalBlocks && !mStop && !mFailed) {
            t += frameDuration();
            const int drained = flushFifoBufferSink(false);
            const bool fed = fillAudioFifoBuffer(t);
            // An empty sink is no error here, since flushFifoBufferSink returns 0 for it. When all
            // tracks have ended the loop stops, and the final flush collects the rest, including
            // the padding up to mTotalBlocks.
            if (drained == AVERROR_EOF || drained < 0 || !fed) break;
        }
    }
    flushFifoBufferSink(true);
    return !mStop && !mFailed && mFrameCount == mTotalBlocks;
}

bool FFAudioComposer::fillAudioFifoBuffer(double seconds) {
    bool feeding = false;
    for (AudioTrack* track : mTracks) {
        if (track->mFinished) continue;
        // Limit, target and mFedSamples count at the file's own rate, not the output rate. For a
        // 48000 Hz file and 44100 Hz output with 1024-sample blocks, the first target is 1114, so
        // two frames of 1024 samples are read.
        const int rate = track->mReader->getSampleRate();
        const auto limit = static_cast<int64_t>(static_cast<double>(track->mDuration) * rate);
        // Fed by samples, one output block ahead of the mix: sources whose
        // frames are shorter than a block are read as often as they need.
        const auto target = std::min(limit, static_cast<int64_t>((seconds + frameDuration()) * rate));
        // A track that is ahead of the mix counts as fed: only when every
        // track has ended is there nothing more to feed.
        feeding = true;
        while (!track->mFinished && track->mFedSamples < target) {
            if (!track->mReader->readNextAudioFrame()) {
                androidLogE("track:%lu read finished", static_cast<unsigned long>(track->mIndex));
                track->finish();
                break;
            }
            AVFrame* frame = track->mReader->getDecodeResult()->frame;
            // Frames that lie wholly before the trim start leave mFedSamples unchanged, so the
            // loop simply reads on.
            if (frame->nb_samples <= 0 || !track->dropBeforeTrim(frame)) continue;
            // The track ends at its duration, inside a frame if need be.
            frame->nb_samples = static_cast<int>(std::min<int64_t>(frame->nb_samples, limit - track->mFedSamples));
            // Timestamps restart at 0 and run without gaps from the first sample kept; the graph's
            // delay adds the in point later. For the cut above, a limit of 120000 with 119808
            // already fed leaves 192 samples of a 1024-sample frame.
            frame->pts = track->mFedSamples;
            // Counted before the hand-over, because a successful av_buffersrc_add_frame takes the
            // frame's reference and resets the frame.
            track->mFedSamples += frame->nb_samples;
            if (track->mFirstFedTime < 0) track->mFirstFedTime = seconds;
            if (av_buffersrc_add_frame(track->mBufferSource, frame) < 0) {
                androidLogE("track:%lu fail to add frame", static_cast<unsigned long>(track->mIndex));
                av_frame_unref(frame);
                track->finish();
            }
        }
        // Also ends a track of zero duration on the first call, without reading from it.
        if (!track->mFinished && track->mFedSamples >= limit) track->finish();
    }
    return feeding;
}

// Moves what the graph has ready into the FIFO and on to the delegate. A sink that merely needs
// more input gives 0, while its end gives AVERROR_EOF; the final call also pads the last block and
// reports the finish.
int FFAudioComposer::flushFifoBufferSink(bool final) {
    AVFrame* sinkFrame = av_frame_alloc();
    if (sinkFrame == nullptr) return AVERROR(ENOMEM);
    int result = 0;
    // The tracks are padded far beyond the output length, so the block count, not the sink's end,
    // is what normally stops this loop.
    while (mFrameCount < mTotalBlocks && !mStop) {
        const int code = av_buffersink_get_frame(mSink, sinkFrame);
        if (code == AVERROR_EOF || code == AVERROR(EAGAIN)) {
            if (code == AVERROR_EOF) result = code;
            break;
        }
        if (code < 0) {
            androidLogE("get frame from sink error %d", code);
            mFailed = true;
            result = code;
            break;
        }
        if (sinkFrame->nb_samples > 0 && sinkFrame->extended_data != nullptr) {
            const int written = av_audio_fifo_write(mFifo, reinterpret_cast<void**>(sinkFrame->extended_data),
                                                    sinkFrame->nb_samples);
            if (written < sinkFrame->nb_samples) {
                androidLogE("Audio export: the sample FIFO could not take %d samples", sinkFrame->nb_samples);
                mFailed = true;
                av_frame_unref(sinkFrame);
                break;
            }
        }
        av_frame_unref(sinkFrame);
        // Blocks leave after every sink frame, which keeps less than one block waiting in the FIFO
        // between rounds.
        if (!deliverBlocks(false)) break;
    }
    av_frame_free(&sinkFrame);
    if (final) {
        // A stopped or failed export gets no padded block, but the finishing call below still
        // follows with the samples delivered so far.
        if (!mStop && !mFailed) deliverBlocks(true);
        if (mDelegate != nullptr) {
            mDelegate->onAudioFrame(nullptr, static_cast<int64_t>(mFrameCount) * mSamplesPerFrame, true);
        }
        return 0;
    }
    return result;
}

bool FFAudioComposer::deliverBlocks(bool final) {
    while (mFrameCount < mTotalBlocks && !mStop) {
        const int available = av_audio_fifo_size(mFifo);
        // An empty FIFO ends the loop even when final, so a block made purely of silence is never
        // added here.
        if (available <= 0 || (available < mSamplesPerFrame && !final)) break;
        // The frame is reused from block to block. If the delegate kept a reference to its buffer,
        // av_frame_make_writable moves to a new buffer, so the kept samples are not overwritten.
        if (mOutputFrame->buf[0] == nullptr || av_frame_make_writable(mOutputFrame) < 0) {
            av_frame_unref(mOutputFrame);
            mOutputFrame->nb_samples = mSamplesPerFrame;
            mOutputFrame->format = mSampleFormat;
            mOutputFrame->sample_rate = mSampleRate;
            av_channel_layout_from_mask(&mOutputFrame->ch_layout, mChannelLayout);
            if (av_frame_get_buffer(mOutputFrame, 0) < 0) {
                mFailed = true;
                return false;
            }
        }
        const int read = av_audio_fifo_read(mFifo, reinterpret_cast<void**>(mOutputFrame->extended_data),
                                            mSamplesPerFrame);
        // With 300 samples left in a block of 1024, the remaining 724 become silence. The clamp to
        // 0 turns an error code into a fully silent block.
        if (read < mSamplesPerFrame) {
            // Only the very end may be short: the rest of the block is silence.
            av_samples_set_silence(mOutputFrame->extended_data, std::max(read, 0), mSamplesPerFrame - std::max(read, 0),
                                   mChannelCount, mSampleFormat);
        }
        // Widened before multiplying, so long exports do not overflow 32 bits. Block 3 of 1024
        // samples starts at 3072.
        mOutputFrame->pts = static_cast<int64_t>(mFrameCount) * mSamplesPerFrame;
        mCurrentTime = static_cast<float>(mFrameCount) * frameDuration();
        if (mDelegate != nullptr) mDelegate->onAudioFrame(mOutputFrame, mOutputFrame->pts, false);
        ++mFrameCount;
    }
    return !mStop && !mFailed;
}

} // namespace Core
} // namespace ZKVideoEngine

/*
 * Answers block requests with reads from an AudioReader, at a play position the source keeps and
 * advances itself. Position and loop flag are atomics, so they can be set while blocks are pulled;
 * a block loads the position once, works on that copy and stores the result at its end.
 */
#include "audio/AudioReaderSource.h"

#include <algorithm>

namespace ZKVideoEngine {
namespace Audio {

AudioReaderSource::AudioReaderSource(AudioReader* reader, bool ownsReader)
    : mReader(reader), mOwnsReader(ownsReader) {}

AudioReaderSource::~AudioReaderSource() {
    if (mOwnsReader) delete mReader;
}

// With looping on, a position past the end is reported wrapped: 250 in a reader of 100 samples
// gives 50.
int64_t AudioReaderSource::getNextReadPosition() const {
    const int64_t position = mNextPlayPosition.load();
    const int64_t length = getTotalLength();
    return mLooping.load() && length > 0 ? position % length : position;
}

void AudioReaderSource::getNextAudioBlock(const AudioSourceChannelInfo& info) {
    if (info.numSamples <= 0 || info.buffer == nullptr) return;
    if (mReader == nullptr) {
        info.clearActiveBufferRegion();
        return;
    }
    const int n = info.numSamples;
    const int64_t position = mNextPlayPosition.load();
    const int64_t length = mReader->lengthInSamples;
    if (!mLooping.load() || length <= 0) {
        mReader->read(info.buffer, info.startSample, n, position, true, true);
        mNextPlayPosition = position + n;
        return;
    }
    // Looping: read around the loop as often as the block needs, so a loop
    // shorter than the block still fills all of it.
    int64_t begin = position % length;
    int done = 0;
    while (done < n) {
        // With length 100, begin 90 and 30 samples wanted, the pieces are 10 and 20, and the next
        // block begins at 20.
        const int count = int(std::min<int64_t>(n - done, length - begin));
        mReader->read(info.buffer, info.startSample + done, count, begin, true, true);
        done += count;
        begin = (begin + count) % length;
    }
    mNextPlayPosition = begin;
}

} // namespace Audio
} // namespace ZKVideoEngine

/*
 * Plays a list of files as one stream by mapping each sequence sample to an item and a sample
 * within it. The constructor builds the map of start samples; readSamples splits a request at item
 * borders, openItem makes the item's file current, and readItem copies or resamples from it. The
 * open reader and the cache are state shared by these calls, so openItem has to succeed before
 * readItem runs.
 */
#include "audio/AudioSequenceReader.h"

#include "audio/AudioFFmpegReader.h"
#include "audio/SampleCount.h"
#include "core/FileManager.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include <unistd.h>

namespace ZKVideoEngine {
namespace Audio {

AudioSequenceReader::AudioSequenceReader(AudioSequenceData& data) {
    // Invalid data leaves the total duration at 0 and the map empty, so valid() is false and reads
    // give silence. The check may also fill in the rate and channels used below.
    if (!data.isValid()) return;
    double total = 0;
    for (const AudioData& item : data.items) {
        const double seconds = AudioSequenceData::playedSeconds(item);
        if (seconds <= 0) continue;
        // Starts come from the running total in seconds, so rounding does not add up from item to
        // item. At 44100 Hz, items of 1.5 s and 2 s start at 0 and 66150.
        mStarts.emplace(samplesFromSeconds(data.sampleRate, total), item.path);
        total += seconds;
    }
    sampleRate = data.sampleRate;
    lengthInSamples = samplesFromSeconds(data.sampleRate, total);
    usesFloatingPointData = true;
    numChannels = data.channels;
    bitsPerSample = 32;
    mTotalDuration = total;
}

AudioSequenceReader::~AudioSequenceReader() { delete mCurrent; }

// The cache holds samples of the former file, so it is dropped with it. After a failure mCurrent
// stays null, and the next call for the same path tries again.
bool AudioSequenceReader::openItem(const std::string& path) {
    if (mCurrent != nullptr && path == mCurrentPath) return true;
    delete mCurrent;
    mCurrent = nullptr;
    mCurrentPath = path;
    mCache[0].clear();
    mCache[1].clear();
    mCacheStart = 0;
    // Probed through the regular-file open, so a named pipe in an item's
    // place is refused at once instead of blocking the read-ahead.
    const int probe = Core::FileManager::openRegularFile(path);
    if (probe >= 0) {
        ::close(probe);
        auto* reader = new AudioFFmpegReader(path.c_str());
        if (reader->valid())
            mCurrent = reader;
        else
            delete reader;
    }
    return mCurrent != nullptr;
}

bool AudioSequenceReader::readItem(int** dest, int destCount, int offset, int64_t from, int n) {
    if (mCurrent->sampleRate == sampleRate) return mCurrent->readSamples(dest, destCount, offset, from, n);

    // Linear interpolation from the file's rate; the cache holds the file
    // samples the block spans, read forward as the sequence advances.
    const double step = mCurrent->sampleRate / sampleRate;
    // At 22050 Hz in a 44100 Hz sequence step is 0.5: from 10 and n 4 give positions 5 to 6.5, so
    // first is 5 and last is 7, one more than the last whole position as its right neighbour.
    const int64_t first = int64_t(std::floor(double(from) * step));
    const int64_t last = int64_t(std::floor(double(from + n - 1) * step)) + 1;
    const int64_t cacheEnd = mCacheStart + int64_t(mCache[0].size());
    // A block that begins exactly at the cache's end still continues it; one before the cache or
    // beyond a gap starts afresh.
    if (first < mCacheStart || first > cacheEnd) {
        mCache[0].clear();
        mCache[1].clear();
        mCacheStart = first;
    } else if (first > mCacheStart) {
        const size_t drop = size_t(first - mCacheStart);
        for (auto& c : mCache) c.erase(c.begin(), c.begin() + std::min(drop, c.size()));
        mCacheStart = first;
    }
    const int64_t have = mCacheStart + int64_t(mCache[0].size());
    bool ok = true;
    // Only the missing tail is read. After samples 5 to 7, the block from 14 needs 7 to 9: 7 is
    // kept, 8 and 9 are read.
    if (last + 1 > have) {
        const int count = int(last + 1 - have);
        for (auto& s : mScratch) s.assign(size_t(count), 0.f);
        int* targets[2] = {reinterpret_cast<int*>(mScratch[0].data()), reinterpret_cast<int*>(mScratch[1].data())};
        ok = mCurrent->readSamples(targets, 2, 0, have, count);
        // Appended even when the read failed, so the cache stays in step with mCacheStart; the
        // failure shows in the result.
        for (int c = 0; c < 2; ++c) mCache[c].insert(mCache[c].end(), mScratch[c].begin(), mScratch[c].end());
    }
    for (int c = 0; c < std::min(destCount, 2); ++c) {
        if (dest[c] == nullptr) continue;
        float* out = reinterpret_cast<float*>(dest[c]) + offset;
        const std::vector<float>& in = mCache[c];
        for (int i = 0; i < n; ++i) {
            const double position = double(from + i) * step - double(mCacheStart);
            const size_t index = size_t(std::max(0.0, std::floor(position)));
            const float alpha = float(position - double(index));
            const float a = index < in.size() ? in[index] : 0.f;
            const float b = index + 1 < in.size() ? in[index + 1] : a;
            out[i] = a + alpha * (b - a);
        }
    }
    return ok;
}

bool AudioSequenceReader::readSamples(int** dest, int destCount, int offset, int64_t start, int n) {
    bool ok = true;
    while (n > 0) {
        if (mStarts.empty()) {
            clearChannels(dest, destCount, offset, n);
            return false;
        }
        // upper_bound finds the first item that starts after the sample, so the one before it
        // covers the sample. With starts 0 and 66150, a read of 100 from 66100 becomes 50 from
        // each item.
        auto item = mStarts.upper_bound(start);
        if (item != mStarts.begin()) --item;
        auto next = std::next(item);
        // A read is split where the next item begins.
        const int64_t itemEnd = next == mStarts.end() ? INT64_MAX : next->first;
        // The lower bound of 1 makes sure that the loop advances.
        const int count = int(std::min<int64_t>(n, std::max<int64_t>(1, itemEnd - start)));
        if (openItem(item->second)) {
            // readItem stands before ok, so later pieces are still read after one has failed.
            ok = readItem(dest, destCount, offset, start - item->first, count) && ok;
        } else {
            clearChannels(dest, destCount, offset, count);
            ok = false;
        }
        start += count;
        offset += count;
        n -= count;
    }
    return ok;
}

} // namespace Audio
} // namespace ZKVideoEngine

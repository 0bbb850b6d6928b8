#pragma once
// The public interface of the edit's sound: the mix of every audio track of
// the edit, 2 channels at 44100 Hz, pulled block by block.

#include "edit/ZKVENoneCopyable.h"

#include <vector>

namespace ZKEdit {

class ZKVEAudioTrack;

class ZKVEAudioManager : public ZKVENoneCopyable {
public:
    ~ZKVEAudioManager() override = default;

    // 0 or less lets the length follow the tracks.
    virtual void setDuration(double seconds) = 0;
    virtual double duration() = 0;
    virtual double maxTrackOutPoint() = 0;
    virtual void seek(double seconds) = 0;
    virtual double currentTime() = 0;
    virtual long currentSamplePosition() = 0;
    virtual long remainSamples() = 0;
    virtual int outputSampleRate() const = 0;
    virtual int outputChannelCount() const = 0;
    virtual void start(int blockSize) = 0;
    virtual bool isStreamFinished() = 0;
    // One malloc'ed array of n floats per output channel; the caller frees
    // each one with free().
    virtual std::vector<float*> getNextBlock(unsigned long n) = 0;
    virtual void stop() = 0;
    virtual std::vector<ZKVEAudioTrack*> tracks() = 0;
};

} // namespace ZKEdit

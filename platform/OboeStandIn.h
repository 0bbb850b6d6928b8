#pragma once
// Test controls of the audio stream stand-in (oboe/Oboe.h).

#include "oboe/Oboe.h"

#include <cstdint>
#include <vector>

namespace oboe {
namespace standin {

// With manual mode on, started streams run no callback thread: the test
// drives the callback with pump(). Applies to streams started afterwards.
void setManualMode(bool manual);
// Makes the next opens fail (and leave no stream) while set.
void setFailOpens(bool fail);
// Streams opened so far in the process, and the number still open.
int opensCount();
int openStreams();

// Calls the stream's data callback `callbacks` times with numFrames frames
// each, synchronously; returns the interleaved samples written by the last
// call when `capture` is null, else appends every call's samples to it.
std::vector<float> pump(AudioStream* stream, int32_t numFrames, int callbacks = 1,
                        std::vector<float>* capture = nullptr);
// As the system does on a device change: stops the callbacks, reports the
// error before closing, closes the stream and reports after closing, on a
// thread of the library's own; returns when the reports have run. The
// stream must not be used afterwards (its owner may have replaced it).
void injectDisconnect(AudioStream* stream);
// Data callbacks run so far by the callback threads of all streams.
int64_t threadedCallbacks();
// What the callback threads wrote since the last reset: the largest
// absolute sample, and the frames that held a sample other than 0.
void resetThreadedCapture();
float threadedPeak();
int64_t threadedSoundingFrames();

} // namespace standin
} // namespace oboe

#pragma once
// Writes an AAC audio file (the container comes from the file's suffix:
// m4a, aac, ...). Frames are encoded here; packets encoded elsewhere go in
// through the copying audio input. Used by one thread at a time.

#include "media/FFAacEncoder.h"
#include "media/FFOutputFile.h"

#include <cstdint>
#include <string>

extern "C" {
#include <libavformat/avformat.h>
}

namespace ZKVideoEngine {
namespace Core {

class FFAudioWriter {
public:
    explicit FFAudioWriter(const std::string& path);
    ~FFAudioWriter();
    FFAudioWriter(const FFAudioWriter&) = delete;
    FFAudioWriter& operator=(const FFAudioWriter&) = delete;

    // Frames of the given format, pts in the given time base.
    bool addAudioInput(int64_t bitRate, int sampleRate, int channelCount, AVRational timeBase,
                       AVSampleFormat sampleFormat);
    bool addAudioInput(const AVCodecParameters* parameters);
    bool start();
    int writeAudioFrame(AVFrame* frame, int64_t unused, int* gotPacket);
    int writeAudioPacket(AVPacket* packet, AVStream* sourceStream);
    int flushAudioStream();
    int flush();
    // True when the file could not be finished.
    bool close();

    int getPacketCount() const { return mPacketCount; }
    // Which encoder to ask for in place of the usual ones (an empty name restores them).
    void setAudioEncoderName(const std::string& name) { mAudioEncoderName = name; }

private:
    std::string mPath;
    int mPacketCount = 0;
    // Set only when the set-up worked.
    bool mHasAudio = false;
    AVStream* mAudioStream = nullptr;
    FFAacEncoder* mAudio = nullptr;
    FFOutputFile mOutput;
    std::string mAudioEncoderName;
};

} // namespace Core
} // namespace ZKVideoEngine

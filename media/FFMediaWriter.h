#pragma once
// Writes H.264 video and AAC audio into a container chosen by the file's
// suffix (the in-library export writes MP4 through it). Video comes as RGBA
// frames and is converted and encoded here; audio comes as sample frames,
// or as packets encoded elsewhere through the copying audio input.
// Used by one thread at a time.

#include "media/FFAacEncoder.h"
#include "media/FFOutputFile.h"
#include "media/FFRgbaVideoEncoder.h"
#include "media/MediaWriter.h"

#include <cstdint>
#include <string>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
}

namespace ZKVideoEngine {
namespace Core {

class FFMediaWriter : public MediaWriter {
public:
    explicit FFMediaWriter(const std::string& path);
    ~FFMediaWriter() override;

    // Bit rate = width × height × fps × factor (0.25 unless set); a factor
    // that is not a positive number is refused with a log line.
    void setBitrateControl(float factor) override;
    bool addVideoInput(int width, int height, float fps, int* error) override;
    // Encodes frames of the given format to AAC; pts in the given time base.
    bool addAudioInput(int64_t bitRate, int sampleRate, int channelCount, AVRational timeBase,
                       AVSampleFormat sampleFormat);
    // A stream that takes packets encoded elsewhere (writeAudioPacket).
    bool addAudioInput(const AVCodecParameters* parameters);
    bool start() override;
    bool close() override;

    int writeVideoFrameData(const uint8_t* rgba, int pts, int unused, int* gotPacket) override;
    int writeVideoFrameData(unsigned texture, int unused1, int unused2) override;
    // A frame of the encoder's own size and pixel format, or null to drain.
    int writeVideoFrame(AVFrame* frame, int* gotPacket);
    // A frame of the audio input's format (its pts carries the timing), or null to drain.
    int writeAudioFrame(AVFrame* frame, int64_t unused, int* gotPacket);
    int writeAudioPacket(AVPacket* packet, AVStream* sourceStream);
    int flushVideoStream();
    int flushAudioStream();
    // True only when both drains failed.
    int flush();

    // Which encoder to ask for in place of the usual ones (an empty name
    // restores them); lets a build without them be tried on any machine.
    void setVideoEncoderName(const std::string& name) { mVideoEncoderName = name; }
    void setAudioEncoderName(const std::string& name) { mAudioEncoderName = name; }

private:
    std::string mPath;
    int mWidth = 0;
    int mHeight = 0;
    // Set only when the set-up worked.
    bool mHasAudio = false;
    AVStream* mVideoStream = nullptr;
    AVStream* mAudioStream = nullptr;
    // Declared before the output: the encoder's stream belongs to it, and
    // the encoder is released first.
    FFOutputFile mOutput;
    FFRgbaVideoEncoder mVideo;
    FFAacEncoder* mAudio = nullptr;
    float mBitrateFactor = 0.25f;
    std::string mVideoEncoderName;
    std::string mAudioEncoderName;
};

} // namespace Core
} // namespace ZKVideoEngine

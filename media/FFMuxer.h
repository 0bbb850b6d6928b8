#pragma once
// Writes the exported MP4 file: H.264 packets encoded by the application's
// encoder go in as they are, raw audio frames are encoded to AAC here.
// Calling order: constructor; addVideoStream (and addAudioStream);
// setVideoExtraData, then writeHeader; any interleaving of writeVideoFrame
// and encodeAudioFrame; encodeAudioFrame(null) until it returns true;
// destructor, which writes the trailer.
//
// Video packets and audio frames may come from two threads (the encoder's
// and the export loop's): every write into the container is made under the
// packet lock, and the header flag is read and written under the header lock.
// Lock order: header lock, then packet lock. Each of the two threads uses its
// own half: video packets from one thread at a time, audio from one at a time.

#include "audio/CriticalSection.h"
#include "media/FFAacEncoder.h"

#include <cstdint>
#include <string>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
}

class FFMuxer {
public:
    explicit FFMuxer(const char* path);
    ~FFMuxer();
    FFMuxer(const FFMuxer&) = delete;
    FFMuxer& operator=(const FFMuxer&) = delete;

    // Every operation but haveHeader and encodeAudioFrame returns false, with
    // a log line, when it could not do its part; the export may ignore that,
    // later calls fail with lines of their own.
    bool addVideoStream(int width, int height);
    // The encoder's codec configuration (SPS and PPS); kept with 64 zero bytes after it.
    bool setVideoExtraData(const uint8_t* data, unsigned length);
    bool writeHeader();
    bool haveHeader() const;
    // The caller's bytes need only live until the call returns. Times in
    // microseconds; dts may be left unknown (AV_NOPTS_VALUE) for streams
    // without B-frames, and is then the pts.
    bool writeVideoFrame(const uint8_t* data, int size, bool key, int64_t ptsUs, int64_t dtsUs = AV_NOPTS_VALUE);
    bool addAudioStream(int64_t bitRate, int sampleRate, int channelCount, AVSampleFormat sampleFormat);
    // A frame whose pts counts samples from 0, or null to drain. True once
    // the encoder is fully drained (also when there is nothing to drain).
    bool encodeAudioFrame(AVFrame* frame);

    // Which AAC encoder to ask for in place of the usual ones (an empty name restores them).
    void setAudioEncoderName(const std::string& name) { mAudioEncoderName = name; }

private:
    bool headerWritten() const;

    AVFormatContext* mFormatContext = nullptr;
    const AVOutputFormat* mOutputFormat = nullptr;
    ZKVideoEngine::Core::FFAacEncoder* mAudioEncoder = nullptr;
    int32_t mVideoStreamIndex = -1;
    int32_t mAudioStreamIndex = -1;
    AVRational mVideoTimeBase{1, 1000000};
    AVPacket* mPacket = nullptr;
    int64_t mLastDecodeUs = AV_NOPTS_VALUE;
    ZKVideoEngine::Audio::CriticalSection mPacketLock;
    ZKVideoEngine::Audio::CriticalSection mHeaderLock;
    bool mHeaderWritten = false;
    bool mOutputOpen = false;
    bool mAudioDrained = false;
    std::string mAudioEncoderName;
};

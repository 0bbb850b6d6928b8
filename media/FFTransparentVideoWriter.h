#pragma once
// Writes video with an alpha channel: ProRes 4444 when the file's suffix is
// "mov" (any case), otherwise VP8 with alpha (libvpx) in the container the
// suffix names, normally webm. Frames come as straight RGBA. No audio.
// Used by one thread at a time.

#include "media/FFOutputFile.h"
#include "media/FFRgbaVideoEncoder.h"
#include "media/MediaWriter.h"

#include <cstdint>
#include <string>

extern "C" {
#include <libavformat/avformat.h>
}

namespace ZKVideoEngine {
namespace Core {

class FFTransparentVideoWriter : public MediaWriter {
public:
    explicit FFTransparentVideoWriter(const std::string& path);
    ~FFTransparentVideoWriter() override;

    // The bit rate is width × height × fps whatever the factor.
    void setBitrateControl(float factor) override {}
    bool addVideoInput(int width, int height, float fps, int* error) override;
    bool addMovVideoInput(int width, int height, float fps, int* error);
    bool addWebmVideoInput(int width, int height, float fps, int* error);
    bool start() override;
    bool close() override;
    int writeVideoFrameData(const uint8_t* rgba, int pts, int unused, int* gotPacket) override;
    int writeVideoFrameData(unsigned texture, int unused1, int unused2) override;
    int writeVideoFrame(AVFrame* frame, int* gotPacket);
    int flushVideoStream();
    int flush();

    // TransparentMov or TransparentWebm, from the suffix.
    MediaWriterType getContainerKind() const { return mKind; }
    int getPacketCount() const { return mPacketCount; }
    // Which encoder to ask for in place of the usual one (an empty name restores it).
    void setVideoEncoderName(const std::string& name) { mVideoEncoderName = name; }

private:
    struct Setup;
    bool addVideo(const Setup& setup, int width, int height, float fps, int* error);

    std::string mPath;
    int mWidth = 0;
    int mHeight = 0;
    int mPacketCount = 0;
    AVStream* mVideoStream = nullptr;
    // The encoder's stream belongs to the output: the encoder goes first.
    FFOutputFile mOutput;
    FFRgbaVideoEncoder mVideo;
    MediaWriterType mKind = MediaWriterType::TransparentWebm;
    std::string mVideoEncoderName;
};

} // namespace Core
} // namespace ZKVideoEngine

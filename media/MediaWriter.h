#pragma once
// The abstract video writer: frames go in as RGBA bytes, a file comes out.
// Calling order: constructor, setBitrateControl, addVideoInput (and the
// writer's own audio inputs), start, frames, close, destructor.

#include <cstdint>

namespace ZKVideoEngine {
namespace Core {

enum class MediaWriterType : int {
    H264Aac = 0,         // FFMediaWriter
    TransparentWebm = 2, // FFTransparentVideoWriter, VP8 with alpha
    TransparentMov = 4,  // FFTransparentVideoWriter, ProRes 4444
};

class MediaWriter {
public:
    // What a failed video set-up writes to the caller's error out-parameter.
    static constexpr int kSetupFailed = 20020;

    explicit MediaWriter(MediaWriterType type) : mType(type) {}
    virtual ~MediaWriter() = default;
    MediaWriter(const MediaWriter&) = delete;
    MediaWriter& operator=(const MediaWriter&) = delete;

    virtual void setBitrateControl(float factor) = 0;
    // Kept for callers of the interface; no writer muxes any other way.
    virtual void setEnableMux(bool enable) {}
    virtual bool addVideoInput(int width, int height, float fps, int* error) = 0;
    virtual bool start() = 0;
    // True when the file could not be finished (the export failed).
    virtual bool close() = 0;
    // width × height RGBA pixels; pts is the frame index. Returns 0 when the
    // encoder produced no packet yet, the muxer's code when it did, a
    // negative code on failure and -1 without a video stream.
    virtual int writeVideoFrameData(const uint8_t* rgba, int pts, int unused, int* gotPacket) = 0;
    // GL textures are not taken: always -1.
    virtual int writeVideoFrameData(unsigned texture, int unused1, int unused2) = 0;

    MediaWriterType getType() const { return mType; }

private:
    MediaWriterType mType;
};

} // namespace Core
} // namespace ZKVideoEngine

#pragma once
// H.264 packets as the application's encoder hands them to the muxer, taken
// from a small clip that the ffmpeg tool makes once per test program.

#include "WriterTestKit.h"

#include <cstdint>
#include <string>
#include <vector>

extern "C" {
#include <libavformat/avformat.h>
}

namespace writertest {

// H.264 packets (64x48, 30 frames at 15 fps, two B-frames between P-frames,
// or none) as the application's encoder hands them over: bytes, key flag,
// times in µs.
struct EncodedClip {
    struct Packet {
        std::vector<uint8_t> bytes;
        bool key;
        int64_t ptsUs, dtsUs;
    };
    std::vector<uint8_t> extraData;
    std::vector<Packet> packets;
    std::string path;
    int width = 0, height = 0;
    bool hasBFrames = false;
};

inline EncodedClip demuxFixture(bool bFrames = true) {
    EncodedClip clip;
    static ScratchFolder folder;
    const std::string path = folder.file(bFrames ? "bframes.mp4" : "no-bframes.mp4");
    if (!exists(path)) {
        run("ffmpeg -v error -nostdin -y -f lavfi -i testsrc=s=64x48:r=15:d=2 -c:v libx264 -preset veryfast "
            "-g 10 " + std::string(bFrames ? "-bf 2 -x264-params b-adapt=0" : "-bf 0") + " -pix_fmt yuv420p " +
            shellQuoted(path));
    }
    AVFormatContext* input = nullptr;
    clip.path = path;
    if (avformat_open_input(&input, path.c_str(), nullptr, nullptr) < 0) return clip;
    avformat_find_stream_info(input, nullptr);
    const int index = av_find_best_stream(input, AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
    const AVStream* stream = input->streams[index];
    clip.extraData.assign(stream->codecpar->extradata, stream->codecpar->extradata + stream->codecpar->extradata_size);
    clip.width = stream->codecpar->width;
    clip.height = stream->codecpar->height;
    AVPacket* packet = av_packet_alloc();
    const AVRational us{1, 1000000};
    int64_t lastPts = AV_NOPTS_VALUE;
    while (av_read_frame(input, packet) >= 0) {
        if (packet->stream_index == index) {
            clip.packets.push_back({std::vector<uint8_t>(packet->data, packet->data + packet->size),
                                    (packet->flags & AV_PKT_FLAG_KEY) != 0,
                                    av_rescale_q(packet->pts, stream->time_base, us),
                                    av_rescale_q(packet->dts, stream->time_base, us)});
            // In decoding order a B-frame shows before the frame decoded ahead of it.
            if (lastPts != AV_NOPTS_VALUE && packet->pts < lastPts) clip.hasBFrames = true;
            lastPts = packet->pts;
        }
        av_packet_unref(packet);
    }
    av_packet_free(&packet);
    avformat_close_input(&input);
    return clip;
}

} // namespace writertest

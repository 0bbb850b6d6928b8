/*
 * Moves finished packets from an encoder into a container and, at the end of a stream, repeats
 * that until the encoder is empty. The two functions meet in gotPacket: a writer built on the
 * first sets it, and the second loops on it.
 */
#include "media/FFEncodedPackets.h"

#include "core/Log.h"

namespace ZKVideoEngine {
namespace Core {

int FFWriteReadyPackets(AVCodecContext* encoder, AVFormatContext* output, AVStream* stream, int* gotPacket,
                        int* packetCount, const char* receiveFailed, const char* writeFailed) {
    if (gotPacket != nullptr) *gotPacket = 0;
    if (encoder == nullptr || output == nullptr || stream == nullptr) return -1;
    AVPacket* packet = av_packet_alloc();
    if (packet == nullptr) return AVERROR(ENOMEM);
    int result = 0;
    while (true) {
        const int received = avcodec_receive_packet(encoder, packet);
        if (received == AVERROR(EAGAIN) || received == AVERROR_EOF) break;
        if (received < 0) {
            androidLogI(receiveFailed, received);
            result = received;
            break;
        }
        packet->stream_index = stream->index;
        // A pts of 44100 in 1/44100 becomes 1000 in a 1/1000 stream.
        av_packet_rescale_ts(packet, encoder->time_base, stream->time_base);
        result = av_interleaved_write_frame(output, packet);
        av_packet_unref(packet);
        if (gotPacket != nullptr) *gotPacket = 1;
        if (result < 0) {
            androidLogI(writeFailed, result);
            break;
        }
        // Reached only after a successful write, so failed packets are not counted.
        if (packetCount != nullptr) ++*packetCount;
    }
    av_packet_free(&packet);
    return result;
}

int FFDrain(const std::function<int(int* gotPacket)>& writeNothing) {
    // Starts at 1 so that the writer is called at least once. The writer must set it to 0 when
    // nothing comes out, or the loop would not end.
    int gotPacket = 1;
    int result = 0;
    while (gotPacket != 0) {
        result = writeNothing(&gotPacket);
        if (result < 0) return result;
    }
    return result;
}

} // namespace Core
} // namespace ZKVideoEngine

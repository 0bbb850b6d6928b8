#pragma once
// Hands what an encoder has ready to the output container: every packet is
// moved from the encoder's time base to the stream's and interleaved.

#include <functional>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
}

namespace ZKVideoEngine {
namespace Core {

// Receives and writes every packet the encoder has ready. Returns 0 when it
// had none, the last av_interleaved_write_frame code when it had some, or the
// failing code (receiving logs receiveFailed, writing writeFailed; both take
// the code as their one %d). gotPacket (optional) becomes 1 when a packet
// was written; packetCount (optional) counts them.
int FFWriteReadyPackets(AVCodecContext* encoder, AVFormatContext* output, AVStream* stream, int* gotPacket,
                        int* packetCount, const char* receiveFailed, const char* writeFailed);

// Calls a frame writer with no frame until it gives no packet or fails; its last code.
int FFDrain(const std::function<int(int* gotPacket)>& writeNothing);

} // namespace Core
} // namespace ZKVideoEngine

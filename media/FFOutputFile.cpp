/*
 * Owns one output container from its creation to its trailer and keeps its calls in order. Streams
 * are added while neither mHeaderWritten nor mFinished is set, start() opens the file and sets the
 * first, packets go in, and finish() sets the second for good. Failures are logged and returned,
 * and a context that could not be made stays null, which the methods test for or rule out through
 * the flags. Streams handed out belong to the context and die with this object.
 */
#include "media/FFOutputFile.h"

#include "core/Log.h"
#include "media/FFLocalOutput.h"

namespace ZKVideoEngine {
namespace Core {

FFOutputFile::FFOutputFile(const std::string& path, const char* owner) : mPath(path), mOwner(owner) {
    // A null format name lets the path's suffix choose the container. The file itself is not
    // opened until start().
    const int result = FFAllocLocalOutput(&mContext, nullptr, mPath.c_str());
    if (result < 0 || mContext == nullptr) {
        androidLogE("Could not create output context:%d", result);
        mContext = nullptr;
    }
}

FFOutputFile::~FFOutputFile() {
    if (mContext == nullptr) return;
    // Does nothing after finish(), which has closed the file already. Without finish() no trailer
    // is written here.
    FFCloseLocalOutput(mContext);
    avformat_free_context(mContext);
}

bool FFOutputFile::wantsGlobalHeader() const {
    return mContext != nullptr && (mContext->oformat->flags & AVFMT_GLOBALHEADER) != 0;
}

bool FFOutputFile::isMovFamily() const { return FFIsMovFamily(mContext); }

bool FFOutputFile::acceptsStreams(const char* what) const {
    if (mContext != nullptr && !mHeaderWritten && !mFinished) return true;
    androidLogI("%s: no %s input can be added now", mOwner, what);
    return false;
}

AVStream* FFOutputFile::addEncodedStream(const AVCodecContext* encoder, const char* failMessage) {
    AVStream* stream = mContext != nullptr ? avformat_new_stream(mContext, nullptr) : nullptr;
    // The encoder must be open by now, since its configuration bytes exist only then and are
    // copied here.
    if (stream == nullptr || avcodec_parameters_from_context(stream->codecpar, encoder) < 0) {
        androidLogI("%s", failMessage);
        return nullptr;
    }
    // A wish, not a promise: the muxer may choose another time base when the header is written, so
    // packets are rescaled to the stream's value at writing time.
    stream->time_base = encoder->time_base;
    if (encoder->codec_type == AVMEDIA_TYPE_VIDEO) stream->avg_frame_rate = encoder->framerate;
    return stream;
}

AVStream* FFOutputFile::addCopiedStream(const AVCodecParameters* parameters) {
    AVStream* stream = mContext != nullptr ? avformat_new_stream(mContext, nullptr) : nullptr;
    if (stream == nullptr) {
        androidLogI("Failed allocating output stream\n");
        return nullptr;
    }
    if (avcodec_parameters_copy(stream->codecpar, parameters) < 0) {
        androidLogI("Failed to copy codec parameters\n");
        return nullptr;
    }
    // The tag comes from the source's container and may be unknown in this one; 0 lets the muxer
    // pick its own.
    stream->codecpar->codec_tag = 0;
    return stream;
}

bool FFOutputFile::start(bool fastStart) {
    if (mContext == nullptr || mHeaderWritten || mFinished) {
        androidLogI("%s: cannot start", mOwner);
        return false;
    }
    if (FFOpenLocalOutput(mContext) < 0) {
        androidLogI("Could not open output file");
        return false;
    }
    AVDictionary* options = nullptr;
    // "movflags" is an option of the mov family's muxers, so it is left out for other containers.
    if (fastStart && isMovFamily()) av_dict_set(&options, "movflags", "faststart", 0);
    const int result = avformat_write_header(mContext, &options);
    av_dict_free(&options);
    if (result < 0) {
        androidLogI("Error occurred when write media header to output file");
        // The flag stays false, so writable() refuses packets and finish() skips the trailer.
        FFCloseLocalOutput(mContext);
        return false;
    }
    mHeaderWritten = true;
    return true;
}

bool FFOutputFile::writable(const char* what) const {
    if (mHeaderWritten && !mFinished) return true;
    androidLogI("%s: %s %s", mOwner, what, mFinished ? "after close" : "before start");
    return false;
}

int FFOutputFile::writeCopiedPacket(AVPacket* packet, const AVStream* source, AVStream* target,
                                    const char* failMessage) {
    if (!writable("audio packet") || packet == nullptr || source == nullptr || target == nullptr) {
        return AVERROR(EINVAL);
    }
    // Changes the caller's packet in place. A pts of 500 in 1/1000 becomes 22050 in 1/44100.
    av_packet_rescale_ts(packet, source->time_base, target->time_base);
    packet->stream_index = target->index;
    // The byte position refers to the source file and means nothing in this one, so it is set to
    // unknown.
    packet->pos = -1;
    const int result = av_interleaved_write_frame(mContext, packet);
    if (result < 0) androidLogI(failMessage, result);
    return result;
}

int FFOutputFile::finish(const char* failMessage) {
    if (mFinished || !mHeaderWritten) {
        // Without a header a trailer would only leave a broken file behind.
        androidLogI("%s Error occurred: %s", mOwner, mFinished ? "already closed" : "close without a header");
        mFinished = true;
        // Positive, unlike FFmpeg's negative codes, yet still not 0, so a caller testing for 0
        // sees a failure.
        return 1;
    }
    // Set before the trailer, so a failed one is not tried again: av_write_trailer may run only
    // once per context.
    mFinished = true;
    const int result = av_write_trailer(mContext);
    if (result != 0) androidLogI("%s", failMessage);
    // Closed only now, because the trailer still writes to the file.
    FFCloseLocalOutput(mContext);
    return result;
}

} // namespace Core
} // namespace ZKVideoEngine

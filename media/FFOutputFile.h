#pragma once
// The output side that the three writers share: the container chosen by the
// file's suffix (opened as a local file only), its streams, the header and
// the trailer, and the order of calls between them. A write before start or
// after finish is refused with a log line under the writer's name.

#include <string>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
}

namespace ZKVideoEngine {
namespace Core {

class FFOutputFile {
public:
    // owner: the writer's name for log lines.
    FFOutputFile(const std::string& path, const char* owner);
    ~FFOutputFile();
    FFOutputFile(const FFOutputFile&) = delete;
    FFOutputFile& operator=(const FFOutputFile&) = delete;

    AVFormatContext* context() const { return mContext; }
    bool wantsGlobalHeader() const;
    bool isMovFamily() const;

    // Streams may still be added (a container and no header yet); logs when not.
    bool acceptsStreams(const char* what) const;
    // A stream with an opened encoder's parameters and time base; null, with
    // failMessage logged, when it cannot be made.
    AVStream* addEncodedStream(const AVCodecContext* encoder, const char* failMessage);
    // A stream for packets encoded elsewhere.
    AVStream* addCopiedStream(const AVCodecParameters* parameters);

    // Opens the file and writes the header, asking the mp4 family for fast start when told.
    bool start(bool fastStart);
    bool headerWritten() const { return mHeaderWritten; }
    // Started and not finished yet.
    bool open() const { return mHeaderWritten && !mFinished; }
    // Packets may be written (started and not finished); logs "<owner>: <what> before start / after close".
    bool writable(const char* what) const;
    // A packet encoded elsewhere, moved from its source stream's time base to the target's.
    int writeCopiedPacket(AVPacket* packet, const AVStream* source, AVStream* target, const char* failMessage);
    // Writes the trailer and closes the file: the trailer's code, or 1 (logged)
    // when there was no header or it was finished already.
    int finish(const char* failMessage);

private:
    std::string mPath;
    const char* mOwner;
    AVFormatContext* mContext = nullptr;
    bool mHeaderWritten = false;
    bool mFinished = false;
};

} // namespace Core
} // namespace ZKVideoEngine

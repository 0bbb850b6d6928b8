/*
 * Turns RGBA pictures or ready encoder frames into an alpha video file, with mKind, taken from the
 * path's suffix, choosing between two Setup tables. Both addVideoInput variants end in addVideo,
 * which finds the encoder and has mVideo open it and add its stream to mOutput. An input must be
 * added before start writes the header, and frames are accepted only after it. close drains the
 * encoder before the trailer is written, since late packets could not follow it.
 */
#include "media/FFTransparentVideoWriter.h"

#include "core/Log.h"
#include "media/FFEncodedPackets.h"

#include <algorithm>
#include <cctype>

namespace ZKVideoEngine {
namespace Core {

// One column of the writer's settings: what differs between its two kinds.
struct FFTransparentVideoWriter::Setup {
    const char* encoder;
    const char* missingMessage;
    AVPixelFormat pixelFormat;
    int scalerFlags;
    // Points at rows of name and value; the pointer loses the array's length, so optionCount must
    // match the table.
    const char* const (*options)[2];
    int optionCount;
};

namespace {

const char* const kMovOptions[][2] = {{"profile", "4444"}, {"bits_per_mb", "8000"}, {"vendor", "apl0"}};
// FFmpeg's libvpx wrapper does not encode alpha with alternate reference frames on, hence the last
// entry.
const char* const kWebmOptions[][2] = {
    {"speed", "4"}, {"quality", "realtime"}, {"cpu-used", "4"}, {"auto-alt-ref", "0"}};

// A dot counts only in the last path component: "a/b.MOV" gives mov, while "a.mov/b" and a name
// without a suffix give webm.
MediaWriterType kindFromPath(const std::string& path) {
    const size_t dot = path.find_last_of('.');
    const size_t slash = path.find_last_of('/');
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return MediaWriterType::TransparentWebm;
    std::string suffix = path.substr(dot + 1);
    std::transform(suffix.begin(), suffix.end(), suffix.begin(), [](unsigned char c) { return std::tolower(c); });
    return suffix == "mov" ? MediaWriterType::TransparentMov : MediaWriterType::TransparentWebm;
}

} // namespace

FFTransparentVideoWriter::FFTransparentVideoWriter(const std::string& path)
    : MediaWriter(MediaWriterType::TransparentWebm), mPath(path), mOutput(path, "FFTransparentVideoWriter"),
      mVideo("FFTransparentVideoWriter"), mKind(kindFromPath(path)) {
    androidLogE("FFTransparentVideoWriter(): %s", mPath.c_str());
}

FFTransparentVideoWriter::~FFTransparentVideoWriter() {
    androidLogI("FFTransparentVideoWriter release finish");
}

bool FFTransparentVideoWriter::addVideoInput(int width, int height, float fps, int* error) {
    if (mKind == MediaWriterType::TransparentMov) return addMovVideoInput(width, height, fps, error);
    return addWebmVideoInput(width, height, fps, error);
}

bool FFTransparentVideoWriter::addMovVideoInput(int width, int height, float fps, int* error) {
    static const Setup kMov = {"prores_ks", "Could not find encoder: Apple ProRes 444", AV_PIX_FMT_YUVA444P10LE,
                               SWS_BICUBIC, kMovOptions, 3};
    return addVideo(kMov, width, height, fps, error);
}

bool FFTransparentVideoWriter::addWebmVideoInput(int width, int height, float fps, int* error) {
    static const Setup kWebm = {"libvpx", "Could not find encoder:  libvpx", AV_PIX_FMT_YUVA420P,
                                SWS_FAST_BILINEAR, kWebmOptions, 4};
    return addVideo(kWebm, width, height, fps, error);
}

// Every refusal goes through refuse, so error, when given, holds kSetupFailed or, on success, 0.
bool FFTransparentVideoWriter::addVideo(const Setup& setup, int width, int height, float fps, int* error) {
    auto refuse = [&]() {
        if (error != nullptr) *error = kSetupFailed;
        return false;
    };
    // A second input is refused before it touches what the first one set up.
    if (mVideo.isSetUp()) {
        androidLogI("FFTransparentVideoWriter: the video input is set up already");
        return refuse();
    }
    if (!mOutput.acceptsStreams("video")) return refuse();
    const char* name = mVideoEncoderName.empty() ? setup.encoder : mVideoEncoderName.c_str();
    const AVCodec* codec = avcodec_find_encoder_by_name(name);
    if (codec == nullptr) {
        androidLogI("%s", setup.missingMessage);
        return refuse();
    }
    FFRgbaVideoEncoder::Settings settings;
    settings.width = width;
    settings.height = height;
    settings.fps = fps;
    settings.bitRateFactor = 1.0;
    settings.pixelFormat = setup.pixelFormat;
    settings.globalHeader = mOutput.wantsGlobalHeader() || mOutput.isMovFamily();
    settings.scalerFlags = setup.scalerFlags;
    AVDictionary* options = nullptr;
    for (int i = 0; i < setup.optionCount; ++i) av_dict_set(&options, setup.options[i][0], setup.options[i][1], 0);
    const bool set = mVideo.setUp(mOutput, codec, settings, &options);
    // avcodec_open2 takes out the entries it recognises and leaves the others, so the dictionary
    // is freed whether or not the set-up worked.
    av_dict_free(&options);
    if (!set) return refuse();
    mWidth = width;
    mHeight = height;
    mVideoStream = mVideo.stream();
    if (error != nullptr) *error = 0;
    return true;
}

bool FFTransparentVideoWriter::start() {
    if (!mOutput.start(true)) return false;
    // A failed scaler does not fail start: the file stays open, and later frame writes return -1
    // because mVideo is not ready.
    if (mVideo.isSetUp()) mVideo.start();
    return true;
}

int FFTransparentVideoWriter::writeVideoFrameData(const uint8_t* rgba, int pts, int unused, int* gotPacket) {
    // pts counts in the encoder's time base of 1 / frame rate: at 30 fps, 45 means 1.5 s.
    return mVideo.writeRgba(rgba, pts, gotPacket, &mPacketCount);
}

int FFTransparentVideoWriter::writeVideoFrameData(unsigned texture, int unused1, int unused2) { return -1; }

int FFTransparentVideoWriter::writeVideoFrame(AVFrame* frame, int* gotPacket) {
    return mVideo.write(frame, gotPacket, &mPacketCount);
}

int FFTransparentVideoWriter::flushVideoStream() {
    // Repeated null writes are harmless: the encoder gets the end mark once, and later calls just
    // collect its packets. Real frames are refused from then on.
    return FFDrain([this](int* got) { return writeVideoFrame(nullptr, got); });
}

int FFTransparentVideoWriter::flush() { return mVideo.ready() ? flushVideoStream() : 0; }

bool FFTransparentVideoWriter::close() {
    androidLogI("FFTransparentVideoWriter close()");
    // A second close finds the output finished, skips the drain and gets 1 from finish.
    const int drained = mOutput.open() && mVideo.ready() ? flushVideoStream() : 0;
    if (drained < 0) androidLogI("FFTransparentVideoWriter Flushing encoder failed");
    const int trailer = mOutput.finish("FFTransparentVideoWriter Error occurred");
    if (trailer <= 0) androidLogI("FFTransparentVideoWriter finish to close and video mNumPacket: %d", mPacketCount);
    // True reports failure: a bad trailer, nothing to finish, or a failed drain.
    return trailer != 0 || drained < 0;
}

} // namespace Core
} // namespace ZKVideoEngine

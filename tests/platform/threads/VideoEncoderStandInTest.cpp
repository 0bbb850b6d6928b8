// The encoder stand-in takes the frames swapped onto its window on the
// swapping thread and hands configuration and packets out on its own.

#include "platform/NativeWindowStandIn.h"
#include "platform/VideoEncoderStandIn.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <mutex>
#include <thread>
#include <vector>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libswscale/swscale.h>
}

namespace {

using zkplatform::EncodedVideo;
using zkplatform::NativeWindowFrame;
using zkplatform::VideoEncoderStandIn;

constexpr int kW = 64;
constexpr int kH = 48;
constexpr int kTolerance = 12; // 4:2:0 and the encoder's loss on flat colour

// An owned copy of one callback's data, since decoding happens long after that callback has
// returned.
struct Output {
    bool config = false;
    std::vector<uint8_t> bytes;
    bool key = false;
    int64_t ptsUs = 0;
};

// A flat colour survives chroma subsampling and lossy coding nearly unchanged, so one sampled
// pixel can identify the frame after decoding.
NativeWindowFrame solid(uint8_t r, uint8_t g, uint8_t b, int64_t ptsNs) {
    NativeWindowFrame frame;
    frame.width = kW;
    frame.height = kH;
    frame.presentationTimeNs = ptsNs;
    frame.rgba.resize(size_t(kW) * kH * 4);
    for (size_t i = 0; i < frame.rgba.size(); i += 4) {
        frame.rgba[i] = r;
        frame.rgba[i + 1] = g;
        frame.rgba[i + 2] = b;
        frame.rgba[i + 3] = 255;
    }
    return frame;
}

// The centre pixel of every picture the packets decode to, as RGBA.
std::vector<std::vector<uint8_t>> decodeCentres(const std::vector<Output>& out) {
    std::vector<std::vector<uint8_t>> centres;
    const AVCodec* codec = avcodec_find_decoder(AV_CODEC_ID_H264);
    AVCodecContext* context = avcodec_alloc_context3(codec);
    // The decoder gets the SPS and PPS before it opens, so out[0] must exist and hold the
    // configuration. FFmpeg requires zeroed padding past the data, and av_mallocz is used because
    // avcodec_free_context releases extradata with FFmpeg's own allocator.
    context->extradata = static_cast<uint8_t*>(av_mallocz(out[0].bytes.size() + AV_INPUT_BUFFER_PADDING_SIZE));
    std::copy(out[0].bytes.begin(), out[0].bytes.end(), context->extradata);
    context->extradata_size = int(out[0].bytes.size());
    EXPECT_GE(avcodec_open2(context, codec, nullptr), 0);
    AVPacket* packet = av_packet_alloc();
    AVFrame* frame = av_frame_alloc();
    std::vector<uint8_t> rgba(size_t(kW) * kH * 4);
    auto drain = [&] {
        while (avcodec_receive_frame(context, frame) >= 0) {
            SwsContext* sws = sws_getContext(frame->width, frame->height, AVPixelFormat(frame->format), kW, kH,
                                             AV_PIX_FMT_RGBA, SWS_POINT, nullptr, nullptr, nullptr);
            uint8_t* planes[1] = {rgba.data()};
            const int strides[1] = {kW * 4};
            sws_scale(sws, frame->data, frame->linesize, 0, frame->height, planes, strides);
            sws_freeContext(sws);
            // Byte offset of the centre pixel: row 24, column 32 gives (24 * 64 + 32) * 4 = 6272.
            const size_t at = (size_t(kH / 2) * kW + kW / 2) * 4;
            centres.emplace_back(rgba.begin() + at, rgba.begin() + at + 4);
        }
    };
    for (size_t i = 1; i < out.size(); ++i) {
        std::vector<uint8_t> padded(out[i].bytes);
        // The decoder's bit reader may run past the end of the data, so the buffer grows by the
        // padding while packet->size keeps the true length.
        padded.resize(padded.size() + AV_INPUT_BUFFER_PADDING_SIZE, 0);
        packet->data = padded.data();
        packet->size = int(out[i].bytes.size());
        avcodec_send_packet(context, packet);
        drain();
    }
    // A null packet switches the decoder to draining, which releases pictures it still holds back.
    avcodec_send_packet(context, nullptr);
    drain();
    av_frame_free(&frame);
    av_packet_free(&packet);
    avcodec_free_context(&context);
    return centres;
}

TEST(VideoEncoderStandIn, EncodesTheSwappedFramesAndHandsThemOutOnItsOwnThread) {
    ANativeWindow* window = zkplatform::createNativeWindow(kW, kH);
    VideoEncoderStandIn* encoder = VideoEncoderStandIn::create({kW, kH, 30, 1000000});
    ASSERT_NE(encoder, nullptr);
    std::mutex mutex;
    std::vector<Output> out;
    std::thread::id outputThread;
    std::thread::id startedOn;
    std::thread::id endingOn;
    ASSERT_TRUE(encoder->start(
        window,
        [&](const EncodedVideo& v) {
            std::lock_guard<std::mutex> lock(mutex);
            outputThread = std::this_thread::get_id();
            out.push_back({v.codecConfig, std::vector<uint8_t>(v.data, v.data + v.size), v.keyFrame,
                           v.presentationTimeUs});
        },
        [&] { startedOn = std::this_thread::get_id(); }, [&] { endingOn = std::this_thread::get_id(); }));
    // One reference is the test's own from creation, the other came with start().
    EXPECT_EQ(zkplatform::nativeWindowRefCount(window), 2);
    EXPECT_FALSE(encoder->start(window, {}, {}, {})) << "started twice";
    // Red then blue, 30 fps; a repeated time stamp is dropped.
    for (int k = 0; k < 10; ++k) {
        const int64_t ns = k * 1000000000LL / 30;
        zkplatform::presentNativeWindowFrame(window, k < 5 ? solid(230, 20, 20, ns) : solid(20, 20, 230, ns));
        // Green carries the stamp frame 4 just used, so it must vanish; encoded, it would make a
        // twelfth output.
        if (k == 4) zkplatform::presentNativeWindowFrame(window, solid(20, 230, 20, ns));
    }
    encoder->signalEndOfInputStream();
    // Presented after the end was signalled, so it must not reach the output even though its time
    // stamp is new.
    zkplatform::presentNativeWindowFrame(window, solid(20, 230, 20, 2000000000LL));
    encoder->awaitEnd();

    std::lock_guard<std::mutex> lock(mutex);
    ASSERT_EQ(out.size(), 11u);
    // The configuration first: SPS and PPS with start codes.
    EXPECT_TRUE(out[0].config);
    ASSERT_GE(out[0].bytes.size(), 5u);
    // Byte 4 follows a four-byte start code; its low five bits are the NAL unit type, and 7 is an
    // SPS, so 0x67 & 0x1F passes.
    EXPECT_EQ(out[0].bytes[4] & 0x1F, 7);
    EXPECT_TRUE(out[1].key);
    for (int k = 0; k < 10; ++k) {
        EXPECT_FALSE(out[size_t(k) + 1].config);
        // Nanoseconds in, microseconds out, both truncated: frame 1 is 33333333 ns and must come
        // back as 33333.
        EXPECT_EQ(out[size_t(k) + 1].ptsUs, k * 1000000000LL / 30 / 1000) << k;
    }
    EXPECT_NE(outputThread, std::this_thread::get_id());
    EXPECT_EQ(startedOn, outputThread);
    EXPECT_EQ(endingOn, outputThread);
    EXPECT_EQ(encoder->framesEncoded(), 10);

    const std::vector<std::vector<uint8_t>> centres = decodeCentres(out);
    ASSERT_EQ(centres.size(), 10u);
    for (int k = 0; k < 10; ++k) {
        const int r = k < 5 ? 230 : 20;
        const int b = k < 5 ? 20 : 230;
        EXPECT_NEAR(centres[size_t(k)][0], r, kTolerance) << k;
        EXPECT_NEAR(centres[size_t(k)][1], 20, kTolerance) << k;
        EXPECT_NEAR(centres[size_t(k)][2], b, kTolerance) << k;
    }
    delete encoder;
    EXPECT_EQ(zkplatform::nativeWindowRefCount(window), 1);
    // A frame after the encoder is gone reaches nothing.
    zkplatform::presentNativeWindowFrame(window, solid(1, 2, 3, 3000000000LL));
    ANativeWindow_release(window);
}

TEST(VideoEncoderStandIn, RefusesSizesAndRatesAnEncoderCannotTake) {
    // Each row spoils one field of a workable 64 x 48 at 30 fps: a zero side, an odd side that
    // 4:2:0 chroma cannot halve, or a zero in one of the last two fields.
    const VideoEncoderStandIn::Settings refused[] = {
        {0, 48, 30, 1000000}, {64, 0, 30, 1000000}, {63, 48, 30, 1000000},
        {64, 47, 30, 1000000}, {64, 48, 0, 1000000}, {64, 48, 30, 0},
    };
    for (const auto& s : refused) {
        SCOPED_TRACE(std::to_string(s.width) + "x" + std::to_string(s.height) + "@" + std::to_string(s.fps));
        EXPECT_EQ(VideoEncoderStandIn::create(s), nullptr);
    }
    // Never started: ending and waiting return at once.
    VideoEncoderStandIn* idle = VideoEncoderStandIn::create({32, 32, 30, 500000});
    ASSERT_NE(idle, nullptr);
    idle->signalEndOfInputStream();
    idle->awaitEnd();
    EXPECT_FALSE(idle->start(nullptr, {}, {}, {}));
    delete idle;
}

} // namespace

// The muxer fed as an export feeds it: video packets on the encoder's
// thread, audio frames on the export loop's, both at once.

#include "media/FFMuxer.h"

#include "../writers/EncodedClip.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

using namespace writertest;

namespace {

TEST(FFMuxerThreads, VideoAndAudioFromTwoThreads) {
    const EncodedClip clip = demuxFixture();
    ASSERT_EQ(clip.packets.size(), 30u);
    ScratchFolder folder;
    const std::string path = folder.file("two-threads.mp4");
    std::atomic<int> refused{0};
    {
        FFMuxer muxer(path.c_str());
        ASSERT_TRUE(muxer.addVideoStream(clip.width, clip.height));
        ASSERT_TRUE(muxer.addAudioStream(128000, 44100, 2, AV_SAMPLE_FMT_S16));
        ASSERT_TRUE(muxer.setVideoExtraData(clip.extraData.data(), static_cast<unsigned>(clip.extraData.size())));
        // The codec configuration, and with it the header, arrives on the encoder's thread.
        std::thread video([&] {
            if (!muxer.writeHeader()) ++refused;
            for (const EncodedClip::Packet& p : clip.packets) {
                if (!muxer.writeVideoFrame(p.bytes.data(), static_cast<int>(p.bytes.size()), p.key, p.ptsUs, p.dtsUs)) {
                    ++refused;
                }
            }
        });
        std::thread audio([&] {
            while (!muxer.haveHeader()) std::this_thread::yield();
            for (int64_t s = 0; s < 2 * 44100; s += 1024) {
                AVFrame* block = s16StereoBlock(s);
                muxer.encodeAudioFrame(block);
                av_frame_free(&block);
            }
            int calls = 0;
            while (!muxer.encodeAudioFrame(nullptr) && ++calls < 100) {
            }
        });
        video.join();
        audio.join();
    }
    EXPECT_EQ(refused.load(), 0);
    const std::vector<ProbedStream> streams = probeStreams(path);
    ASSERT_EQ(streams.size(), 2u);
    for (const ProbedStream& s : streams) EXPECT_NEAR(number(s, "duration"), 2.0, 1.0 / 15) << text(s, "codec_type");
}

} // namespace

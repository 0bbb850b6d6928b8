/*
 * Drives FFAudioWriter through whole files and has ffprobe check the result from outside. Sound
 * goes in as raw frames that the writer encodes or as finished packets that it copies, and the
 * input added before start decides which of the two write calls applies. The order is add an
 * input, start, write, close; the last test breaks it and looks for error results and log lines.
 * Here close gives false when it succeeds and true when it fails.
 */
#include "media/FFAudioWriter.h"

#include "WriterTestKit.h"
#include "media/MediaFixtures.h"
#include "support/LogRecorder.h"

#include <gtest/gtest.h>

using ZKVideoEngine::Core::FFAudioWriter;
using namespace writertest;

namespace {

TEST(FFAudioWriter, WritesAacOfTheRightLength) {
    struct Case {
        const char* name;
        AVSampleFormat format;
    };
    // Interleaved 16-bit goes through the conversion; planar float is the encoder's own.
    const Case kCases[] = {{"tone.m4a", AV_SAMPLE_FMT_S16}, {"tone.aac", AV_SAMPLE_FMT_FLTP}};
    ScratchFolder folder;
    const int kBlocks = 87; // 2.02 s
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        const std::string path = folder.file(c.name);
        {
            FFAudioWriter writer(path);
            ASSERT_TRUE(writer.addAudioInput(96000, 44100, 2, AVRational{1, 44100}, c.format));
            ASSERT_TRUE(writer.start());
            for (int b = 0; b < kBlocks; ++b) {
                AVFrame* block = s16StereoBlock(b * 1024);
                // Splits the interleaved block into one plane per channel: in[2 * i] goes to the
                // first, in[2 * i + 1] to the second, and dividing by 32768 maps 16384 to 0.5. The
                // interleaved frame is then freed and block points to the planar one, so the
                // single free after the write serves both formats.
                if (c.format == AV_SAMPLE_FMT_FLTP) {
                    AVFrame* planar = av_frame_alloc();
                    planar->format = AV_SAMPLE_FMT_FLTP;
                    planar->nb_samples = 1024;
                    planar->sample_rate = 44100;
                    av_channel_layout_default(&planar->ch_layout, 2);
                    // The buffer is sized from the format, sample count and channel layout, so
                    // these have to be set first.
                    av_frame_get_buffer(planar, 0);
                    const auto* in = reinterpret_cast<const int16_t*>(block->data[0]);
                    for (int i = 0; i < 1024; ++i) {
                        reinterpret_cast<float*>(planar->data[0])[i] = in[2 * i] / 32768.f;
                        reinterpret_cast<float*>(planar->data[1])[i] = in[2 * i + 1] / 32768.f;
                    }
                    // A new frame carries no timestamp, so it is taken over by hand.
                    planar->pts = block->pts;
                    av_frame_free(&block);
                    block = planar;
                }
                int got = 0;
                ASSERT_GE(writer.writeAudioFrame(block, 0, &got), 0);
                av_frame_free(&block);
            }
            EXPECT_FALSE(writer.close());
            // An AAC packet holds 1024 samples, so 87 blocks give at least 87 packets; flushing
            // the encoder at close may add more, hence no exact count.
            EXPECT_GE(writer.getPacketCount(), kBlocks);
        }
        const std::vector<ProbedStream> streams = probeStreams(path);
        ASSERT_EQ(streams.size(), 1u);
        EXPECT_EQ(text(streams[0], "codec_name"), "aac");
        EXPECT_EQ(number(streams[0], "sample_rate"), 44100);
        // Samples decoded back, encoder delay taken off by the container or not.
        const std::string samples = run("ffprobe -v error -select_streams a:0 -show_entries frame=nb_samples "
                                        "-of csv=p=0 " + shellQuoted(path) + " | awk '{s += $1} END {print s}'");
        const double decoded = std::atof(samples.c_str());
        // 87 blocks are 89088 samples. The accepted range runs from 88064, one block short, to
        // 91136, two blocks over, which leaves room for encoder delay and padding.
        EXPECT_GE(decoded, kBlocks * 1024.0 - 1024);
        EXPECT_LE(decoded, kBlocks * 1024.0 + 2048);
    }
}

TEST(FFAudioWriter, CopiesPacketsEncodedElsewhere) {
    AVFormatContext* input = nullptr;
    ASSERT_GE(avformat_open_input(&input, mediatest::fixture("tone.m4a").c_str(), nullptr, nullptr), 0);
    ASSERT_GE(avformat_find_stream_info(input, nullptr), 0);
    // Belongs to input, which therefore stays open until the writer is done.
    const AVStream* source = input->streams[0];
    ScratchFolder folder;
    const std::string path = folder.file("copy.m4a");
    int packets = 0;
    {
        FFAudioWriter writer(path);
        ASSERT_TRUE(writer.addAudioInput(source->codecpar));
        ASSERT_TRUE(writer.start());
        int got = 0;
        // Frames are for an encoding input only.
        EXPECT_EQ(writer.writeAudioFrame(nullptr, 0, &got), -1);
        AVPacket* packet = av_packet_alloc();
        while (av_read_frame(input, packet) >= 0) {
            // Packet times count in the time base of the stream they were read from, so that
            // stream goes along.
            EXPECT_GE(writer.writeAudioPacket(packet, input->streams[packet->stream_index]), 0);
            ++packets;
            av_packet_unref(packet);
        }
        av_packet_free(&packet);
        EXPECT_FALSE(writer.close());
        // Copying has no encoder to flush, so the count must match exactly.
        EXPECT_EQ(writer.getPacketCount(), packets);
    }
    avformat_close_input(&input);
    const std::vector<ProbedStream> streams = probeStreams(path);
    ASSERT_EQ(streams.size(), 1u);
    EXPECT_EQ(text(streams[0], "codec_name"), "aac");
    EXPECT_NEAR(number(streams[0], "duration"), 2.0, 1024 / 44100.0);
}

TEST(FFAudioWriter, FailuresReportAndLog) {
    ScratchFolder folder;
    {
        zktest::LogRecorder log;
        FFAudioWriter writer(folder.file("x.m4a"));
        writer.setAudioEncoderName("no-such-encoder");
        EXPECT_FALSE(writer.addAudioInput(96000, 44100, 2, AVRational{1, 44100}, AV_SAMPLE_FMT_S16));
        EXPECT_TRUE(log.contains("Could not find encoder: no-such-encoder "));
        int got = 0;
        // The failed set-up leaves no input to write to, so this call must come back with -1.
        EXPECT_EQ(writer.writeAudioFrame(nullptr, 0, &got), -1);
    }
    {
        zktest::LogRecorder log;
        const std::string path = folder.file("wrong.m4a");
        FFAudioWriter writer(path);
        ASSERT_TRUE(writer.addAudioInput(96000, 44100, 2, AVRational{1, 44100}, AV_SAMPLE_FMT_S16));
        ASSERT_TRUE(writer.start());
        // Mono into a stereo encoder: refused, not read past the end of its one channel.
        AVFrame* mono = av_frame_alloc();
        mono->format = AV_SAMPLE_FMT_S16;
        mono->nb_samples = 1024;
        mono->sample_rate = 44100;
        av_channel_layout_default(&mono->ch_layout, 1);
        av_frame_get_buffer(mono, 0);
        int got = 0;
        EXPECT_LT(writer.writeAudioFrame(mono, 0, &got), 0);
        av_frame_free(&mono);
        EXPECT_TRUE(log.contains("does not fit the encoder"));
        // The refused frame does no lasting harm: the first close still succeeds, and only the
        // second one reports failure.
        EXPECT_FALSE(writer.close());
        EXPECT_TRUE(writer.close());
        AVFrame* block = s16StereoBlock(0);
        EXPECT_LT(writer.writeAudioFrame(block, 0, &got), 0);
        av_frame_free(&block);
        EXPECT_TRUE(log.contains("after close"));
    }
}

} // namespace

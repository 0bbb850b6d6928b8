package com.velmora.zkedit;

import com.velmora.standin.VideoEncoder;
import java.nio.ByteBuffer;
import java.util.ArrayList;
import java.util.List;

/**
 * One export as an application runs it: a muxer, the stand-in encoder whose
 * thread feeds the muxer, nStartRender on this thread, then the encoder's
 * end and the muxer's release. Records the progress reports with their times.
 */
final class ExportRun {
    final List<Float> progress = new ArrayList<>();
    final List<Long> progressNanos = new ArrayList<>();
    final List<Long> packetTimesUs = new ArrayList<>();
    volatile int configCalls;
    volatile String callbackThread;
    // Test hooks: a pause before the first configuration reaches the muxer,
    // and a second configuration sent after the tenth packet.
    long configDelayMs;
    boolean sendConfigTwice;

    void run(ZKEditManager java, long manager, String path, int width, int height, int fps) throws Exception {
        long muxer = Muxer.nInitMuxer(path);
        if (muxer == 0) throw new IllegalStateException("no muxer for " + path);
        VideoEncoder encoder = new VideoEncoder(width, height, fps, 2_000_000);
        final ByteBuffer[] config = new ByteBuffer[1];
        encoder.start(new VideoEncoder.Callback() {
            @Override
            public void onCodecConfig(ByteBuffer data, int size) {
                configCalls++;
                ByteBuffer copy = ByteBuffer.allocateDirect(size);
                copy.put(data.duplicate().limit(size)).flip();
                config[0] = copy;
                if (configDelayMs > 0) {
                    try {
                        Thread.sleep(configDelayMs);
                    } catch (InterruptedException e) {
                        Thread.currentThread().interrupt();
                    }
                }
                Muxer.nSetVideoExtraData(muxer, data, size);
            }

            @Override
            public void onPacket(ByteBuffer data, int size, boolean keyFrame, long presentationTimeUs) {
                callbackThread = Thread.currentThread().getName();
                synchronized (packetTimesUs) {
                    packetTimesUs.add(presentationTimeUs);
                    if (sendConfigTwice && packetTimesUs.size() == 10) {
                        Muxer.nSetVideoExtraData(muxer, config[0], config[0].capacity());
                    }
                }
                Muxer.nWriteVideoFrame(muxer, data, size, keyFrame, presentationTimeUs);
            }
        });
        java.setProgressListener(p -> {
            progress.add(p);
            progressNanos.add(System.nanoTime());
        });
        try {
            java.nStartRender(manager, this, encoder.getInputSurface(), muxer);
            encoder.signalEndOfInputStream();
            encoder.awaitEnd();
        } finally {
            java.setProgressListener(null);
            Muxer.nRelease(muxer);
            encoder.release();
        }
    }

}

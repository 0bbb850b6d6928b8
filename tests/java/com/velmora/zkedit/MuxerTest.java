package com.velmora.zkedit;

import static org.junit.jupiter.api.Assertions.assertEquals;
import static org.junit.jupiter.api.Assertions.assertNotEquals;
import static org.junit.jupiter.api.Assertions.assertTrue;

import java.nio.ByteBuffer;
import java.nio.file.Files;
import java.nio.file.Path;
import org.junit.jupiter.api.BeforeAll;
import org.junit.jupiter.api.Test;
import org.junit.jupiter.api.io.TempDir;

class MuxerTest {
    @TempDir
    Path dir;

    @BeforeAll
    static void load() {
        TestLibrary.load();
    }

    @Test
    void aPathOutsideTheBasicPlaneOpensThatFile() throws Exception {
        assertEquals(0, Muxer.nInitMuxer(null));
        Path file = dir.resolve("export \uD83C\uDFAC caf\u00e9 \u4e2d.mp4");
        long muxer = Muxer.nInitMuxer(file.toString());
        assertNotEquals(0, muxer);
        assertTrue(Files.exists(file), "the file is opened under its own name");
        Muxer.nRelease(muxer);
        Muxer.nRelease(0);
    }

    @Test
    void buffersThatAreNotDirectOrTooShortAreRefused() throws Exception {
        long muxer = Muxer.nInitMuxer(dir.resolve("refused.mp4").toString());
        byte[] bytes = {0, 0, 0, 1, 0x67, 0x42, 0, 0x1e};
        // A heap buffer has no address: it used to reach the muxer as null.
        Muxer.nSetVideoExtraData(muxer, ByteBuffer.wrap(bytes), bytes.length);
        Muxer.nWriteVideoFrame(muxer, ByteBuffer.wrap(bytes), bytes.length, true, 0);
        // A size beyond the buffer would be read past its end.
        ByteBuffer small = ByteBuffer.allocateDirect(4);
        Muxer.nSetVideoExtraData(muxer, small, 4096);
        Muxer.nWriteVideoFrame(muxer, small, 4096, true, 0);
        Muxer.nSetVideoExtraData(muxer, null, 8);
        Muxer.nWriteVideoFrame(muxer, small, -1, false, 0);
        // Without a muxer nothing happens.
        ByteBuffer direct = ByteBuffer.allocateDirect(bytes.length).put(bytes);
        Muxer.nSetVideoExtraData(0, direct, bytes.length);
        Muxer.nWriteVideoFrame(0, direct, bytes.length, true, 0);
        Muxer.nAddVideoTrack();
        Muxer.nRelease(muxer);
    }
}

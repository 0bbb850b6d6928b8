package com.velmora.zkedit;

import java.nio.ByteBuffer;

/**
 * The export's MP4 file. The application makes one for nStartRender of
 * ZKEditManager and, from its encoder's thread, hands it the codec
 * configuration and every H.264 packet its encoder gives; the sound is
 * encoded into it by the export itself. Release it once the export has
 * returned and the encoder has given its last packet: that finishes the file.
 */
public final class Muxer {
    private Muxer() {}

    /** A new muxer writing the file at that path; 0 for a null path. */
    public static native long nInitMuxer(String path);

    public static native void nAddVideoTrack();

    /** The encoder's codec configuration, in a direct buffer; writes the file's header. */
    public static native void nSetVideoExtraData(long muxer, ByteBuffer data, int size);

    /** One encoded picture, in a direct buffer. */
    public static native void nWriteVideoFrame(long muxer, ByteBuffer data, int size, boolean keyFrame,
                                               long presentationTimeUs);

    /** Finishes the file and frees the muxer. */
    public static native void nRelease(long muxer);
}

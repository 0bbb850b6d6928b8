package com.velmora.standin;

/**
 * What the stand-in audio output stream has played: its callback thread
 * asks for sound as a device would, and these figures say what it got.
 */
public final class AudioOutput {
    private AudioOutput() {}

    public static native void resetCapture();

    /** The largest absolute sample played since the last reset. */
    public static native float peak();

    /** Frames played since the last reset that held a sample other than 0. */
    public static native long soundingFrames();

    public static native int openStreams();
}

package com.velmora.standin;

import android.view.Surface;
import java.nio.ByteBuffer;

/**
 * Stands in for the application's hardware H.264 encoder: it encodes the
 * frames swapped onto its input surface with libx264 and, on a thread of
 * its own, hands the codec configuration and then each packet to the
 * callback, in direct buffers that are valid only during the call.
 */
public final class VideoEncoder {
    /** Called on the encoder's output thread. */
    public interface Callback {
        void onCodecConfig(ByteBuffer data, int size);

        void onPacket(ByteBuffer data, int size, boolean keyFrame, long presentationTimeUs);
    }

    private long mNative;
    private final Surface mInput;

    public VideoEncoder(int width, int height, int fps, int bitRate) {
        mNative = nativeCreate(width, height, fps, bitRate);
        if (mNative == 0) {
            throw new IllegalArgumentException("no H.264 encoder for " + width + "x" + height + " at " + fps + " fps");
        }
        mInput = new Surface(width, height);
    }

    /** The surface whose swapped frames are encoded, in their presentation times. */
    public Surface getInputSurface() {
        return mInput;
    }

    public synchronized void start(Callback callback) {
        if (mNative == 0 || !nativeStart(mNative, mInput, callback)) {
            throw new IllegalStateException("the encoder cannot start");
        }
    }

    /** No frame after this; the encoder drains and its thread ends. */
    public synchronized void signalEndOfInputStream() {
        if (mNative != 0) {
            nativeSignalEndOfInputStream(mNative);
        }
    }

    /** Returns once every packet has been handed to the callback. */
    public void awaitEnd() {
        long handle;
        synchronized (this) {
            handle = mNative;
        }
        if (handle != 0) {
            nativeAwaitEnd(handle);
        }
    }

    public synchronized long framesEncoded() {
        return mNative != 0 ? nativeFramesEncoded(mNative) : 0;
    }

    public synchronized void release() {
        if (mNative != 0) {
            nativeRelease(mNative);
            mNative = 0;
        }
        mInput.release();
    }

    private static native long nativeCreate(int width, int height, int fps, int bitRate);

    private static native boolean nativeStart(long encoder, Surface input, Callback callback);

    private static native void nativeSignalEndOfInputStream(long encoder);

    private static native void nativeAwaitEnd(long encoder);

    private static native long nativeFramesEncoded(long encoder);

    private static native void nativeRelease(long encoder);
}

package android.view;

import java.nio.ByteBuffer;

/**
 * Stand-in for the platform's Surface on a host without a display: an
 * off-screen native window of a fixed size. Every frame swapped onto it is
 * handed, with its presentation time, to the surface's consumer: a
 * {@link FrameConsumer} set here, or a native consumer (the stand-in video
 * encoder) that takes the window over.
 */
public class Surface {
    /** Receives each swapped frame on the thread that swapped it. */
    public interface FrameConsumer {
        /**
         * @param rgba width × height × 4 bytes, top row first, valid only
         *     during the call
         */
        void onFrame(int width, int height, long presentationTimeNs, ByteBuffer rgba);
    }

    // The window's address; ANativeWindow_fromSurface reads it.
    private long mNativeObject;
    private final int mWidth;
    private final int mHeight;

    public Surface(int width, int height) {
        mNativeObject = nativeCreate(width, height);
        if (mNativeObject == 0) {
            throw new IllegalArgumentException("no surface of " + width + "x" + height);
        }
        mWidth = width;
        mHeight = height;
    }

    public int getWidth() {
        return mWidth;
    }

    public int getHeight() {
        return mHeight;
    }

    public synchronized boolean isValid() {
        return mNativeObject != 0;
    }

    /** Null stops the delivery. */
    public synchronized void setFrameConsumer(FrameConsumer consumer) {
        if (mNativeObject != 0) {
            nativeSetFrameConsumer(mNativeObject, consumer);
        }
    }

    /**
     * References held on the window: 1 for the surface itself, one more for
     * each GL context or consumer that holds it; 0 once it is gone.
     */
    public synchronized int nativeReferenceCount() {
        return mNativeObject != 0 ? nativeRefCount(mNativeObject) : 0;
    }

    /** Drops the surface's reference; a context still drawing on it keeps the window. */
    public synchronized void release() {
        if (mNativeObject != 0) {
            nativeRelease(mNativeObject);
            mNativeObject = 0;
        }
    }

    private static native long nativeCreate(int width, int height);

    private static native void nativeSetFrameConsumer(long window, FrameConsumer consumer);

    private static native void nativeRelease(long window);

    private static native int nativeRefCount(long window);
}

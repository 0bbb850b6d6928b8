package com.velmora.zkedit;

import java.util.function.Consumer;

/**
 * The root of an edit. Its natives take the manager handle; the receiver is
 * this object, which hears the export progress through progressFromNative.
 */
public class ZKEditManager {
    private volatile Consumer<Float> progressListener;

    public ZKEditManager() {}

    /** Receives the export progress, 0 to 1. */
    public void setProgressListener(Consumer<Float> listener) {
        progressListener = listener;
    }

    /** Called by the export native on the thread that runs it. */
    public void progressFromNative(float progress) {
        Consumer<Float> listener = progressListener;
        if (listener != null) listener.accept(progress);
    }

    // ---- the edit ----
    public native long nCreateEditManager(long options);
    public native void nDestroy(long manager);
    public native long nAudioManager(long manager);
    public native void nSetBackgroundColor(long manager, float r, float g, float b);
    public native double nFps(long manager);
    public native int[] nSize(long manager);
    public native double nDuration(long manager);
    public native void nSetDuration(long manager, double seconds);
    public native double nContentMaxTime(long manager, boolean excludeAudio);
    public native long nDurationInFrame(long manager);
    public native long nFrames(long manager);
    public native void nSetDurationInFrame(long manager, long frames);
    public native void nSetCurrentTime(long manager, double seconds);
    public native boolean nIsComeToEnd(long manager);
    public native boolean nStepForward(long manager);
    public native long nCurrentFrame(long manager);

    // ---- groups ----
    public native long nGroup(long manager, String groupId);
    public native long nAddNewGroup(long manager);
    public native long nAddGroupAt(long manager, int index);
    public native void nMoveGroupTo(long manager, String groupId, int index);
    public native void nDeleteGroup(long manager, String groupId);
    public native long[] nGroups(long manager);

    // ---- tracks ----
    public native long nCreateMediaTrack(long manager, String path);
    public native long nCreateMediaTrackWithResource(long manager, long resource);
    public native long nCreateStickerTrack(long manager, String path, double startTime);
    public native long nCreateTextTrack(long manager, double startTime);
    public native long nCreateAudioTrack(long manager, String path, double startTime);
    public native void nDeleteTrack(long manager, String trackId);
    public native long nCloneTrack(long manager, String trackId);
    public native long nTrack(long manager, String trackId);

    // ---- sub-composites ----
    public native long nCreateComposite(long manager, int width, int height, long durationInFrames);
    public native long nComposite(long manager, String compositeId);
    public native void nDeleteComposite(long manager, String compositeId);

    // ---- hit test ----
    public native long nHitTest(long manager, float x, float y);
    public native long nHitTest(long manager, float x, float y, int trackType);

    // ---- preview and export ----
    public native void nSetSurface(long manager, Object surface, int width, int height);
    public native long nRenderFrame(long manager, boolean playing);
    public native boolean nResetEditSize(long manager, int width, int height, boolean force);
    public native void nPlayerStopped();
    public native void nSurfaceChanged(long manager);
    public native void nStartRender(long manager, Object token, Object encoderSurface, long muxer);
}

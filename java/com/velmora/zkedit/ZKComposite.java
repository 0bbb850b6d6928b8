package com.velmora.zkedit;

/**
 * A sub-composite of an edit manager. Most natives name it by the manager
 * handle and the composite id; nCompositeId, nEditManager, nTrack and nTracks
 * take a composite handle, and the hit tests take one too.
 */
public final class ZKComposite {
    private ZKComposite() {}

    public static native String nEditManager(long composite);
    public static native long nComposite(long manager, String compositeId);
    public static native String nCompositeId(long composite);
    public static native int[] nCompositeSize(long manager, String compositeId);
    public static native double nFps(long manager, String compositeId);
    public static native double nDuration(long manager, String compositeId);
    public static native long nDurationInFrame(long manager, String compositeId);
    public static native double nContentMaxTime(long manager, String compositeId, boolean excludeAudio);

    public static native long nGroup(long manager, String compositeId, String groupId);
    public static native long nAddNewGroup(long manager, String compositeId);
    public static native long nAddGroupAt(long manager, String compositeId, int index);
    public static native void nMoveGroupTo(long manager, String compositeId, String groupId, int index);
    public static native void nDeleteGroup(long manager, String compositeId, String groupId);
    public static native long[] nGroups(long manager, String compositeId);

    public static native void nSetDurationInFrame(long manager, String compositeId, long frames);
    public static native void nSetDuration(long manager, String compositeId, double seconds);
    public static native void nSetCurrentTime(long manager, String compositeId, double seconds);
    public static native boolean nIsComeToEnd(long manager, String compositeId);
    public static native boolean nStepForward(long manager, String compositeId);
    /** The current frame number. */
    public static native long nCurrentTime(long manager, String compositeId);
    public static native void nDraw(long manager, String compositeId);
    public static native long nOutputTexture(long manager, String compositeId);

    public static native long nCreateMediaTrack(long manager, String compositeId, String path);
    public static native long nCreateStickerTrack(long manager, String compositeId, String path, double startTime);
    public static native long nCreateTextTrack(long manager, String compositeId, double startTime);
    public static native long nCreateAudioTrack(long manager, String compositeId, String path);
    public static native void nDeleteTrack(long manager, String compositeId, String trackId);
    public static native long nCloneTrack(long manager, String compositeId, String trackId);

    public static native long nHitTest(long composite, float x, float y);
    public static native long nHitTest(long composite, float x, float y, int trackType);
    public static native long nTrack(long composite, String trackId);
    public static native long[] nTracks(long composite);
}

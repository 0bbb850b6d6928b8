package com.velmora.zkedit;

/** A track that shows a media file, a texture or a composite. */
public class ZKMediaTrack extends ZKTrack {
    public ZKMediaTrack(long owner, int kind, String trackId) {
        super(owner, kind, trackId);
    }

    /** The track keeps a copy; the shape stays the caller's. */
    public void setMaskShape(long shape) { nSetMaskShape(mOwner, mKind, mTrackId, shape); }
    /** A new shape handle on each call, the caller's to delete; 0 without a mask. */
    public long maskShape() { return nMaskShape(mOwner, mKind, mTrackId); }
    public boolean isInverseMaskShape() { return nIsInverseMaskShape(mOwner, mKind, mTrackId); }
    public void setInverseMaskShape(boolean inverse) { nSetInverseMaskShape(mOwner, mKind, mTrackId, inverse); }
    public void removeMaskShape() { nRemoveMaskShape(mOwner, mKind, mTrackId); }
    public void setMaskTransform(float[] matrix) { nSetMaskTransform(mOwner, mKind, mTrackId, matrix); }
    public float[] maskTransform() { return nMaskTransform(mOwner, mKind, mTrackId); }
    public void setBlendMode(int mode) { nSetBlendMode(mOwner, mKind, mTrackId, mode); }
    public int blendMode() { return nBlendMode(mOwner, mKind, mTrackId); }
    /** Borrowed: the track keeps the resource. */
    public long resource() { return nResource(mOwner, mKind, mTrackId); }
    /** The track's sound, or null without one. */
    public ZKAudio mediaAudio() {
        return nMediaAudio(mOwner, mKind, mTrackId) == 0 ? null : new ZKAudio(mOwner, mKind, mTrackId);
    }
    public boolean isStaticImage() { return nIsStaticImage(mOwner, mKind, mTrackId); }
    public void setCropData(int cropWidth, int cropHeight, float[] matrix) {
        nSetCropData(mOwner, mKind, mTrackId, cropWidth, cropHeight, matrix);
    }
    public boolean isPlayBack() { return nIsPlayBack(mOwner, mKind, mTrackId); }
    public void setPlayBack(boolean playback) { nSetPlayBack(mOwner, mTrackId, mKind, playback); }
    public void setFreezeTime(double seconds) { nSetFreezeTime(mOwner, mKind, mTrackId, seconds); }
    public void cancelFreeze() { nCancelFreeze(mOwner, mKind, mTrackId); }
    public double freezeTime() { return nFreezeTime(mOwner, mKind, mTrackId); }
    public void setSpeed(double speed) { nSetSpeed(mOwner, mKind, mTrackId, speed); }
    public double speed() { return nSpeed(mOwner, mKind, mTrackId); }
    public boolean setTransition(String path, double duration) {
        return nSetTransition(mOwner, mKind, mTrackId, path, duration);
    }
    public boolean hasTransition() { return nHasTransition(mOwner, mKind, mTrackId); }
    public void removeTransition() { nRemoveTransition(mOwner, mKind, mTrackId); }
    public void setTransitionDuration(double seconds) { nSetTransitionDuration(mOwner, mKind, mTrackId, seconds); }
    public double transitionDuration() { return nTransitionDuration(mOwner, mKind, mTrackId); }
    /** Borrowed: the track keeps the resource; 0 without a transition. */
    public long transitionResource() { return nTransitionResource(mOwner, mKind, mTrackId); }

    public static native void nSetMaskShape(long owner, int kind, String trackId, long shape);
    public static native long nMaskShape(long owner, int kind, String trackId);
    public static native boolean nIsInverseMaskShape(long owner, int kind, String trackId);
    public static native void nSetInverseMaskShape(long owner, int kind, String trackId, boolean inverse);
    public static native void nRemoveMaskShape(long owner, int kind, String trackId);
    public static native void nSetMaskTransform(long owner, int kind, String trackId, float[] matrix);
    public static native float[] nMaskTransform(long owner, int kind, String trackId);
    public static native void nSetBlendMode(long owner, int kind, String trackId, int mode);
    public static native int nBlendMode(long owner, int kind, String trackId);
    public static native long nResource(long owner, int kind, String trackId);
    public static native long nMediaAudio(long owner, int kind, String trackId);
    public static native boolean nIsStaticImage(long owner, int kind, String trackId);
    public static native void nSetCropData(long owner, int kind, String trackId, int cropWidth, int cropHeight,
                                    float[] matrix);
    public static native boolean nIsPlayBack(long owner, int kind, String trackId);
    // The track id comes before the owner kind here.
    public static native void nSetPlayBack(long owner, String trackId, int kind, boolean playback);
    public static native void nSetFreezeTime(long owner, int kind, String trackId, double seconds);
    public static native void nCancelFreeze(long owner, int kind, String trackId);
    public static native double nFreezeTime(long owner, int kind, String trackId);
    public static native void nSetSpeed(long owner, int kind, String trackId, double speed);
    public static native double nSpeed(long owner, int kind, String trackId);
    public static native boolean nSetTransition(long owner, int kind, String trackId, String path, double duration);
    public static native boolean nHasTransition(long owner, int kind, String trackId);
    public static native void nRemoveTransition(long owner, int kind, String trackId);
    public static native void nSetTransitionDuration(long owner, int kind, String trackId, double seconds);
    public static native double nTransitionDuration(long owner, int kind, String trackId);
    public static native long nTransitionResource(long owner, int kind, String trackId);
}

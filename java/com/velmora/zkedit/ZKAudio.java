package com.velmora.zkedit;

/** The sound of a media track; its timing and speed follow the media track. */
public class ZKAudio {
    private final long mOwner;
    private final int mKind;
    private final String mTrackId;

    public ZKAudio(long owner, int kind, String trackId) {
        mOwner = owner;
        mKind = kind;
        mTrackId = trackId;
    }

    public void setFadeInDuration(double seconds) { nSetFadeInDuration(mOwner, mKind, mTrackId, seconds); }
    public void setFadeOutDuration(double seconds) { nSetFadeOutDuration(mOwner, mKind, mTrackId, seconds); }
    public void setVolume(float volume) { nSetVolume(mOwner, mKind, mTrackId, volume); }
    public void setPitch(float pitch) { nSetPitch(mOwner, mKind, mTrackId, pitch); }
    public double fadeInDuration() { return nFadeInDuration(mOwner, mKind, mTrackId); }
    public double fadeOutDuration() { return nFadeOutDuration(mOwner, mKind, mTrackId); }
    public float volume() { return nVolume(mOwner, mKind, mTrackId); }
    public float pitch() { return nPitch(mOwner, mKind, mTrackId); }

    public static native void nSetFadeInDuration(long owner, int kind, String trackId, double seconds);
    public static native void nSetFadeOutDuration(long owner, int kind, String trackId, double seconds);
    public static native void nSetVolume(long owner, int kind, String trackId, float volume);
    public static native void nSetPitch(long owner, int kind, String trackId, float pitch);
    public static native double nFadeInDuration(long owner, int kind, String trackId);
    public static native double nFadeOutDuration(long owner, int kind, String trackId);
    public static native float nVolume(long owner, int kind, String trackId);
    public static native float nPitch(long owner, int kind, String trackId);
}

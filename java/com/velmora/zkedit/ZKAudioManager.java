package com.velmora.zkedit;

/** The edit's sound, by the borrowed handle the edit manager gives; it lives as long as the edit manager. */
public class ZKAudioManager {
    private final long mHandle;

    public ZKAudioManager(long handle) {
        mHandle = handle;
    }

    public long handle() { return mHandle; }
    /** 0 or less lets the length follow the tracks. */
    public void setDuration(double seconds) { nSetDuration(mHandle, seconds); }
    public double duration() { return nDuration(mHandle); }
    public double maxTrackOutPoint() { return nMaxTrackOutPoint(mHandle); }
    public void seek(double seconds) { nSeek(mHandle, seconds); }
    public double currentTime() { return nCurrentTime(mHandle); }
    public long currentSamplePosition() { return nCurrentSamplePosition(mHandle); }
    public long remainSamples() { return nRemainSamples(mHandle); }
    public double outputSampleRate() { return nOutputSampleRate(mHandle); }
    public int outputChannelCount() { return nOutputChannelCount(mHandle); }
    public void stop() { nStop(mHandle); }
    /** Track handles in the mix's order; an empty array without tracks. */
    public long[] tracks() {
        long[] tracks = nTracks(mHandle);
        return tracks == null ? new long[0] : tracks;
    }

    public static native void nSetDuration(long audioManager, double seconds);
    public static native double nDuration(long audioManager);
    public static native double nMaxTrackOutPoint(long audioManager);
    public static native void nSeek(long audioManager, double seconds);
    public static native double nCurrentTime(long audioManager);
    public static native long nCurrentSamplePosition(long audioManager);
    public static native long nRemainSamples(long audioManager);
    public static native double nOutputSampleRate(long audioManager);
    public static native int nOutputChannelCount(long audioManager);
    public static native void nStop(long audioManager);
    public static native long[] nTracks(long audioManager);
}

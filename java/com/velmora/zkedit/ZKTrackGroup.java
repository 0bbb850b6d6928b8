package com.velmora.zkedit;

/**
 * A lane of a composite, named by its owner handle, the owner kind (1 the
 * edit manager, 2 a sub-composite) and its id.
 */
public final class ZKTrackGroup {
    public static final int OWNER_EDIT_MANAGER = 1;
    public static final int OWNER_COMPOSITE = 2;

    private ZKTrackGroup() {}

    public static native String nGroupID(long group);
    public static native boolean nAddTrack(long owner, int kind, String groupId, String trackId, double time);
    public static native boolean nRemoveTrack(long owner, int kind, String groupId, String trackId);
    public static native void nClearTracks(long owner, int kind, String groupId);
    public static native long nFindNextTrack(long owner, int kind, String groupId, String trackId);
    public static native long nSplitTrack(long owner, int kind, String groupId, String trackId, double time);
    public static native double nMediaTrackSpeed(long owner, int kind, String groupId, String trackId);
    public static native long nFindPreviousTrack(long owner, int kind, String groupId, String trackId);
    public static native long nTrack(long owner, int kind, String groupId, String trackId);
    public static native long[] nTracks(long owner, int kind, String groupId);
    public static native double nDuration(long owner, int kind, String groupId, boolean excludeAudio);
    public static native void nArrangeTracks(long owner, int kind, String groupId, boolean withTransitions);
}

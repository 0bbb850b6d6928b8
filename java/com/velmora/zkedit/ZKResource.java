package com.velmora.zkedit;

/** A resource; the handles of nCreate and nCreateWithComposite are Java's to delete. */
public final class ZKResource {
    public static final int TYPE_AUDIO_FILE = 3;
    public static final int TYPE_MEDIA_FILE = 4;
    public static final int TYPE_STICKER = 5;

    private ZKResource() {}

    public static native long nCreate(String path, int type);
    public static native long nCreateWithComposite(long manager, String compositeId);
    public static native void nDelete(long resource);
    public static native boolean nIsValid(long resource);
    public static native int nResourceType(long resource);
    public static native String nResourcePath(long resource);
    public static native String nPackageUUid(long resource);
    public static native String nDescription(long resource);
    public static native String nCompositeId(long resource);
    public static native int[] nSize(long resource);
    public static native double nDuration(long resource);
    public static native int nFileType(long resource);
    public static native double nSampleRate(long resource);
    public static native int nChannels(long resource);
    public static native int nTextureId(long resource);
}

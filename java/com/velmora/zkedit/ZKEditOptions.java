package com.velmora.zkedit;

/** The settings an edit manager is created from; the handle is Java's to delete. */
public final class ZKEditOptions {
    private ZKEditOptions() {}

    public static native long nCreateEditOptions(int width, int height, int fps, int previewScale,
            String defaultFontFile, boolean enableSourceManager, int sourceManagerCacheSize);

    public static native void nDeleteEditOptions(long options);
}

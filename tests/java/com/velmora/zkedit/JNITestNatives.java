package com.velmora.zkedit;

/** Natives of the tests' own library, reaching the JNI set-up from the inside. */
final class JNITestNatives {
    private JNITestNatives() {}

    static native int nOnLoadAgain();
    static native byte[] nToUtf8(String text);
    static native String nFromUtf8(byte[] utf8);
    static native Object[] nRunLibraryThread(String knownClass);
    static native String nTrackId(long track);
    /** { display time, duration, type }. */
    static native double[] nTrackTiming(long track);
    /** Reports through an export-progress bridge from a library thread; returns that thread. */
    static native Thread nReportProgress(Object listener);
    static native String nOptionsDefaultFont(long options);
    static native Object nBoxColor(float r, float g, float b, float a);
    static native Object nBoxFloat(float value);
}

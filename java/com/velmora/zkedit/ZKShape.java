package com.velmora.zkedit;

import android.graphics.Path;

/** A figure of paths; the handle is Java's to delete. */
public final class ZKShape {
    private ZKShape() {}

    public static native long nCreateShape();
    public static native void nDelete(long shape);
    public static native void nClear(long shape);
    public static native void nMoveTo(long shape, float x, float y);
    public static native void nLineTo(long shape, float x, float y);
    public static native void nQuadTo(long shape, float qx, float qy, float x, float y);
    public static native void nBezierTo(long shape, float c1x, float c1y, float c2x, float c2y, float x, float y);
    public static native void nClosePath(long shape);
    public static native void nRect(long shape, float x, float y, float width, float height);
    public static native void nRoundRect(long shape, float x, float y, float width, float height, float radius);
    public static native void nEllipse(long shape, float cx, float cy, float rx, float ry);
    public static native void nCircle(long shape, float cx, float cy, float radius);
    public static native void nRotate(long shape, float degrees);
    public static native void nTranslate(long shape, float x, float y);
    public static native void nScale(long shape, float x, float y);
    /** A row-major 3 x 3 matrix; elements 0 to 5 are used. */
    public static native void nApplyTransform(long shape, float[] matrix);
    /** Draws the shape into the path. */
    public static native void nGetPath(long shape, Path path);
}

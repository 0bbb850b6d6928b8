package com.velmora.zkedit;

/** A generic effect (colour adjustment, keys, blur, beauty, track matte) and its named attributes. */
public class ZKGenericEffect extends ZKEffect {
    public static final int COLOR_ADJUST = 0;
    public static final int CHROMA_KEY = 1;
    public static final int GAUSSIAN_BLUR = 2;
    public static final int FACE_BEAUTY = 3;
    public static final int MULTI_COLOR_KEY = 4;
    public static final int TRACK_MATTE = 5;

    ZKGenericEffect(long handle) {
        super(handle);
    }

    static ZKGenericEffect wrapGeneric(long handle) {
        return handle == 0 ? null : new ZKGenericEffect(handle);
    }

    /** −1 for no effect. */
    public int genericEffectType() { return nGetGenericEffectType(mHandle); }
    public void resetAttributes() { nResetAttributes(mHandle); }
    public boolean setAttribute(String name, int value) { return nSetAttribute(mHandle, name, value); }
    public boolean setAttribute(String name, float value) { return nSetAttribute(mHandle, name, value); }
    public boolean setAttributeColor(String name, float r, float g, float b) {
        return nSetAttributeColor(mHandle, name, r, g, b);
    }
    /** A colour text such as "#FF00FF00". */
    public boolean setAttributeColor(String name, String colour) {
        return nGenericEffectSetAttributeColor(mHandle, name, colour);
    }
    public boolean setAttributeString(String name, String value) {
        return nGenericEffectSetAttributeString(mHandle, name, value);
    }
    /** Null unless the attribute holds a float. */
    public Float attributeFloat(String name) { return nGetAttributeFloat(mHandle, name); }
    /** Null unless the attribute holds an int. */
    public Integer attributeInteger(String name) { return nGetAttributeInteger(mHandle, name); }
    /** 0xAARRGGBB; null unless the attribute holds a colour. */
    public Integer attributeColor(String name) { return nGetAttributeColor(mHandle, name); }

    public static native int nGetGenericEffectType(long effect);
    public static native void nResetAttributes(long effect);
    public static native boolean nSetAttribute(long effect, String name, int value);
    public static native boolean nSetAttribute(long effect, String name, float value);
    public static native boolean nSetAttributeColor(long effect, String name, float r, float g, float b);
    public static native Float nGetAttributeFloat(long effect, String name);
    public static native Integer nGetAttributeInteger(long effect, String name);
    public static native Integer nGetAttributeColor(long effect, String name);
}

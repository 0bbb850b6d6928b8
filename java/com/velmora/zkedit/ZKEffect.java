package com.velmora.zkedit;

/**
 * One effect on a track, by its borrowed handle: the effect belongs to the
 * track and goes with the remove call or with the track.
 */
public class ZKEffect {
    public static final int TYPE_TRANSITION = 0;
    public static final int TYPE_TEXT_ANIMATION = 3;
    public static final int TYPE_FILTER = 4;
    public static final int TYPE_ANIMATION = 5;
    public static final int TYPE_VIDEO_EFFECT = 6;
    public static final int TYPE_TRACK_ANIMATION = 7;
    public static final int TYPE_GENERIC = 8;

    protected final long mHandle;

    protected ZKEffect(long handle) {
        mHandle = handle;
    }

    static ZKEffect wrap(long handle) {
        if (handle == 0) {
            return null;
        }
        return nEffectType(handle) == TYPE_GENERIC ? new ZKGenericEffect(handle) : new ZKEffect(handle);
    }

    static ZKEffect[] wrapAll(long[] handles) {
        if (handles == null) {
            return new ZKEffect[0];
        }
        ZKEffect[] effects = new ZKEffect[handles.length];
        for (int i = 0; i < handles.length; i++) {
            effects[i] = wrap(handles[i]);
        }
        return effects;
    }

    static long handleOf(ZKEffect effect) {
        return effect == null ? 0 : effect.mHandle;
    }

    /** The effect of that type and uuid on the owner composite's track, or null. */
    public static ZKEffect find(long owner, String trackId, String effectId, int effectType) {
        return wrap(nGetNativeEffect(owner, trackId, effectId, effectType));
    }

    public long handle() { return mHandle; }
    public String effectId() { return nGetEffectId(mHandle); }
    public int effectType() { return nEffectType(mHandle); }
    public double startTime() { return nStartTime(mHandle); }
    public void setStartTime(double seconds) { nSetStartTime(mHandle, seconds); }
    public double duration() { return nDuration(mHandle); }
    public void setDuration(double seconds) { nSetDuration(mHandle, seconds); }
    public int followType() { return nFollowType(mHandle); }
    public void setFollowType(int followType) { nSetFollowType(mHandle, followType); }
    public int extendType() { return nExtendType(mHandle); }
    public void setExtendType(int extendType) { nSetExtendType(mHandle, extendType); }
    public float speed() { return nSpeed(mHandle); }
    public void setSpeed(float speed) { nSetSpeed(mHandle, speed); }
    public double durationOfOneCycle() { return nDurationOfOneCycle(mHandle); }
    public void setDurationOfOneCycle(double seconds) { nSetDurationOfOneCycle(mHandle, seconds); }

    /** The resource handle stays the caller's; the effect copies what it needs. */
    public boolean setFilterResource(long resource) { return nSetFilterResource(mHandle, resource); }
    public long filterResource() { return nFilterResource(mHandle); }
    public boolean setAnimationResource(long resource) { return nSetAnimationResource(mHandle, resource); }
    public long animationResource() { return nAnimationResource(mHandle); }
    public boolean setTextAnimationResource(long resource) { return nSetTextAnimationResource(mHandle, resource); }
    public long textAnimationResource() { return nTextAnimationResource(mHandle); }
    public boolean setTrackAnimationResource(long resource) { return nSetTrackAnimationResource(mHandle, resource); }
    public long trackAnimationResource() { return nTrackAnimationResource(mHandle); }
    public boolean setVideoEffectResource(long resource) { return nSetVideoEffectResource(mHandle, resource); }
    public long videoEffectResource() { return nVideoEffectResource(mHandle); }
    public void setFilterAlpha(float alpha) { nFilterSetAlpha(mHandle, alpha); }
    public float filterAlpha() { return nFilterGetAlpha(mHandle); }

    public static native long nGetNativeEffect(long owner, String trackId, String effectId, int effectType);
    public static native double nStartTime(long effect);
    public static native void nSetStartTime(long effect, double seconds);
    public static native double nDuration(long effect);
    public static native void nSetDuration(long effect, double seconds);
    public static native String nGetEffectId(long effect);
    public static native int nEffectType(long effect);
    public static native void nSetFollowType(long effect, int followType);
    public static native int nFollowType(long effect);
    public static native void nSetExtendType(long effect, int extendType);
    public static native int nExtendType(long effect);
    public static native float nSpeed(long effect);
    public static native void nSetSpeed(long effect, float speed);
    public static native double nDurationOfOneCycle(long effect);
    public static native void nSetDurationOfOneCycle(long effect, double seconds);
    public static native boolean nSetFilterResource(long effect, long resource);
    public static native long nFilterResource(long effect);
    public static native boolean nSetAnimationResource(long effect, long resource);
    public static native long nAnimationResource(long effect);
    public static native boolean nSetTextAnimationResource(long effect, long resource);
    public static native long nTextAnimationResource(long effect);
    public static native boolean nSetTrackAnimationResource(long effect, long resource);
    public static native long nTrackAnimationResource(long effect);
    public static native boolean nSetVideoEffectResource(long effect, long resource);
    public static native long nVideoEffectResource(long effect);
    public static native void nFilterSetAlpha(long effect, float alpha);
    public static native float nFilterGetAlpha(long effect);
    public static native void nGenericEffectReset(long effect);
    public static native boolean nGenericEffectSetAttributeFloat(long effect, String name, float value);
    public static native boolean nGenericEffectSetAttributeInt(long effect, String name, int value);
    public static native boolean nGenericEffectSetAttributeString(long effect, String name, String value);
    public static native boolean nGenericEffectSetAttributeColor(long effect, String name, String colour);
    public static native float nGenericEffectAttribute(long effect, String name);
}

package com.velmora.zkedit;

/**
 * A track of an edit, named by its owner composite (the edit manager or a
 * sub-composite), the owner's kind and the track id. The natives resolve
 * the track anew on every call, so a deleted track simply finds nothing.
 */
public class ZKTrack {
    public static final int OWNER_EDIT_MANAGER = 1;
    public static final int OWNER_COMPOSITE = 2;

    public static final int TYPE_MEDIA = 0;
    public static final int TYPE_STICKER = 1;
    public static final int TYPE_TEXT = 2;
    public static final int TYPE_AUDIO = 3;

    protected final long mOwner;
    protected final int mKind;
    protected final String mTrackId;

    public ZKTrack(long owner, int kind, String trackId) {
        mOwner = owner;
        mKind = kind;
        mTrackId = trackId;
    }

    /** The track a handle points to, named by its id. */
    public static ZKTrack fromHandle(long owner, int kind, long track) {
        String id = nTrackId(track);
        return id == null ? null : new ZKTrack(owner, kind, id);
    }

    public long owner() { return mOwner; }
    public int ownerKind() { return mKind; }
    public String trackId() { return mTrackId; }

    public boolean isValid() { return nIsValid(mOwner, mKind, mTrackId); }
    public boolean enabled() { return nEnabled(mOwner, mKind, mTrackId); }
    public void setEnable(boolean enable) { nSetEnable(mOwner, mKind, mTrackId, enable); }
    public boolean loop() { return nLoop(mOwner, mKind, mTrackId); }
    public void setLoop(boolean loop) { nSetLoop(mOwner, mKind, mTrackId, loop); }
    public String groupId() { return nGroupId(mOwner, mKind, mTrackId); }
    public void moveToTime(double seconds) { nMoveToTime(mOwner, mKind, mTrackId, seconds); }
    public void setStartTime(double seconds) { nSetStartTime(mOwner, mKind, mTrackId, seconds); }
    public void setOffsetTime(double seconds) { nSetOffsetTime(mOwner, mKind, mTrackId, seconds); }
    public void setDuration(double seconds) { nSetDuration(mOwner, mKind, mTrackId, seconds); }
    public double startTime() { return nStartTime(mOwner, mKind, mTrackId); }
    public double duration() { return nDuration(mOwner, mKind, mTrackId); }
    public double displayTime() { return nDisplayTime(mOwner, mKind, mTrackId); }
    public double offsetTime() { return nOffsetTime(mOwner, mKind, mTrackId); }
    public boolean visibleAtTime(double seconds) { return nVisibleAtTime(mOwner, mKind, mTrackId, seconds); }

    /** Row-major 3 × 3: m00, m01, m02, m10, m11, m12, 0, 0, 1. */
    public float[] transform() { return nTransform(mOwner, mKind, mTrackId); }
    /** Elements 0 to 5 of a row-major 3 × 3 matrix; a shorter array is ignored. */
    public void setTransform(float[] matrix) { nSetTransform(mOwner, mKind, mTrackId, matrix); }
    public float[] position() { return nPosition(mOwner, mKind, mTrackId); }
    public void setPosition(float x, float y) { nSetPosition(mOwner, mKind, mTrackId, new float[] {x, y}); }
    public float[] scale() { return nScale(mOwner, mKind, mTrackId); }
    public void setScale(float x, float y) { nSetScale(mOwner, mKind, mTrackId, x, y); }
    public float rotation() { return nRotation(mOwner, mKind, mTrackId); }
    public void setRotation(float degrees) { nSetRotation(mOwner, mKind, mTrackId, degrees); }
    public float opacity() { return nOpacity(mOwner, mKind, mTrackId); }
    public void setOpacity(float opacity) { nSetOpacity(mOwner, mKind, mTrackId, opacity); }
    public boolean verticalFlip() { return nVerticalFlip(mOwner, mKind, mTrackId); }
    public void setVerticalFlip(boolean flip) { nSetVerticalFlip(mOwner, mKind, mTrackId, flip); }
    public boolean horizontalFlip() { return nHorizontalFlip(mOwner, mKind, mTrackId); }
    public void setHorizontalFlip(boolean flip) { nSetHorizontalFlip(mOwner, mKind, mTrackId, flip); }
    public void fitToComposite(boolean fill, int margin) { nFitToComposite(mOwner, mKind, mTrackId, fill, margin); }
    /** { width, height }. */
    public int[] trackSize() { return nTrackSize(mOwner, mKind, mTrackId); }

    public ZKEffect addFilter(String path, double duration, int index) {
        return ZKEffect.wrap(nAddFilter(mOwner, mKind, mTrackId, path, duration, index));
    }
    public ZKEffect addFilterByCopy(ZKEffect effect, int index) {
        return ZKEffect.wrap(nAddFilterByCopy(mOwner, mKind, mTrackId, ZKEffect.handleOf(effect), index));
    }
    public boolean removeFilter(String effectId) { return nRemoveFilter(mOwner, mKind, mTrackId, effectId); }
    public ZKEffect getFilter(String effectId) { return ZKEffect.wrap(nGetFilter(mOwner, mKind, mTrackId, effectId)); }
    public ZKEffect[] getFilters() { return ZKEffect.wrapAll(nGetFilters(mOwner, mKind, mTrackId)); }
    public int numFilters() { return nNumFilters(mOwner, mKind, mTrackId); }

    public ZKEffect addAnimation(String path, double duration, int index) {
        return ZKEffect.wrap(nAddAnimation(mOwner, mKind, mTrackId, path, duration, index));
    }
    public ZKEffect addAnimationByCopy(ZKEffect effect, int index) {
        return ZKEffect.wrap(nAddAnimationByCopy(mOwner, mKind, mTrackId, ZKEffect.handleOf(effect), index));
    }
    public boolean removeAnimation(String effectId) { return nRemoveAnimation(mOwner, mKind, mTrackId, effectId); }
    public ZKEffect getAnimation(String effectId) {
        return ZKEffect.wrap(nGetAnimation(mOwner, mKind, mTrackId, effectId));
    }
    public ZKEffect[] getAnimations() { return ZKEffect.wrapAll(nGetAnimations(mOwner, mKind, mTrackId)); }
    public int numAnimations() { return nNumAnimations(mOwner, mKind, mTrackId); }

    public ZKEffect addVideoEffect(String path, double duration, int index) {
        return ZKEffect.wrap(nAddVideoEffect(mOwner, mKind, mTrackId, path, duration, index));
    }
    public ZKEffect addVideoEffectByCopy(ZKEffect effect, int index) {
        return ZKEffect.wrap(nAddVideoEffectByCopy(mOwner, mKind, mTrackId, ZKEffect.handleOf(effect), index));
    }
    public boolean removeVideoEffect(String effectId) { return nRemoveVideoEffect(mOwner, mKind, mTrackId, effectId); }
    public ZKEffect getVideoEffect(String effectId) {
        return ZKEffect.wrap(nGetVideoEffect(mOwner, mKind, mTrackId, effectId));
    }
    public ZKEffect[] getVideoEffects() { return ZKEffect.wrapAll(nGetVideoEffects(mOwner, mKind, mTrackId)); }
    public int numVideoEffects() { return nNumVideoEffects(mOwner, mKind, mTrackId); }

    public ZKGenericEffect addGenericEffect(int genericEffectType, double duration, int index) {
        return ZKGenericEffect.wrapGeneric(
            nAddGenericEffect(mOwner, mKind, mTrackId, genericEffectType, duration, index));
    }
    public ZKGenericEffect addGenericEffectByCopy(ZKEffect effect, int index) {
        return ZKGenericEffect.wrapGeneric(
            nAddGenericEffectByCopy(mOwner, mKind, mTrackId, ZKEffect.handleOf(effect), index));
    }
    public boolean removeGenericEffect(String effectId) {
        return nRemoveGenericEffect(mOwner, mKind, mTrackId, effectId);
    }
    public ZKGenericEffect getGenericEffect(String effectId) {
        return ZKGenericEffect.wrapGeneric(nGetGenericEffect(mOwner, mKind, mTrackId, effectId));
    }
    public ZKEffect[] getGenericEffects() { return ZKEffect.wrapAll(nGetGenericEffects(mOwner, mKind, mTrackId)); }
    public int numGenericEffects() { return nNumGenericEffects(mOwner, mKind, mTrackId); }

    public ZKEffect addTrackAnimation(String path, double duration, int index) {
        return ZKEffect.wrap(nAddTrackAnimation(mOwner, mKind, mTrackId, path, duration, index));
    }
    public ZKEffect addTrackAnimationByCopy(ZKEffect effect, int index) {
        return ZKEffect.wrap(nAddTrackAnimationByCopy(mOwner, mKind, mTrackId, ZKEffect.handleOf(effect), index));
    }
    public boolean removeTrackAnimation(String effectId) {
        return nRemoveTrackAnimation(mOwner, mKind, mTrackId, effectId);
    }
    public ZKEffect getTrackAnimation(String effectId) {
        return ZKEffect.wrap(nGetTrackAnimation(mOwner, mKind, mTrackId, effectId));
    }
    public ZKEffect[] getTrackAnimations() { return ZKEffect.wrapAll(nGetTrackAnimations(mOwner, mKind, mTrackId)); }
    public int numTrackAnimations() { return nNumTrackAnimations(mOwner, mKind, mTrackId); }

    // ---- text tracks ----
    public String content() { return nContent(mOwner, mKind, mTrackId); }
    public void setContent(String content) { nSetContent(mOwner, mKind, mTrackId, content); }
    public float strokeWidth() { return nStrokeWidth(mOwner, mKind, mTrackId); }
    public void setStrokeWidth(float width) { nSetStrokeWidth(mOwner, mKind, mTrackId, width); }
    public float fontSize() { return nFontSize(mOwner, mKind, mTrackId); }
    public void setFontSize(float size) { nSetFontSize(mOwner, mKind, mTrackId, size); }
    public int tracking() { return nTracking(mOwner, mKind, mTrackId); }
    public void setTracking(int tracking) { nSetTracking(mOwner, mKind, mTrackId, tracking); }
    public String fontFile() { return nFontFile(mOwner, mKind, mTrackId); }
    public void setFontFile(String fontFile) { nSetFontFile(mOwner, mKind, mTrackId, fontFile); }
    public int strokeStyle() { return nStrokeStyle(mOwner, mKind, mTrackId); }
    public void setStrokeStyle(int style) { nSetStrokeStyle(mOwner, mKind, mTrackId, style); }
    public int textDirection() { return nTextDirection(mOwner, mKind, mTrackId); }
    public void setTextDirection(int direction) { nSetTextDirection(mOwner, mKind, mTrackId, direction); }
    public int alignment() { return nAlignment(mOwner, mKind, mTrackId); }
    public void setAlignment(int alignment) { nSetAlignment(mOwner, mKind, mTrackId, alignment); }
    public void setFillColor(float r, float g, float b) { nSetFillColor(mOwner, mKind, mTrackId, r, g, b); }
    public void setStrokeColor(float r, float g, float b) { nSetStrokeColor(mOwner, mKind, mTrackId, r, g, b); }
    public boolean setBubble(String path) { return nSetBubble(mOwner, mKind, mTrackId, path); }
    public void removeBubble() { nRemoveBubble(mOwner, mKind, mTrackId); }
    public boolean setTextStyle(String path) { return nSetTextStyle(mOwner, mKind, mTrackId, path); }
    public void resetTextStyle() { nResetTextStyle(mOwner, mKind, mTrackId); }
    /** Borrowed: the track keeps the resource. */
    public long bubbleResource() { return nBubbleResource(mOwner, mKind, mTrackId); }
    /** Borrowed: the track keeps the resource. */
    public long styleResource() { return nStyleResource(mOwner, mKind, mTrackId); }
    public ZKEffect addTextAnimation(String path, int index) {
        return ZKEffect.wrap(nAddTextAnimation(mOwner, mKind, mTrackId, path, index));
    }
    public ZKEffect addTextAnimationByCopy(ZKEffect effect, int index) {
        return ZKEffect.wrap(nAddTextAnimationByCopy(mOwner, mKind, mTrackId, ZKEffect.handleOf(effect), index));
    }
    public boolean removeTextAnimation(String effectId) {
        return nRemoveTextAnimation(mOwner, mKind, mTrackId, effectId);
    }
    public int numTextAnimations() { return nNumTextAnimations(mOwner, mKind, mTrackId); }
    public ZKEffect getTextAnimation(String effectId) {
        return ZKEffect.wrap(nGetTextAnimation(mOwner, mKind, mTrackId, effectId));
    }
    public ZKEffect[] getTextAnimations() { return ZKEffect.wrapAll(nGetTextAnimations(mOwner, mKind, mTrackId)); }

    // ---- natives on a track handle ----
    public static native String nTrackId(long track);
    public static native int nType(long track);

    // ---- every kind of track ----
    public static native boolean nIsValid(long owner, int kind, String trackId);
    public static native boolean nEnabled(long owner, int kind, String trackId);
    public static native void nSetEnable(long owner, int kind, String trackId, boolean enable);
    public static native void nSetLoop(long owner, int kind, String trackId, boolean loop);
    public static native boolean nLoop(long owner, int kind, String trackId);
    public static native String nGroupId(long owner, int kind, String trackId);
    public static native void nMoveToTime(long owner, int kind, String trackId, double seconds);
    public static native void nSetStartTime(long owner, int kind, String trackId, double seconds);
    public static native void nSetOffsetTime(long owner, int kind, String trackId, double seconds);
    public static native void nSetDuration(long owner, int kind, String trackId, double seconds);
    public static native double nStartTime(long owner, int kind, String trackId);
    public static native double nDuration(long owner, int kind, String trackId);
    public static native double nDisplayTime(long owner, int kind, String trackId);
    public static native double nOffsetTime(long owner, int kind, String trackId);
    public static native boolean nVisibleAtTime(long owner, int kind, String trackId, double seconds);

    // ---- visual tracks ----
    public static native float[] nTransform(long owner, int kind, String trackId);
    public static native void nSetTransform(long owner, int kind, String trackId, float[] matrix);
    public static native float[] nPosition(long owner, int kind, String trackId);
    public static native void nSetPosition(long owner, int kind, String trackId, float[] position);
    public static native void nSetScale(long owner, int kind, String trackId, float scaleX, float scaleY);
    public static native float[] nScale(long owner, int kind, String trackId);
    public static native float nRotation(long owner, int kind, String trackId);
    public static native void nSetRotation(long owner, int kind, String trackId, float degrees);
    public static native float nOpacity(long owner, int kind, String trackId);
    public static native void nSetOpacity(long owner, int kind, String trackId, float opacity);
    public static native void nSetVerticalFlip(long owner, int kind, String trackId, boolean flip);
    public static native boolean nVerticalFlip(long owner, int kind, String trackId);
    public static native void nSetHorizontalFlip(long owner, int kind, String trackId, boolean flip);
    public static native boolean nHorizontalFlip(long owner, int kind, String trackId);
    public static native void nFitToComposite(long owner, int kind, String trackId, boolean fill, int margin);
    public static native int[] nTrackSize(long owner, int kind, String trackId);

    // ---- effect lists of visual tracks ----
    public static native long nAddFilter(long owner, int kind, String trackId, String path, double duration, int index);
    public static native long nAddFilterByCopy(long owner, int kind, String trackId, long effect, int index);
    public static native boolean nRemoveFilter(long owner, int kind, String trackId, String effectId);
    public static native long nGetFilter(long owner, int kind, String trackId, String effectId);
    public static native long[] nGetFilters(long owner, int kind, String trackId);
    public static native int nNumFilters(long owner, int kind, String trackId);

    public static native long nAddAnimation(long owner, int kind, String trackId, String path, double duration, int index);
    public static native long nAddAnimationByCopy(long owner, int kind, String trackId, long effect, int index);
    public static native boolean nRemoveAnimation(long owner, int kind, String trackId, String effectId);
    public static native long nGetAnimation(long owner, int kind, String trackId, String effectId);
    public static native long[] nGetAnimations(long owner, int kind, String trackId);
    public static native int nNumAnimations(long owner, int kind, String trackId);

    public static native long nAddVideoEffect(long owner, int kind, String trackId, String path, double duration,
                                       int index);
    public static native long nAddVideoEffectByCopy(long owner, int kind, String trackId, long effect, int index);
    public static native boolean nRemoveVideoEffect(long owner, int kind, String trackId, String effectId);
    public static native long nGetVideoEffect(long owner, int kind, String trackId, String effectId);
    public static native long[] nGetVideoEffects(long owner, int kind, String trackId);
    public static native int nNumVideoEffects(long owner, int kind, String trackId);

    public static native long nAddGenericEffect(long owner, int kind, String trackId, int genericEffectType,
                                         double duration, int index);
    public static native long nAddGenericEffectByCopy(long owner, int kind, String trackId, long effect, int index);
    public static native boolean nRemoveGenericEffect(long owner, int kind, String trackId, String effectId);
    public static native long nGetGenericEffect(long owner, int kind, String trackId, String effectId);
    public static native long[] nGetGenericEffects(long owner, int kind, String trackId);
    public static native int nNumGenericEffects(long owner, int kind, String trackId);

    public static native long nAddTrackAnimation(long owner, int kind, String trackId, String path, double duration,
                                          int index);
    public static native long nAddTrackAnimationByCopy(long owner, int kind, String trackId, long effect, int index);
    public static native boolean nRemoveTrackAnimation(long owner, int kind, String trackId, String effectId);
    public static native long nGetTrackAnimation(long owner, int kind, String trackId, String effectId);
    public static native long[] nGetTrackAnimations(long owner, int kind, String trackId);
    public static native int nNumTrackAnimations(long owner, int kind, String trackId);

    // ---- text tracks ----
    public static native String nContent(long owner, int kind, String trackId);
    public static native void nSetContent(long owner, int kind, String trackId, String content);
    public static native float nStrokeWidth(long owner, int kind, String trackId);
    public static native void nSetStrokeWidth(long owner, int kind, String trackId, float width);
    public static native float nFontSize(long owner, int kind, String trackId);
    public static native void nSetFontSize(long owner, int kind, String trackId, float size);
    public static native int nTracking(long owner, int kind, String trackId);
    public static native void nSetTracking(long owner, int kind, String trackId, int tracking);
    public static native String nFontFile(long owner, int kind, String trackId);
    public static native void nSetFontFile(long owner, int kind, String trackId, String fontFile);
    public static native int nStrokeStyle(long owner, int kind, String trackId);
    public static native void nSetStrokeStyle(long owner, int kind, String trackId, int style);
    public static native int nTextDirection(long owner, int kind, String trackId);
    public static native void nSetTextDirection(long owner, int kind, String trackId, int direction);
    public static native int nAlignment(long owner, int kind, String trackId);
    public static native void nSetAlignment(long owner, int kind, String trackId, int alignment);
    public static native void nSetFillColor(long owner, int kind, String trackId, float r, float g, float b);
    public static native void nSetStrokeColor(long owner, int kind, String trackId, float r, float g, float b);
    public static native boolean nSetBubble(long owner, int kind, String trackId, String path);
    public static native void nRemoveBubble(long owner, int kind, String trackId);
    public static native boolean nSetTextStyle(long owner, int kind, String trackId, String path);
    public static native void nResetTextStyle(long owner, int kind, String trackId);
    public static native long nBubbleResource(long owner, int kind, String trackId);
    public static native long nStyleResource(long owner, int kind, String trackId);
    public static native long nAddTextAnimation(long owner, int kind, String trackId, String path, int index);
    public static native long nAddTextAnimationByCopy(long owner, int kind, String trackId, long effect, int index);
    public static native boolean nRemoveTextAnimation(long owner, int kind, String trackId, String effectId);
    public static native int nNumTextAnimations(long owner, int kind, String trackId);
    public static native long nGetTextAnimation(long owner, int kind, String trackId, String effectId);
    public static native long[] nGetTextAnimations(long owner, int kind, String trackId);
}

package com.velmora.zkedit;

import static org.junit.jupiter.api.Assertions.assertArrayEquals;
import static org.junit.jupiter.api.Assertions.assertEquals;
import static org.junit.jupiter.api.Assertions.assertNotNull;
import static org.junit.jupiter.api.Assertions.assertNull;

import java.lang.reflect.Method;
import java.lang.reflect.Modifier;
import java.util.ArrayList;
import java.util.Arrays;
import java.util.LinkedHashMap;
import java.util.List;
import java.util.Map;
import java.util.Set;

import org.junit.jupiter.api.AfterEach;
import org.junit.jupiter.api.BeforeEach;
import org.junit.jupiter.api.Test;

class ZKTrackTest {
    static final Class<?>[] CLASSES = {
        ZKTrack.class, ZKMediaTrack.class, ZKEffect.class, ZKGenericEffect.class,
        ZKAudioManager.class, ZKAudioTrack.class, ZKAudio.class,
    };
    // Failure values that are not 0, false or null.
    static final Map<String, Object> NOT_ZERO = Map.of(
        "ZKTrack.nOpacity", 1.0f,
        "ZKMediaTrack.nIsStaticImage", true,
        "ZKEffect.nSpeed", 1.0f,
        "ZKEffect.nFilterGetAlpha", 1.0f,
        "ZKGenericEffect.nGetGenericEffectType", -1);
    // The natives of ZKTrack that serve every kind of track.
    static final Set<String> ANY_KIND = Set.of(
        "nIsValid", "nEnabled", "nSetEnable", "nSetLoop", "nLoop", "nGroupId", "nMoveToTime", "nSetStartTime",
        "nSetOffsetTime", "nSetDuration", "nStartTime", "nDuration", "nDisplayTime", "nOffsetTime",
        "nVisibleAtTime");
    static final Set<String> TEXT = Set.of(
        "nContent", "nSetContent", "nStrokeWidth", "nSetStrokeWidth", "nFontSize", "nSetFontSize", "nTracking",
        "nSetTracking", "nFontFile", "nSetFontFile", "nStrokeStyle", "nSetStrokeStyle", "nTextDirection",
        "nSetTextDirection", "nAlignment", "nSetAlignment", "nSetFillColor", "nSetStrokeColor", "nSetBubble",
        "nRemoveBubble", "nSetTextStyle", "nResetTextStyle", "nBubbleResource", "nStyleResource",
        "nAddTextAnimation", "nAddTextAnimationByCopy", "nRemoveTextAnimation", "nNumTextAnimations",
        "nGetTextAnimation", "nGetTextAnimations");

    TrackEdit edit;

    @BeforeEach
    void build() { edit = new TrackEdit(); }

    @AfterEach
    void destroy() { edit.close(); }

    static List<Method> natives(Class<?> type) {
        List<Method> out = new ArrayList<>();
        for (Method m : type.getDeclaredMethods()) {
            if (Modifier.isNative(m.getModifiers())) out.add(m);
        }
        return out;
    }

    static String key(Method m) { return m.getDeclaringClass().getSimpleName() + "." + m.getName(); }

    // Natives that name their track by (owner, kind, id), as opposed to those
    // that take the object's own handle.
    static boolean byOwner(Method m) {
        Class<?> c = m.getDeclaringClass();
        boolean trackClass = c == ZKTrack.class || c == ZKMediaTrack.class || c == ZKAudioTrack.class
            || c == ZKAudio.class;
        return trackClass && !m.getName().equals("nTrackId") && !m.getName().equals("nType");
    }

    static Object failureValue(Method m) {
        Object special = NOT_ZERO.get(key(m));
        if (special != null) return special;
        Class<?> r = m.getReturnType();
        if (r == boolean.class) return false;
        if (r == int.class) return 0;
        if (r == long.class) return 0L;
        if (r == float.class) return 0f;
        if (r == double.class) return 0d;
        return null;
    }

    // The first long is the handle or owner, every int the owner kind, every
    // String the id; the rest are plausible values a setter could take.
    static Object call(Method m, long handle, int kind, String id) throws Exception {
        Class<?>[] p = m.getParameterTypes();
        Object[] args = new Object[p.length];
        boolean first = true;
        for (int i = 0; i < p.length; i++) {
            if (p[i] == long.class) { args[i] = first ? handle : 0L; first = false; }
            else if (p[i] == int.class) args[i] = kind;
            else if (p[i] == String.class) args[i] = id;
            else if (p[i] == float.class) args[i] = 0.5f;
            else if (p[i] == double.class) args[i] = 0.5;
            else if (p[i] == boolean.class) args[i] = true;
            else if (p[i] == float[].class) args[i] = new float[] {2, 0, 7, 0, 2, 9, 0, 0, 1};
        }
        return m.invoke(null, args);
    }

    static void expectFailure(Method m, long handle, int kind, String id, String what) throws Exception {
        Object got = call(m, handle, kind, id);
        assertEquals(failureValue(m), got, key(m) + " " + what);
    }

    @Test
    void everyNativeWithoutATargetAnswersItsFailureValue() throws Exception {
        int count = 0;
        for (Class<?> c : CLASSES) {
            for (Method m : natives(c)) {
                count++;
                expectFailure(m, 0, TrackEdit.KIND, edit.picture, "with a handle of 0");
                if (!byOwner(m) && !m.getName().equals("nGetNativeEffect")) continue;
                expectFailure(m, edit.manager, TrackEdit.KIND, "no-such-track", "with an unknown id");
                expectFailure(m, edit.manager, TrackEdit.KIND, null, "with a null id");
                if (!byOwner(m)) continue;
                for (int kind : new int[] {0, 3, -1}) {
                    expectFailure(m, edit.manager, kind, edit.picture, "with owner kind " + kind);
                }
            }
        }
        assertEquals(189, count, "natives of the track, effect and audio classes");
    }

    @Test
    void nativesOfAnotherTrackKindChangeNothingAndAnswerTheirFailureValue() throws Exception {
        // What each native set may not touch: the visual and effect-list
        // natives an audio track, the media ones every other kind, the text
        // and audio-track ones a media or sticker track, the media and audio
        // ones a text track.
        Map<String, List<Method>> cases = new LinkedHashMap<>();
        List<Method> visual = new ArrayList<>();
        List<Method> text = new ArrayList<>();
        for (Method m : natives(ZKTrack.class)) {
            if (!byOwner(m) || ANY_KIND.contains(m.getName())) continue;
            (TEXT.contains(m.getName()) ? text : visual).add(m);
        }
        List<Method> audioOnAudioTrack = new ArrayList<>(visual);
        audioOnAudioTrack.addAll(natives(ZKMediaTrack.class));
        audioOnAudioTrack.addAll(natives(ZKAudio.class));
        cases.put(edit.audio, audioOnAudioTrack);
        List<Method> onMedia = new ArrayList<>(text);
        onMedia.addAll(natives(ZKAudioTrack.class));
        cases.put(edit.picture, onMedia);
        List<Method> onSticker = new ArrayList<>(natives(ZKMediaTrack.class));
        onSticker.addAll(natives(ZKAudio.class));
        onSticker.addAll(text);
        onSticker.addAll(natives(ZKAudioTrack.class));
        cases.put(edit.sticker, onSticker);
        List<Method> onText = new ArrayList<>(natives(ZKMediaTrack.class));
        onText.addAll(natives(ZKAudio.class));
        onText.addAll(natives(ZKAudioTrack.class));
        cases.put(edit.text, onText);

        for (Map.Entry<String, List<Method>> c : cases.entrySet()) {
            String id = c.getKey();
            double duration = ZKTrack.nDuration(edit.manager, TrackEdit.KIND, id);
            double start = ZKTrack.nStartTime(edit.manager, TrackEdit.KIND, id);
            float[] transform = ZKTrack.nTransform(edit.manager, TrackEdit.KIND, id);
            float volume = ZKAudioTrack.nVolume(edit.manager, TrackEdit.KIND, id);
            for (Method m : c.getValue()) {
                expectFailure(m, edit.manager, TrackEdit.KIND, id, "on track " + id);
            }
            assertEquals(duration, ZKTrack.nDuration(edit.manager, TrackEdit.KIND, id), 1e-9, id);
            assertEquals(start, ZKTrack.nStartTime(edit.manager, TrackEdit.KIND, id), 1e-9, id);
            assertArrayEquals(transform, ZKTrack.nTransform(edit.manager, TrackEdit.KIND, id), id);
            assertEquals(volume, ZKAudioTrack.nVolume(edit.manager, TrackEdit.KIND, id), id);
        }
        assertEquals(0, ZKTrack.nNumFilters(edit.manager, TrackEdit.KIND, edit.audio));
        assertEquals(1.0f, ZKTrack.nOpacity(edit.manager, TrackEdit.KIND, edit.audio));
        assertEquals(0.0f, ZKTrack.nRotation(edit.manager, TrackEdit.KIND, edit.audio));
        assertNull(ZKTrack.nContent(edit.manager, TrackEdit.KIND, edit.picture));
    }

    @Test
    void identityTimingAndSwitchesReachTheTrack() {
        long track = edit.handle(edit.picture);
        assertEquals(edit.picture, ZKTrack.nTrackId(track));
        assertEquals(ZKTrack.TYPE_MEDIA, ZKTrack.nType(track));
        assertEquals(0, ZKTrack.nType(0));

        long m = edit.manager;
        int k = TrackEdit.KIND;
        String id = edit.picture;
        ZKTrack.nSetDuration(m, k, id, 4.0);
        ZKTrack.nMoveToTime(m, k, id, 1.5);
        assertEquals(4.0, ZKTrack.nDuration(m, k, id), 1e-6);
        assertEquals(1.5, ZKTrack.nDisplayTime(m, k, id), 1e-6);
        assertEquals(true, ZKTrack.nVisibleAtTime(m, k, id, 2.0));
        assertEquals(false, ZKTrack.nVisibleAtTime(m, k, id, 1.0));
        ZKTrack.nSetEnable(m, k, id, false);
        assertEquals(false, ZKTrack.nEnabled(m, k, id));
        ZKTrack.nSetLoop(m, k, id, true);
        assertEquals(true, ZKTrack.nLoop(m, k, id));
        assertEquals(true, ZKTrack.nIsValid(m, k, id));
        // Both owner kinds resolve through the same composite interface.
        assertEquals(4.0, ZKTrack.nDuration(m, ZKTrack.OWNER_COMPOSITE, id), 1e-6);
    }

    @Test
    void aTransformReadAndWrittenBackIsUnchangedAndItsLastRowIsIgnored() {
        long m = edit.manager;
        int k = TrackEdit.KIND;
        String id = edit.picture;
        ZKTrack.nSetPosition(m, k, id, new float[] {100, 50});
        ZKTrack.nSetScale(m, k, id, 2, 3);
        ZKTrack.nSetRotation(m, k, id, 30);
        float[] before = ZKTrack.nTransform(m, k, id);
        assertEquals(9, before.length);
        assertArrayEquals(new float[] {0, 0, 1}, Arrays.copyOfRange(before, 6, 9));

        float[] back = before.clone();
        back[6] = Float.NaN;
        back[7] = 99;
        back[8] = -5;
        ZKTrack.nSetTransform(m, k, id, back);
        float[] after = ZKTrack.nTransform(m, k, id);
        for (int i = 0; i < 9; i++) assertEquals(before[i], after[i], 1e-3, "element " + i);
        assertEquals(30, ZKTrack.nRotation(m, k, id), 1e-3);
        assertArrayEquals(new float[] {2, 3}, ZKTrack.nScale(m, k, id), 1e-4f);

        // A pure translation leaves scale 1 and rotation 0 at that position.
        ZKTrack.nSetTransform(m, k, id, new float[] {1, 0, 10, 0, 1, 20, 0, 0, 1});
        assertArrayEquals(new float[] {10, 20}, ZKTrack.nPosition(m, k, id), 1e-4f);
        assertArrayEquals(new float[] {1, 1}, ZKTrack.nScale(m, k, id), 1e-4f);
        assertEquals(0, ZKTrack.nRotation(m, k, id), 1e-4);
        assertArrayEquals(new float[] {1, 0, 10, 0, 1, 20, 0, 0, 1}, ZKTrack.nTransform(m, k, id), 1e-4f);
    }

    @Test
    void arraysThatAreTooShortChangeNothing() {
        long m = edit.manager;
        int k = TrackEdit.KIND;
        String id = edit.picture;
        ZKTrack.nSetPosition(m, k, id, new float[] {40, 30});
        float[] transform = ZKTrack.nTransform(m, k, id);
        for (float[] shortArray : new float[][] {null, {}, {1, 0, 10, 0, 1}}) {
            ZKTrack.nSetTransform(m, k, id, shortArray);
            ZKMediaTrack.nSetMaskTransform(m, k, id, shortArray);
            ZKMediaTrack.nSetCropData(m, k, id, 10, 10, shortArray);
        }
        ZKTrack.nSetPosition(m, k, id, new float[] {5});
        ZKTrack.nSetPosition(m, k, id, null);
        assertArrayEquals(transform, ZKTrack.nTransform(m, k, id));
        assertArrayEquals(new float[] {1, 0, 0, 0, 1, 0, 0, 0, 1}, ZKMediaTrack.nMaskTransform(m, k, id));
    }

    @Test
    void flipsFitAndSize() {
        long m = edit.manager;
        int k = TrackEdit.KIND;
        String id = edit.picture;
        // plain.jpg is 32 x 16; the edit 320 x 240.
        assertArrayEquals(new int[] {32, 16}, ZKTrack.nTrackSize(m, k, id));
        ZKTrack.nFitToComposite(m, k, id, false, 10);
        // The smaller of (320 - 20) / 32 and (240 - 20) / 16, centred.
        assertArrayEquals(new float[] {300f / 32, 300f / 32}, ZKTrack.nScale(m, k, id), 1e-3f);
        assertArrayEquals(new float[] {160, 120}, ZKTrack.nPosition(m, k, id), 1e-3f);
        ZKTrack.nSetVerticalFlip(m, k, id, true);
        assertEquals(true, ZKTrack.nVerticalFlip(m, k, id));
        assertEquals(false, ZKTrack.nHorizontalFlip(m, k, id));
        ZKTrack.nSetOpacity(m, k, id, 0.25f);
        assertEquals(0.25f, ZKTrack.nOpacity(m, k, id), 1e-6);
    }

    @Test
    void anIdOutsideTheBasicPlaneFindsNothingAndTheGroupIdComesBack() {
        long m = edit.manager;
        assertNull(ZKTrack.nGroupId(m, TrackEdit.KIND, "track_\uD83D\uDE00"));
        long group = edit.editManager.nAddNewGroup(m);
        String groupId = ZKTrackGroup.nGroupID(group);
        assertNotNull(groupId);
        ZKTrackGroup.nAddTrack(m, TrackEdit.KIND, groupId, edit.picture, 0);
        assertEquals(groupId, ZKTrack.nGroupId(m, TrackEdit.KIND, edit.picture));
    }
}

package com.velmora.zkedit;

import static org.junit.jupiter.api.Assertions.assertArrayEquals;
import static org.junit.jupiter.api.Assertions.assertEquals;
import static org.junit.jupiter.api.Assertions.assertFalse;
import static org.junit.jupiter.api.Assertions.assertNotEquals;
import static org.junit.jupiter.api.Assertions.assertNull;
import static org.junit.jupiter.api.Assertions.assertTrue;

import java.io.IOException;
import java.nio.file.Files;
import java.nio.file.Path;
import java.nio.file.Paths;
import java.util.stream.Stream;

import org.junit.jupiter.api.AfterEach;
import org.junit.jupiter.api.BeforeEach;
import org.junit.jupiter.api.Test;

class ZKEffectTest {
    static final int RESOURCE_FILTER = 9;
    static final int RESOURCE_ANIMATION = 11;
    static final int RESOURCE_TRACK_ANIMATION = 13;

    TrackEdit edit;
    long m;
    final int k = TrackEdit.KIND;
    String id;

    @BeforeEach
    void build() {
        edit = new TrackEdit();
        m = edit.manager;
        id = edit.picture;
    }

    @AfterEach
    void destroy() { edit.close(); }

    @Test
    void genericEffectsAreAddedFoundOrderedAndRemovedOnTheTrack() {
        assertNull(ZKTrack.nGetGenericEffects(m, k, id));
        long blur = ZKTrack.nAddGenericEffect(m, k, id, ZKGenericEffect.GAUSSIAN_BLUR, 2.0, -1);
        long key = ZKTrack.nAddGenericEffect(m, k, id, ZKGenericEffect.CHROMA_KEY, 2.0, -1);
        long front = ZKTrack.nAddGenericEffect(m, k, id, ZKGenericEffect.COLOR_ADJUST, 2.0, 0);
        assertNotEquals(0, blur);
        assertEquals(0, ZKTrack.nAddGenericEffect(m, k, id, 99, 2.0, -1), "an unknown kind");
        assertEquals(3, ZKTrack.nNumGenericEffects(m, k, id));
        // -1 appends, 0 goes in front.
        assertArrayEquals(new long[] {front, blur, key}, ZKTrack.nGetGenericEffects(m, k, id));

        String keyId = ZKEffect.nGetEffectId(key);
        assertTrue(keyId.startsWith("effect_"), keyId);
        assertEquals(key, ZKTrack.nGetGenericEffect(m, k, id, keyId));
        assertEquals(ZKEffect.TYPE_GENERIC, ZKEffect.nEffectType(key));
        assertEquals(ZKGenericEffect.CHROMA_KEY, ZKGenericEffect.nGetGenericEffectType(key));
        assertEquals(key, ZKEffect.nGetNativeEffect(m, id, keyId, ZKEffect.TYPE_GENERIC));
        assertEquals(0, ZKEffect.nGetNativeEffect(m, id, keyId, ZKEffect.TYPE_FILTER));
        assertEquals(0, ZKEffect.nGetNativeEffect(m, id, keyId, ZKEffect.TYPE_TRANSITION));

        long copy = ZKTrack.nAddGenericEffectByCopy(m, k, id, key, -1);
        assertNotEquals(0, copy);
        assertEquals(ZKGenericEffect.CHROMA_KEY, ZKGenericEffect.nGetGenericEffectType(copy));
        assertNotEquals(keyId, ZKEffect.nGetEffectId(copy));
        assertEquals(0, ZKTrack.nAddGenericEffectByCopy(m, k, id, 0, -1));

        assertTrue(ZKTrack.nRemoveGenericEffect(m, k, id, keyId));
        assertFalse(ZKTrack.nRemoveGenericEffect(m, k, id, keyId), "a second time");
        assertEquals(0, ZKTrack.nGetGenericEffect(m, k, id, keyId));
        assertEquals(3, ZKTrack.nNumGenericEffects(m, k, id));
    }

    @Test
    void genericAttributesTravelAsTheirOwnKinds() {
        long key = ZKTrack.nAddGenericEffect(m, k, id, ZKGenericEffect.CHROMA_KEY, 2.0, -1);
        long multi = ZKTrack.nAddGenericEffect(m, k, id, ZKGenericEffect.MULTI_COLOR_KEY, 2.0, -1);
        assertEquals(Integer.valueOf(0xFF00FF00), ZKGenericEffect.nGetAttributeColor(key, "color"));
        // The chroma key's similarity is a double: neither a Float nor an Integer.
        assertNull(ZKGenericEffect.nGetAttributeFloat(key, "similarity"));
        assertNull(ZKGenericEffect.nGetAttributeInteger(key, "similarity"));
        assertEquals(0.01f, ZKGenericEffect.nGetAttributeFloat(multi, "similarity"), 1e-6f);
        assertNull(ZKGenericEffect.nGetAttributeFloat(multi, "no-such-attribute"));

        assertTrue(ZKGenericEffect.nSetAttributeColor(key, "color", 1, 0.5f, 0));
        assertEquals(Integer.valueOf(0xFFFF8000), ZKGenericEffect.nGetAttributeColor(key, "color"));
        assertTrue(ZKGenericEffect.nSetAttribute(multi, "similarity", 0.25f));
        assertEquals(0.25f, ZKGenericEffect.nGetAttributeFloat(multi, "similarity"), 1e-6f);
        assertEquals(0.25f, ZKEffect.nGenericEffectAttribute(multi, "similarity"), 1e-6f);
        assertTrue(ZKEffect.nGenericEffectSetAttributeFloat(multi, "similarity", 0.5f));
        assertEquals(0.5f, ZKGenericEffect.nGetAttributeFloat(multi, "similarity"), 1e-6f);
        assertTrue(ZKEffect.nGenericEffectSetAttributeString(multi, "colors_str", "#00FF00"));
        assertTrue(ZKEffect.nGenericEffectSetAttributeColor(key, "color", "#FF0000FF"));
        assertEquals(Integer.valueOf(0xFF0000FF), ZKGenericEffect.nGetAttributeColor(key, "color"));

        ZKGenericEffect.nResetAttributes(multi);
        assertEquals(0.01f, ZKGenericEffect.nGetAttributeFloat(multi, "similarity"), 1e-6f);
    }

    @Test
    void anAttributeWriteAnswersWhatTheEffectAnswers() {
        long key = ZKTrack.nAddGenericEffect(m, k, id, ZKGenericEffect.CHROMA_KEY, 2.0, -1);
        // The colour native used to answer true for any name once the handle was not 0.
        assertFalse(ZKGenericEffect.nSetAttributeColor(key, "no-such-attribute", 1, 0, 0));
        assertFalse(ZKGenericEffect.nSetAttribute(key, "no-such-attribute", 3));
        assertFalse(ZKEffect.nGenericEffectSetAttributeInt(key, "no-such-attribute", 3));
        assertFalse(ZKEffect.nGenericEffectSetAttributeColor(key, "no-such-attribute", "#FF0000"));
    }

    @Test
    void filtersTakeOnlyFilterPackagesAndTheirResourceStaysJavas() {
        assertNull(ZKTrack.nGetFilters(m, k, id));
        assertEquals(0, ZKTrack.nAddFilter(m, k, id, TrackEdit.fixture("animation"), 1.0, -1), "not a filter");
        assertEquals(0, ZKTrack.nAddFilter(m, k, id, TrackEdit.fixture("no-such-folder"), 1.0, -1));
        assertEquals(0, ZKTrack.nNumFilters(m, k, id));

        long filter = ZKTrack.nAddFilter(m, k, id, TrackEdit.fixture("filter"), 1.0, -1);
        assertNotEquals(0, filter);
        assertEquals(ZKEffect.TYPE_FILTER, ZKEffect.nEffectType(filter));
        assertArrayEquals(new long[] {filter}, ZKTrack.nGetFilters(m, k, id));
        String filterId = ZKEffect.nGetEffectId(filter);
        assertEquals(filter, ZKEffect.nGetNativeEffect(m, id, filterId, ZKEffect.TYPE_FILTER));
        assertEquals(RESOURCE_FILTER, ZKResource.nResourceType(ZKEffect.nFilterResource(filter)));

        long animation = ZKResource.nCreate(TrackEdit.fixture("animation"), RESOURCE_ANIMATION);
        long other = ZKResource.nCreate(TrackEdit.fixture("filter"), RESOURCE_FILTER);
        try {
            assertFalse(ZKEffect.nSetFilterResource(filter, animation));
            assertFalse(ZKEffect.nSetFilterResource(filter, 0));
            assertTrue(ZKEffect.nSetFilterResource(filter, other));
        } finally {
            ZKResource.nDelete(animation);
            ZKResource.nDelete(other);
        }
        assertEquals(RESOURCE_FILTER, ZKResource.nResourceType(ZKEffect.nFilterResource(filter)));

        ZKEffect.nFilterSetAlpha(filter, 0.5f);
        assertEquals(0.5f, ZKEffect.nFilterGetAlpha(filter), 1e-6f);
        long copy = ZKTrack.nAddFilterByCopy(m, k, id, filter, 0);
        assertNotEquals(0, copy);
        assertEquals(copy, ZKTrack.nGetFilters(m, k, id)[0]);
        // A generic effect is no copy source for the filter list.
        long generic = ZKTrack.nAddGenericEffect(m, k, id, ZKGenericEffect.CHROMA_KEY, 1.0, -1);
        assertEquals(0, ZKTrack.nAddFilterByCopy(m, k, id, generic, -1));
        // The filter natives leave other kinds alone.
        ZKEffect.nFilterSetAlpha(generic, 0.5f);
        assertEquals(1.0f, ZKEffect.nFilterGetAlpha(generic));
        assertEquals(0, ZKEffect.nFilterResource(generic));
        assertEquals(-1, ZKGenericEffect.nGetGenericEffectType(filter));
        assertEquals(2, ZKTrack.nNumFilters(m, k, id));
        assertTrue(ZKTrack.nRemoveFilter(m, k, id, filterId));
        assertEquals(1, ZKTrack.nNumFilters(m, k, id));
    }

    @Test
    void videoEffectsAreAddedAndFound() {
        long effect = ZKTrack.nAddVideoEffect(m, k, id, TrackEdit.fixture("videoeffect"), 1.0, -1);
        assertNotEquals(0, effect);
        assertEquals(ZKEffect.TYPE_VIDEO_EFFECT, ZKEffect.nEffectType(effect));
        String effectId = ZKEffect.nGetEffectId(effect);
        assertEquals(effect, ZKTrack.nGetVideoEffect(m, k, id, effectId));
        assertEquals(effect, ZKEffect.nGetNativeEffect(m, id, effectId, ZKEffect.TYPE_VIDEO_EFFECT));
        assertEquals(12, ZKResource.nResourceType(ZKEffect.nVideoEffectResource(effect)));
        assertEquals(0, ZKEffect.nFilterResource(effect));
        assertTrue(ZKTrack.nRemoveVideoEffect(m, k, id, effectId));
        assertNull(ZKTrack.nGetVideoEffects(m, k, id));
    }

    @Test
    void effectTimingReachesTheEffect() {
        long effect = ZKTrack.nAddGenericEffect(m, k, id, ZKGenericEffect.GAUSSIAN_BLUR, 2.0, -1);
        ZKEffect.nSetStartTime(effect, 0.5);
        ZKEffect.nSetDuration(effect, 1.25);
        ZKEffect.nSetFollowType(effect, 0);
        ZKEffect.nSetExtendType(effect, 1);
        ZKEffect.nSetSpeed(effect, 2);
        assertEquals(0.5, ZKEffect.nStartTime(effect), 1e-6);
        assertEquals(1.25, ZKEffect.nDuration(effect), 1e-6);
        assertEquals(0, ZKEffect.nFollowType(effect));
        assertEquals(1, ZKEffect.nExtendType(effect));
        assertEquals(2, ZKEffect.nSpeed(effect), 1e-6);
    }

    @Test
    void aPathOutsideTheBasicPlaneComesBackAsItWentIn() throws IOException {
        // Modified UTF-8 would turn the emoji into two three-byte halves: no such folder.
        Path folder = Files.createTempDirectory("zk-filter").resolve("filter \uD83C\uDFA8 \u00E9t\u00E9");
        copyTree(Paths.get(TrackEdit.fixture("filter")), folder);
        long filter = ZKTrack.nAddFilter(m, k, id, folder.toString(), 1.0, -1);
        assertNotEquals(0, filter);
        String path = ZKResource.nResourcePath(ZKEffect.nFilterResource(filter));
        assertTrue(path.startsWith(folder.toString()), path);
    }

    @Test
    void trackAnimationsAreFoundOnEveryVisualTrack() {
        String sticker = edit.sticker;
        for (String track : new String[] {id, sticker}) {
            long animation = ZKTrack.nAddTrackAnimation(m, k, track, TrackEdit.fixture("trackanim"), 1.0, -1);
            assertNotEquals(0, animation, track);
            String animationId = ZKEffect.nGetEffectId(animation);
            // Only a sticker track's used to be searched: a media track's was never found.
            assertEquals(animation, ZKEffect.nGetNativeEffect(m, track, animationId, ZKEffect.TYPE_TRACK_ANIMATION),
                         track);
            assertEquals(0, ZKEffect.nGetNativeEffect(m, track, animationId, ZKEffect.TYPE_TEXT_ANIMATION), track);
        }
        assertEquals(0, ZKTrack.nAddTrackAnimationByCopy(m, k, id, 0, -1));
        long animation = ZKTrack.nGetTrackAnimations(m, k, id)[0];
        long copy = ZKTrack.nAddTrackAnimationByCopy(m, k, sticker, animation, 0);
        assertNotEquals(0, copy);
        assertEquals(2, ZKTrack.nNumTrackAnimations(m, k, sticker));
        assertEquals(copy, ZKTrack.nGetTrackAnimations(m, k, sticker)[0], "index 0 goes in front");
        assertEquals(RESOURCE_TRACK_ANIMATION, ZKResource.nResourceType(ZKEffect.nTrackAnimationResource(copy)));
        exchangesOnlyItsOwnResourceType(copy, "trackanim", RESOURCE_TRACK_ANIMATION, ZKEffect::nSetTrackAnimationResource);
        assertTrue(ZKTrack.nRemoveTrackAnimation(m, k, sticker, ZKEffect.nGetEffectId(copy)));
        assertEquals(1, ZKTrack.nNumTrackAnimations(m, k, sticker));
    }

    @Test
    void animationsAreAddedFromTheirPackagesOnly() {
        assertEquals(0, ZKTrack.nAddAnimation(m, k, id, TrackEdit.fixture("filter"), 1.0, -1));
        long animation = ZKTrack.nAddAnimation(m, k, id, TrackEdit.fixture("animation"), 1.0, -1);
        assertNotEquals(0, animation);
        assertEquals(ZKEffect.TYPE_ANIMATION, ZKEffect.nEffectType(animation));
        String animationId = ZKEffect.nGetEffectId(animation);
        assertEquals(animation, ZKTrack.nGetAnimation(m, k, id, animationId));
        assertEquals(animation, ZKEffect.nGetNativeEffect(m, id, animationId, ZKEffect.TYPE_ANIMATION));
        assertEquals(RESOURCE_ANIMATION, ZKResource.nResourceType(ZKEffect.nAnimationResource(animation)));
        assertEquals(0, ZKEffect.nTrackAnimationResource(animation), "not a track animation");
        exchangesOnlyItsOwnResourceType(animation, "animation", RESOURCE_ANIMATION, ZKEffect::nSetAnimationResource);
        assertTrue(ZKTrack.nRemoveAnimation(m, k, id, animationId));
        assertNull(ZKTrack.nGetAnimations(m, k, id));
    }

    interface ResourceSetter {
        boolean set(long effect, long resource);
    }

    // A resource of another type is refused before the effect sees it; one
    // of the effect's own type is taken and stays Java's to delete.
    static void exchangesOnlyItsOwnResourceType(long effect, String own, int ownType, ResourceSetter setter) {
        long wrong = ZKResource.nCreate(TrackEdit.fixture("filter"), RESOURCE_FILTER);
        long right = ZKResource.nCreate(TrackEdit.fixture(own), ownType);
        try {
            assertFalse(setter.set(effect, wrong));
            assertFalse(setter.set(effect, 0));
            assertTrue(setter.set(effect, right));
        } finally {
            ZKResource.nDelete(wrong);
            ZKResource.nDelete(right);
        }
    }

    static void copyTree(Path from, Path to) throws IOException {
        try (Stream<Path> files = Files.walk(from)) {
            for (Path p : (Iterable<Path>) files::iterator) {
                Path target = to.resolve(from.relativize(p).toString());
                if (Files.isDirectory(p)) Files.createDirectories(target);
                else Files.copy(p, target);
            }
        }
    }
}

package com.velmora.zkedit;

import static org.junit.jupiter.api.Assertions.assertArrayEquals;
import static org.junit.jupiter.api.Assertions.assertEquals;
import static org.junit.jupiter.api.Assertions.assertFalse;
import static org.junit.jupiter.api.Assertions.assertNotEquals;
import static org.junit.jupiter.api.Assertions.assertNull;
import static org.junit.jupiter.api.Assertions.assertTrue;

import org.junit.jupiter.api.AfterEach;
import org.junit.jupiter.api.BeforeAll;
import org.junit.jupiter.api.BeforeEach;
import org.junit.jupiter.api.Test;

class ZKCompositeGroupNativesTest {
    private static final String CLIP = TestLibrary.fixture("clip.mp4").toString();
    private static final String BEEPS = TestLibrary.fixture("beeps.wav").toString();

    private final ZKEditManager edit = new ZKEditManager();
    private long manager;
    private long composite;
    private String compositeId;

    @BeforeAll
    static void load() {
        TestLibrary.load();
    }

    @BeforeEach
    void create() {
        long options = ZKEditOptions.nCreateEditOptions(320, 240, 30, 100, null, false, 0);
        manager = edit.nCreateEditManager(options);
        ZKEditOptions.nDeleteEditOptions(options);
        composite = edit.nCreateComposite(manager, 160, 120, 60);
        compositeId = ZKComposite.nCompositeId(composite);
    }

    @AfterEach
    void destroy() {
        edit.nDestroy(manager);
    }

    @Test
    void compositeNativesFindTheCompositeByManagerAndId() {
        assertEquals(compositeId, ZKComposite.nEditManager(composite));
        assertEquals(composite, ZKComposite.nComposite(manager, compositeId));
        assertArrayEquals(new int[] {160, 120}, ZKComposite.nCompositeSize(manager, compositeId));
        assertEquals(30.0, ZKComposite.nFps(manager, compositeId));
        assertEquals(60, ZKComposite.nDurationInFrame(manager, compositeId));
        assertEquals(2.0, ZKComposite.nDuration(manager, compositeId), 1e-9);
        ZKComposite.nSetDurationInFrame(manager, compositeId, 90);
        assertEquals(3.0, ZKComposite.nDuration(manager, compositeId), 1e-9);
        ZKComposite.nSetCurrentTime(manager, compositeId, 1.0);
        // A frame number, not seconds.
        assertEquals(30, ZKComposite.nCurrentTime(manager, compositeId));
        assertTrue(ZKComposite.nStepForward(manager, compositeId));
        assertEquals(31, ZKComposite.nCurrentTime(manager, compositeId));
        assertEquals(0, edit.nCurrentFrame(manager));
    }

    @Test
    void anUnknownCompositeOrANullIdAnswersTheFailureValues() {
        for (String id : new String[] {null, "no such composite", "\uD83D\uDE00"}) {
            assertEquals(0, ZKComposite.nComposite(manager, id));
            assertNull(ZKComposite.nCompositeSize(manager, id));
            assertEquals(0.0, ZKComposite.nFps(manager, id));
            assertEquals(0.0, ZKComposite.nDuration(manager, id));
            assertEquals(0, ZKComposite.nDurationInFrame(manager, id));
            assertEquals(0.0, ZKComposite.nContentMaxTime(manager, id, false));
            assertEquals(0, ZKComposite.nAddNewGroup(manager, id));
            assertEquals(0, ZKComposite.nAddGroupAt(manager, id, 0));
            assertNull(ZKComposite.nGroups(manager, id));
            assertFalse(ZKComposite.nIsComeToEnd(manager, id));
            assertFalse(ZKComposite.nStepForward(manager, id));
            assertEquals(0, ZKComposite.nCurrentTime(manager, id));
            assertEquals(0, ZKComposite.nOutputTexture(manager, id));
            assertEquals(0, ZKComposite.nCreateMediaTrack(manager, id, CLIP));
            assertEquals(0, ZKComposite.nCreateAudioTrack(manager, id, BEEPS));
            assertEquals(0, ZKComposite.nCreateTextTrack(manager, id, 0));
            assertEquals(0, ZKComposite.nCloneTrack(manager, id, "t"));
            ZKComposite.nSetDuration(manager, id, 1);
            ZKComposite.nSetCurrentTime(manager, id, 1);
            ZKComposite.nDeleteTrack(manager, id, "t");
            ZKComposite.nDeleteGroup(manager, id, "g");
            ZKComposite.nMoveGroupTo(manager, id, "g", 0);
            ZKComposite.nDraw(manager, id);
        }
        assertEquals(0, ZKComposite.nComposite(0, compositeId));
        assertNull(ZKComposite.nEditManager(0));
        assertNull(ZKComposite.nCompositeId(0));
        assertEquals(0, ZKComposite.nTrack(0, "t"));
        assertNull(ZKComposite.nTracks(0));
        assertEquals(0, ZKComposite.nHitTest(0, 1, 1));
        assertEquals(0, ZKComposite.nHitTest(0, 1, 1, 0));
        assertNull(ZKTrackGroup.nGroupID(0));
    }

    @Test
    void groupsBelongToTheirComposite() {
        long inComposite = ZKComposite.nAddNewGroup(manager, compositeId);
        long first = ZKComposite.nAddGroupAt(manager, compositeId, 0);
        long inManager = edit.nAddNewGroup(manager);
        assertArrayEquals(new long[] {first, inComposite}, ZKComposite.nGroups(manager, compositeId));
        String id = ZKTrackGroup.nGroupID(inComposite);
        assertEquals(inComposite, ZKComposite.nGroup(manager, compositeId, id));
        assertEquals(0, ZKComposite.nGroup(manager, compositeId, ZKTrackGroup.nGroupID(inManager)));
        ZKComposite.nMoveGroupTo(manager, compositeId, ZKTrackGroup.nGroupID(inManager), 0);
        ZKComposite.nMoveGroupTo(manager, compositeId, id, 0);
        assertArrayEquals(new long[] {inComposite, first}, ZKComposite.nGroups(manager, compositeId));
        ZKComposite.nDeleteGroup(manager, compositeId, id);
        assertArrayEquals(new long[] {first}, ZKComposite.nGroups(manager, compositeId));
        ZKComposite.nDeleteGroup(manager, compositeId, ZKTrackGroup.nGroupID(first));
        assertArrayEquals(new long[0], ZKComposite.nGroups(manager, compositeId));
    }

    @Test
    void compositeTracksAreListedByIdAndFoundByHandle() {
        assertNull(ZKComposite.nTracks(composite));
        long media = ZKComposite.nCreateMediaTrack(manager, compositeId, CLIP);
        long audio = ZKComposite.nCreateAudioTrack(manager, compositeId, BEEPS);
        long copy = ZKComposite.nCloneTrack(manager, compositeId, JNITestNatives.nTrackId(media));
        long text = ZKComposite.nCreateTextTrack(manager, compositeId, 0.75);
        assertArrayEquals(new double[] {0.75, 0.0, 2.0}, JNITestNatives.nTrackTiming(text), 1e-6);
        long sticker = ZKComposite.nCreateStickerTrack(manager, compositeId, TestLibrary.fixture("sticker").toString(), 0.5);
        assertNotEquals(0, sticker);
        // Made with the length of a sticker given none (3 s) and moved to its start
        // (the start used to be the duration).
        assertArrayEquals(new double[] {0.5, 3.0, 1.0}, JNITestNatives.nTrackTiming(sticker), 1e-6);
        assertNotEquals(0, media);
        assertNotEquals(0, audio);
        assertNotEquals(0, copy);
        assertEquals(3.0, JNITestNatives.nTrackTiming(audio)[2]);
        long[] tracks = ZKComposite.nTracks(composite);
        assertEquals(5, tracks.length);
        for (int i = 1; i < tracks.length; i++) {
            assertTrue(JNITestNatives.nTrackId(tracks[i - 1]).compareTo(JNITestNatives.nTrackId(tracks[i])) < 0);
        }
        assertEquals(audio, ZKComposite.nTrack(composite, JNITestNatives.nTrackId(audio)));
        // The manager's own tracks are not the composite's.
        assertEquals(0, ZKComposite.nTrack(manager, JNITestNatives.nTrackId(audio)));
        ZKComposite.nDeleteTrack(manager, compositeId, JNITestNatives.nTrackId(copy));
        assertEquals(4, ZKComposite.nTracks(composite).length);
    }

    @Test
    void ownerKinds1And2ResolveAlikeAndOtherKindsFindNothing() {
        long[] owners = {manager, composite};
        for (int kind = 1; kind <= 2; kind++) {
            long owner = owners[kind - 1];
            String cid = kind == 1 ? null : compositeId;
            long group = kind == 1 ? edit.nAddNewGroup(manager) : ZKComposite.nAddNewGroup(manager, cid);
            String gid = ZKTrackGroup.nGroupID(group);
            long a = kind == 1 ? edit.nCreateMediaTrack(manager, CLIP) : ZKComposite.nCreateMediaTrack(manager, cid, CLIP);
            long b = kind == 1 ? edit.nCreateMediaTrack(manager, CLIP) : ZKComposite.nCreateMediaTrack(manager, cid, CLIP);
            String ida = JNITestNatives.nTrackId(a);
            String idb = JNITestNatives.nTrackId(b);

            for (int wrong : new int[] {0, 3, -1}) {
                assertFalse(ZKTrackGroup.nAddTrack(owner, wrong, gid, ida, 0));
                assertFalse(ZKTrackGroup.nRemoveTrack(owner, wrong, gid, ida));
                assertEquals(0, ZKTrackGroup.nFindNextTrack(owner, wrong, gid, ida));
                assertEquals(0, ZKTrackGroup.nFindPreviousTrack(owner, wrong, gid, ida));
                assertEquals(0, ZKTrackGroup.nTrack(owner, wrong, gid, ida));
                assertNull(ZKTrackGroup.nTracks(owner, wrong, gid));
                assertEquals(0.0, ZKTrackGroup.nDuration(owner, wrong, gid, false));
                assertEquals(0, ZKTrackGroup.nSplitTrack(owner, wrong, gid, ida, 0.5));
                ZKTrackGroup.nClearTracks(owner, wrong, gid);
                ZKTrackGroup.nArrangeTracks(owner, wrong, gid, false);
            }
            assertNull(ZKTrackGroup.nTracks(owner, kind, gid));
            assertTrue(ZKTrackGroup.nAddTrack(owner, kind, gid, ida, 0));
            assertTrue(ZKTrackGroup.nAddTrack(owner, kind, gid, idb, 2));
            assertArrayEquals(new long[] {a, b}, ZKTrackGroup.nTracks(owner, kind, gid));
            assertEquals(b, ZKTrackGroup.nFindNextTrack(owner, kind, gid, ida));
            assertEquals(a, ZKTrackGroup.nFindPreviousTrack(owner, kind, gid, idb));
            assertEquals(a, ZKTrackGroup.nTrack(owner, kind, gid, ida));
            assertEquals(4.0, ZKTrackGroup.nDuration(owner, kind, gid, false), 0.05);

            long later = ZKTrackGroup.nSplitTrack(owner, kind, gid, ida, 0.5);
            assertNotEquals(0, later);
            assertArrayEquals(new long[] {a, later, b}, ZKTrackGroup.nTracks(owner, kind, gid));
            assertTrue(ZKTrackGroup.nRemoveTrack(owner, kind, gid, idb));
            assertFalse(ZKTrackGroup.nRemoveTrack(owner, kind, gid, idb));
            ZKTrackGroup.nClearTracks(owner, kind, gid);
            assertNull(ZKTrackGroup.nTracks(owner, kind, gid));
        }
    }

    @Test
    void aTrackIsFoundOnTheOwnerWhicheverGroupHoldsIt() {
        String g1 = ZKTrackGroup.nGroupID(edit.nAddNewGroup(manager));
        String g2 = ZKTrackGroup.nGroupID(edit.nAddNewGroup(manager));
        long media = edit.nCreateMediaTrack(manager, CLIP);
        long audio = edit.nCreateAudioTrack(manager, BEEPS, 0);
        String id = JNITestNatives.nTrackId(media);
        assertTrue(ZKTrackGroup.nAddTrack(manager, 1, g1, id, 0));
        // The track lies in no group yet: it is looked up on the owner, not in the group.
        assertTrue(ZKTrackGroup.nAddTrack(manager, 1, g2, JNITestNatives.nTrackId(audio), 0));
        assertFalse(ZKTrackGroup.nAddTrack(manager, 1, "no such group", id, 0));
        assertFalse(ZKTrackGroup.nAddTrack(manager, 1, g1, "no such track", 0));
        assertFalse(ZKTrackGroup.nAddTrack(manager, 1, g1, null, 0));
        assertEquals(0, ZKTrackGroup.nFindNextTrack(manager, 1, g2, "no such track"));
        assertEquals(1.0, ZKTrackGroup.nMediaTrackSpeed(manager, 1, g1, id));
        ZKMediaTrack.nSetSpeed(manager, 1, id, 2.0);
        assertEquals(2.0, ZKTrackGroup.nMediaTrackSpeed(manager, 1, g1, id));
        // The track lies in g1; named with g2 it is still found on the owner.
        assertEquals(2.0, ZKTrackGroup.nMediaTrackSpeed(manager, 1, g2, id));
        assertEquals(0.0, ZKTrackGroup.nMediaTrackSpeed(manager, 1, "no such group", id));
        // Not a media track.
        assertEquals(0.0, ZKTrackGroup.nMediaTrackSpeed(manager, 1, g2, JNITestNatives.nTrackId(audio)));
        long sticker = edit.nCreateStickerTrack(manager, TestLibrary.fixture("sticker").toString(), 0);
        assertEquals(0.0, ZKTrackGroup.nMediaTrackSpeed(manager, 1, g2, JNITestNatives.nTrackId(sticker)));
        assertEquals(0.0, ZKTrackGroup.nMediaTrackSpeed(manager, 0, g1, id));
    }
}

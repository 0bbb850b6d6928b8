package com.velmora.zkedit;

import static org.junit.jupiter.api.Assertions.assertArrayEquals;
import static org.junit.jupiter.api.Assertions.assertEquals;
import static org.junit.jupiter.api.Assertions.assertFalse;
import static org.junit.jupiter.api.Assertions.assertNotEquals;
import static org.junit.jupiter.api.Assertions.assertNotNull;
import static org.junit.jupiter.api.Assertions.assertNull;

import java.nio.file.Files;
import java.nio.file.Path;
import java.nio.file.StandardCopyOption;
import org.junit.jupiter.api.AfterEach;
import org.junit.jupiter.api.BeforeAll;
import org.junit.jupiter.api.BeforeEach;
import org.junit.jupiter.api.Test;
import org.junit.jupiter.api.io.TempDir;

class ZKEditManagerNativesTest {
    private final ZKEditManager edit = new ZKEditManager();
    private long manager;

    @BeforeAll
    static void load() {
        TestLibrary.load();
    }

    @BeforeEach
    void create() {
        long options = ZKEditOptions.nCreateEditOptions(320, 240, 30, 100, null, false, 0);
        manager = edit.nCreateEditManager(options);
        // The manager keeps a copy of the options.
        ZKEditOptions.nDeleteEditOptions(options);
        assertNotEquals(0, manager);
    }

    @AfterEach
    void destroy() {
        edit.nDestroy(manager);
    }

    @Test
    void aHandleOf0AndNullStringsAnswerTheFailureValues() {
        assertEquals(0, edit.nCreateEditManager(0));
        ZKEditOptions.nDeleteEditOptions(0);
        edit.nDestroy(0);
        assertEquals(1.0, edit.nFps(0));
        assertArrayEquals(new int[] {0, 0}, edit.nSize(0));
        assertEquals(0, edit.nAudioManager(0));
        assertEquals(0.0, edit.nDuration(0));
        assertEquals(0.0, edit.nContentMaxTime(0, true));
        assertEquals(0, edit.nDurationInFrame(0));
        assertEquals(0, edit.nFrames(0));
        assertEquals(0, edit.nCurrentFrame(0));
        assertFalse(edit.nIsComeToEnd(0));
        assertFalse(edit.nStepForward(0));
        assertEquals(0, edit.nAddNewGroup(0));
        assertEquals(0, edit.nAddGroupAt(0, 0));
        assertNull(edit.nGroups(0));
        assertEquals(0, edit.nCreateMediaTrackWithResource(0, 0));
        assertEquals(0, edit.nCreateTextTrack(0, 1));
        assertEquals(0, edit.nCreateComposite(0, 64, 64, 30));
        assertEquals(0, edit.nHitTest(0, 1, 1));
        assertEquals(0, edit.nHitTest(0, 1, 1, 0));
        edit.nSetBackgroundColor(0, 1, 0, 0);
        edit.nSetDuration(0, 3);
        edit.nSetDurationInFrame(0, 3);
        edit.nSetCurrentTime(0, 1);
        edit.nMoveGroupTo(0, "g", 0);
        edit.nDeleteGroup(0, "g");
        edit.nDeleteTrack(0, "t");
        edit.nDeleteComposite(0, "c");

        // A valid manager with null strings, and ids nothing has.
        for (String id : new String[] {null, "no such id", "\uD83D\uDE00"}) {
            assertEquals(0, edit.nGroup(manager, id));
            assertEquals(0, edit.nTrack(manager, id));
            assertEquals(0, edit.nCloneTrack(manager, id));
            assertEquals(0, edit.nComposite(manager, id));
            assertEquals(0, edit.nCreateMediaTrack(manager, id));
            assertEquals(0, edit.nCreateAudioTrack(manager, id, 1));
            assertEquals(0, edit.nCreateStickerTrack(manager, id, 1));
            edit.nMoveGroupTo(manager, id, 0);
            edit.nDeleteGroup(manager, id);
            edit.nDeleteTrack(manager, id);
            edit.nDeleteComposite(manager, id);
        }
        assertEquals(0, edit.nCreateMediaTrack(manager, TestLibrary.fixture("missing.mp4").toString()));
        assertNull(ZKComposite.nTracks(manager));
    }

    @Test
    void optionsKeepAFontPathOutsideTheBasicPlaneAndNoneForNull() {
        String font = "/fonts/\uD83D\uDD24 \u5b57.ttf";
        long options = ZKEditOptions.nCreateEditOptions(64, 48, 30, 100, font, true, 64);
        assertEquals(font, JNITestNatives.nOptionsDefaultFont(options));
        ZKEditOptions.nDeleteEditOptions(options);
        long plain = ZKEditOptions.nCreateEditOptions(64, 48, 30, 100, null, false, 0);
        assertEquals("", JNITestNatives.nOptionsDefaultFont(plain));
        ZKEditOptions.nDeleteEditOptions(plain);
    }

    @Test
    void sizeRateAndTimelineAreTheManagers() {
        assertArrayEquals(new int[] {320, 240}, edit.nSize(manager));
        assertEquals(30.0, edit.nFps(manager));
        edit.nSetDurationInFrame(manager, 90);
        assertEquals(90, edit.nDurationInFrame(manager));
        assertEquals(90, edit.nFrames(manager));
        assertEquals(3.0, edit.nDuration(manager), 1e-9);
        edit.nSetCurrentTime(manager, 1.0);
        assertEquals(30, edit.nCurrentFrame(manager));
        assertNotEquals(0, edit.nAudioManager(manager));
        edit.nSetCurrentTime(manager, 89 / 30.0);
        assertFalse(edit.nStepForward(manager));
        edit.nSetDuration(manager, 2.0);
        assertEquals(60, edit.nFrames(manager));
    }

    @Test
    void groupsKeepTheirOrder() {
        assertArrayEquals(new long[0], edit.nGroups(manager));
        long a = edit.nAddNewGroup(manager);
        long b = edit.nAddNewGroup(manager);
        long c = edit.nAddGroupAt(manager, 0);
        assertArrayEquals(new long[] {c, a, b}, edit.nGroups(manager));
        String idB = ZKTrackGroup.nGroupID(b);
        assertNotNull(idB);
        assertEquals(b, edit.nGroup(manager, idB));
        edit.nMoveGroupTo(manager, idB, 0);
        assertArrayEquals(new long[] {b, c, a}, edit.nGroups(manager));
        edit.nDeleteGroup(manager, ZKTrackGroup.nGroupID(c));
        assertArrayEquals(new long[] {b, a}, edit.nGroups(manager));
    }

    @Test
    void mediaTracksComeFromAPathOutsideTheBasicPlaneAndFromAResource(@TempDir Path dir) throws Exception {
        // Modified UTF-8 used to turn the emoji into six bytes, a file name nothing has.
        Path clip = dir.resolve("clip \uD83C\uDFAC\u4e2d.mp4");
        Files.copy(TestLibrary.fixture("clip.mp4"), clip, StandardCopyOption.REPLACE_EXISTING);
        long track = edit.nCreateMediaTrack(manager, clip.toString());
        assertNotEquals(0, track);
        String id = JNITestNatives.nTrackId(track);
        assertEquals(track, edit.nTrack(manager, id));
        assertEquals(0.0, JNITestNatives.nTrackTiming(track)[2]);

        long copy = edit.nCloneTrack(manager, id);
        assertNotEquals(0, copy);
        assertNotEquals(track, copy);

        long resource = ZKResource.nCreate(clip.toString(), ZKResource.TYPE_MEDIA_FILE);
        long fromResource = edit.nCreateMediaTrackWithResource(manager, resource);
        ZKResource.nDelete(resource);
        assertNotEquals(0, fromResource);
        long invalid = ZKResource.nCreate(dir.resolve("none.mp4").toString(), ZKResource.TYPE_MEDIA_FILE);
        assertEquals(0, edit.nCreateMediaTrackWithResource(manager, invalid));
        ZKResource.nDelete(invalid);

        edit.nDeleteTrack(manager, id);
        assertEquals(0, edit.nTrack(manager, id));
    }

    @Test
    void anAudioTrackStartsAtItsStartTimeWithItsOwnLength() {
        long track = edit.nCreateAudioTrack(manager, TestLibrary.fixture("beeps.wav").toString(), 2.5);
        assertNotEquals(0, track);
        double[] timing = JNITestNatives.nTrackTiming(track);
        // The start time used to be passed as the duration: 2.5 s long, at 0.
        assertEquals(2.5, timing[0], 1e-6);
        assertEquals(10.0, timing[1], 0.05);
        assertEquals(3.0, timing[2]);
        assertEquals(0, edit.nCreateAudioTrack(manager, TestLibrary.fixture("clip.mp4").toString() + ".none", 0));
    }

    @Test
    void aStickerTrackStartsAtItsStartTimeWithTheLengthOfOneGivenNone() {
        long track = edit.nCreateStickerTrack(manager, TestLibrary.fixture("sticker").toString(), 1.5);
        assertNotEquals(0, track);
        double[] timing = JNITestNatives.nTrackTiming(track);
        // The start time used to be passed as the duration: 1.5 s long, at 0.
        assertEquals(1.5, timing[0], 1e-6);
        // A sticker given no duration lasts 3 s.
        assertEquals(3.0, timing[1], 1e-6);
        assertEquals(1.0, timing[2]);
        assertEquals(0, edit.nCreateStickerTrack(manager, TestLibrary.fixture("wrongtype").toString(), 0));
        assertEquals(0, edit.nCreateStickerTrack(manager, TestLibrary.fixture("noconfig").toString(), 0));
    }

    @Test
    void aTextTrackStartsAtItsStartTime() {
        long track = edit.nCreateTextTrack(manager, 1.25);
        assertNotEquals(0, track);
        // The start time used to be passed as the duration: 1.25 s long, at 0.
        assertArrayEquals(new double[] {1.25, 0.0, 2.0}, JNITestNatives.nTrackTiming(track), 1e-6);
        assertEquals(track, edit.nTrack(manager, JNITestNatives.nTrackId(track)));
    }

    @Test
    void compositesAreCheckedAndFoundById() {
        assertEquals(0, edit.nCreateComposite(manager, 0, 720, 90));
        assertEquals(0, edit.nCreateComposite(manager, 720, 0, 90));
        assertEquals(0, edit.nCreateComposite(manager, -4, 10, 90));
        long composite = edit.nCreateComposite(manager, 160, 90, 45);
        assertNotEquals(0, composite);
        String id = ZKComposite.nCompositeId(composite);
        assertEquals(composite, edit.nComposite(manager, id));
        edit.nDeleteComposite(manager, id);
        assertEquals(0, edit.nComposite(manager, id));
    }

    @Test
    void hostileNumbersNeitherCrashNorBreakTheEdit() {
        // Sizes and rates an application should not pass, each made and used.
        int[][] options = {{0, 0, 0, 0}, {-5, -5, -30, -100}, {1, 1, 1, 1}, {64, 48, 1000, 1}, {64, 48, 30, 100000}};
        for (int[] o : options) {
            long opts = ZKEditOptions.nCreateEditOptions(o[0], o[1], o[2], o[3], "", true, -1);
            long m = edit.nCreateEditManager(opts);
            ZKEditOptions.nDeleteEditOptions(opts);
            if (m == 0) continue;
            edit.nSetDurationInFrame(m, 10);
            edit.nSetCurrentTime(m, 0.5);
            edit.nStepForward(m);
            edit.nFps(m);
            edit.nSize(m);
            edit.nDestroy(m);
        }
        double[] times = {Double.NaN, Double.POSITIVE_INFINITY, Double.NEGATIVE_INFINITY, -1, 1e300};
        long group = edit.nAddGroupAt(manager, Integer.MIN_VALUE);
        assertNotEquals(0, group);
        assertNotEquals(0, edit.nAddGroupAt(manager, Integer.MAX_VALUE));
        edit.nMoveGroupTo(manager, ZKTrackGroup.nGroupID(group), Integer.MAX_VALUE);
        edit.nMoveGroupTo(manager, ZKTrackGroup.nGroupID(group), -7);
        long track = edit.nCreateMediaTrack(manager, TestLibrary.fixture("clip.mp4").toString());
        String id = JNITestNatives.nTrackId(track);
        ZKTrackGroup.nAddTrack(manager, 1, ZKTrackGroup.nGroupID(group), id, 0);
        for (double t : times) {
            edit.nSetCurrentTime(manager, t);
            edit.nSetDuration(manager, t);
            ZKTrackGroup.nSplitTrack(manager, 1, ZKTrackGroup.nGroupID(group), id, t);
            edit.nCreateAudioTrack(manager, TestLibrary.fixture("beeps.wav").toString(), t);
            edit.nCreateStickerTrack(manager, TestLibrary.fixture("sticker").toString(), t);
        }
        edit.nSetDurationInFrame(manager, -1);
        edit.nSetDurationInFrame(manager, Long.MIN_VALUE);
        edit.nSetDurationInFrame(manager, 90);
        edit.nSetCurrentTime(manager, 1.0);
        assertEquals(30, edit.nCurrentFrame(manager));
        assertEquals(0, edit.nCreateComposite(manager, 16385, 16385, 30));
        assertEquals(0, edit.nCreateComposite(manager, Integer.MIN_VALUE, 10, 30));
        edit.nCreateComposite(manager, 16, 16, -5);
        edit.nCreateComposite(manager, 16, 16, Long.MAX_VALUE);
        edit.nHitTest(manager, Float.NaN, Float.POSITIVE_INFINITY);
        edit.nHitTest(manager, 1, 1, 99);
        edit.nHitTest(manager, 1, 1, -1);
        edit.nSetBackgroundColor(manager, Float.NaN, -3, 1e30f);
    }

    @Test
    void anEmptyEditHitsNothing() {
        assertEquals(0, edit.nHitTest(manager, 10, 10));
        assertEquals(0, edit.nHitTest(manager, 10, 10, 0));
    }
}

package com.velmora.zkedit;

import static org.junit.jupiter.api.Assertions.assertArrayEquals;
import static org.junit.jupiter.api.Assertions.assertEquals;
import static org.junit.jupiter.api.Assertions.assertFalse;
import static org.junit.jupiter.api.Assertions.assertNotEquals;
import static org.junit.jupiter.api.Assertions.assertNull;
import static org.junit.jupiter.api.Assertions.assertTrue;

import android.graphics.Path;
import java.nio.file.Files;
import java.nio.file.StandardCopyOption;
import java.util.List;
import java.util.stream.Collectors;
import org.junit.jupiter.api.BeforeAll;
import org.junit.jupiter.api.Test;
import org.junit.jupiter.api.io.TempDir;

class ZKResourceShapeNativesTest {
    private static final float EPS = 1e-4f;

    @BeforeAll
    static void load() {
        TestLibrary.load();
    }

    private static List<String> names(Path path) {
        return path.ops().stream().map(op -> op.name).collect(Collectors.toList());
    }

    private static Path pathOf(long shape) {
        Path path = new Path();
        ZKShape.nGetPath(shape, path);
        return path;
    }

    @Test
    void aResourceDescribesItsFileAndKeepsAPathOutsideTheBasicPlane(@TempDir java.nio.file.Path dir)
            throws Exception {
        java.nio.file.Path clip = dir.resolve("\uD83D\uDCF9 clip.mp4");
        Files.copy(TestLibrary.fixture("clip.mp4"), clip, StandardCopyOption.REPLACE_EXISTING);
        long r = ZKResource.nCreate(clip.toString(), ZKResource.TYPE_MEDIA_FILE);
        assertNotEquals(0, r);
        assertTrue(ZKResource.nIsValid(r));
        assertEquals(clip.toString(), ZKResource.nResourcePath(r));
        assertEquals(ZKResource.TYPE_MEDIA_FILE, ZKResource.nResourceType(r));
        assertArrayEquals(new int[] {64, 48}, ZKResource.nSize(r));
        assertEquals(3, ZKResource.nFileType(r));
        assertEquals(2.0, ZKResource.nDuration(r), 0.05);
        ZKResource.nDelete(r);

        long audio = ZKResource.nCreate(TestLibrary.fixture("beeps.wav").toString(), ZKResource.TYPE_AUDIO_FILE);
        assertTrue(ZKResource.nIsValid(audio));
        assertEquals(44100.0, ZKResource.nSampleRate(audio));
        assertEquals(2, ZKResource.nChannels(audio));
        ZKResource.nDelete(audio);

        long missing = ZKResource.nCreate(dir.resolve("missing.mp4").toString(), ZKResource.TYPE_MEDIA_FILE);
        assertNotEquals(0, missing);
        assertFalse(ZKResource.nIsValid(missing));
        ZKResource.nDelete(missing);
    }

    @Test
    void resourceNativesAnswerTheFailureValuesForNothing() {
        assertEquals(0, ZKResource.nCreate(null, ZKResource.TYPE_MEDIA_FILE));
        ZKResource.nDelete(0);
        assertFalse(ZKResource.nIsValid(0));
        assertEquals(0, ZKResource.nResourceType(0));
        assertNull(ZKResource.nResourcePath(0));
        assertNull(ZKResource.nPackageUUid(0));
        assertNull(ZKResource.nDescription(0));
        assertNull(ZKResource.nCompositeId(0));
        assertNull(ZKResource.nSize(0));
        assertEquals(0.0, ZKResource.nDuration(0));
        assertEquals(0, ZKResource.nFileType(0));
        assertEquals(0.0, ZKResource.nSampleRate(0));
        assertEquals(0, ZKResource.nChannels(0));
        assertEquals(0, ZKResource.nTextureId(0));
        assertEquals(0, ZKResource.nCreateWithComposite(0, "c"));
    }

    @Test
    void aCompositeResourceNamesItsComposite() {
        ZKEditManager edit = new ZKEditManager();
        long options = ZKEditOptions.nCreateEditOptions(320, 240, 30, 100, null, false, 0);
        long manager = edit.nCreateEditManager(options);
        ZKEditOptions.nDeleteEditOptions(options);
        String id = ZKComposite.nCompositeId(edit.nCreateComposite(manager, 160, 120, 30));
        assertEquals(0, ZKResource.nCreateWithComposite(manager, "no such composite"));
        assertEquals(0, ZKResource.nCreateWithComposite(manager, null));
        long r = ZKResource.nCreateWithComposite(manager, id);
        assertNotEquals(0, r);
        assertEquals(id, ZKResource.nCompositeId(r));
        assertArrayEquals(new int[] {160, 120}, ZKResource.nSize(r));
        ZKResource.nDelete(r);
        edit.nDestroy(manager);
    }

    @Test
    void aRectangleIsDrawnAsMoveToThreeLinesAndClose() {
        long shape = ZKShape.nCreateShape();
        ZKShape.nRect(shape, 10, 20, 30, 40);
        Path path = pathOf(shape);
        assertEquals(List.of("moveTo", "lineTo", "lineTo", "lineTo", "close"), names(path));
        // The four corners, each once.
        float[][] corners = {path.ops().get(0).args, path.ops().get(1).args, path.ops().get(2).args,
                             path.ops().get(3).args};
        float[][] expected = {{10, 20}, {40, 20}, {40, 60}, {10, 60}};
        for (float[] e : expected) {
            boolean seen = false;
            for (float[] c : corners) seen |= Math.abs(c[0] - e[0]) < EPS && Math.abs(c[1] - e[1]) < EPS;
            assertTrue(seen, e[0] + "," + e[1]);
        }
        ZKShape.nDelete(shape);
    }

    @Test
    void aCircleIsDrawnAsFourCubics() {
        long shape = ZKShape.nCreateShape();
        ZKShape.nCircle(shape, 50, 50, 10);
        Path path = pathOf(shape);
        assertEquals(List.of("moveTo", "cubicTo", "cubicTo", "cubicTo", "cubicTo", "close"), names(path));
        float[] first = path.ops().get(1).args;
        // The end of the first quarter lies on the circle.
        double r = Math.hypot(first[4] - 50, first[5] - 50);
        assertEquals(10.0, r, 1e-4);
        ZKShape.nDelete(shape);
    }

    @Test
    void aTransformMovesEveryPointAndAShortOrNullMatrixChangesNothing() {
        long shape = ZKShape.nCreateShape();
        ZKShape.nMoveTo(shape, 1, 2);
        ZKShape.nLineTo(shape, 3, 4);
        ZKShape.nApplyTransform(shape, new float[] {1, 0, 5, 0, 1, 7, 0, 0, 1});
        Path moved = pathOf(shape);
        assertArrayEquals(new float[] {6, 9}, moved.ops().get(0).args, EPS);
        assertArrayEquals(new float[] {8, 11}, moved.ops().get(1).args, EPS);
        // Elements 6 to 8 are not read.
        ZKShape.nApplyTransform(shape, new float[] {2, 0, 0, 0, 2, 0, 9, 9, 9});
        assertArrayEquals(new float[] {12, 18}, pathOf(shape).ops().get(0).args, EPS);
        // A matrix shorter than six floats used to be read past its end.
        ZKShape.nApplyTransform(shape, new float[] {1, 0, 5, 0, 1});
        ZKShape.nApplyTransform(shape, null);
        assertArrayEquals(new float[] {12, 18}, pathOf(shape).ops().get(0).args, EPS);
        ZKShape.nDelete(shape);
    }

    @Test
    void buildersBeforeAMoveToAndHandlesOf0DoNothing() {
        long shape = ZKShape.nCreateShape();
        ZKShape.nQuadTo(shape, 1, 1, 2, 2);
        ZKShape.nLineTo(shape, 1, 1);
        ZKShape.nBezierTo(shape, 1, 1, 2, 2, 3, 3);
        ZKShape.nClosePath(shape);
        assertTrue(pathOf(shape).ops().isEmpty());
        ZKShape.nMoveTo(shape, 0, 0);
        ZKShape.nQuadTo(shape, 3, 0, 3, 3);
        assertEquals(List.of("moveTo", "cubicTo"), names(pathOf(shape)));
        ZKShape.nClear(shape);
        assertTrue(pathOf(shape).ops().isEmpty());
        ZKShape.nGetPath(shape, null);
        ZKShape.nDelete(shape);

        ZKShape.nDelete(0);
        ZKShape.nClear(0);
        ZKShape.nMoveTo(0, 1, 1);
        ZKShape.nLineTo(0, 1, 1);
        ZKShape.nQuadTo(0, 1, 1, 1, 1);
        ZKShape.nBezierTo(0, 1, 1, 1, 1, 1, 1);
        ZKShape.nClosePath(0);
        ZKShape.nRect(0, 0, 0, 1, 1);
        ZKShape.nRoundRect(0, 0, 0, 1, 1, 1);
        ZKShape.nEllipse(0, 0, 0, 1, 1);
        ZKShape.nCircle(0, 0, 0, 1);
        ZKShape.nRotate(0, 90);
        ZKShape.nTranslate(0, 1, 1);
        ZKShape.nScale(0, 1, 1);
        ZKShape.nApplyTransform(0, new float[9]);
        Path path = new Path();
        ZKShape.nGetPath(0, path);
        assertTrue(path.ops().isEmpty());
    }

    @Test
    void aPathThatThrowsStopsTheWalkWithNothingPending() {
        long shape = ZKShape.nCreateShape();
        ZKShape.nRect(shape, 0, 0, 10, 10);
        ZKShape.nRect(shape, 20, 20, 10, 10);
        Path path = new Path() {
            @Override
            public void lineTo(float x, float y) {
                super.lineTo(x, y);
                throw new IllegalStateException("thrown by the path");
            }
        };
        // The exception is the path's own: it must not come out of the native.
        ZKShape.nGetPath(shape, path);
        assertEquals(List.of("moveTo", "lineTo"), names(path));
        ZKShape.nDelete(shape);
    }
}

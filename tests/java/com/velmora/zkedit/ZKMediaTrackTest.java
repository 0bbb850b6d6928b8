package com.velmora.zkedit;

import static org.junit.jupiter.api.Assertions.assertArrayEquals;
import static org.junit.jupiter.api.Assertions.assertEquals;
import static org.junit.jupiter.api.Assertions.assertFalse;
import static org.junit.jupiter.api.Assertions.assertNotEquals;
import static org.junit.jupiter.api.Assertions.assertTrue;

import org.junit.jupiter.api.AfterEach;
import org.junit.jupiter.api.BeforeEach;
import org.junit.jupiter.api.Test;

class ZKMediaTrackTest {
    static final int RESOURCE_MEDIA_FILE = 4;
    static final int RESOURCE_TRANSITION = 10;

    TrackEdit edit;
    long m;
    final int k = TrackEdit.KIND;

    @BeforeEach
    void build() {
        edit = new TrackEdit();
        m = edit.manager;
    }

    @AfterEach
    void destroy() { edit.close(); }

    @Test
    void theMaskIsCopiedBothWays() {
        String id = edit.picture;
        assertEquals(0, ZKMediaTrack.nMaskShape(m, k, id));
        long shape = ZKShape.nCreateShape();
        ZKShape.nRect(shape, 0, 0, 16, 8);
        ZKMediaTrack.nSetMaskShape(m, k, id, shape);
        // The track keeps its own copy: Java's shape may go.
        ZKShape.nDelete(shape);
        long first = ZKMediaTrack.nMaskShape(m, k, id);
        long second = ZKMediaTrack.nMaskShape(m, k, id);
        assertNotEquals(0, first);
        assertNotEquals(first, second, "a new copy on each call");
        ZKShape.nDelete(first);
        ZKShape.nDelete(second);

        ZKMediaTrack.nSetInverseMaskShape(m, k, id, true);
        assertTrue(ZKMediaTrack.nIsInverseMaskShape(m, k, id));
        ZKMediaTrack.nSetMaskTransform(m, k, id, new float[] {1, 0, 5, 0, 1, 0, 3, 3, 3});
        assertArrayEquals(new float[] {1, 0, 5, 0, 1, 0, 0, 0, 1}, ZKMediaTrack.nMaskTransform(m, k, id), 1e-6f);
        ZKMediaTrack.nRemoveMaskShape(m, k, id);
        assertEquals(0, ZKMediaTrack.nMaskShape(m, k, id));
    }

    @Test
    void contentPlaybackAndBlendMode() {
        assertTrue(ZKMediaTrack.nIsStaticImage(m, k, edit.picture));
        assertFalse(ZKMediaTrack.nIsStaticImage(m, k, edit.video));
        assertTrue(ZKMediaTrack.nIsStaticImage(m, k, edit.audio), "not a media track");
        long resource = ZKMediaTrack.nResource(m, k, edit.video);
        assertEquals(RESOURCE_MEDIA_FILE, ZKResource.nResourceType(resource));
        assertEquals(TrackEdit.fixture("clipsound.mp4"), ZKResource.nResourcePath(resource));

        // The track id comes before the owner kind in this one native.
        ZKMediaTrack.nSetPlayBack(m, edit.video, k, true);
        assertTrue(ZKMediaTrack.nIsPlayBack(m, k, edit.video));
        ZKMediaTrack.nSetBlendMode(m, k, edit.video, 3);
        assertEquals(3, ZKMediaTrack.nBlendMode(m, k, edit.video));
    }

    @Test
    void speedAndFreezeRetimeTheTrack() {
        String id = edit.video;
        double duration = ZKTrack.nDuration(m, k, id);
        assertEquals(2.0, duration, 0.05);
        ZKMediaTrack.nSetSpeed(m, k, id, 2.0);
        assertEquals(2.0, ZKMediaTrack.nSpeed(m, k, id), 1e-9);
        assertEquals(duration / 2, ZKTrack.nDuration(m, k, id), 1e-3);
        ZKMediaTrack.nSetSpeed(m, k, id, -1.0);
        assertEquals(2.0, ZKMediaTrack.nSpeed(m, k, id), 1e-9, "a negative speed is refused");

        ZKMediaTrack.nSetFreezeTime(m, k, id, 0.25);
        assertEquals(0.25, ZKMediaTrack.nFreezeTime(m, k, id), 1e-6);
        ZKMediaTrack.nCancelFreeze(m, k, id);
        assertEquals(-1.0, ZKMediaTrack.nFreezeTime(m, k, id), 1e-9);
    }

    @Test
    void aTransitionIsSetFromAPackageAndRemoved() {
        String id = edit.video;
        assertFalse(ZKMediaTrack.nSetTransition(m, k, id, TrackEdit.fixture("filter"), 0.5));
        assertFalse(ZKMediaTrack.nSetTransition(m, k, id, TrackEdit.fixture("no-such-folder"), 0.5));
        assertFalse(ZKMediaTrack.nHasTransition(m, k, id));
        assertEquals(0, ZKMediaTrack.nTransitionResource(m, k, id));

        assertTrue(ZKMediaTrack.nSetTransition(m, k, id, TrackEdit.fixture("transition"), 0.5));
        assertTrue(ZKMediaTrack.nHasTransition(m, k, id));
        assertEquals(0.5, ZKMediaTrack.nTransitionDuration(m, k, id), 1e-6);
        ZKMediaTrack.nSetTransitionDuration(m, k, id, 0.75);
        assertEquals(0.75, ZKMediaTrack.nTransitionDuration(m, k, id), 1e-6);
        assertEquals(RESOURCE_TRANSITION, ZKResource.nResourceType(ZKMediaTrack.nTransitionResource(m, k, id)));
        ZKMediaTrack.nRemoveTransition(m, k, id);
        assertFalse(ZKMediaTrack.nHasTransition(m, k, id));
    }
}

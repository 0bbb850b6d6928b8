package com.velmora.zkedit;

import static org.junit.jupiter.api.Assertions.assertNotEquals;
import static org.junit.jupiter.api.Assertions.assertTrue;

import java.io.IOException;
import java.nio.file.Files;
import java.nio.file.Paths;
import org.junit.jupiter.api.BeforeAll;
import org.junit.jupiter.api.Test;

class ZKEditManagerMemoryTest {
    private static final String CLIP = TestLibrary.fixture("clip.mp4").toString();
    private static final String BEEPS = TestLibrary.fixture("beeps.wav").toString();

    @BeforeAll
    static void load() {
        TestLibrary.load();
    }

    private static long residentKiB() throws IOException {
        for (String line : Files.readAllLines(Paths.get("/proc/self/status"))) {
            if (line.startsWith("VmRSS:")) return Long.parseLong(line.replaceAll("[^0-9]", ""));
        }
        throw new IOException("no VmRSS");
    }

    /** One edit built through the natives and destroyed again. */
    private static void cycle(ZKEditManager edit) {
        long options = ZKEditOptions.nCreateEditOptions(320, 240, 30, 100, null, true, 16);
        long manager = edit.nCreateEditManager(options);
        ZKEditOptions.nDeleteEditOptions(options);
        assertNotEquals(0, manager);
        String group = ZKTrackGroup.nGroupID(edit.nAddNewGroup(manager));
        long media = edit.nCreateMediaTrack(manager, CLIP);
        ZKTrackGroup.nAddTrack(manager, 1, group, JNITestNatives.nTrackId(media), 0);
        long audio = edit.nCreateAudioTrack(manager, BEEPS, 1.0);
        ZKTrackGroup.nAddTrack(manager, 1, group, JNITestNatives.nTrackId(audio), 1.0);
        long sticker = edit.nCreateStickerTrack(manager, TestLibrary.fixture("sticker").toString(), 0.5);
        ZKTrackGroup.nAddTrack(manager, 1, group, JNITestNatives.nTrackId(sticker), 0.5);
        long text = edit.nCreateTextTrack(manager, 0.25);
        ZKTrackGroup.nAddTrack(manager, 1, group, JNITestNatives.nTrackId(text), 0.25);
        long composite = edit.nCreateComposite(manager, 160, 120, 30);
        String cid = ZKComposite.nCompositeId(composite);
        String inner = ZKTrackGroup.nGroupID(ZKComposite.nAddNewGroup(manager, cid));
        long innerMedia = ZKComposite.nCreateMediaTrack(manager, cid, CLIP);
        ZKTrackGroup.nAddTrack(composite, 2, inner, JNITestNatives.nTrackId(innerMedia), 0);
        long resource = ZKResource.nCreateWithComposite(manager, cid);
        edit.nCreateMediaTrackWithResource(manager, resource);
        ZKResource.nDelete(resource);
        long shape = ZKShape.nCreateShape();
        ZKShape.nRoundRect(shape, 0, 0, 100, 50, 8);
        ZKShape.nGetPath(shape, new android.graphics.Path());
        ZKShape.nDelete(shape);
        edit.nSetCurrentTime(manager, 0.5);
        edit.nDestroy(manager);
    }

    @Test
    void aHundredEditsBuiltAndDestroyedGrowResidentMemoryByLessThan5MiB() throws IOException {
        ZKEditManager edit = new ZKEditManager();
        // Warm up: the VM's compiler, the decoders' one-time tables.
        for (int i = 0; i < 20; i++) cycle(edit);
        // Two runs of 100: the allocator and the VM's compiler settle at their
        // own pace, so one run can grow by a few MiB once; a leak grows in both.
        long grown = Long.MAX_VALUE;
        for (int run = 0; run < 2; run++) {
            System.gc();
            long before = residentKiB();
            for (int i = 0; i < 100; i++) cycle(edit);
            System.gc();
            long growth = residentKiB() - before;
            System.out.println("resident memory grew by " + growth + " KiB over 100 edits");
            grown = Math.min(grown, growth);
        }
        assertTrue(grown < 5 * 1024, "grew by " + grown + " KiB");
    }
}

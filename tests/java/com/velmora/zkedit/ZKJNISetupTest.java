package com.velmora.zkedit;

import static org.junit.jupiter.api.Assertions.assertArrayEquals;
import static org.junit.jupiter.api.Assertions.assertEquals;
import static org.junit.jupiter.api.Assertions.assertFalse;
import static org.junit.jupiter.api.Assertions.assertNotNull;
import static org.junit.jupiter.api.Assertions.assertNull;
import static org.junit.jupiter.api.Assertions.assertTrue;

import java.nio.charset.StandardCharsets;
import org.junit.jupiter.api.BeforeAll;
import org.junit.jupiter.api.Test;

class ZKJNISetupTest {
    @BeforeAll
    static void load() {
        TestLibrary.load();
    }

    @Test
    void onLoadAnswersVersion16AndKeepsTheFirstInterface() {
        assertEquals(0x10006, JNITestNatives.nOnLoadAgain());
    }

    @Test
    void stringsCrossAsRealUtf16AndUtf8() {
        // Modified UTF-8 used to turn each half of a surrogate pair into three bytes of its own.
        String[] texts = {"", "plain", "caf\u00e9 \u4e2d\u6587", "\uD83D\uDE00 emoji \uD83C\uDDEF\uD83C\uDDF5",
                          "nul\u0000inside", "\uD834\uDD1E clef"};
        for (String text : texts) {
            byte[] utf8 = JNITestNatives.nToUtf8(text);
            assertArrayEquals(text.getBytes(StandardCharsets.UTF_8), utf8, text);
            assertEquals(text, JNITestNatives.nFromUtf8(utf8), text);
        }
        assertNull(JNITestNatives.nToUtf8(null));
    }

    @Test
    void brokenTextBecomesReplacementCharacters() {
        // A lone surrogate from Java, and bytes that are no UTF-8 from the library.
        assertArrayEquals("a\uFFFDb".getBytes(StandardCharsets.UTF_8), JNITestNatives.nToUtf8("a\uD800b"));
        assertArrayEquals("\uFFFD".getBytes(StandardCharsets.UTF_8), JNITestNatives.nToUtf8("\uDC00"));
        byte[][] broken = {{(byte) 0xFF}, {(byte) 0xC0, (byte) 0x80}, {(byte) 0xED, (byte) 0xA0, (byte) 0x80},
                           {(byte) 0xF0, (byte) 0x9F}};
        for (byte[] bytes : broken) {
            String text = JNITestNatives.nFromUtf8(bytes);
            assertTrue(text.chars().allMatch(c -> c == 0xFFFD), text);
        }
    }

    @Test
    void coloursBoxAsARGBIntegers() {
        float[][] colours = {{1, 0.5f, 0, 1}, {0, 0, 0, 0}, {0.2f, 0.4f, 0.6f, 0.8f},
                             // Channels outside 0..1 used to spill into their neighbours' bytes.
                             {2, -1, Float.NaN, 1}};
        int[] argb = {0xFFFF8000, 0, 0xCC336699, 0xFFFF0000};
        for (int i = 0; i < colours.length; i++) {
            float[] c = colours[i];
            assertEquals(Integer.valueOf(argb[i]), JNITestNatives.nBoxColor(c[0], c[1], c[2], c[3]), "colour " + i);
        }
        assertEquals(Float.valueOf(0.25f), JNITestNatives.nBoxFloat(0.25f));
    }

    @Test
    void aLibraryThreadIsAttachedOnceAndDetachedWhenItEnds() throws InterruptedException {
        Object[] r = JNITestNatives.nRunLibraryThread("com/velmora/zkedit/ZKTrack");
        assertNotNull(r);
        Thread thread = (Thread) r[0];
        assertNotNull(thread);
        // Found from a library thread, through the class loader kept at load time.
        assertEquals(ZKTrack.class, r[1]);
        assertEquals(Boolean.TRUE, r[2], "getEnv gave another environment the second time");
        assertEquals(Boolean.TRUE, r[3], "an unknown class gave a class or left an exception");
        // A thread attached by getEnv used to stay attached after it ended.
        thread.join(5000);
        assertFalse(thread.isAlive());
    }

    /** Hears the export-progress bridge; the last method throws, which must not escape. */
    public static final class Listener {
        final java.util.List<String> calls = new java.util.ArrayList<>();

        public void renderStarted() { calls.add("started"); }
        public void renderUpdate(float progress) { calls.add("update " + progress); }
        public void renderCanceled() { calls.add("canceled"); }
        public void renderEnd(int code) {
            calls.add("end " + code);
            throw new IllegalStateException("thrown by the listener");
        }
    }

    @Test
    void theProgressBridgeReportsToItsListenerAndDetachesItsThread() throws InterruptedException {
        Listener listener = new Listener();
        Thread thread = JNITestNatives.nReportProgress(listener);
        assertNotNull(thread);
        assertEquals(java.util.List.of("started", "update 0.25", "update 0.75", "canceled", "end 3"), listener.calls);
        thread.join(5000);
        assertFalse(thread.isAlive());
    }
}

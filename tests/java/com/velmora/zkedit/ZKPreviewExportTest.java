package com.velmora.zkedit;

import static org.junit.jupiter.api.Assertions.assertEquals;
import static org.junit.jupiter.api.Assertions.assertFalse;
import static org.junit.jupiter.api.Assertions.assertNotEquals;
import static org.junit.jupiter.api.Assertions.assertNotNull;
import static org.junit.jupiter.api.Assertions.assertTrue;

import android.view.Surface;
import com.velmora.standin.AudioOutput;
import java.awt.image.BufferedImage;
import java.io.File;
import java.nio.ByteBuffer;
import java.nio.file.Files;
import java.nio.file.Path;
import java.util.ArrayList;
import java.util.List;
import javax.imageio.ImageIO;
import org.junit.jupiter.api.AfterEach;
import org.junit.jupiter.api.BeforeAll;
import org.junit.jupiter.api.Test;
import org.junit.jupiter.api.io.TempDir;

/** Preview into a stand-in surface with the sound playing, and export through the stand-in encoder. */
class ZKPreviewExportTest {
    static final int W = 64;
    static final int H = 48;
    static final int FPS = 30;

    @TempDir
    static Path dir;
    static String red;

    final ZKEditManager java = new ZKEditManager();
    final List<Long> managers = new ArrayList<>();

    @BeforeAll
    static void load() throws Exception {
        TestLibrary.load();
        BufferedImage picture = new BufferedImage(W, H, BufferedImage.TYPE_INT_RGB);
        for (int y = 0; y < H; y++) {
            for (int x = 0; x < W; x++) picture.setRGB(x, y, 0xE01010);
        }
        red = dir.resolve("red.png").toString();
        ImageIO.write(picture, "png", new File(red));
    }

    @AfterEach
    void destroy() {
        for (long m : managers) java.nDestroy(m);
        java.nPlayerStopped();
    }

    long edit(String... media) {
        long options = ZKEditOptions.nCreateEditOptions(W, H, FPS, 100, null, false, 0);
        long m = java.nCreateEditManager(options);
        ZKEditOptions.nDeleteEditOptions(options);
        assertNotEquals(0, m);
        managers.add(m);
        for (String name : media) {
            String path = name.startsWith("/") ? name : TestLibrary.fixture(name).toString();
            long track = name.endsWith(".wav") ? java.nCreateAudioTrack(m, path, 0) : java.nCreateMediaTrack(m, path);
            assertNotEquals(0, track, path);
            // A track shows, and sounds, from a group.
            String group = ZKTrackGroup.nGroupID(java.nAddNewGroup(m));
            assertTrue(ZKTrackGroup.nAddTrack(m, ZKTrack.OWNER_EDIT_MANAGER, group, ZKTrack.nTrackId(track), 0));
        }
        return m;
    }

    /** Counts the frames swapped onto a surface and keeps the last one's centre pixel. */
    static final class Frames implements Surface.FrameConsumer {
        final List<Long> times = new ArrayList<>();
        int width;
        int height;
        int[] centre = new int[4];

        @Override
        public void onFrame(int w, int h, long presentationTimeNs, ByteBuffer rgba) {
            times.add(presentationTimeNs);
            width = w;
            height = h;
            int at = ((h / 2) * w + w / 2) * 4;
            for (int c = 0; c < 4; c++) centre[c] = rgba.get(at + c) & 0xFF;
        }
    }

    static void assertRed(int[] rgba) {
        assertTrue(Math.abs(rgba[0] - 0xE0) <= 3 && Math.abs(rgba[1] - 0x10) <= 3 && Math.abs(rgba[2] - 0x10) <= 3,
                   "centre pixel " + rgba[0] + "," + rgba[1] + "," + rgba[2]);
    }

    @Test
    void previewFramesRiseThenFollowTheSoundToTheEndOfItsLongestTrack() throws Exception {
        long m = edit("clip.mp4", "tone.wav");
        java.nSetDuration(m, 1.0); // 30 frames; the edit's sound ends with it
        Surface surface = new Surface(W, H);
        Frames frames = new Frames();
        surface.setFrameConsumer(frames);
        java.nSetSurface(m, surface, W, H);

        // Not playing: the stream runs and plays silence.
        AudioOutput.resetCapture();
        for (int i = 0; i < 3; i++) assertEquals(0, java.nRenderFrame(m, false));
        Thread.sleep(100);
        assertEquals(0f, AudioOutput.peak());

        // The picture is drawn far faster than it plays: it reaches its last
        // frame long before the sound, and the frame then follows the sound.
        List<Long> reported = new ArrayList<>();
        long start = System.nanoTime();
        long reachedEnd = 0;
        while (reported.size() < 60 || reachedEnd == 0) {
            long f = java.nRenderFrame(m, true);
            reported.add(f);
            if (f == 30 && reachedEnd == 0) reachedEnd = System.nanoTime();
            if (reported.size() >= 29) Thread.sleep(20);
            assertTrue(System.nanoTime() - start < 10_000_000_000L, "the sound never ended: " + reported);
        }
        for (int i = 0; i < 29; i++) assertEquals(i + 1, reported.get(i), "frame of call " + i);
        long previous = 29;
        for (int i = 29; i < reported.size(); i++) {
            long f = reported.get(i);
            assertTrue(f >= previous && f <= 30, "call " + i + " gave " + f + " after " + previous);
            previous = f;
        }
        // The end of the sound, 1 s at 30 fps, comes with the sound's clock.
        assertTrue(reachedEnd - start > 800_000_000L, "the end came " + (reachedEnd - start) + " ns in");
        assertEquals(3 + reported.size(), frames.times.size());
        assertEquals(W, frames.width);
        assertEquals(H, frames.height);
        // The tone's amplitude is 1/8: the stream received the edit's mix.
        float peak = AudioOutput.peak();
        assertTrue(peak > 0.1f && peak < 0.15f, "peak " + peak);
        assertTrue(AudioOutput.soundingFrames() > 44100 / 2);
        surface.release();
    }

    @Test
    void exportWithSoundGivesTwoStreamsStartingAtZeroAndEndingTogether() throws Exception {
        long m = edit("clip.mp4", "tone.wav");
        java.nSetDuration(m, 2.0);
        String path = dir.resolve("sound.mp4").toString();
        java.nSetCurrentTime(m, 0.5);
        long before = java.nCurrentFrame(m);
        ExportRun run = new ExportRun();
        run.run(java, m, path, W, H, FPS);

        MediaProbe probe = MediaProbe.of(path);
        assertEquals(2, probe.streams.size());
        MediaProbe.Stream video = probe.stream("video");
        MediaProbe.Stream audio = probe.stream("audio");
        assertNotNull(video);
        assertNotNull(audio);
        assertEquals(60, video.packetTimes.size());
        for (int k = 0; k < 60; k++) {
            assertEquals(k / 30.0, video.packetTimes.get(k), 1e-4, "video packet " + k);
            // The frame's time in ns, integer division, as the encoder handed it on in us.
            assertEquals(k * 1_000_000_000L / FPS / 1000, (long) run.packetTimesUs.get(k));
        }
        assertEquals(0.0, video.start, 1e-6);
        assertEquals(0.0, audio.start, 1e-3);
        double videoEnd = video.packetEnds.stream().mapToDouble(Double::doubleValue).max().orElse(0);
        double audioEnd = audio.start + audio.duration;
        assertEquals(videoEnd, audioEnd, 1.0 / FPS, "video ends at " + videoEnd + ", audio at " + audioEnd);
        assertProgress(run);
        assertEquals(before, java.nCurrentFrame(m), "the edit goes back to its frame");
        // The encoder's output thread was attached to the VM; it is detached when it ends.
        assertEquals("video encoder", run.callbackThread);
        assertTrue(Thread.getAllStackTraces().keySet().stream().noneMatch(t -> t.getName().equals("video encoder")));
        // The tone at 1/8 throughout: a mean of -21 dB. Pulled faster than it
        // plays, the mix used to drop late read-ahead blocks as silence.
        double[] levels = MediaProbe.soundLevels(path);
        assertEquals(-18.1, levels[1], 1.5, "peak");
        assertEquals(-21.1, levels[0], 1.5, "mean");
    }

    static void assertProgress(ExportRun run) {
        List<Float> p = run.progress;
        assertTrue(p.size() >= 2);
        assertEquals(0f, p.get(0));
        assertEquals(1f, p.get(p.size() - 1));
        for (int i = 1; i < p.size(); i++) {
            assertTrue(p.get(i) >= p.get(i - 1), "progress went back: " + p);
            if (i < p.size() - 1) {
                long gap = run.progressNanos.get(i) - run.progressNanos.get(i - 1);
                assertTrue(gap >= 201_000_000L, "reports " + gap + " ns apart");
            }
        }
    }

    @Test
    void exportWithoutSoundGivesOneStreamAndEveryFrameItsTime() throws Exception {
        long m = edit(red);
        java.nSetDuration(m, 1.0);
        // Into a plain surface first: the frames as the encoder would get them.
        Surface surface = new Surface(W, H);
        Frames frames = new Frames();
        surface.setFrameConsumer(frames);
        long unused = Muxer.nInitMuxer(dir.resolve("unused.mp4").toString());
        ExportRun progress = new ExportRun();
        java.setProgressListener(progress.progress::add);
        java.nStartRender(m, this, surface, unused);
        Muxer.nRelease(unused);
        assertEquals(30, frames.times.size());
        for (int k = 0; k < 30; k++) assertEquals(k * 1_000_000_000L / FPS, (long) frames.times.get(k));
        assertRed(frames.centre);
        assertEquals(1f, progress.progress.get(progress.progress.size() - 1));

        String path = dir.resolve("silent.mp4").toString();
        ExportRun run = new ExportRun();
        run.run(java, m, path, W, H, FPS);
        MediaProbe probe = MediaProbe.of(path);
        assertEquals(1, probe.streams.size());
        assertEquals(30, probe.stream("video").packetTimes.size());
        assertProgress(run);
        surface.release();
    }

    @Test
    void soundWaitsForTheHeaderWhenThePictureEndsBeforeIt() throws Exception {
        // Three frames: the encoder's configuration arrives after the picture
        // has ended, and the sound used to be encoded before the header and lost.
        long m = edit(red, "tone.wav");
        java.nSetDuration(m, 0.1);
        String path = dir.resolve("late.mp4").toString();
        ExportRun run = new ExportRun();
        run.configDelayMs = 400;
        run.run(java, m, path, W, H, FPS);
        MediaProbe.Stream audio = MediaProbe.of(path).stream("audio");
        assertNotNull(audio);
        assertEquals(0.0, audio.start, 1e-3);
        assertEquals(0.1, audio.duration, 1.0 / FPS);
    }

    @Test
    void exportPausesAPlayingPlayerAndWritesOneHeader() throws Exception {
        long m = edit("clip.mp4", "tone.wav");
        java.nSetDuration(m, 2.0);
        Surface surface = new Surface(W, H);
        java.nSetSurface(m, surface, W, H);
        for (int i = 0; i < 5; i++) java.nRenderFrame(m, true);
        // The playing player used to pull the same sound during the export,
        // so the file's sound skipped and ended early; and a second codec
        // configuration used to write a second header into the file.
        String path = dir.resolve("playing.mp4").toString();
        ExportRun run = new ExportRun();
        run.sendConfigTwice = true;
        run.run(java, m, path, W, H, FPS);
        MediaProbe probe = MediaProbe.of(path);
        MediaProbe.Stream video = probe.stream("video");
        MediaProbe.Stream audio = probe.stream("audio");
        assertEquals(60, video.packetTimes.size());
        assertEquals(2.0, audio.start + audio.duration, 1.0 / FPS);
        List<String> decoded = MediaProbe.run("ffprobe", "-v", "error", "-count_frames", "-select_streams", "v:0",
                "-show_entries", "stream=nb_read_frames", "-of", "csv=p=0", path);
        assertEquals("60", decoded.get(0));
        surface.release();
    }

    @Test
    void destroyingAManagerReleasesItsWindowAndContextAndUnbindsThePlayer() throws Exception {
        long first = edit("tone.wav");
        java.nSetDuration(first, 2.0);
        // Moved to another surface, the context lets the first window go.
        Surface earlier = new Surface(W, H);
        java.nSetSurface(first, earlier, W, H);
        assertTrue(earlier.nativeReferenceCount() > 1, "the context holds the window");
        Surface surface = new Surface(W, H);
        java.nSetSurface(first, surface, W, H);
        assertEquals(1, earlier.nativeReferenceCount());
        earlier.release();
        assertTrue(surface.nativeReferenceCount() > 1, "the context holds the window");
        for (int i = 0; i < 5; i++) java.nRenderFrame(first, true);
        Thread.sleep(50);
        // The player used to keep pulling from the destroyed manager's sound.
        managers.remove(Long.valueOf(first));
        java.nDestroy(first);
        assertEquals(1, surface.nativeReferenceCount(), "the window used to stay held by a context never freed");
        Thread.sleep(50);

        // The next manager with sound takes the player over.
        long second = edit("beeps.wav");
        java.nSetDuration(second, 3.0);
        Frames frames = new Frames();
        surface.setFrameConsumer(frames);
        java.nSetSurface(second, surface, W, H);
        AudioOutput.resetCapture();
        // 1.5 s: past the beep at 1 s.
        for (int i = 0; i < 60; i++) {
            java.nRenderFrame(second, true);
            Thread.sleep(25);
        }
        float peak = AudioOutput.peak();
        assertTrue(peak > 0.4f && peak < 0.6f, "the beeps' peak is 0.5, heard " + peak);
        assertEquals(60, frames.times.size());
        surface.release();
    }

    @Test
    void missingHandlesSurfacesAndMuxersDoNothing() throws Exception {
        long m = edit(red);
        Surface surface = new Surface(W, H);
        Frames frames = new Frames();
        surface.setFrameConsumer(frames);
        java.nSetSurface(0, surface, W, H);
        java.nSetSurface(m, null, W, H);
        java.nSetSurface(m, "no surface", W, H);
        Surface released = new Surface(W, H);
        released.release();
        java.nSetSurface(m, released, W, H);
        assertEquals(0, java.nRenderFrame(0, true));
        assertFalse(java.nResetEditSize(0, W, H, true));
        java.nSurfaceChanged(0);
        java.nPlayerStopped();

        Path file = dir.resolve("nothing.mp4");
        long muxer = Muxer.nInitMuxer(file.toString());
        java.nStartRender(0, this, surface, muxer);
        java.nStartRender(m, null, surface, muxer);
        java.nStartRender(m, this, null, muxer);
        java.nStartRender(m, this, surface, 0);
        Muxer.nRelease(muxer);
        assertEquals(0, Files.size(file));
        assertEquals(0, frames.times.size());

        java.nSetSurface(m, surface, W, H);
        java.nRenderFrame(m, false);
        assertRed(frames.centre);
        java.nSurfaceChanged(m);
        assertEquals(1 + 2, frames.times.size(), "a changed surface shows black, then the frame");
        assertRed(frames.centre);

        // A resized edit clears its surface to black and shows the new size next.
        assertTrue(java.nResetEditSize(m, W / 2, H / 2, true));
        assertEquals(4, frames.times.size());
        assertEquals(0, frames.centre[0] + frames.centre[1] + frames.centre[2]);
        assertEquals(W / 2, java.nSize(m)[0]);

        // A second manager on a surface that is taken gets no context, and
        // draws nothing rather than into the other manager's context.
        long other = edit(red);
        java.nSetSurface(other, surface, W, H);
        assertEquals(0, java.nRenderFrame(other, false));
        java.nSurfaceChanged(other);
        assertEquals(4, frames.times.size());
        surface.release();
    }
}

package com.velmora.zkedit.demo;

import android.view.Surface;
import com.velmora.standin.VideoEncoder;
import com.velmora.zkedit.Muxer;
import com.velmora.zkedit.ZKAudioTrack;
import com.velmora.zkedit.ZKEditManager;
import com.velmora.zkedit.ZKEditOptions;
import com.velmora.zkedit.ZKEffect;
import com.velmora.zkedit.ZKMediaTrack;
import com.velmora.zkedit.ZKShape;
import com.velmora.zkedit.ZKTrack;
import com.velmora.zkedit.ZKTrackGroup;
import java.awt.image.BufferedImage;
import java.io.ByteArrayOutputStream;
import java.io.File;
import java.io.InputStream;
import java.nio.ByteBuffer;
import java.nio.charset.StandardCharsets;
import java.util.Locale;
import java.util.Set;
import javax.imageio.ImageIO;

/**
 * What an application does with the library, end to end, on this host: it
 * builds an edit only through the natives (two clips with a transition, a
 * filter, a masked picture whose opacity follows per-frame keys, a text, a
 * sound), previews 60 frames into a surface with the sound playing, and
 * exports the edit into an MP4 file through the stand-in H.264 encoder.
 *
 * Arguments: the media folder (made by make-demo-media.sh) and the output folder.
 */
public final class Demo {
    static final int W = 640;
    static final int H = 360;
    static final int FPS = 30;
    static final int EDIT = ZKTrack.OWNER_EDIT_MANAGER;
    static final Set<Integer> SAVED = Set.of(0, 15, 30, 45, 59);
    static final String FONT = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";

    private final ZKEditManager java = new ZKEditManager();
    private final String media;
    private final File out;
    private long manager;

    private Demo(String media, File out) {
        this.media = media;
        this.out = out;
    }

    public static void main(String[] args) throws Exception {
        if (args.length < 2) {
            System.err.println("usage: Demo MEDIA_FOLDER OUTPUT_FOLDER");
            System.exit(2);
        }
        System.loadLibrary("zk-edit");
        File out = new File(args[1]);
        out.mkdirs();
        new Demo(args[0], out).run();
    }

    private String path(String name) {
        return new File(media, name).getAbsolutePath();
    }

    private static void step(String what, boolean done) {
        System.out.println((done ? "  + " : "  - left out: ") + what);
    }

    private void run() throws Exception {
        long options = ZKEditOptions.nCreateEditOptions(W, H, FPS, 100, FONT, false, 0);
        manager = java.nCreateEditManager(options);
        ZKEditOptions.nDeleteEditOptions(options);
        if (manager == 0) throw new IllegalStateException("no edit manager");
        try {
            System.out.println("Building the edit (" + W + "x" + H + ", " + FPS + " fps) through the natives:");
            build();
            preview();
            export();
        } finally {
            java.nDestroy(manager);
        }
    }

    // ---- the edit ----

    private String addToNewGroup(long track) {
        String group = ZKTrackGroup.nGroupID(java.nAddNewGroup(manager));
        ZKTrackGroup.nAddTrack(manager, EDIT, group, ZKTrack.nTrackId(track), 0);
        return group;
    }

    interface Step {
        boolean run();
    }

    // A step whose natives the library does not have yet is left out, said so.
    private static boolean attempt(String what, Step step) {
        boolean done;
        try {
            done = step.run();
        } catch (UnsatisfiedLinkError e) {
            done = false;
        }
        step(what, done);
        return done;
    }

    private void build() {
        // Two clips one after the other in one group, cross-fading for a second.
        long a = java.nCreateMediaTrack(manager, path("clip-a.mp4"));
        long b = java.nCreateMediaTrack(manager, path("clip-b.mp4"));
        if (a == 0 || b == 0) throw new IllegalStateException("the clips cannot be read");
        String idA = ZKTrack.nTrackId(a);
        String idB = ZKTrack.nTrackId(b);
        String clips = addToNewGroup(a);
        ZKTrackGroup.nAddTrack(manager, EDIT, clips, idB, 3.0);
        step("two 3 s clips in one group", true);
        attempt("a 1 s cross-fade between them", () -> {
            if (!ZKMediaTrack.nSetTransition(manager, EDIT, idA, path("crossfade"), 1.0)) return false;
            ZKTrackGroup.nArrangeTracks(manager, EDIT, clips, true);
            return true;
        });
        attempt("a warm colour filter on the second clip", () -> {
            long filter = ZKTrack.nAddFilter(manager, EDIT, idB, path("warm"), 3.0, -1);
            if (filter != 0) ZKEffect.nFilterSetAlpha(filter, 0.35f);
            return filter != 0;
        });

        // A picture in the top right corner, seen through a circle, its
        // opacity keyed per frame by a track animation.
        long picture = java.nCreateMediaTrack(manager, path("picture.png"));
        String pictureId = picture != 0 ? ZKTrack.nTrackId(picture) : null;
        attempt("a picture masked by a circle", () -> {
            if (picture == 0) return false;
            addToNewGroup(picture);
            ZKTrack.nSetDuration(manager, EDIT, pictureId, 4.0);
            ZKTrack.nSetStartTime(manager, EDIT, pictureId, 0.5);
            ZKTrack.nSetScale(manager, EDIT, pictureId, 0.6f, 0.6f);
            ZKTrack.nSetPosition(manager, EDIT, pictureId, new float[] {W - 100, 100});
            long circle = ZKShape.nCreateShape();
            ZKShape.nCircle(circle, 128, 128, 120);
            ZKMediaTrack.nSetMaskShape(manager, EDIT, pictureId, circle);
            ZKShape.nDelete(circle);
            return true;
        });
        attempt("its opacity keyed per frame (in, held, down to a third)",
                () -> picture != 0 && ZKTrack.nAddTrackAnimation(manager, EDIT, pictureId, path("pulse"), 4.0, -1) != 0);

        attempt("a text track", () -> {
            long text = java.nCreateTextTrack(manager, 0.25);
            if (text == 0) return false;
            String id = ZKTrack.nTrackId(text);
            addToNewGroup(text);
            ZKTrack.nSetFontFile(manager, EDIT, id, FONT);
            ZKTrack.nSetContent(manager, EDIT, id, "libzk-edit \u2702 an edit made in Java");
            ZKTrack.nSetFontSize(manager, EDIT, id, 30f);
            ZKTrack.nSetFillColor(manager, EDIT, id, 1f, 1f, 1f);
            ZKTrack.nSetDuration(manager, EDIT, id, 4.5);
            ZKTrack.nSetPosition(manager, EDIT, id, new float[] {W / 2f, H - 50});
            return true;
        });

        attempt("a sound track, fading out over its last second", () -> {
            long sound = java.nCreateAudioTrack(manager, path("music.wav"), 0);
            if (sound == 0) return false;
            String id = ZKTrack.nTrackId(sound);
            ZKTrack.nSetDuration(manager, EDIT, id, 5.0);
            ZKAudioTrack.nSetFadeOutDuration(manager, EDIT, id, 1.0);
            return true;
        });

        java.nSetDuration(manager, 5.0);
        System.out.printf(Locale.ROOT, "The edit lasts %.2f s, %d frames.%n", java.nDuration(manager),
                          java.nFrames(manager));
    }

    // ---- preview ----

    private void preview() throws Exception {
        System.out.println("Previewing 60 frames into a surface, with the sound playing:");
        Surface surface = new Surface(W, H);
        int[] index = {0};
        surface.setFrameConsumer((width, height, presentationTimeNs, rgba) -> {
            int frame = index[0]++;
            if (!SAVED.contains(frame)) return;
            File file = new File(out, String.format(Locale.ROOT, "preview_%02d.png", frame));
            try {
                ImageIO.write(toImage(width, height, rgba), "png", file);
            } catch (Exception e) {
                System.err.println("cannot write " + file + ": " + e);
            }
        });
        java.nSetSurface(manager, surface, W, H);
        long start = System.nanoTime();
        long shown = 0;
        for (int i = 0; i < 60; i++) {
            long before = System.nanoTime();
            shown = java.nRenderFrame(manager, true);
            long ms = (System.nanoTime() - before) / 1_000_000;
            if (i % 10 == 9) System.out.printf(Locale.ROOT, "  frame %3d drawn in %3d ms%n", shown, ms);
            // A display shows one frame every 1/30 s; the sound plays in real time.
            long next = start + (i + 1) * 1_000_000_000L / FPS;
            long wait = (next - System.nanoTime()) / 1_000_000;
            if (wait > 0) Thread.sleep(wait);
        }
        java.nPlayerStopped();
        surface.release();
        System.out.println("  frames 0, 15, 30, 45 and 59 are in " + out + "/preview_NN.png");
    }

    static BufferedImage toImage(int width, int height, ByteBuffer rgba) {
        BufferedImage image = new BufferedImage(width, height, BufferedImage.TYPE_INT_RGB);
        for (int y = 0; y < height; y++) {
            for (int x = 0; x < width; x++) {
                int at = (y * width + x) * 4;
                int r = rgba.get(at) & 0xFF;
                int g = rgba.get(at + 1) & 0xFF;
                int b = rgba.get(at + 2) & 0xFF;
                image.setRGB(x, y, (r << 16) | (g << 8) | b);
            }
        }
        return image;
    }

    // ---- export ----

    private void export() throws Exception {
        File file = new File(out, "demo.mp4");
        file.delete();
        System.out.println("Exporting " + file + " through the stand-in H.264 encoder:");
        long muxer = Muxer.nInitMuxer(file.getAbsolutePath());
        VideoEncoder encoder = new VideoEncoder(W, H, FPS, 4_000_000);
        long[] packets = {0};
        // The encoder's thread hands its output to the muxer, as an application's would.
        encoder.start(new VideoEncoder.Callback() {
            @Override
            public void onCodecConfig(ByteBuffer data, int size) {
                Muxer.nSetVideoExtraData(muxer, data, size);
            }

            @Override
            public void onPacket(ByteBuffer data, int size, boolean keyFrame, long presentationTimeUs) {
                Muxer.nWriteVideoFrame(muxer, data, size, keyFrame, presentationTimeUs);
                packets[0]++;
            }
        });
        java.setProgressListener(Demo::progressBar);
        long start = System.nanoTime();
        java.nStartRender(manager, this, encoder.getInputSurface(), muxer);
        encoder.signalEndOfInputStream();
        encoder.awaitEnd();
        java.setProgressListener(null);
        Muxer.nRelease(muxer);
        encoder.release();
        System.out.printf(Locale.ROOT, "%n  %d video packets in %.1f s%n", packets[0],
                          (System.nanoTime() - start) / 1e9);
        describe(file);
    }

    static void progressBar(float progress) {
        int filled = Math.round(progress * 40);
        System.out.printf(Locale.ROOT, "\r  [%s%s] %3d%%", "#".repeat(filled), ".".repeat(40 - filled),
                          Math.round(progress * 100));
        System.out.flush();
    }

    // What the file holds, as FFmpeg reads it back.
    static void describe(File file) throws Exception {
        String text = run("ffprobe", "-v", "error", "-count_frames", "-show_entries",
                          "stream=index,codec_type,codec_name,width,height,sample_rate,channels,start_time,duration,"
                          + "nb_read_frames:format=duration,size",
                          "-of", "compact=p=0:nk=0", file.getAbsolutePath());
        System.out.println(file.getName() + " holds:");
        for (String line : text.split("\n")) {
            if (!line.isBlank()) System.out.println("  " + line.trim().replace("|", ", "));
        }
    }

    static String run(String... command) throws Exception {
        Process process = new ProcessBuilder(command).redirectErrorStream(true).start();
        ByteArrayOutputStream bytes = new ByteArrayOutputStream();
        try (InputStream in = process.getInputStream()) {
            in.transferTo(bytes);
        }
        process.waitFor();
        return bytes.toString(StandardCharsets.UTF_8);
    }
}

package com.velmora.zkedit;

import java.io.File;
import java.io.IOException;
import java.nio.file.Files;
import java.nio.file.Path;
import java.nio.file.Paths;

/**
 * An edit built through the natives for the track, effect and audio tests:
 * a picture track, a video track with sound, an audio track and, where the
 * edit model has them, a text track. The media and package folders are the
 * edit model's own test fixtures, made once per run.
 */
final class TrackEdit implements AutoCloseable {
    static final int KIND = ZKTrack.OWNER_EDIT_MANAGER;

    private static Path fixtures;

    static {
        String library = System.getProperty("zk.library");
        if (library != null) {
            System.load(library);
        } else {
            System.loadLibrary("zk-edit");
        }
    }

    final ZKEditManager editManager = new ZKEditManager();
    final long manager;
    final String picture;
    final String video;
    final String audio;
    final String text;

    TrackEdit() {
        long options = ZKEditOptions.nCreateEditOptions(320, 240, 30, 1, null, false, 0);
        manager = editManager.nCreateEditManager(options);
        ZKEditOptions.nDeleteEditOptions(options);
        if (manager == 0) {
            throw new IllegalStateException("no edit manager");
        }
        picture = idOf(editManager.nCreateMediaTrack(manager, fixture("plain.jpg")));
        video = idOf(editManager.nCreateMediaTrack(manager, fixture("clipsound.mp4")));
        audio = idOf(editManager.nCreateAudioTrack(manager, fixture("beeps.wav"), 0));
        text = idOf(editManager.nCreateTextTrack(manager, 0));
    }

    private static String idOf(long track) {
        return track == 0 ? null : ZKTrack.nTrackId(track);
    }

    long handle(String trackId) {
        return editManager.nTrack(manager, trackId);
    }

    @Override
    public void close() {
        editManager.nDestroy(manager);
    }

    /** The absolute path of a fixture file or package folder. */
    static synchronized String fixture(String name) {
        if (fixtures == null) {
            fixtures = makeFixtures();
        }
        return fixtures.resolve(name).toString();
    }

    private static Path makeFixtures() {
        try {
            Path dir = Files.createTempDirectory("zk-track-fixtures");
            Path script = sourceDir().resolve("tests/edit/make-fixtures.sh");
            Process process = new ProcessBuilder("bash", script.toString(), dir.toString())
                .redirectErrorStream(true).redirectOutput(ProcessBuilder.Redirect.DISCARD).start();
            if (process.waitFor() != 0) {
                throw new IllegalStateException("the fixtures could not be made with " + script);
            }
            return dir;
        } catch (IOException | InterruptedException e) {
            throw new IllegalStateException(e);
        }
    }

    // The source tree: a property when the build passes one, else the first
    // folder above the working directory that holds the fixture script.
    private static Path sourceDir() {
        String property = System.getProperty("zk.source.dir");
        if (property != null) {
            return Paths.get(property);
        }
        for (File dir = new File("").getAbsoluteFile(); dir != null; dir = dir.getParentFile()) {
            if (new File(dir, "tests/edit/make-fixtures.sh").isFile()) {
                return dir.toPath();
            }
        }
        throw new IllegalStateException("no source tree above " + new File("").getAbsolutePath());
    }
}

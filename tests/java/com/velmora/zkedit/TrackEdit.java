package com.velmora.zkedit;

/**
 * An edit built through the natives for the track, effect and audio tests:
 * a picture track, a video track with sound, an audio track, a sticker track
 * and, where the edit model has them, a text track, from the edit model's own fixtures.
 */
final class TrackEdit implements AutoCloseable {
    static final int KIND = ZKTrack.OWNER_EDIT_MANAGER;

    static {
        TestLibrary.load();
    }

    final ZKEditManager editManager = new ZKEditManager();
    final long manager;
    final String picture;
    final String video;
    final String audio;
    final String sticker;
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
        sticker = idOf(editManager.nCreateStickerTrack(manager, fixture("sticker"), 0));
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
    static String fixture(String name) {
        return TestLibrary.fixture(name).toAbsolutePath().toString();
    }
}

package com.velmora.zkedit;

import static org.junit.jupiter.api.Assertions.assertArrayEquals;
import static org.junit.jupiter.api.Assertions.assertEquals;
import static org.junit.jupiter.api.Assertions.assertNotEquals;
import static org.junit.jupiter.api.Assertions.assertNull;
import static org.junit.jupiter.api.Assertions.assertTrue;

import java.util.Arrays;

import org.junit.jupiter.api.AfterEach;
import org.junit.jupiter.api.BeforeEach;
import org.junit.jupiter.api.Test;

class ZKAudioTest {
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
    void theAudioManagerListsTheEditsSoundAndMixesStereoAt44100() {
        long audio = edit.editManager.nAudioManager(m);
        assertNotEquals(0, audio);
        assertEquals(44100.0, ZKAudioManager.nOutputSampleRate(audio));
        assertEquals(2, ZKAudioManager.nOutputChannelCount(audio));
        long[] tracks = ZKAudioManager.nTracks(audio);
        assertTrue(Arrays.stream(tracks).anyMatch(t -> edit.audio.equals(ZKTrack.nTrackId(t))),
                   "the audio track's handle is among the mix's tracks");
        // beeps.wav lasts 10 s.
        assertEquals(10.0, ZKAudioManager.nMaxTrackOutPoint(audio), 0.05);
        ZKAudioManager.nSeek(audio, 1.5);
        assertEquals(1.5, ZKAudioManager.nCurrentTime(audio), 1e-3);
        assertEquals(66150, ZKAudioManager.nCurrentSamplePosition(audio));
        ZKAudioManager.nSetDuration(audio, 4.0);
        assertEquals(4.0, ZKAudioManager.nDuration(audio), 1e-6);
        ZKAudioManager.nStop(audio);
    }

    @Test
    void anEditWithoutSoundListsNoTrack() {
        long options = ZKEditOptions.nCreateEditOptions(64, 64, 30, 1, null, false, 0);
        ZKEditManager other = new ZKEditManager();
        long manager = other.nCreateEditManager(options);
        ZKEditOptions.nDeleteEditOptions(options);
        try {
            long audio = other.nAudioManager(manager);
            if (audio != 0) assertNull(ZKAudioManager.nTracks(audio));
        } finally {
            other.nDestroy(manager);
        }
    }

    @Test
    void anAudioTracksLevelsReachIt() {
        String id = edit.audio;
        ZKAudioTrack.nSetVolume(m, k, id, 0.5f);
        ZKAudioTrack.nSetPitch(m, k, id, 1.5f);
        ZKAudioTrack.nSetSpeed(m, k, id, 2f);
        ZKAudioTrack.nSetFadeInDuration(m, k, id, 0.5);
        ZKAudioTrack.nSetFadeOutDuration(m, k, id, 0.75);
        assertArrayEquals(new float[] {0.5f, 1.5f, 2f}, new float[] {
            ZKAudioTrack.nVolume(m, k, id), ZKAudioTrack.nPitch(m, k, id), ZKAudioTrack.nSpeed(m, k, id)});
        assertEquals(0.5, ZKAudioTrack.nFadeInDuration(m, k, id), 1e-6);
        assertEquals(0.75, ZKAudioTrack.nFadeOutDuration(m, k, id), 1e-6);
    }

    @Test
    void aMediaTracksSoundIsReachedThroughItsOwnNativesOnly() {
        String id = edit.video;
        assertNotEquals(0, ZKMediaTrack.nMediaAudio(m, k, id));
        assertEquals(0, ZKMediaTrack.nMediaAudio(m, k, edit.picture), "a picture has no sound");
        assertEquals(0.0f, ZKAudioTrack.nVolume(m, k, id), "not an audio track");
        assertEquals(1.0f, ZKAudio.nVolume(m, k, id));
        ZKAudio.nSetVolume(m, k, id, 0.25f);
        ZKAudio.nSetPitch(m, k, id, 0.5f);
        ZKAudio.nSetFadeInDuration(m, k, id, 0.2);
        ZKAudio.nSetFadeOutDuration(m, k, id, 0.3);
        assertEquals(0.25f, ZKAudio.nVolume(m, k, id));
        assertEquals(0.5f, ZKAudio.nPitch(m, k, id));
        assertEquals(0.2, ZKAudio.nFadeInDuration(m, k, id), 1e-6);
        assertEquals(0.3, ZKAudio.nFadeOutDuration(m, k, id), 1e-6);
        assertEquals(0.0f, ZKAudio.nVolume(m, k, edit.picture));
    }
}

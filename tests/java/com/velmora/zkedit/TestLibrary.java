package com.velmora.zkedit;

import java.nio.file.Path;
import java.nio.file.Paths;

/** Loads the library (and the tests' own natives) once per VM. */
final class TestLibrary {
    private static boolean loaded;

    private TestLibrary() {}

    static synchronized void load() {
        if (loaded) return;
        System.loadLibrary("zk-edit");
        System.loadLibrary("zkedit-java-test-natives");
        loaded = true;
    }

    /** The media files the edit tests make (clip.mp4, beeps.wav, ...). */
    static Path fixture(String name) {
        return Paths.get(System.getProperty("zkedit.fixtures", "."), name);
    }
}

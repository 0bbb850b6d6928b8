#pragma once
// Pictures and clips the edit drawing tests show, made once per process
// with FFmpeg into the build folder, and the read-back of an edit's frame.

#include "edit/ZKVEEditManager.h"
#include "support/GLTestEnv.h"

#include <unistd.h>

#include <cstdlib>
#include <string>

namespace edittest {

// One folder per test process (CTest runs the tests of this program in
// parallel processes), removed when the process ends.
inline std::string sceneDir() {
    static const std::string dir = std::string(ZK_TEST_BUILD_DIR) + "/edit-scene-" + std::to_string(getpid());
    return dir;
}
inline std::string scene(const std::string& name) { return sceneDir() + "/" + name; }

// bars.png: 128 x 64, four 32-pixel bars left to right: red, green, blue,
// white. red.png, green.png: 32 x 32. yellow.png: 40 x 30.
// pattern.mp4: 64 x 48, 1 s at 30 fps, lossless: the left half red for
// frames 0-14 and blue for 15-29, the right half green. tone.wav: 1 s.
inline bool makeScene() {
    static const bool made = [] {
        const std::string dir = sceneDir();
        const std::string ff = "ffmpeg -hide_banner -loglevel error -nostdin -y ";
        std::string script = "mkdir -p '" + dir + "' && cd '" + dir + "' && " + ff +
                             "-filter_complex \"color=c=0xFF0000:s=32x64[a];color=c=0x00FF00:s=32x64[b];"
                             "color=c=0x0000FF:s=32x64[c];color=c=0xFFFFFF:s=32x64[d];[a][b][c][d]hstack=4\" "
                             "-frames:v 1 bars.png && " +
                             ff + "-f lavfi -i color=c=0xFF0000:s=32x32 -frames:v 1 red.png && " + ff +
                             "-f lavfi -i color=c=0x00FF00:s=32x32 -frames:v 1 green.png && " + ff +
                             "-f lavfi -i color=c=0xFFFF00:s=40x30 -frames:v 1 yellow.png && " + ff +
                             "-filter_complex \"color=c=0xFF0000:s=32x48:r=30:d=0.5[a];color=c=0x0000FF:s=32x48:r=30:"
                             "d=0.5[b];[a][b]concat=n=2:v=1[l];color=c=0x00FF00:s=32x48:r=30:d=1[r];[l][r]hstack\" "
                             "-c:v libx264rgb -qp 0 -pix_fmt bgr24 pattern.mp4 && " +
                             ff + "-f lavfi -i sine=frequency=440:sample_rate=8000:duration=1 tone.wav";
        std::atexit([] { std::system(("rm -rf '" + sceneDir() + "'").c_str()); });
        return std::system(script.c_str()) == 0;
    }();
    return made;
}

// A GL test whose scene files are made before it starts.
class SceneTest : public zktest::GLTest {
protected:
    explicit SceneTest(int width, int height) : zktest::GLTest(width, height) {}
    void SetUp() override {
        zktest::GLTest::SetUp();
        ASSERT_TRUE(makeScene());
    }
};

// The edit's last frame as the host sees it: the final pass draws into the
// current surface (frame buffer 0). Row 0 is the top row.
inline zktest::Pixels readFrame(int width, int height) {
    zktest::Pixels bottomUp = zktest::readFramebuffer(0, width, height);
    zktest::Pixels topDown = bottomUp;
    const long row = static_cast<long>(width) * 4;
    for (int y = 0; y < height; ++y) {
        std::copy(bottomUp.rgba.begin() + y * row, bottomUp.rgba.begin() + (y + 1) * row,
                  topDown.rgba.begin() + (height - 1 - y) * row);
    }
    return topDown;
}

} // namespace edittest

// Files a template may carry that are not what their names say: playlists
// and manifests that name files elsewhere, named pipes in a file's place,
// pictures whose header claims a size far too large, and pictures that do
// not decode. Each must fail fast, with a log line, and reach nothing else.

#include "media/FFLocalInput.h"
#include "media/FFVideoReader.h"
#include "media/ImageLoader.h"
#include "core/PixelBufferSize.h"
#include "media/SourceManager.h"

#include "MediaFixtures.h"
#include "sources/SourceScene.h"
#include "support/LogRecorder.h"
#include "support/ScratchTemplate.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <algorithm>
#include <filesystem>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

using namespace ZKVideoEngine::Core;
using mediatest::fixture;

namespace {

std::string hlsPlaylist(const std::string& segment) {
    return "#EXTM3U\n#EXT-X-VERSION:3\n#EXT-X-TARGETDURATION:2\n#EXT-X-MEDIA-SEQUENCE:0\n#EXTINF:2.0,\n" + segment +
           "\n#EXT-X-ENDLIST\n";
}

std::string dashManifest(const std::string& base) {
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
           "<MPD xmlns=\"urn:mpeg:dash:schema:mpd:2011\" type=\"static\" mediaPresentationDuration=\"PT2S\" "
           "minBufferTime=\"PT1S\" profiles=\"urn:mpeg:dash:profile:isoff-on-demand:2011\">\n"
           " <Period><AdaptationSet mimeType=\"video/mp4\">\n"
           "  <Representation id=\"1\" bandwidth=\"100000\" width=\"64\" height=\"48\" codecs=\"avc1.64000a\">\n"
           "   <BaseURL>" + base + "</BaseURL>\n"
           "  </Representation>\n"
           " </AdaptationSet></Period>\n"
           "</MPD>\n";
}

} // namespace

TEST(HostileFiles, PlaylistsAndManifestsReachNoOtherFile) {
    // The protocol whitelist alone let a playlist or manifest in assets/
    // (also one named .mp4) open any file it named, and the engine drew it.
    zktest::ScratchTemplate scratch;
    const std::string outside = scratch.root() + "/outside/";
    std::filesystem::copy_file(fixture("index.ts"), outside + "clip.ts");
    std::filesystem::copy_file(fixture("index.mp4"), outside + "clip.mp4");
    ASSERT_TRUE(FFVideoReader(outside + "clip.ts", ColorFormat::RGBA).validForDecode());

    struct Kind {
        const char* name;
        std::string (*write)(const std::string&);
        const char* target;
        const char* extensions[2];
    };
    const Kind kKinds[] = {
        {"HLS", hlsPlaylist, "clip.ts", {"m3u8", "mp4"}},
        {"DASH", dashManifest, "clip.mp4", {"mpd", "mp4"}},
    };
    int n = 0;
    for (const Kind& kind : kKinds) {
        const std::string target = kind.target;
        const std::string names[] = {"../../outside/" + target, outside + target, "file:" + outside + target};
        for (const std::string& name : names) {
            for (const char* extension : kind.extensions) {
                const std::string path = scratch.write("assets/list" + std::to_string(n++) + "." + extension,
                                                       kind.write(name));
                SCOPED_TRACE(std::string(kind.name) + " " + name + " as ." + extension);
                zktest::LogRecorder log;
                FFVideoReader reader(path, ColorFormat::RGBA);
                EXPECT_FALSE(reader.validForDecode());
                EXPECT_FALSE(reader.readNextFrame());
                EXPECT_TRUE(log.contains("Could not open source file"));
            }
        }
    }
}

TEST(HostileFiles, AMediaFileOpensNoSecondFile) {
    AVFormatContext* context = nullptr;
    ASSERT_GE(FFOpenLocalInput(&context, fixture("index.mp4").c_str()), 0);
    zktest::LogRecorder log;
    AVIOContext* nested = nullptr;
    EXPECT_LT(context->io_open(context, &nested, fixture("index.ts").c_str(), AVIO_FLAG_READ, nullptr), 0);
    EXPECT_EQ(nested, nullptr);
    EXPECT_TRUE(log.contains("Refused to open"));
    avformat_close_input(&context);
}

namespace {

// Opens the pipe's write end, again and again, once a grace time has passed
// without finish(), so that an open blocked on the pipe returns and the test
// fails instead of hanging.
class PipeWatchdog {
public:
    explicit PipeWatchdog(std::string path) : mPath(std::move(path)), mThread([this] { watch(); }) {}
    ~PipeWatchdog() { finish(); }
    // True when nothing had to be unblocked.
    bool finish() {
        {
            std::lock_guard<std::mutex> hold(mLock);
            mDone = true;
        }
        mWake.notify_all();
        if (mThread.joinable()) mThread.join();
        return !mIntervened;
    }

private:
    void watch() {
        std::unique_lock<std::mutex> hold(mLock);
        if (mWake.wait_for(hold, std::chrono::seconds(5), [this] { return mDone; })) return;
        mIntervened = true;
        while (!mDone) {
            hold.unlock();
            const int fd = open(mPath.c_str(), O_WRONLY | O_NONBLOCK);
            if (fd >= 0) close(fd);
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
            hold.lock();
        }
    }

    std::string mPath;
    std::mutex mLock;
    std::condition_variable mWake;
    bool mDone = false;
    bool mIntervened = false;
    std::thread mThread;
};

class HostileSources : public zktest::GLTest {};

} // namespace

TEST_F(HostileSources, NamedPipesInPlaceOfMediaFailFast) {
    // Opening a named pipe in place of a picture, a video or a GIF used to
    // block until something wrote to it: forever.
    zktest::ScratchTemplate scratch;
    for (bool cache : {false, true}) {
        for (const char* name : {"pipe.png", "pipe.mp4", "pipe.gif"}) {
            SCOPED_TRACE(std::string(name) + (cache ? " with the frame cache" : ""));
            const std::string path = scratch.folder() + "assets/" + (cache ? "c-" : "") + name;
            ASSERT_EQ(mkfifo(path.c_str(), 0600), 0);
            sourcetest::SourceScene scene(30, false, cache);
            zktest::LogRecorder log;
            PipeWatchdog watchdog(path);
            scene.renderer->createAVFileSource(path, "pipe", 0, "");
            AVSource* source = scene.source("pipe");
            ASSERT_NE(source, nullptr);
            source->update(scene.layerFor("pipe"), TimeUnit(int64_t(0), 30.0), false);
            EXPECT_TRUE(watchdog.finish()) << "blocked on the pipe";
            EXPECT_FALSE(source->valid);
            EXPECT_TRUE(log.contains("Not a regular file: " + path));
        }
    }
}

namespace {

uint32_t crc32Of(const std::string& bytes) {
    uint32_t crc = 0xFFFFFFFFu;
    for (unsigned char byte : bytes) {
        crc ^= byte;
        for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

void putBig32(std::string& out, uint32_t v) {
    for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<char>((v >> shift) & 0xFF));
}

void putChunk(std::string& png, const char* type, const std::string& data) {
    putBig32(png, static_cast<uint32_t>(data.size()));
    const std::string body = std::string(type, 4) + data;
    png += body;
    putBig32(png, crc32Of(body));
}

// An RGB PNG whose header says width x height, with `zeros` bytes of
// uncompressed image data (rows of filter byte and pixels); a whole picture
// needs height x (1 + 3 width).
std::string pngClaiming(uint32_t width, uint32_t height, uint32_t zeros) {
    std::string png = "\x89PNG\r\n\x1a\n";
    std::string header;
    putBig32(header, width);
    putBig32(header, height);
    header += std::string("\x08\x02\x00\x00\x00", 5);
    putChunk(png, "IHDR", header);
    // zlib: stored blocks of at most 65535 bytes, then the Adler-32 of the data.
    std::string stream = "\x78\x01";
    uint32_t a = 1, b = 0;
    for (uint32_t left = zeros; left > 0 || stream.size() == 2;) {
        const uint32_t n = std::min<uint32_t>(left, 65535);
        left -= n;
        stream.push_back(left == 0 ? 1 : 0);
        stream.push_back(static_cast<char>(n & 0xFF));
        stream.push_back(static_cast<char>(n >> 8));
        stream.push_back(static_cast<char>(~n & 0xFF));
        stream.push_back(static_cast<char>((~n >> 8) & 0xFF));
        stream.append(n, '\0');
        for (uint32_t i = 0; i < n; ++i) b = (b + a) % 65521;
    }
    putBig32(stream, (b << 16) | a);
    putChunk(png, "IDAT", stream);
    putChunk(png, "IEND", "");
    return png;
}

} // namespace

TEST(HostileFiles, PictureTooLargeIsRefusedBeforeDecoding) {
    // The size used to be checked after decoding: an 8 KB PNG claiming
    // 46341 x 46341 was decoded in full (8.5 GB, 14 s).
    zktest::ScratchTemplate scratch;
    struct Case {
        const char* name;
        uint32_t width, height, zeros;
    };
    const Case kCases[] = {
        {"claims 46341 x 46341", 46341, 46341, 8000},
        {"one side longer than a texture", kMaxPictureSide + 1, 1, 1 + 3 * (kMaxPictureSide + 1)},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        const std::string bytes = pngClaiming(c.width, c.height, c.zeros);
        const std::string path = scratch.write(std::string("assets/") + c.name + ".png", bytes);
        int w = 0, h = 0;
        // The probe still tells the size the file claims.
        ASSERT_TRUE(ImageLoader::instance()->getImageInfo(path, w, h));
        EXPECT_EQ(static_cast<uint32_t>(w), c.width);
        EXPECT_EQ(static_cast<uint32_t>(h), c.height);

        zktest::LogRecorder log;
        ColorFormat format = ColorFormat::Unknown;
        bool bottomUp = false;
        unsigned char* platform = ImageLoader::instance()->load(path, w, h, format, bottomUp);
        unsigned char* scaled = ImageLoader::instance()->load(path, format, 8, 8, bottomUp);
        std::vector<unsigned char> copy(bytes.begin(), bytes.end());
        unsigned char* memory = ImageLoader::instance()->load(copy.data(), static_cast<unsigned>(copy.size()), w, h,
                                                              format, bottomUp);
        EXPECT_EQ(platform, nullptr);
        EXPECT_EQ(scaled, nullptr);
        EXPECT_EQ(memory, nullptr);
        std::free(platform);
        std::free(scaled);
        std::free(memory);
        EXPECT_EQ(log.count("too large"), 3u);
    }
}

TEST_F(HostileSources, PictureThatFailsIsNotDecodedEveryFrame) {
    // A picture that did not decode was decoded again at every frame.
    zktest::ScratchTemplate scratch;
    struct Case {
        const char* name;
        std::string bytes;
        const char* message;
    };
    const Case kCases[] = {
        // A 4 x 4 header with no image data behind it.
        {"broken", pngClaiming(4, 4, 0), "decode file failed"},
        {"huge", pngClaiming(46341, 46341, 8000), "too large"},
    };
    for (bool cache : {false, true}) {
        for (const Case& c : kCases) {
            SCOPED_TRACE(std::string(c.name) + (cache ? " with the frame cache" : ""));
            const std::string path = scratch.write(std::string("assets/") + (cache ? "c-" : "") + c.name + ".png",
                                                   c.bytes);
            sourcetest::SourceScene scene(30, false, cache);
            scene.renderer->createAVFileSource(path, "picture", 0, "");
            AVSource* source = scene.source("picture");
            ASSERT_TRUE(source->valid); // the header reads
            RenderAVLayer* layer = scene.layerFor("picture");
            zktest::LogRecorder log;
            source->update(layer, TimeUnit(int64_t(0), 30.0), false);
            if (SourceManager* frames = scene.renderer->sourceManager()) {
                ASSERT_TRUE(frames->waitForLoaders(20));
            }
            const size_t first = log.count(c.message);
            EXPECT_GE(first, 1u);
            for (int frame = 1; frame < 5; ++frame) source->update(layer, TimeUnit(int64_t(frame), 30.0), false);
            EXPECT_EQ(log.count(c.message), first);
            EXPECT_EQ(source->glTexture().id, scene.renderer->defaultTexture().id);
            // A release tries again (the cache's entry tries again once it is unloaded).
            if (!cache) {
                source->forceUnload(true);
                source->update(layer, TimeUnit(int64_t(6), 30.0), false);
                EXPECT_GT(log.count(c.message), first);
            }
        }
    }
}

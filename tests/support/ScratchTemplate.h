#pragma once
// A scratch template folder written by a test: config.json plain or packed
// (form 1), assets/ with PNG pictures made here, datas/ with packed data
// files, and host/ and outside/ beside the template for files of the host's own and
// files a template must not reach. Removed
// with the object.

#include "core/FileCodec.h"
#include "media/ImageLoader.h"
#include "support/GLTestEnv.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace zktest {

class ScratchTemplate {
public:
    ScratchTemplate() {
        namespace fs = std::filesystem;
        std::string pattern = (fs::temp_directory_path() / "zk-template-XXXXXX").string();
        std::vector<char> buffer(pattern.begin(), pattern.end());
        buffer.push_back('\0');
        mRoot = mkdtemp(buffer.data());
        mFolder = mRoot + "/template/";
        fs::create_directories(mFolder + "assets");
        fs::create_directories(mFolder + "datas");
        fs::create_directories(mRoot + "/host");
        fs::create_directories(mRoot + "/outside");
    }
    ~ScratchTemplate() { std::filesystem::remove_all(mRoot); }
    ScratchTemplate(const ScratchTemplate&) = delete;
    ScratchTemplate& operator=(const ScratchTemplate&) = delete;

    const std::string& folder() const { return mFolder; }
    const std::string& root() const { return mRoot; }

    // text packed in the scrambled form under the template folder.
    void writePacked(const std::string& relative, const std::string& text) const {
        const std::string plain = "plain-" + std::to_string(mPlainCount++);
        std::ofstream(mRoot + "/" + plain, std::ios::binary) << text;
        FileCodec codec(FileCodecScrambled);
        ASSERT_TRUE(codec.createPack(mRoot, plain, mFolder + relative));
        ASSERT_EQ(FileCodec::getFileCodecVersion(mFolder + relative), FileCodecScrambled);
    }
    void writeConfig(const std::string& json) const { writePacked("config.json", json); }
    // bytes as they are under the template folder; returns the path.
    std::string write(const std::string& relative, const std::string& bytes) const {
        std::string path = mFolder + relative;
        std::ofstream(path, std::ios::binary) << bytes;
        return path;
    }
    void writePlain(const std::string& relative, const std::string& text) const { write(relative, text); }

    // A w x h PNG: the top rows in one colour, the bottom rows in another.
    static void writePng(const std::string& path, int w, int h, Rgba8 top, Rgba8 bottom) {
        std::vector<unsigned char> rgba(static_cast<size_t>(w) * h * 4);
        for (int y = 0; y < h; ++y) {
            const Rgba8 c = y < h / 2 ? top : bottom;
            for (int x = 0; x < w; ++x) {
                unsigned char* p = &rgba[(static_cast<size_t>(y) * w + x) * 4];
                p[0] = c.r;
                p[1] = c.g;
                p[2] = c.b;
                p[3] = c.a;
            }
        }
        ASSERT_TRUE(ZKVideoEngine::Core::ImageLoader::instance()->saveToPng(rgba.data(), w, h, w * 4, path));
    }

private:
    std::string mRoot;
    std::string mFolder;
    mutable int mPlainCount = 0;
};

} // namespace zktest

#pragma once
// A template folder made for one test: config.json, datas/ files (plain or
// packed) and a renderer built from it. Removed with the object.

#include "support/ScratchTemplate.h"
#include "engine/config/Config.h"
#include "engine/render/RenderManager.h"

#include <gtest/gtest.h>
#include <rapidjson/document.h>

#include <cmath>
#include <string>

namespace zktest {

// A scratch template whose config.json names a main composition of the
// given version, size, rate and length.
class TemplateFolder : public ScratchTemplate {
public:
    explicit TemplateFolder(const std::string& version = "1.4.0", int width = 1280, int height = 720, int fps = 25,
                            int duration = 20) {
        write("config.json", "{\"type\":1,\"version\":\"" + version + "\",\"main\":\"main\",\"fps\":" +
                                 std::to_string(fps) + ",\"comps\":[{\"name\":\"main\",\"size\":[" +
                                 std::to_string(width) + "," + std::to_string(height) +
                                 "],\"duration\":" + std::to_string(duration) + "}]}");
    }

    void writeData(const std::string& name, const std::string& text) const { write("datas/" + name, text); }
    // A scrambled pack under datas/name holding text.
    void writePackedData(const std::string& name, const std::string& text) const {
        writePacked("datas/" + name, text);
    }
};

// The folder's configuration and a renderer on it, in the order they must go.
struct TemplateScene {
    explicit TemplateScene(const TemplateFolder& folder) : config(folder.folder()), renderer(&config, false, 0u, -1) {}
    ZKVideoEngine::Core::Config config;
    ZKVideoEngine::Core::RenderManager renderer;
};

inline rapidjson::Document parseJson(const std::string& text) {
    rapidjson::Document doc;
    doc.Parse(text.c_str());
    EXPECT_FALSE(doc.HasParseError()) << text;
    return doc;
}

inline ::testing::AssertionResult matNear(const ZKVideoEngine::Core::Mat4& a, const ZKVideoEngine::Core::Mat4& b,
                                          float tolerance) {
    for (int i = 0; i < 16; ++i) {
        if (std::fabs(a.m[i] - b.m[i]) > tolerance) {
            return ::testing::AssertionFailure()
                   << "element " << i << ": " << a.m[i] << " vs " << b.m[i];
        }
    }
    return ::testing::AssertionSuccess();
}

inline ::testing::AssertionResult vecNear(const ZKVideoEngine::Core::Vec3& a, const ZKVideoEngine::Core::Vec3& b,
                                          float tolerance) {
    if (std::fabs(a.x - b.x) > tolerance || std::fabs(a.y - b.y) > tolerance || std::fabs(a.z - b.z) > tolerance) {
        return ::testing::AssertionFailure() << "(" << a.x << ", " << a.y << ", " << a.z << ") vs (" << b.x << ", "
                                             << b.y << ", " << b.z << ")";
    }
    return ::testing::AssertionSuccess();
}

} // namespace zktest

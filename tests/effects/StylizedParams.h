#pragma once
// Records of the parameterised effects for the stylised-effect tests:
// indexed parameters written as the template exporter writes them, and a
// frame drawn through the scene with the GL state contract checked after it.

#include "EffectScene.h"

#include "support/GLStateContract.h"

#include <algorithm>
#include <initializer_list>
#include <sstream>
#include <string>
#include <vector>

namespace zktest {
namespace params {

inline std::string number(double v) {
    std::ostringstream out;
    out.precision(9);
    out << v;
    return out.str();
}

// One value held at every frame.
inline std::string oneD(int index, double v) {
    return R"({"param_index":)" + std::to_string(index) + R"(,"type":5,"frames":1,"value":)" + number(v) + "}";
}
inline std::string twoD(int index, double x, double y) {
    return R"({"param_index":)" + std::to_string(index) + R"(,"type":3,"frames":1,"value":[)" + number(x) + "," +
           number(y) + "]}";
}
inline std::string colour(int index, double r, double g, double b, double a = 1) {
    return R"({"param_index":)" + std::to_string(index) + R"(,"type":6,"frames":1,"value":[)" + number(r) + "," +
           number(g) + "," + number(b) + "," + number(a) + "]}";
}
inline std::string layerId(int index, const std::string& id) {
    return R"({"param_index":)" + std::to_string(index) + R"(,"type":9,"frames":1,"value":")" + id + "\"}";
}
// Baked per frame from start on.
inline std::string oneDFrames(int index, int start, const std::vector<double>& values) {
    std::string out = R"({"param_index":)" + std::to_string(index) + R"(,"type":5,"start_frame":)" +
                      std::to_string(start) + R"(,"frames":)" + std::to_string(values.size()) + R"(,"value":[)";
    for (size_t i = 0; i < values.size(); ++i) out += (i ? "," : "") + number(values[i]);
    return out + "]}";
}

inline std::string array(const std::vector<std::string>& records) {
    std::string out = "[";
    for (size_t i = 0; i < records.size(); ++i) out += (i ? "," : "") + records[i];
    return out + "]";
}

// The effect record with its parameters inline.
inline std::string record(const std::string& name, const std::vector<std::string>& records) {
    return R"({"name":")" + name + R"(","data":)" + array(records) + "}";
}
// The effect record naming a data file.
inline std::string recordFromFile(const std::string& name, const std::string& file) {
    return R"({"name":")" + name + R"(","data":")" + file + "\"}";
}

} // namespace params

// The frame, with the contract checked after the scene drew it: the
// emptied destination stack leaves frame buffer 0 bound.
inline Pixels drawChecked(EffectScene& scene, int64_t frame) {
    GLStateContract contract;
    Pixels out = scene.drawFrame(frame);
    EXPECT_TRUE(contract.holdsWithFramebuffer(0));
    return out;
}

// GLSL's smoothstep, for the CPU references.
inline float smoothstep(float e0, float e1, float x) {
    const float t = std::min(std::max((x - e0) / (e1 - e0), 0.f), 1.f);
    return t * t * (3 - 2 * t);
}

inline Image solidPicture(int w, int h, float r, float g, float b, float a = 1) {
    Image img(w, h);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            float* p = img.at(x, y);
            p[0] = r;
            p[1] = g;
            p[2] = b;
            p[3] = a;
        }
    }
    return img;
}

} // namespace zktest

#pragma once
// The settings both keyers share: the key's thresholds in thousandths
// (similarity, smoothness, spill reduce) and the edge passes' sizes in
// full-size pixels, with the clamps their setters apply, and the key pass's
// uniforms for them.

#include <algorithm>

namespace ZKVideoEngine {
namespace Core {

class GLShader;

struct KeySettings {
    float similarity = 150;
    float smoothness = 70;
    float spillReduce = 300;
    float edgeThin = 0;
    float edgeFeather = 0;

    static float thousandths(float v) { return std::min(std::max(v, 1.0f), 1000.0f); }
    void setSimilarity(float v) { similarity = thousandths(v); }
    void setSmoothness(float v) { smoothness = thousandths(v); }
    void setSpillReduce(float v) { spillReduce = thousandths(v); }
    void setEdgeThin(float v) { edgeThin = std::min(std::max(v, 0.0f), 10.0f); }
    void setEdgeFeather(int v) { edgeFeather = static_cast<float>(std::min(std::max(v, 0), 10)); }

    // "similarity", "smoothness" and "spill" as fractions.
    void setUniforms(GLShader& shader) const;
};

} // namespace Core
} // namespace ZKVideoEngine

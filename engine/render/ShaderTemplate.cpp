/*
 * Expands the named slots of shader texts and supplies the vertex stage that full-screen passes
 * share. fill scans the text once from left to right, copying plain stretches and replacing each
 * slot from the caller's list or from sharedGLSL.
 */
#include "engine/render/ShaderTemplate.h"

namespace ZKVideoEngine {
namespace Core {

namespace {

// Both guarded, so that a text may name what it needs more than once.
const char kOver[] = R"(
#ifndef ZK_OVER
#define ZK_OVER 1
bool isTransparent(float alpha) {
    return alpha <= 0.0;
}
vec4 over(vec4 layer, vec3 blended, vec4 beneath, float cover) {
    float fa = layer.a + beneath.a * (1.0 - cover);
    if (isTransparent(fa)) return vec4(0.0);
    return vec4(mix(beneath.rgb, mix(layer.rgb, blended, beneath.a), layer.a / fa), fa);
}
#endif
)";

// A positive flip keeps v, a negative one gives 1 - v. At 0, the value of a uniform never set, v
// is 1 everywhere, so passes must set it.
const char kFullScreenVertex[] =
    "attribute vec2 position;\n attribute vec2 inCoords;\n varying vec2 textureCoords;\nuniform lowp float flip;\n"
    "void main(){gl_Position = vec4(position, 0.0, 1.0); "
    "textureCoords = vec2(inCoords.x, inCoords.y * sign(flip) + step(flip, 0.0));}";

const char* sharedGLSL(const std::string& name) {
    if (name == "OVER") return kOver;
    return "";
}

} // namespace

const char* ShaderTemplate::fullScreenVertex() {
    return kFullScreenVertex;
}

std::string ShaderTemplate::fill(const char* text, const Slots& slots) {
    std::string out;
    if (!text) return out;
    std::string source(text);
    out.reserve(source.size() + 256);
    size_t pos = 0;
    while (pos < source.size()) {
        size_t open = source.find("{{", pos);
        if (open == std::string::npos) {
            out.append(source, pos, std::string::npos);
            break;
        }
        size_t close = source.find("}}", open + 2);
        // An opening without its closing braces is no slot: the rest is copied unchanged.
        if (close == std::string::npos) {
            out.append(source, pos, std::string::npos);
            break;
        }
        out.append(source, pos, open - pos);
        std::string name = source.substr(open + 2, close - open - 2);
        bool filled = false;
        // The caller's slots come before the shared GLSL, and the first of duplicate names wins.
        for (const auto& slot : slots) {
            if (slot.first == name) {
                out += slot.second;
                filled = true;
                break;
            }
        }
        if (!filled) out += sharedGLSL(name);
        // Scanning resumes after the slot in the source, so braces inside an inserted value are
        // not expanded.
        pos = close + 2;
    }
    return out;
}

} // namespace Core
} // namespace ZKVideoEngine

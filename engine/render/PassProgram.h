#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace ZKVideoEngine {
namespace Core {

class GLShader;

// The texts of one GLSL program.
struct ShaderSource {
    std::string vertex;
    std::string fragment;
};

// The program a pass draws with. It is built from the texts its pass
// supplies, on first use and again after markStale(), with "position" bound
// to attribute 0 and "inCoords" to 1.
class PassProgram {
public:
    explicit PassProgram(std::function<ShaderSource()> source);
    ~PassProgram();
    PassProgram(const PassProgram&) = delete;
    PassProgram& operator=(const PassProgram&) = delete;

    // A setting that changes the texts changed: the next use builds anew.
    void markStale() { mStale = true; }
    bool stale() const { return mStale || !mShader; }
    // Builds when stale and makes the program current; a program that did
    // not build is current as 0 and answers false.
    bool use();
    // Deletes the program; the next use builds it again.
    void release();
    GLShader* shader() const { return mShader; }
    // How many uses on this thread found their program unbuilt, each of which
    // drew nothing: a pass compares it around its draw.
    static unsigned failedUses();

private:
    std::function<ShaderSource()> mSource;
    GLShader* mShader = nullptr;
    bool mStale = true;
};

// A texture a program samples: bound on the unit of its place in the list.
struct PassTexture {
    const char* sampler;
    uint32_t id;
};
using PassTextures = std::vector<PassTexture>;

} // namespace Core
} // namespace ZKVideoEngine

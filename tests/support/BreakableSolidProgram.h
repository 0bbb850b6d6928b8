#pragma once
// A full-screen program that writes opaque red, whose fragment text can be
// made one that does not compile: for tests of what a pass leaves behind
// when its program fails to build.
#include "engine/render/PassProgram.h"
#include "engine/render/PassQuad.h"
#include "engine/render/ShaderTemplate.h"

namespace zktest {

struct BreakableSolidProgram {
    BreakableSolidProgram() = default;
    // The program's source reads this object's flag: it is never copied.
    BreakableSolidProgram(const BreakableSolidProgram&) = delete;
    BreakableSolidProgram& operator=(const BreakableSolidProgram&) = delete;

    // The next use builds the program anew, from broken or good text.
    void setBroken(bool broken) {
        mBroken = broken;
        program.markStale();
    }

    ZKVideoEngine::Core::PassProgram program{[this] {
        return ZKVideoEngine::Core::ShaderSource{ZKVideoEngine::Core::ShaderTemplate::fullScreenVertex(),
                                                  mBroken ? "void main() { not glsl }" : kSolid};
    }};
    ZKVideoEngine::Core::PassQuad quad{ZKVideoEngine::Core::PassQuad::Fan};

private:
    static constexpr const char* kSolid = R"(varying vec2 textureCoords;
uniform sampler2D texture;
void main() {
    gl_FragColor = vec4(1.0, 0.0, 0.0, 1.0);
})";
    bool mBroken = false;
};

} // namespace zktest

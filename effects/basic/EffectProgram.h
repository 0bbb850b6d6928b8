#pragma once
// The program an effect pass draws with, built from the texts its effect
// supplies: on first use, and again after markStale() when a setting that
// shapes the text (a blur radius, a window size) changed. "position" is bound
// to attribute 0 and "inCoords" to attribute 1. GL thread only; nothing is
// compiled before the first use, so effects can be made without a context.

#include <functional>
#include <string>

namespace ZKVideoEngine {
namespace Core {

class GLShader;

struct EffectShaderText {
    std::string vertex;
    std::string fragment;
};

class EffectProgram {
public:
    explicit EffectProgram(std::function<EffectShaderText()> source);
    ~EffectProgram();
    EffectProgram(const EffectProgram&) = delete;
    EffectProgram& operator=(const EffectProgram&) = delete;

    void markStale() { mStale = true; }
    bool stale() const { return mStale || !mShader; }
    // Builds when stale; null when there is nothing to draw with yet.
    GLShader* shader();
    // Deletes the program; the next use builds it again.
    void release();

    // The vertex stage of every full-screen effect pass: x, y, u, v in,
    // "textureCoords" out, read the other way up when "flip" is negative.
    static const char* fullScreenVertex();

private:
    std::function<EffectShaderText()> mSource;
    GLShader* mShader = nullptr;
    bool mStale = true;
};

} // namespace Core
} // namespace ZKVideoEngine

/*
 * Builds, caches and owns the programs that draw a picture as blocks of one colour. getShader()
 * looks a key up and, on a miss, has createShader() fill the two slots of the fragment text: how
 * blocks vanish during a transition and which shape they have. In the shader, blockSample() maps a
 * pixel to its block's colour position, and dissolve() gives 0 or 1 from that position alone, so a
 * block shows or vanishes as a whole.
 */
#include "effects/stylized/MosaicShaderManager.h"

#include "engine/render/ShaderTemplate.h"

namespace ZKVideoEngine {
namespace Core {

namespace {

// flip 1 leaves y as it is, while flip -1 gives 1 - y.
const char kVertex[] = R"(attribute vec2 position;
attribute vec2 inCoords;
uniform lowp float flip;
varying vec2 uv;
void main() {
    uv = vec2(inCoords.x, inCoords.y * sign(flip) + step(flip, 0.0));
    gl_Position = vec4(position, 0.0, 1.0);
})";

// Pixel coordinates p = floor(uv * texSize); every block takes the colour at
// its centre. The slots pick the transition and the block shape.
const char kFragment[] = R"(varying vec2 uv;
uniform sampler2D videoTexture;
uniform float fadePercent;
uniform float sizeRandomSeed;
uniform float dissolveRandomSeed;
uniform float dissolveTransitionPercent;
uniform float linearTransitionAngle;
uniform vec2 linearTransitionStartPoint;
uniform vec4 linearTransitionCorner;
uniform float maxSideLength;
uniform float sizeLevel;
uniform float sizeRandomLimit;
uniform float dissolveFeather;
uniform float useAlpha;
uniform vec2 normalBlockSize;
uniform vec2 maxBlockSize;
uniform vec2 texSize;
uniform float previewScale;
float nrand(vec2 n) { return fract(sin(dot(n, vec2(12.9898, 78.233))) * 43758.5453); }
float rand(vec2 c) { return nrand(c + 0.07 * fract(0.12 * sizeRandomSeed)); }
// The dissolve draw hashes full-size positions, so a preview drops the blocks
// the full picture drops.
float rand2(vec2 c) { return nrand(c / previewScale + 0.07 * fract(0.34 * dissolveRandomSeed)); }
float below(float v, float limit) { return v < limit ? 1.0 : 0.0; }
vec2 restrain(vec2 q) { return clamp(q, vec2(1.0), texSize - 1.0); }
mat2 rotation(float a) { return mat2(cos(a), -sin(a), sin(a), cos(a)); }
float lineDistance(vec2 p, vec2 a, vec2 b) {
    vec2 d = b - a;
    return abs(d.x * (a.y - p.y) - (a.x - p.x) * d.y) / max(length(d), 1e-6);
}
vec2 grid(vec2 q, vec2 block, float level) { return floor(q / block) * pow(10.0, level); }
vec2 chooseBlock(vec2 q) {
    vec2 block = normalBlockSize;
    if (sizeRandomLimit > 0.0 && rand(grid(q, maxBlockSize, sizeLevel)) < sizeRandomLimit) {
        for (int level = 0; level < 5; ++level) {
            float l = float(level);
            if (l >= sizeLevel) break;
            vec2 unit = maxBlockSize / pow(2.0, l);
            if (rand(grid(q, unit, sizeLevel - l)) >= 0.5) {
                block = unit;
                break;
            }
        }
    }
    return block;
}
float transition(vec2 centre) {
    float t = dissolveTransitionPercent;
    float F = dissolveFeather;
    float R = max(maxSideLength, 1e-6);
    float d = distance(centre, texSize * 0.5);
    vec2 on = rotation(-linearTransitionAngle) * vec2(0.0, 1.0);
    float D = max(lineDistance(linearTransitionCorner.xy, vec2(0.0), on) + lineDistance(linearTransitionCorner.zw, vec2(0.0), on), 1e-6);
    float l = lineDistance(centre, linearTransitionStartPoint, linearTransitionStartPoint + on);
    {{TRANSITION}}
}
float dissolve(vec2 centre) {
    return (1.0 - below(rand2(centre), fadePercent)) * transition(centre);
}
{{BLOCK}}
void main() {
    vec4 c0 = texture2D(videoTexture, uv);
    vec4 base = mix(c0, vec4(0.0), useAlpha);
    vec2 p = floor(uv * texSize);
    vec2 colourPos;
    blockSample(p, colourPos);
    vec4 block = texture2D(videoTexture, colourPos / texSize);
    block.a *= dissolve(restrain(colourPos));
    gl_FragColor = mix(base, block, block.a);
})";

// Returns the closing statement of transition(): 1 shows a block, 0 drops it. As t grows, type 1
// drops blocks by their distance from a line, type 2 from the outside inwards and type 3 from the
// centre outwards; other types show all blocks. With feather, a random share of F is added to each
// block's distance and the range is lengthened by F to make room for it. For type 3 with R = 100,
// F = 20 and t = 0.5 the edge is at 60: a block at distance 50 goes with a draw of 0.4 (58) and
// stays with 0.6 (62).
const char* transitionText(const MosaicRenderParam& key) {
    if (key.feather) {
        switch (key.transitionType) {
        case 1: return "return 1.0 - below(rand2(centre) * F / (D + F), t - l / (D + F));";
        case 2: return "return below(rand2(centre) * F / (R + F), (1.0 - t) - d / (R + F));";
        case 3: return "return 1.0 - below(rand2(centre) * F / (R + F), t - d / (R + F));";
        default: return "return 1.0;";
        }
    }
    switch (key.transitionType) {
    case 1: return "return below(t, l / D);";
    case 2: return "return 1.0 - below(1.0 - t, d / R);";
    case 3: return "return below(t, d / R);";
    default: return "return 1.0;";
    }
}

// Pixel (23, 7) with blocks of 10 starts from the block corner (20, 0) and reads (25, 5).
// chooseBlock() hashes grid cells rather than pixels, so the pixels of a cell get the same draw.
// Any other shape has to define blockSample() with this same signature, as main() calls it.
const char kSquares[] = R"(void blockSample(vec2 p, out vec2 colourPos) {
    vec2 B = chooseBlock(p);
    colourPos = p - mod(p, B) + B * 0.5;
})";

// Blocks of a sheared grid split along their diagonals.
const char kTriangles[] = R"(void blockSample(vec2 p, out vec2 colourPos) {
    vec2 q = mat2(1.0, 0.0, maxBlockSize.x * 0.5 / maxBlockSize.y, 1.0) * p;
    vec2 B = chooseBlock(q);
    vec2 off = mod(q, B);
    vec2 c = off.x * B.y >= B.x * off.y ? vec2(0.675 * B.x, 0.375 * B.y) : vec2(0.32 * B.x, 0.625 * B.y);
    colourPos = mat2(1.0, 0.0, -B.x * 0.5 / B.y, 1.0) * (q - off + c);
})";

} // namespace

MosaicShaderManager::~MosaicShaderManager() {
    purgeAllShaders();
}

// The manager keeps ownership of the returned program. The pointer survives growth of the list,
// which stores pointers, but not purgeAllShaders(). The search is linear.
PassProgram* MosaicShaderManager::getShader(const MosaicRenderParam& key) {
    for (auto& entry : mEntries) {
        if (!(entry.first == key)) continue;
        if (!entry.second) entry.second = createShader(key);
        return entry.second;
    }
    mEntries.emplace_back(key, createShader(key));
    return mEntries.back().second;
}

PassProgram* MosaicShaderManager::createShader(const MosaicRenderParam& key) {
    // Shape 2 gives triangles and any other value squares, so keys with shapes 1 and 3 are
    // separate entries with identical text.
    const std::string fragment = ShaderTemplate::fill(
        kFragment, {{"TRANSITION", transitionText(key)}, {"BLOCK", key.shapeType == 2 ? kTriangles : kSquares}});
    // The text is captured by value because the local string is gone once this returns. A direct
    // caller owns the new program.
    return new PassProgram([fragment] { return ShaderSource{kVertex, fragment}; });
}

void MosaicShaderManager::purgeAllShaders() {
    for (auto& entry : mEntries) delete entry.second;
    // Clearing the list along with the programs leaves no dangling pointers, so a later
    // getShader() builds afresh.
    mEntries.clear();
}

} // namespace Core
} // namespace ZKVideoEngine

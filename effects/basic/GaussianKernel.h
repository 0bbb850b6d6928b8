#pragma once
// The separable Gaussian kernel of the blur passes, and the GLSL generated
// for one kernel: neighbouring taps merged pairwise into one bilinear fetch,
// the first pairs' coordinates computed per vertex, the rest in the fragment
// stage. Used by the Gaussian blur and by the keyers' alpha feather.

#include <cstdint>
#include <string>
#include <vector>

namespace ZKVideoEngine {
namespace Core {

class GaussianKernel {
public:
    // Largest sigma, in full-size pixels, a pass is generated for: its radius
    // of 62 taps is the largest the kernel rule gives, and it bounds the
    // texture reads a template can ask of one pixel.
    static constexpr float kMaxSigma = 64;
    // Pairs whose coordinates travel as varyings.
    static constexpr int kVaryingPairs = 7;

    // Taps on each side for a whole-number sigma: where the outermost weight
    // falls to 1/256 of the peak, made even; 0 (no blur) below 1.
    static int64_t sampleRadius(float sigma);

    GaussianKernel(int64_t radius, float sigma);

    int64_t radius() const { return mRadius; }
    float centreWeight() const { return mCentre; }
    const std::vector<float>& pairWeights() const { return mPairWeights; }
    const std::vector<float>& pairOffsets() const { return mPairOffsets; }
    // The normalised weight of tap i (0 = centre).
    float weight(int64_t i) const;

    // The two stages. The vertex stage reads "position", "inCoords",
    // "texelOffset", "viewSize" and, with flip, the orientation "flip".
    std::string vertexShader(bool flip) const;
    // Colour blur of premultiplied input: with "finalPass" 0 the sum as it
    // is (premultiplied, for the next pass), with 1 straight colour over the
    // blurred alpha, or with tint the uniform "color" over it.
    std::string colourFragment(bool tint) const;
    // A copy that premultiplies the input, read the way "flip" says, for the
    // colour blur to read.
    static const char* flipVertexShader();
    static const char* premultiplyFragment();
    // Alpha feather: the blurred alpha; with "finalPass" 1 over the colour
    // of "srcTexture".
    std::string alphaFragment() const;

    // A float as GLSL takes it: six significant digits, the point always shown.
    static std::string number(float value);

private:
    std::string sumLines(bool alphaOnly) const;

    int64_t mRadius;
    float mSigma;
    float mCentre = 1;
    std::vector<float> mWeights;
    std::vector<float> mPairWeights;
    std::vector<float> mPairOffsets;
};

} // namespace Core
} // namespace ZKVideoEngine

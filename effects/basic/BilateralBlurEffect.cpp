#include "effects/basic/BilateralBlurEffect.h"

#include "core/RenderSettings.h"
#include "effects/basic/EffectFrame.h"
#include "effects/basic/GaussianKernel.h"
#include "engine/gl/GLShader.h"
#include "engine/render/LayerSizeExtendData.h"
#include "engine/render/RenderLayer.h"
#include "engine/render/RenderManager.h"
#include "engine/render/ShaderTemplate.h"

#include <algorithm>
#include <cmath>

namespace ZKVideoEngine {
namespace Core {

namespace {

const char kCopy[] = R"(varying vec2 textureCoords;
uniform sampler2D texture;
uniform int blurSize;
uniform vec2 viewSize;
void main() {
    gl_FragColor = texture2D(texture, textureCoords);
})";

const char kWindow[] = R"(varying vec2 textureCoords;
uniform sampler2D texture;
uniform int blurSize;
uniform vec2 viewSize;
#define SIGMA {{SIGMA}}
#define BSIGMA {{BSIGMA}}
#define kSize {{KSIZE}}
float kernel[{{COUNT}}];
const float bZ = {{BZ}};
float normpdf3(vec3 v, float sigma) {
    return 0.39894 * exp(-0.5 * dot(v, v) / (sigma * sigma)) / sigma;
}
void main() {
{{KERNEL}}    vec4 colourOut = texture2D(texture, textureCoords);
    float Z = 0.0;
    vec3 sum = vec3(0.0);
    for (int i = -kSize; i <= kSize; ++i) {
        for (int j = -kSize; j <= kSize; ++j) {
            vec3 cc = texture2D(texture, (textureCoords * viewSize + vec2(float(i), float(j))) / viewSize).rgb;
            float factor = normpdf3(cc - colourOut.rgb, BSIGMA) * bZ * kernel[kSize + j] * kernel[kSize + i];
            Z += factor;
            sum += factor * cc;
        }
    }
    gl_FragColor = vec4(sum / Z, colourOut.a);
})";

const float kColourSigma = 0.1f;

} // namespace

float normpdf(float x, float sigma) {
    return static_cast<float>(0.39894 * std::exp(-0.5f * x * x / (sigma * sigma)) / sigma);
}

BilateralBlurEffect::BilateralBlurEffect(RenderLayer* layer)
    : FullScreenEffect(layer),
      mRows("VE_Bilateral_Blur", EffectRows::Form::Number, {{"window", 0, 0, 100000}}, 1) {}

BilateralBlurEffect::BilateralBlurEffect(const BilateralBlurEffect& other)
    : FullScreenEffect(other), mRows(other.mRows), mBlurScale(other.mBlurScale) {}

BilateralBlurEffect::~BilateralBlurEffect() = default;

void BilateralBlurEffect::loadFromJson(const rapidjson::Value& value, Config* config) {
    mRows.load(value, config);
}

void BilateralBlurEffect::setBlurScale(float value) {
    mBlurScale = std::max(value, 0.0f);
}

void BilateralBlurEffect::prepareForFrame(const TimeUnit& time) {
    if (const float* row = mRows.row(rowFrame(time))) mBlurScale = row[0];
    // Rebuilt only when what the text is made from changes, at preview size.
    const int window = windowSize();
    const float sigma = scaled(kSpatialSigma);
    if (window != mBuiltWindow || sigma != mBuiltSigma) {
        mBuiltWindow = window;
        mBuiltSigma = sigma;
        markShaderStale();
    }
    RenderEffect::prepareForFrame(time);
}

int BilateralBlurEffect::windowSize() const {
    // Scaled so the preview smooths the same share of the picture as the export.
    const float window = scaled(mBlurScale);
    return static_cast<int>(std::min(std::max(window, 0.0f), float(kMaxWindow)));
}

std::string BilateralBlurEffect::fragmentFor(int kernelSize, float sigma) {
    if (kernelSize <= 0 || !(sigma > 0)) return kCopy;
    const int k = std::min(kernelSize, kMaxWindow) - 1;
    const int half = k / 2;
    std::vector<float> weights(static_cast<size_t>(half) + 1);
    for (int i = 0; i <= half; ++i) weights[static_cast<size_t>(i)] = normpdf(float(i), sigma);
    std::string kernel;
    for (int n = 0; n <= 2 * half; ++n) {
        const int i = n < half ? half - n : n - half;
        kernel += "    kernel[" + std::to_string(n) + "] = " + GaussianKernel::number(weights[static_cast<size_t>(i)]) +
                  ";\n";
    }
    const double bZ = 1.0 / normpdf(0, kColourSigma);
    return ShaderTemplate::fill(kWindow, {{"SIGMA", GaussianKernel::number(sigma)},
                                          {"BSIGMA", GaussianKernel::number(kColourSigma)},
                                          {"KSIZE", std::to_string(half)},
                                          {"COUNT", std::to_string(2 * half + 1)},
                                          {"BZ", GaussianKernel::number(static_cast<float>(bZ))},
                                          {"KERNEL", kernel}});
}

std::string BilateralBlurEffect::fragmentShader() const {
    return fragmentFor(windowSize(), scaled(kSpatialSigma));
}

void BilateralBlurEffect::setUniforms(GLShader& shader, GLTexture) {
    shader.setUniform1i("blurSize", windowSize());
    Vec2i size = parent() ? parent()->layerSizeExtendData().size : Vec2i(width(false), height(false));
    if (manager()) size = manager()->getSettings()->convertByResolutionRatio(size);
    shader.setUniform2f("viewSize", float(size.x), float(size.y));
}

} // namespace Core
} // namespace ZKVideoEngine

#pragma once
// Scenes for the effect tests: a template folder (config.json, datas/ files
// plain or packed) with a renderer on it, one picture layer showing a
// picture made in the test and the effects under test on that layer, and
// pictures as float RGBA (top row first) for the CPU references.

#include "../engine/draw/DrawScene.h"

#include "core/Json.h"
#include "engine/config/Config.h"
#include "engine/render/RenderAVLayer.h"
#include "engine/render/RenderEffect.h"
#include "engine/render/RenderEffectManager.h"
#include "engine/render/RenderManager.h"
#include "media/AVSource.h"
#include "support/GLStateContract.h"
#include "support/ScratchTemplate.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

namespace zktest {

// Straight RGBA floats, top row first.
struct Image {
    int width = 0;
    int height = 0;
    std::vector<float> rgba;

    Image() = default;
    Image(int w, int h) : width(w), height(h), rgba(static_cast<size_t>(w) * h * 4, 0.f) {}
    float* at(int x, int y) { return &rgba[(static_cast<size_t>(y) * width + x) * 4]; }
    const float* at(int x, int y) const { return &rgba[(static_cast<size_t>(y) * width + x) * 4]; }
    // Clamped to the edge, as GL_CLAMP_TO_EDGE reads.
    const float* clamped(int x, int y) const {
        return at(std::min(std::max(x, 0), width - 1), std::min(std::max(y, 0), height - 1));
    }
    // Bilinear read at texture coordinates with u right and v up, as GL reads
    // a texture whose row 0 is the picture's bottom row.
    void sample(float u, float v, float out[4]) const {
        const float fx = u * width - 0.5f;
        const float fy = (1.0f - v) * height - 0.5f;
        const int x0 = static_cast<int>(std::floor(fx));
        const int y0 = static_cast<int>(std::floor(fy));
        const float tx = fx - x0, ty = fy - y0;
        for (int c = 0; c < 4; ++c) {
            const float top = clamped(x0, y0)[c] * (1 - tx) + clamped(x0 + 1, y0)[c] * tx;
            const float bottom = clamped(x0, y0 + 1)[c] * (1 - tx) + clamped(x0 + 1, y0 + 1)[c] * tx;
            out[c] = top * (1 - ty) + bottom * ty;
        }
    }
    // As 8-bit channels would hold it.
    Image quantised() const {
        Image out = *this;
        for (float& v : out.rgba) v = std::round(std::min(std::max(v, 0.f), 1.f) * 255.f) / 255.f;
        return out;
    }
    // Bytes bottom row first, for makeTexture.
    std::vector<uint8_t> bottomUpBytes() const {
        std::vector<uint8_t> bytes(rgba.size());
        for (int y = 0; y < height; ++y) {
            for (int x = 0; x < width; ++x) {
                for (int c = 0; c < 4; ++c) {
                    const float v = std::min(std::max(at(x, y)[c], 0.f), 1.f);
                    bytes[(static_cast<size_t>(height - 1 - y) * width + x) * 4 + c] =
                        static_cast<uint8_t>(std::lround(v * 255));
                }
            }
        }
        return bytes;
    }
    // Bytes top row first, for a PNG.
    std::vector<uint8_t> topDownBytes() const {
        std::vector<uint8_t> bytes(rgba.size());
        for (size_t i = 0; i < rgba.size(); ++i)
            bytes[i] = static_cast<uint8_t>(std::lround(std::min(std::max(rgba[i], 0.f), 1.f) * 255));
        return bytes;
    }
};

// A picture of distinct colours: a red-to-blue ramp across, a green ramp
// down, with a few flat blocks so keys and blurs have edges to show.
inline Image testPicture(int w, int h) {
    Image img(w, h);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            float* p = img.at(x, y);
            p[0] = float(x) / (w - 1);
            p[1] = float(y) / (h - 1) * 0.8f + 0.1f;
            p[2] = 1.0f - float(x) / (w - 1);
            p[3] = 1;
            if (x < w / 4 && y < h / 4) { p[0] = 0; p[1] = 1; p[2] = 0; } // pure green block
            if (x >= 3 * w / 4 && y >= 3 * h / 4) { p[0] = 1; p[1] = 0; p[2] = 0; } // pure red block
        }
    }
    return img;
}

// Channel-wise maximum difference between a rendered picture and a
// reference, both top row first; colour is compared only where the
// reference is not transparent.
inline ::testing::AssertionResult imageNear(const Pixels& actual, const Image& expected, int tolerance,
                                            int margin = 0) {
    if (actual.width != expected.width || actual.height != expected.height)
        return ::testing::AssertionFailure() << "size " << actual.width << "x" << actual.height << " vs "
                                             << expected.width << "x" << expected.height;
    for (int y = margin; y < expected.height - margin; ++y) {
        for (int x = margin; x < expected.width - margin; ++x) {
            const Rgba8 a = actual.at(x, actual.height - 1 - y);
            const float* e = expected.at(x, y);
            const int want[4] = {int(std::lround(std::min(std::max(e[0], 0.f), 1.f) * 255)),
                                 int(std::lround(std::min(std::max(e[1], 0.f), 1.f) * 255)),
                                 int(std::lround(std::min(std::max(e[2], 0.f), 1.f) * 255)),
                                 int(std::lround(std::min(std::max(e[3], 0.f), 1.f) * 255))};
            const int got[4] = {a.r, a.g, a.b, a.a};
            for (int c = 0; c < 4; ++c) {
                if (c < 3 && want[3] == 0) continue;
                if (std::abs(got[c] - want[c]) > tolerance)
                    return ::testing::AssertionFailure() << "pixel (" << x << ", " << y << ") channel " << c << ": "
                                                         << got[c] << " vs " << want[c];
            }
        }
    }
    return ::testing::AssertionSuccess();
}

// A rendered picture as straight floats, top row first.
inline Image imageOf(const Pixels& p) {
    Image out(p.width, p.height);
    for (int y = 0; y < p.height; ++y) {
        for (int x = 0; x < p.width; ++x) {
            const Rgba8 c = p.at(x, p.height - 1 - y);
            float* o = out.at(x, y);
            o[0] = c.r / 255.f;
            o[1] = c.g / 255.f;
            o[2] = c.b / 255.f;
            o[3] = c.a / 255.f;
        }
    }
    return out;
}

// Hard edges (a flat block and a disc over ramps), soft alpha (a ramp from
// a quarter to whole) and noise of +-noise on every colour, from a fixed seed.
inline Image edgesAlphaNoisePicture(int w, int h, float noise) {
    Image img(w, h);
    uint32_t state = 12345;
    auto next = [&] {
        state = state * 1664525u + 1013904223u;
        return (state >> 8) / 16777216.0f * 2 - 1;
    };
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            float* p = img.at(x, y);
            p[0] = float(x) / w;
            p[1] = 0.2f + 0.6f * y / h;
            p[2] = 1 - float(x) / w;
            if (x < w / 4 && y < h / 4) { p[0] = 0; p[1] = 1; p[2] = 0; }
            const float dx = x - 0.3f * w, dy = y - 0.65f * h;
            if (dx * dx + dy * dy < 0.02f * w * h) { p[0] = 0.1f; p[1] = 0.1f; p[2] = 0.8f; }
            if (x > w / 2 && y > h / 2) { p[0] = 0.95f; p[1] = 0.7f; p[2] = 0.55f; }
            for (int c = 0; c < 3; ++c) p[c] = std::min(std::max(p[c] + noise * next(), 0.f), 1.f);
            p[3] = 0.25f + 0.75f * float(x) / (w - 1);
        }
    }
    return img;
}

// How near a rendered picture is to a reference, as what it shows over any
// background: colours are compared premultiplied by their alpha (a colour
// under an alpha of 1/255 shows as little as that). The mean difference of
// all channels in 1/255 and the share of pixels whose every channel is within
// 4/255.
struct Closeness {
    double mean = 0;
    double within = 0;
    bool holds() const { return mean <= 1.0 && within >= 0.99; }
};

inline Closeness closeness(const Pixels& actual, const Image& expected) {
    Closeness out;
    if (actual.width != expected.width || actual.height != expected.height || expected.width == 0) return out;
    double sum = 0;
    long near = 0;
    for (int y = 0; y < expected.height; ++y) {
        for (int x = 0; x < expected.width; ++x) {
            const Rgba8 a = actual.at(x, actual.height - 1 - y);
            const float* e = expected.at(x, y);
            const float got[4] = {a.r / 255.f, a.g / 255.f, a.b / 255.f, a.a / 255.f};
            const float wantAlpha = std::round(std::min(std::max(e[3], 0.f), 1.f) * 255) / 255;
            bool ok = true;
            for (int c = 0; c < 4; ++c) {
                const float want = std::round(std::min(std::max(e[c], 0.f), 1.f) * 255) / 255;
                const float d = c < 3 ? std::fabs(got[c] * got[3] - want * wantAlpha) : std::fabs(got[3] - wantAlpha);
                sum += d * 255;
                ok = ok && d * 255 <= 4.0f + 1e-3f;
            }
            near += ok;
        }
    }
    out.mean = sum / (4.0 * expected.width * expected.height);
    out.within = double(near) / (double(expected.width) * expected.height);
    return out;
}

inline std::ostream& operator<<(std::ostream& os, const Closeness& c) {
    return os << "mean " << c.mean << "/255, " << c.within * 100 << " % within 4/255";
}

// A template folder with a configuration of one main composition, a
// renderer on it and one picture layer covering the composition.
class EffectScene {
public:
    static constexpr double kFps = 25.0;

    EffectScene(int w, int h, int ratio = 100)
        : mConfig(configText(w, h), withSlash(mFolder.folder())), mWidth(w), mHeight(h) {
        mConfig.getSettings()->setResolutionRatio(ratio);
        mRenderer.reset(new ZKVideoEngine::Core::RenderManager(&mConfig, false, 0u, -1));
        mRenderer->setBackgroundColor(ZKVideoEngine::Core::Color(0, 0, 0, 0));
    }
    ~EffectScene() {
        mRenderer.reset();
        for (uint32_t t : mTextures) deleteTexture(t);
    }

    // The layer showing the picture at the origin; made at the first call.
    ZKVideoEngine::Core::RenderAVLayer* layer(const Image& picture) {
        if (mLayer) return mLayer;
        addPictureSource("picture", picture);
        mLayer = addPictureLayer("picture", 0, 0);
        return mLayer;
    }
    // A source of the renderer showing the picture.
    void addPictureSource(const std::string& id, const Image& picture) {
        using namespace ZKVideoEngine::Core;
        std::vector<uint8_t> bytes = picture.bottomUpBytes();
        uint32_t texture = makeTexture(picture.width, picture.height, bytes.data());
        mTextures.push_back(texture);
        new AVSource(id, mRenderer.get(), GLTexture(texture), ColorFormat::RGBA, picture.width, picture.height);
    }
    ZKVideoEngine::Core::RenderAVLayer* addPictureLayer(const std::string& source, float x, float y) {
        using namespace ZKVideoEngine::Core;
        RenderAVLayer* layer = new RenderAVLayer(mRenderer.get());
        mRenderer->addLayer(layer, false, LayerGroupNormal);
        layer->setSourceID(source, true);
        layer->setLayerDuration(TimeUnit(int64_t(1000), kFps));
        DrawScene::place(layer, x, y, 0);
        return layer;
    }

    // The effect named by the record's "name", loaded from the record and
    // added to the layer; null when the name is not registered.
    ZKVideoEngine::Core::RenderEffect* addEffect(ZKVideoEngine::Core::RenderLayer* layer, const std::string& record) {
        using namespace ZKVideoEngine::Core;
        rapidjson::Document doc;
        EXPECT_TRUE(Json::parse(record, doc)) << record;
        RenderEffect* effect = RenderEffectManager::createEffect(Json::getString(doc, "name"), layer);
        if (!effect) return nullptr;
        effect->loadFromJson(doc, &mConfig);
        layer->addEffect(effect);
        return effect;
    }

    Pixels drawFrame(int64_t frame) {
        using namespace ZKVideoEngine::Core;
        TimeUnit t(frame, kFps);
        mRenderer->setCurrentCompTime(t);
        GLStateContract contract;
        mRenderer->draw(GLTexture(), t);
        // The emptied destination stack leaves frame buffer 0 bound.
        EXPECT_TRUE(contract.holdsWithFramebuffer(0));
        return readTexture(mRenderer->getOutputTexture().id, mRenderer->width(true), mRenderer->height(true));
    }

    void writeData(const std::string& name, const std::string& text, bool packed) const {
        if (packed) {
            mFolder.writePacked("datas/" + name, text);
        } else {
            mFolder.write("datas/" + name, text);
        }
    }

    const ScratchTemplate& folder() const { return mFolder; }
    ZKVideoEngine::Core::Config& config() { return mConfig; }
    ZKVideoEngine::Core::RenderManager& renderer() { return *mRenderer; }
    int width() const { return mWidth; }
    int height() const { return mHeight; }

private:
    static std::string configText(int w, int h) {
        return "{\"type\":1,\"version\":\"2.1.0\",\"main\":\"main\",\"fps\":25,\"comps\":[{\"name\":\"main\","
               "\"size\":[" + std::to_string(w) + "," + std::to_string(h) + "],\"duration\":1000}]}";
    }
    static std::string withSlash(const std::string& folder) { return folder; }

    ScratchTemplate mFolder;
    ZKVideoEngine::Core::Config mConfig;
    std::unique_ptr<ZKVideoEngine::Core::RenderManager> mRenderer;
    ZKVideoEngine::Core::RenderAVLayer* mLayer = nullptr;
    std::vector<uint32_t> mTextures;
    int mWidth;
    int mHeight;
};

} // namespace zktest

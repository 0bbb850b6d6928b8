#pragma once
// Fonts and small helpers shared by the text tests. The fonts come from the
// Debian packages scripts/install-deps.sh installs.

#include "text/TextBuilder.h"

#include <rapidjson/document.h>

#include <memory>
#include <string>

namespace zktest {

const std::string kDejaVuSans = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
// Three faces: "WenQuanYi Zen Hei", "WenQuanYi Zen Hei Mono", "WenQuanYi Zen Hei Sharp".
const std::string kZenHei = "/usr/share/fonts/truetype/wqy/wqy-zenhei.ttc";

struct ImageDeleter {
    void operator()(ZKVideoEngine::Core::TextBuilder::ImageDataS* image) const {
        ZKVideoEngine::Core::TextBuilder::freeImageData(image);
    }
};
using ImagePtr = std::unique_ptr<ZKVideoEngine::Core::TextBuilder::ImageDataS, ImageDeleter>;

// A builder read from a text description, its font file set (cache mode 1).
inline std::unique_ptr<ZKVideoEngine::Core::TextBuilder> builderFrom(const std::string& json,
                                                                   const std::string& font = kDejaVuSans) {
    using ZKVideoEngine::Core::TextBuilder;
    std::unique_ptr<TextBuilder> builder(new TextBuilder(TextBuilder::kFontCacheKeep));
    rapidjson::Document doc;
    doc.Parse(json.c_str());
    if (!doc.HasParseError()) builder->loadFromJson(doc);
    if (!font.empty()) builder->setFontFromFile(font, "", "");
    return builder;
}

// The word of pixel (x, y) of a picture record.
inline uint32_t pixelOf(const ZKVideoEngine::Core::TextBuilder::ImageDataS& image, int x, int y) {
    return reinterpret_cast<const uint32_t*>(image.pixels + size_t(y) * size_t(image.stride))[x];
}

} // namespace zktest

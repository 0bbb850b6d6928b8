// Fuzzes the reader of a text description ("text_property" and "ui"
// objects) and what the builder does with what it read: layout, glyph
// atlas, line alignment and a picture in memory, in DejaVu Sans.

#include "core/Json.h"
#include "platform/LogCapture.h"
#include "text/FontFace.h"
#include "text/TextBuilder.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

using namespace ZKVideoEngine::Core;

namespace {

const char* kFont = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    int error = 0;
    FontFace* probe = FontFace::open(kFont, 0, error);
    if (probe == nullptr) abort();
    delete probe;
    zkplatform::setLogEcho(false);
    zkplatform::setLogSink([](const zkplatform::LogEntry&) {});
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    rapidjson::Document doc;
    if (!Json::parse(text, doc)) return 0;

    TextBuilder builder(TextBuilder::kFontCacheKeep);
    builder.loadFromJson(doc);
    builder.setAdaptive(builder.adaptive(), Json::getBool(doc, "adapt_from_box", false));
    // Sizes stay small enough for thousands of runs a second; the readers
    // and the layout see every value the description can hold otherwise.
    builder.setFontSize(std::min(builder.fontSize(), 48.f));
    builder.setStrokeWidth(std::min(builder.strokeWidth(), 6.f));
    builder.setTextBox(std::max(-500, std::min(builder.boxX(), 500)), std::max(-500, std::min(builder.boxY(), 500)),
                       std::min(builder.boxWidth(), 400u), std::min(builder.boxHeight(), 400u));
    builder.setCanvasSize(std::min(builder.canvasWidth(), 400u), std::min(builder.canvasHeight(), 400u));
    if (!builder.standardLineSpace()) builder.setLineSpace(std::max(-200, std::min(builder.lineSpace(), 200)));
    builder.setCharacterSpace(std::max(-2000, std::min(builder.characterSpace(), 2000)));
    builder.setLayoutAsOldVersion(Json::getInt(doc, "type", 3) == 2);
    if (builder.content().size() > 200) builder.setContent(builder.content().substr(0, 200));
    builder.setFontFromFile(kFont, "", "");

    std::vector<TextBuilder::LayoutData> layout;
    TextBuilder::freeImageData(builder.cacheTextureAndLayout(layout));
    std::vector<AnimationData> animation(layout.size() / 2);
    builder.layoutWithAnim(layout, animation);
    Vec2 offset;
    TextBuilder::freeImageData(builder.drawToData(&offset, size % 2 == 0));
    TextBuilder::characterSize(builder.content());
    TextBuilder copy(builder);
    copy.setContent(builder.content());
    return 0;
}

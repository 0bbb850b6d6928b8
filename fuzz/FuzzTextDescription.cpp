// Fuzzes the reader of a text description ("text_property" and "ui"
// objects) and what the builder does with what it read: layout, glyph
// atlas, line alignment and a picture in memory, in DejaVu Sans; then the
// text animation of the same description ("animator", "document"),
// evaluated at a few frames and times and applied to the laid-out glyphs.

#include "core/Json.h"
#include "platform/LogCapture.h"
#include "text/AnimateDocument.h"
#include "text/FontFace.h"
#include "text/TextAnimatorGroup.h"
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
    // and the layout see every value the description can hold otherwise
    // (stroke widths too: the builder bounds them by the size).
    builder.setFontSize(std::min(builder.fontSize(), 48.f));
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

    TextAnimatorGroup group(doc);
    TextAnimatorGroup shared(group);
    group.setDuration(Json::getDouble(doc, "show", 3));
    group.setStartTime(Json::getDouble(doc, "start", 0));
    group.setSpeed(Json::getFloat(doc, "speed", 1));
    group.setLoop(size % 3 != 0);
    std::vector<AnimationData> records(layout.size());
    for (double t : {0.0, 0.5, 1.25, -1.0, 1e300}) {
        group.prepareForTime(t);
        if (!group.isVisible()) continue;
        for (const auto& animator : group.animations()) {
            animator->apply(records, group.sizeRatio(builder.fontSize()), Color(), Color(1, 0, 0, 1));
        }
    }
    for (long frame : {0L, 7L, -3L, 1L << 40}) {
        shared.prepareForFrame(frame);
        for (const auto& animator : shared.animations()) animator->apply(records, 1, Color(0.5f, 0.5f, 0.5f, 1), Color());
    }
    builder.layoutWithAnim(layout, records);
    if (const rapidjson::Value* document = Json::member(doc, "document")) {
        AnimateDocument text(*document);
        text.prepareForFloatFrame(12.5);
        text.prepareForFrame(-1);
        text.readValue();
    }
    Vec2 offset;
    TextBuilder::freeImageData(builder.drawToData(&offset, size % 2 == 0));
    TextBuilder::characterSize(builder.content());
    TextBuilder copy(builder);
    copy.setContent(builder.content());
    return 0;
}

// Layout and glyph atlas of a 500-character paragraph in four scripts
// (Latin, Greek, Cyrillic, Arabic) in DejaVu Sans, against HarfBuzz shaping
// the same text alone. BM_TextAtlas times both alternately, iteration by
// iteration, and reports "vs_shape" (goal: at most 4); BM_TextLayoutOnly
// does the same for shaping and line breaking without drawing (an adapting
// box one line too short, so the pass stops before the atlas); BM_Shape is
// the shaping alone.

#include "support/Timing.h"
#include "text/TextBuilder.h"

#include <benchmark/benchmark.h>
#include <hb-ot.h>
#include <hb.h>

#include <chrono>
#include <string>
#include <vector>

using namespace ZKVideoEngine::Core;

namespace {

const char* kFont = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

std::string paragraph() {
    const std::string pieces[] = {
        "The quick brown fox jumps over the lazy dog. ",
        "\xCE\x93\xCE\xB5\xCE\xB9\xCE\xAC \xCF\x83\xCE\xBF\xCF\x85 \xCE\xBA\xCF\x8C\xCF\x83\xCE\xBC\xCE\xB5. ",
        "\xD0\x9F\xD1\x80\xD0\xB8\xD0\xB2\xD0\xB5\xD1\x82, \xD0\xBC\xD0\xB8\xD1\x80! ",
        "\xD9\x85\xD8\xB1\xD8\xAD\xD8\xA8\xD8\xA7 \xD8\xA8\xD8\xA7\xD9\x84\xD8\xB9\xD8\xA7\xD9\x84\xD9\x85. ",
    };
    std::string text;
    size_t characters = 0;
    for (size_t i = 0; characters < 500; ++i) {
        const std::string& piece = pieces[i % 4];
        for (size_t b = 0; b < piece.size() && characters < 500;) {
            const unsigned char c = static_cast<unsigned char>(piece[b]);
            const size_t n = c < 0x80 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
            text.append(piece, b, n);
            b += n;
            ++characters;
        }
    }
    return text;
}

struct Shaper {
    hb_font_t* font = nullptr;
    hb_buffer_t* buffer = hb_buffer_create();
    Shaper() {
        hb_blob_t* blob = hb_blob_create_from_file(kFont);
        hb_face_t* face = hb_face_create(blob, 0);
        font = hb_font_create(face);
        hb_ot_font_set_funcs(font);
        hb_face_destroy(face);
        hb_blob_destroy(blob);
    }
    ~Shaper() {
        hb_buffer_destroy(buffer);
        hb_font_destroy(font);
    }
    unsigned shape(const std::string& text) {
        hb_buffer_clear_contents(buffer);
        hb_buffer_add_utf8(buffer, text.data(), int(text.size()), 0, int(text.size()));
        hb_buffer_guess_segment_properties(buffer);
        hb_shape(font, buffer, nullptr, 0);
        return hb_buffer_get_length(buffer);
    }
};

// Both hold the whole paragraph; a limit that differs from the last build's
// makes the builder shape the text anew.
void shapeAnew(TextBuilder& builder) {
    builder.setMaxCount(builder.maxCount() == 500 ? 0xFFFFFFFFu : 500);
}

double nanosOf(zkbench::Clock::time_point start) {
    return std::chrono::duration<double, std::nano>(zkbench::Clock::now() - start).count();
}

void BM_Shape(benchmark::State& state) {
    const std::string text = paragraph();
    Shaper shaper;
    for (auto _ : state) benchmark::DoNotOptimize(shaper.shape(text));
    state.counters["chars"] = 500;
}

// Arguments: the stroke width (0: fill coverage only), 1 to build on a
// cold cache (the face's coverage masks dropped and the text shaped anew
// before each build; 0 keeps both from the build before, as rebuilding the
// same text does), and 1 to
// stroke every cell anew (the exact form) instead of moving each
// character's kept stroke.
void BM_TextAtlas(benchmark::State& state) {
    const bool cold = state.range(1) != 0;
    const std::string text = paragraph();
    Shaper shaper;
    TextBuilder builder(text, TextBuilder::kFontCacheKeep);
    builder.setFontFromFile(kFont, "", "");
    builder.setFontSize(20);
    builder.setStrokeWidth(float(state.range(0)));
    builder.setStrokeEachCell(state.range(2) != 0);
    builder.setTextType(TextBuilder::kBoxText);
    builder.setTextBox(0, 0, 600, 2000);
    double atlasNanos = 0;
    double shapeNanos = 0;
    size_t records = 0;
    for (auto _ : state) {
        if (cold) {
            builder.dropCoverageMasks();
            shapeAnew(builder);
        }
        zkbench::Clock::time_point start = zkbench::Clock::now();
        std::vector<TextBuilder::LayoutData> layout;
        TextBuilder::ImageDataS* atlas = builder.cacheTextureAndLayout(layout);
        atlasNanos += nanosOf(start);
        records = layout.size();
        TextBuilder::freeImageData(atlas);
        state.PauseTiming();
        start = zkbench::Clock::now();
        benchmark::DoNotOptimize(shaper.shape(text));
        shapeNanos += nanosOf(start);
        state.ResumeTiming();
    }
    state.counters["records"] = double(records);
    if (shapeNanos > 0) state.counters["vs_shape"] = atlasNanos / shapeNanos;
}

// Argument: 1 to shape the text anew each time, 0 to lay out the kept shaping.
void BM_TextLayoutOnly(benchmark::State& state) {
    const bool shape = state.range(0) != 0;
    const std::string text = paragraph();
    Shaper shaper;
    TextBuilder builder(text, TextBuilder::kFontCacheKeep);
    builder.setFontFromFile(kFont, "", "");
    builder.setTextType(TextBuilder::kBoxText);
    builder.setTextBox(0, 0, 600, 2000);
    std::vector<TextBuilder::LayoutData> layout;
    builder.cacheTextureAndLayout(builder.fontFace(), nullptr, layout, 20, 0, 0, 0);
    const unsigned lines = layout.empty() ? 1 : layout.back().line + 1u;
    // The last line's baseline lies just below the box: every character is
    // shaped and placed, then the pass reports that the text does not fit.
    builder.setTextBox(0, 0, 600, unsigned(0.7 * 20 + (lines - 1) * 1.2 * 20) - 1);
    builder.setAdaptive(true, false);
    double layoutNanos = 0;
    double shapeNanos = 0;
    int result = 0;
    for (auto _ : state) {
        if (shape) shapeAnew(builder);
        zkbench::Clock::time_point start = zkbench::Clock::now();
        result = builder.cacheTextureAndLayout(builder.fontFace(), nullptr, layout, 20, 0, 0, 0);
        layoutNanos += nanosOf(start);
        state.PauseTiming();
        start = zkbench::Clock::now();
        benchmark::DoNotOptimize(shaper.shape(text));
        shapeNanos += nanosOf(start);
        state.ResumeTiming();
    }
    if (result != 0) state.SkipWithError("the layout fitted the box");
    state.counters["lines"] = lines;
    if (shapeNanos > 0) state.counters["vs_shape"] = layoutNanos / shapeNanos;
}

} // namespace

BENCHMARK(BM_Shape)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_TextLayoutOnly)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_TextAtlas)->Args({0, 1, 0})->Args({2, 1, 0})->Args({2, 1, 1})->Args({0, 0, 0})->Args({2, 0, 0})->Unit(benchmark::kMicrosecond);

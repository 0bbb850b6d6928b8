// Glyph atlases built on several threads at once: each builder keeps its
// own face, coverage masks and pass buffers, so nothing is shared.

#include "../TextFixtures.h"

#include "text/TextBuilder.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

using namespace ZKVideoEngine::Core;
using namespace zktest;

namespace {

uint64_t digestOf(const TextBuilder::ImageDataS& atlas) {
    uint64_t digest = 1469598103934665603ull;
    const auto eat = [&digest](const unsigned char* bytes, size_t n) {
        for (size_t i = 0; i < n; ++i) digest = (digest ^ bytes[i]) * 1099511628211ull;
    };
    const int size[] = {atlas.width, atlas.height};
    eat(reinterpret_cast<const unsigned char*>(size), sizeof(size));
    eat(atlas.pixels, size_t(atlas.width) * size_t(atlas.height) * 4);
    return digest;
}

uint64_t build(TextBuilder& builder, float stroke) {
    builder.setStrokeWidth(stroke);
    std::vector<TextBuilder::LayoutData> layout;
    ImagePtr atlas(builder.cacheTextureAndLayout(layout));
    return atlas ? digestOf(*atlas) : 0;
}

} // namespace

// Four threads, each with its own builder, rebuild the same text with and
// without a stroke, from kept masks and from dropped ones: every atlas is the
// one a single thread draws.
TEST(TextAtlasThreads, BuildersOnSeveralThreadsDrawWhatOneDraws) {
    const char* kJson = R"({"default":"Wave, Ag\nЖэ عام aaaa bbbb","size":30})";
    uint64_t expected[2];
    {
        auto b = builderFrom(kJson);
        expected[0] = build(*b, 0);
        expected[1] = build(*b, 2);
        ASSERT_NE(expected[0], 0u);
        ASSERT_NE(expected[0], expected[1]);
    }
    std::atomic<int> wrong{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&, t] {
            auto b = builderFrom(kJson);
            for (int i = 0; i < 12; ++i) {
                const int stroked = (i + t) % 2;
                if (i % 3 == 2) b->dropCoverageMasks();
                if (build(*b, stroked != 0 ? 2.f : 0.f) != expected[stroked]) ++wrong;
            }
        });
    }
    for (std::thread& thread : threads) thread.join();
    EXPECT_EQ(wrong.load(), 0);
}

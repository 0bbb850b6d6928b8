/*
 * Lines sent through __android_log_print are read back from a recorder, which is made before the
 * first print; each test makes its own.
 */
#include "support/LogRecorder.h"

#include <android/log.h>
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

TEST(LogStandIn, PrintReachesSinkWithPriorityAndTag) {
    zktest::LogRecorder rec;
    __android_log_print(ANDROID_LOG_WARN, "Tag", "x=%d %s", 5, "y");
    auto e = rec.entries();
    ASSERT_EQ(e.size(), 1u);
    EXPECT_EQ(e[0].priority, ANDROID_LOG_WARN);
    EXPECT_EQ(e[0].tag, "Tag");
    EXPECT_EQ(e[0].text, "x=5 y");
}

TEST(LogStandIn, LongLinesAreKeptWhole) {
    zktest::LogRecorder rec;
    // 5000 characters plus a closing bar, so a cut at any fixed buffer below that loses the bar.
    std::string big(5000, 'a');
    __android_log_print(ANDROID_LOG_ERROR, "T", "%s|", big.c_str());
    auto e = rec.entries();
    ASSERT_EQ(e.size(), 1u);
    EXPECT_EQ(e[0].text, big + "|");
}

TEST(LogStandIn, ConcurrentWritersLoseNothing) {
    zktest::LogRecorder rec;
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([t] {
            for (int i = 0; i < 200; ++i) __android_log_print(ANDROID_LOG_ERROR, "T", "t%d-%d", t, i);
        });
    }
    // All writers are joined before counting: 4 × 200 = 800.
    for (auto& th : threads) th.join();
    EXPECT_EQ(rec.entries().size(), 800u);
}

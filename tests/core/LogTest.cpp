/*
 * Records what the logging helpers emit and compares priority, tag and text, then checks the
 * version string, the time label's shape and that the abort call returns.
 */
#include "core/Log.h"
#include "support/LogRecorder.h"

#include <gtest/gtest.h>

#include <cstdarg>
#include <regex>

using namespace ZKVideoEngine::Core;

namespace {

// androidLog takes a va_list, so this variadic wrapper opens one around the call and closes it
// before handing back the result.
int callAndroidLog(int priority, const char* fmt, ...) {
    va_list args;
    va_start(args, fmt);
    int r = androidLog(priority, fmt, args);
    va_end(args);
    return r;
}

} // namespace

TEST(Log, EveryLevelWritesAtErrorPriorityUnderItsTag) {
    zktest::LogRecorder rec;
    androidLogV("x=%d", 5);
    androidLogD("x=%d", 5);
    androidLogI("x=%d", 5);
    androidLogW("x=%d", 5);
    androidLogE("x=%d", 5);
    androidLogA("x=%d", 5);
    callAndroidLog(3, "x=%d", 5);
    ZKPrint("x=%d", 5);
    auto e = rec.entries();
    ASSERT_EQ(e.size(), 8u);
    for (size_t i = 0; i < e.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(e[i].priority, 6);
        EXPECT_EQ(e[i].text, "x=5");
        // With eight entries, i + 1 < 8 holds for indexes 0 to 6, so just the last entry, written
        // by ZKPrint, is expected under the other tag.
        EXPECT_EQ(e[i].tag, i + 1 < e.size() ? "ZKEdit" : "ZKVE");
    }
}

TEST(Log, OutsideTextIsAnArgumentNotAFormat) {
    // A path full of conversions is printed as it stands.
    zktest::LogRecorder rec;
    const char* hostile = "/sd/%s%n%x.png";
    androidLogE("open %s failed", hostile);
    ASSERT_EQ(rec.entries().size(), 1u);
    EXPECT_EQ(rec.entries()[0].text, "open /sd/%s%n%x.png failed");
}

TEST(Log, VersionTimeLabelAndAbort) {
    EXPECT_EQ(ZKVersion(), "2.2.10.release");
    EXPECT_EQ(ZKVersion().size(), 14u);
    std::string label = GetTimeLabel();
    EXPECT_TRUE(std::regex_match(label, std::regex(R"(\d{4}-\d\d-\d\d \d\d:\d\d:\d\d\.\d{3})"))) << label;
    ZKAbort();  // returns normally
    SUCCEED();
}

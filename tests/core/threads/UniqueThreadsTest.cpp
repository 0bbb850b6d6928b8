/*
 * Eight threads each make 12500 identifiers into a list of their own, and after all are joined the
 * main thread merges the lists into sets, where a repeat would show as a smaller size.
 */
#include "core/Unique.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <unordered_set>
#include <vector>

using namespace ZKVideoEngine::Core;

TEST(UniqueThreads, NoRepeatAcrossThreads) {
    const int kThreads = 8;
    const int kEach = 12500; // 100 000 identifiers in all
    // Sized before any thread starts, so the outer vector never moves and each thread touches only
    // its own slot; no lock is needed.
    std::vector<std::vector<std::string>> made(kThreads);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&made, t] {
            made[t].reserve(kEach);
            for (int i = 0; i < kEach; ++i) {
                made[t].push_back(Unique::GenerateID());
            }
        });
    }
    for (std::thread& t : threads) {
        t.join();
    }
    std::unordered_set<std::string> all;
    std::unordered_set<std::string> randomParts;
    for (const auto& ids : made) {
        for (const std::string& id : ids) {
            // With the hyphen at index 15, substr(0, 15) below is exactly the part before it.
            ASSERT_EQ(id.find('-'), 15u) << id;
            all.insert(id);
            randomParts.insert(id.substr(0, 15));
        }
    }
    EXPECT_EQ(all.size(), size_t(kThreads * kEach));
    // The random parts alone do not repeat either (62^15 possibilities).
    EXPECT_EQ(randomParts.size(), size_t(kThreads * kEach));
}

#include "audio/AudioReaderSource.h"
#include "audio/AudioTrackManager.h"
#include "audio/BufferingAudioSource.h"
#include "audio/TimeSliceThread.h"

#include "../AudioFixtures.h"
#include "../GraphTestSources.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <thread>

#include <unistd.h>

using namespace ZKVideoEngine::Audio;
using audiotest::FormulaReader;
using Clock = std::chrono::steady_clock;

namespace {

// A reader that takes its time over every read, as a slow disk or decoder would.
class SlowReader : public FormulaReader {
public:
    explicit SlowReader(int ms) : FormulaReader(10 * 44100, 44100, 1, audiotest::sine441), mMs(ms) {}
    bool readSamples(int** dest, int destCount, int offset, int64_t start, int n) override {
        std::this_thread::sleep_for(std::chrono::milliseconds(mMs));
        return FormulaReader::readSamples(dest, destCount, offset, start, n);
    }

private:
    int mMs;
};

// Nanoseconds each thread of this process has spent ready to run but
// waiting for a core (empty where the kernel does not say): on a loaded
// machine that time is the machine's, not the code's.
std::map<std::string, unsigned long long> runQueueNanos() {
    std::map<std::string, unsigned long long> waits;
    std::error_code error;
    for (const auto& task : std::filesystem::directory_iterator("/proc/self/task", error)) {
        std::ifstream stat(task.path() / "schedstat");
        unsigned long long run = 0, waited = 0;
        if (stat >> run >> waited) waits[task.path().filename().string()] = waited;
    }
    return waits;
}

// Seconds a pull may have been kept from a core: the puller's own wait, and
// the longest wait of any other thread (a mix worker or the read-ahead
// thread the pull may be waiting on).
double runQueueSeconds(const std::map<std::string, unsigned long long>& before,
                       const std::map<std::string, unsigned long long>& after, const std::string& self) {
    unsigned long long own = 0, other = 0;
    for (const auto& [tid, waited] : after) {
        auto it = before.find(tid);
        const unsigned long long delta = waited - (it == before.end() ? 0 : std::min(it->second, waited));
        if (tid == self) own = delta;
        else other = std::max(other, delta);
    }
    return double(own + other) * 1e-9;
}

bool matchesRamp(const AudioBuffer<float>& buffer, int64_t from, int n) {
    for (int i = 0; i < n; ++i)
        if (std::fabs(buffer.getReadPointer(0)[i] - float(audiotest::rampFormula(from + i, 0))) > 1e-6f) return false;
    return true;
}

} // namespace

TEST(BufferingAudioSource, RingSizeAndSeekRefill) {
    TimeSliceThread thread("audio buffer");
    thread.startThread();
    AudioReaderSource source(new FormulaReader(1000000, 44100, 1, audiotest::rampFormula), true);
    BufferingAudioSource ahead(&source, thread, false, 32768, 2, true);
    ahead.prepareToPlay(20000, 44100);
    EXPECT_EQ(ahead.ringSize(), 40000);
    ahead.prepareToPlay(1024, 44100);
    EXPECT_EQ(ahead.ringSize(), 32768);
    // The prepare waited for a quarter of a second of samples.
    EXPECT_GE(ahead.validEnd() - ahead.validStart(), 11025);

    AudioBuffer<float> block(2, 1024);
    ahead.getNextAudioBlock(AudioSourceChannelInfo(block));
    EXPECT_TRUE(matchesRamp(block, 0, 1024));

    // Far ahead, with no time to wait: silence until the first chunk is
    // there, the position moving on a block at a time all along, and then
    // the samples of the position reached. A missed block used to hold the
    // position, leaving the stream late for good.
    ahead.setNextReadPosition(500000);
    bool refilled = false;
    int64_t expected = 500000;
    for (int tries = 0; tries < 2000 && !refilled; ++tries) {
        BufferingAudioSource::setPullDeadline(Clock::now());
        ahead.getNextAudioBlock(AudioSourceChannelInfo(block));
        BufferingAudioSource::clearPullDeadline();
        ASSERT_EQ(ahead.getNextReadPosition(), expected + 1024);
        if (audiotest::peak(block.getReadPointer(0), 1024) > 0) {
            EXPECT_TRUE(matchesRamp(block, expected, 1024));
            refilled = true;
        }
        expected += 1024;
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    EXPECT_TRUE(refilled);
    // A position 10 samples before what is held: 10 silent samples, then the rest.
    const int64_t held = ahead.validStart();
    ahead.setNextReadPosition(held - 10);
    ahead.getNextAudioBlock(AudioSourceChannelInfo(block));
    if (ahead.validStart() == held) {
        for (int i = 0; i < 10; ++i) EXPECT_EQ(block.getReadPointer(0)[i], 0.f);
        EXPECT_NEAR(block.getReadPointer(0)[10], float(audiotest::rampFormula(held, 0)), 1e-6);
    }
}

// The prepare used to wait for the first read-ahead under the manager's
// lock, and a late block for up to 100 ms: a slow file stalled the mix.
TEST(BufferingAudioSource, SlowReaderNeverStallsTheMix) {
    const int block = 1024;
    const double blockSeconds = block / 44100.0;
    AudioTrackManager manager;
    manager.prepareToPlay(block, 44100);
    ASSERT_FALSE(manager.addTrack(audiotest::fixture("tone44k.wav"), 0.f).empty());
    manager.start();

    std::atomic<bool> run{true};
    std::vector<double> pulls;
    std::thread puller([&] {
        AudioBuffer<float> buffer(2, block);
        const std::string self = std::to_string(gettid());
        while (run.load()) {
            const auto t0 = Clock::now();
            const auto queued = runQueueNanos();
            manager.getNextAudioBlock(AudioSourceChannelInfo(buffer));
            // A pull that waits for the file sleeps; one that waits for a core
            // (its own, or that of a thread it waits on) does not.
            const double spent = std::chrono::duration<double>(Clock::now() - t0).count();
            pulls.push_back(spent - runQueueSeconds(queued, runQueueNanos(), self));
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    });
    // A file that takes a quarter of a second for every read: added while
    // the mix runs, then sought.
    AudioTrackInfo info;
    info.path = "slow";
    const std::string id = manager.addTrack(info, new SlowReader(250));
    ASSERT_FALSE(id.empty());
    std::this_thread::sleep_for(std::chrono::milliseconds(400));
    manager.setPosition(1.0f);
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    run = false;
    puller.join();

    ASSERT_GT(pulls.size(), 20u);
    // Waiting for the slow file would take 100 ms or more a block; time spent
    // waiting for a core is not counted, yet the odd pull may still be late.
    size_t late = 0;
    double worst = 0;
    for (double p : pulls) {
        late += p > blockSeconds ? 1 : 0;
        worst = std::max(worst, p);
    }
    EXPECT_LE(late, pulls.size() / 50);
    EXPECT_LT(worst, 4 * blockSeconds);
}

TEST(TimeSliceThread, ClientsLeaveAndSlowSlicesAreWaitedFor) {
    struct Client : TimeSliceClient {
        std::atomic<int> calls{0};
        int result = -1;
        int sleepMs = 0;
        std::atomic<bool> finished{false};
        int useTimeSlice() override {
            ++calls;
            if (sleepMs > 0) std::this_thread::sleep_for(std::chrono::milliseconds(sleepMs));
            finished = true;
            return result;
        }
    };
    Client leaving;
    {
        TimeSliceThread thread("slices");
        thread.startThread();
        thread.addTimeSliceClient(&leaving);
        for (int i = 0; i < 200 && thread.contains(&leaving); ++i) Thread::sleep(5);
        EXPECT_FALSE(thread.contains(&leaving));
        EXPECT_EQ(leaving.calls.load(), 1);
    }

    // A slice longer than the stop time-out: the stop reports it, and the
    // thread object waits for it before it goes.
    Client slow;
    slow.sleepMs = 2600;
    {
        TimeSliceThread thread("slices");
        thread.startThread();
        thread.addTimeSliceClient(&slow);
        while (slow.calls.load() == 0) Thread::sleep(2);
        const auto t0 = Clock::now();
        EXPECT_FALSE(thread.stopThread(2000));
        EXPECT_NEAR(std::chrono::duration<double>(Clock::now() - t0).count(), 2.0, 0.3);
        EXPECT_TRUE(thread.isThreadRunning());
    }
    EXPECT_TRUE(slow.finished.load());
}

#pragma once
// Runs a call that is given a named pipe in a file's place. When it has not
// returned after a grace time, both ends of the pipe are opened, again and
// again, so that an open blocked on it returns and the test fails instead of
// hanging.

#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <string>
#include <thread>

namespace zktest {

// True when call returned without the pipe having to be unblocked.
inline bool returnsWithoutBlocking(const std::string& pipe, const std::function<void()>& call) {
    std::atomic<bool> done{false};
    std::thread worker([&] {
        call();
        done = true;
    });
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (!done && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    const bool blocked = !done;
    while (!done) {
        const int reader = open(pipe.c_str(), O_RDONLY | O_NONBLOCK);
        const int writer = open(pipe.c_str(), O_WRONLY | O_NONBLOCK);
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        if (writer >= 0) close(writer);
        if (reader >= 0) close(reader);
    }
    worker.join();
    return !blocked;
}

} // namespace zktest

#pragma once
// Paths of the files and package folders made by make-fixtures.sh. CTest
// makes them in a set-up step; a test program run on its own makes them on
// first use, and says so loudly when it cannot.

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <string>

namespace edittest {

inline void ensureFixtures() {
    static std::once_flag once;
    std::call_once(once, [] {
        const std::string dir = ZK_TEST_FIXTURE_DIR;
        if (FILE* stamp = std::fopen((dir + "/.complete").c_str(), "r")) {
            std::fclose(stamp);
            return;
        }
        const std::string script = std::string(ZK_SOURCE_DIR) + "/tests/edit/make-fixtures.sh";
        const std::string command = "bash '" + script + "' '" + dir + "'";
        if (std::system(command.c_str()) != 0) {
            ADD_FAILURE() << "the edit fixtures could not be made in " << dir << " (ran: " << command
                          << "); run the tests through ctest, whose edit_fixtures step makes them";
        }
    });
}

inline std::string fixture(const std::string& name) {
    ensureFixtures();
    return std::string(ZK_TEST_FIXTURE_DIR) + "/" + name;
}

} // namespace edittest

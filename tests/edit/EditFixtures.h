#pragma once
// Paths of the files and package folders made by make-fixtures.sh.

#include <string>

namespace edittest {

inline std::string fixture(const std::string& name) { return std::string(ZK_TEST_FIXTURE_DIR) + "/" + name; }

} // namespace edittest

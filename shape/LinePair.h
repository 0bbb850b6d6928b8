#pragma once

namespace ZKVideoEngine {
namespace Core {

class Bezier;

// A candidate pair of sub-curves whose boxes overlap (neither owned).
struct LinePair {
    Bezier* left;
    Bezier* right;
};

} // namespace Core
} // namespace ZKVideoEngine

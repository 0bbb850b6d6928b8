#pragma once
// Checks the GL state contract of the render pass base after a pass: the
// switches, bindings and clear colour it names, and the frame buffer and
// viewport the caller had bound before the pass.

#include <gtest/gtest.h>

#include <cstdint>

namespace zktest {

class GLStateContract {
public:
    // Records the frame buffer and viewport bound now: what a pass drawn
    // next must leave bound.
    GLStateContract();

    // Whether the current state is the contract's exit state, naming every
    // difference.
    ::testing::AssertionResult holds() const;
    // The same, with the given frame buffer bound instead of the recorded
    // one and any viewport (the rotate pass, the scene renderer).
    ::testing::AssertionResult holdsWithFramebuffer(uint32_t framebuffer) const;

private:
    ::testing::AssertionResult check(bool bindingAsRecorded, uint32_t framebuffer) const;

    int32_t mFramebuffer = 0;
    int32_t mViewport[4] = {0, 0, 0, 0};
};

} // namespace zktest

#pragma once

namespace ZKVideoEngine {
namespace Core {

// The renderer of one scene. What the passes read of it so far: whether its
// layers may use the hand-made resampling modes.
class RenderManager {
public:
    RenderManager() = default;
    virtual ~RenderManager() = default;
    RenderManager(const RenderManager&) = delete;
    RenderManager& operator=(const RenderManager&) = delete;

    bool enableAdvanceResample() const { return mAdvanceResample; }
    void setEnableAdvanceResample(bool enable) { mAdvanceResample = enable; }

private:
    bool mAdvanceResample = true;
};

} // namespace Core
} // namespace ZKVideoEngine

#pragma once

#include "engine/render/RenderPass.h"

#include <cstdint>

namespace ZKVideoEngine {
namespace Core {

// Quarter turns; 1 and 3 swap width and height.
enum RotationType : int32_t {
    RotationNone = 0,
    RotationQuarter = 1,
    RotationHalf = 2,
    RotationThreeQuarters = 3,
};

// Turns a frame by a quarter, half or three-quarter turn into a texture of
// its own (decoded frames of rotated videos). It leaves frame buffer 0 bound:
// callers bind their own destination again afterwards.
class RotateRenderPass : public RenderPass {
public:
    // width and height are the frame's size before the rotation.
    RotateRenderPass(int width, int height, RotationType type);
    // Degrees are taken to the nearest quarter turn; exactly 45 degrees past
    // one goes to the lower.
    RotateRenderPass(int width, int height, int degrees);
    ~RotateRenderPass() override;
    RotateRenderPass(const RotateRenderPass&) = delete;
    RotateRenderPass& operator=(const RotateRenderPass&) = delete;

    void drawSelf(GLTexture texture, const TimeUnit& time) override;
    void unprepare() override;
    void prepareForFrame(const TimeUnit& time) override;

    RotationType rotationType() const { return mRotationType; }
    GLTexture getRotatedTexture();

    static RotationType rotationTypeForDegrees(int degrees);

private:
    RotationType mRotationType;
    PassQuad mQuad{PassQuad::Strip};
    PassProgram mProgram;
    GLRenderDestination* mRotatedDestination = nullptr;
};

} // namespace Core
} // namespace ZKVideoEngine

#pragma once
// The feather pass of the keyers: the matte's alpha blurred with the
// Gaussian kernel in two passes, the second putting the input's colour over
// the blurred alpha. Its sigma is in the pixels it draws at.

#include "core/Vec2i.h"
#include "engine/render/PassProgram.h"
#include "engine/render/RenderPass.h"

#include <cstdint>
#include <string>

namespace ZKVideoEngine {
namespace Core {

class GLFrameBufferManager;
class GLRenderDestination;

class KeyFeatherRender : public RenderPass {
public:
    KeyFeatherRender();
    ~KeyFeatherRender() override;
    KeyFeatherRender(const KeyFeatherRender&) = delete;
    KeyFeatherRender& operator=(const KeyFeatherRender&) = delete;

    float calculateSampleRadiusAndSigmaFromPixel(float pixels);
    void setBlurScale(float pixels);
    void unprepare() override;
    std::string getVertexFunction() const;
    std::string getFragmentFunction() const;
    // Into the destination bound now.
    void draw(PassQuad& quad, Vec2i size, unsigned texture, GLFrameBufferManager* manager);

    int64_t sampleRadius() const { return mSampleRadius; }
    float sigma() const { return mSigma; }

private:
    PassProgram mProgram;
    PassProgram mCopy;
    GLRenderDestination* mIntermediate = nullptr;
    int64_t mSampleRadius = 4;
    float mSigma = 2;
    float mRequestedSigma = 2;
};

} // namespace Core
} // namespace ZKVideoEngine

#pragma once
// "VE_Face_ReShape": warps the picture around up to three faces whose 68
// landmarks the host supplies (the library detects no faces): face slim and
// shave, forehead, chin, eyes, mouth, nose length and width, each with a
// strength, all in one full-screen pass. Landmarks are in full-size pixels
// of the layer, origin at the top left. Driven by the host's setters only;
// it reads nothing from templates.

#include "core/Vec2.h"
#include "engine/render/RenderEffect.h"

#include <vector>

namespace ZKVideoEngine {
namespace Core {

class FaceReshapeEffect : public RenderEffect {
public:
    // Points of a face, and the floats that carry them.
    static constexpr size_t kPoints = 68;
    static constexpr size_t kFloats = 2 * kPoints;
    // Faces drawn; more are kept but not drawn.
    static constexpr size_t kMaxDrawnFaces = 3;

    class FaceInfo {
    public:
        // count 0 only marks the face invalid; 136 floats also give the eye
        // centres and their distance.
        void updateLandmark(const float* points, unsigned long count, float unused);
        Vec2 getLandmark(size_t i) const;
        bool valid() const { return mValid; }
        // The face has all 68 points the warp reads.
        bool complete() const { return mLandmarks.size() >= kFloats; }
        const std::vector<float>& landmarks() const { return mLandmarks; }
        const Vec2& leftEyeCenter() const { return mLeftEye; }
        const Vec2& rightEyeCenter() const { return mRightEye; }
        float eyeDistance() const { return mEyeDistance; }

    private:
        std::vector<float> mLandmarks;
        bool mValid = false;
        Vec2 mLeftEye;
        Vec2 mRightEye;
        float mEyeDistance = 0;
    };

    explicit FaceReshapeEffect(RenderLayer* layer);
    // Copies the strengths; the copy starts with no faces.
    FaceReshapeEffect(const FaceReshapeEffect& other);
    FaceReshapeEffect& operator=(const FaceReshapeEffect&) = delete;
    ~FaceReshapeEffect() override;

    std::string matchName() const override { return "VE_Face_ReShape"; }
    void loadFromJson(const rapidjson::Value&, Config*) override {}
    bool hasAnimation() override { return false; }
    void drawSelf(GLTexture texture, const TimeUnit& time) override;
    void unprepare() override;

    // count is the number of floats; 0 does nothing.
    void addFace(const float* points, unsigned long count);
    void clearFaces();
    size_t numFaces() const { return mFaces.size(); }

    void updateFaceShaveStrength(float v) { mFaceShave = v; }
    void updateEyeEnlargeStrength(float v) { mEyeEnlarge = v; }
    void updateChinChangeStrength(float v) { mChinChange = v; }
    void updateFaceSlimStrength(float v) { mFaceSlim = v; }
    void updateMouthAdjustStrength(float v) { mMouthAdjust = v; }
    void updateNoseAdjustStrength(float v) { mNoseLength = v; }
    void updateNoseWidthStrength(float v) { mNoseWidth = v; }
    void updateForeHeadStrength(float v) { mForehead = v; }

private:
    ShaderSource reshapeSource() const;
    ShaderSource copySource() const;

    std::vector<FaceInfo*> mFaces; // owned
    float mFaceShave = 0;
    float mEyeEnlarge = 0;
    float mChinChange = 0;
    float mFaceSlim = 0;
    float mMouthAdjust = 0;
    float mNoseLength = 0;
    float mNoseWidth = 0;
    float mForehead = 0;
    PassProgram mReshape{[this] { return reshapeSource(); }};
    PassProgram mCopy{[this] { return copySource(); }};
    PassQuad mQuad{PassQuad::Strip};
};

} // namespace Core
} // namespace ZKVideoEngine

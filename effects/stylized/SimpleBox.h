#pragma once
// "VE_Simple_Box": a cube whose six faces each show a chosen layer's
// picture and whose sides fold open about their bottom edges like a
// cardboard box (the top rides on the back as a lid), drawn through the
// composition camera with a depth buffer, one draw per visible triangle so
// that each face has its own picture.

#include "core/Mat4.h"
#include "core/Vec2.h"
#include "core/Vec2i.h"
#include "core/Vec3.h"
#include "effects/stylized/GeneralEffectBase.h"
#include "effects/stylized/MeshBuffers.h"

#include <string>
#include <vector>

namespace ZKVideoEngine {
namespace Core {

class EffectCamera3D;

class SimpleBox : public GeneralEffectBase {
public:
    struct PointData {
        float x, y, z, u, v;
    };
    struct Face {
        int face;
        float depth;
        uint32_t index[3];
    };
    static constexpr int kFaces = 6;

    explicit SimpleBox(RenderLayer* layer);
    SimpleBox(const SimpleBox& other);
    SimpleBox& operator=(const SimpleBox&) = delete;
    ~SimpleBox() override;

    void loadFromJson(const rapidjson::Value& value, Config* config) override;
    void prepareForFrame(const TimeUnit& time) override;
    void drawSelf(GLTexture texture, const TimeUnit& time) override;
    void generateSourceTime(const TimeUnit& time, std::map<std::string, std::vector<double>>& times) override;

    static bool FaceSort(const Face& a, const Face& b) { return a.depth > b.depth; }

    // The mesh of the last draw: four vertices a face, in the face order
    // 4, 5, 0, 1, 2, 3.
    const std::vector<PointData>& vertices() const { return mVertices; }
    int edge() const { return mEdge; }
    // The size the depth buffer was made at.
    Vec2i depthSize() const { return mDepthSize; }

private:
    struct FaceState {
        bool shown = false;
        std::string layerId;
        float fold = 0; // 0 closed, 1 open
        Vec2i contentSize;
        GLTexture texture;
    };

    void loadParams();
    void generateBox();
    void sortTriangles();
    void buildGeometry();
    ShaderSource shaderSource() const;
    bool drawable(int face) const;

    GeneralEffectParam1* mParams[53] = {};
    FaceState mFaceState[kFaces];
    int mEdge = 0;
    Vec2 mUVOffset;
    Vec2 mUVScale{1, 1};
    Vec3 mPosition;
    Vec3 mRotation;
    Vec3 mScale{1, 1, 1};

    std::vector<PointData> mVertices;
    std::vector<uint32_t> mIndices;
    std::vector<Face> mFaces;
    Mat4 mMVP;
    EffectCamera3D* mCamera;
    PassProgram mProgram{[this] { return shaderSource(); }};
    MeshBuffers mMesh;
    uint32_t mDepthBuffer = 0;
    Vec2i mDepthSize;
};

} // namespace Core
} // namespace ZKVideoEngine

#pragma once
// "VE_Simple_Cylinder": a layer's picture wrapped around a drum, a cone or
// an open segment of one, drawn through a perspective camera that follows
// the composition's camera. Triangles are sorted back to front each draw in
// place of a depth buffer, so a transparent front shows the back.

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

class SimpleCylinder : public GeneralEffectBase {
public:
    struct PointData {
        float x, y, z, u, v;
    };
    struct Face {
        float depth;
        uint32_t index[3];
    };

    explicit SimpleCylinder(RenderLayer* layer);
    SimpleCylinder(const SimpleCylinder& other);
    SimpleCylinder& operator=(const SimpleCylinder&) = delete;
    ~SimpleCylinder() override;

    void loadFromJson(const rapidjson::Value& value, Config* config) override;
    void prepareForFrame(const TimeUnit& time) override;
    void drawSelf(GLTexture texture, const TimeUnit& time) override;
    bool willExtendLayerSize(LayerSizeExtendData& data, long frame) override;
    void generateSourceTime(const TimeUnit& time, std::map<std::string, std::vector<double>>& times) override;

    static bool FaceSort(const Face& a, const Face& b) { return a.depth > b.depth; }

    int columns() const { return mColumns; }
    int rows() const { return mRows; }
    size_t vertexCount() const { return mVertices.size(); }
    size_t triangleCount() const { return mIndices.size() / 3; }
    const MeshBuffers& mesh() const { return mMesh; }
    // How many times the mesh was sorted and uploaded: once per change of
    // the mesh or of the view, not once per draw.
    int meshUploads() const { return mUploads; }

    // Most segments around and along the drum: a rounded count past it (or
    // below 0) from a template is clamped.
    static constexpr int kMaxSegments = 256;

private:
    void loadParams();
    void generateTorso();
    void sortTriangles();
    void buildGeometry();
    ShaderSource shaderSource() const;

    GeneralEffectParam1* mParams[28] = {};
    std::string mLayerId;
    float mTopRadius = 0;
    float mBottomRadius = 0;
    float mColumnsGiven = 0;
    float mRowsGiven = 0;
    int mColumns = 0;
    int mRows = 0;
    float mStartPercent = 0; // of a full turn, as given
    float mEndPercent = 0;
    float mStart = 0; // radians
    float mSpan = 0;
    Vec2 mUVOffset;
    Vec2 mUVScale;
    Vec3 mPosition;
    Vec3 mRotation;
    Vec3 mScale;
    Vec2i mTextureSize;

    std::vector<PointData> mVertices;
    std::vector<uint32_t> mIndices;
    std::vector<Face> mFaces;
    Mat4 mModel;
    Mat4 mMVP;
    // The view the uploaded mesh was sorted for; the mesh is sorted anew
    // when it is rebuilt or the view changes.
    Mat4 mSortedMVP;
    bool mSorted = false;
    int mUploads = 0;
    EffectCamera3D* mCamera;
    PassProgram mProgram{[this] { return shaderSource(); }};
    MeshBuffers mMesh;
};

} // namespace Core
} // namespace ZKVideoEngine

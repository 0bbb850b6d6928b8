#pragma once
// The drawing shared by the warp effects: triangles of six floats a vertex
// (x, y in preview pixels of the layer's own area; projective s, t, q; an
// edge coverage factor), placed into the layer's grown drawing area and
// sampled with perspective. The effect supplies the fragment stage, which
// reads "textureCoords" (s, t, q, coverage) and the sampler "texture".

#include "core/Mat4.h"
#include "core/Vec2.h"
#include "core/Vec2i.h"
#include "effects/basic/AreaProjection.h"
#include "engine/gl/GLTexture.h"
#include "engine/render/PassProgram.h"

#include <cstdint>
#include <string>
#include <vector>

namespace ZKVideoEngine {
namespace Core {

class GLShader;
class RenderEffect;

class WarpMesh {
public:
    // How many buffers the mesh keeps (one per run of triangles).
    explicit WarpMesh(size_t buffers);
    ~WarpMesh();
    WarpMesh(const WarpMesh&) = delete;
    WarpMesh& operator=(const WarpMesh&) = delete;

    static const char* vertexShader();
    // A grown size in whole pixels: rounded up, so the area never clips what
    // it was grown for; float noise of a thousandth does not add a pixel. At
    // most kMaxGrownSide, the largest picture a layer may be grown to.
    static int grownSize(float size);
    static constexpr int kMaxGrownSide = 16384;

    // Refills buffer i from the floats (six a vertex).
    void upload(size_t i, const std::vector<float>& vertices);
    // With the program in use: the placing uniforms for the effect's layer,
    // its grown area and the layer's origin in it at preview size.
    void setUniforms(GLShader& shader, const RenderEffect& effect, GLTexture input);
    // With the program in use: draws buffer i.
    void draw(GLShader& shader, size_t i, uint32_t mode) const;
    void release();

private:
    std::vector<uint32_t> mBuffers;
    std::vector<size_t> mCounts;
    AreaProjection mProjection;
};

} // namespace Core
} // namespace ZKVideoEngine

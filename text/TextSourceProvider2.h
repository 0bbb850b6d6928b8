#pragma once
// A text source that transforms the glyph quads on the CPU and draws them as
// indexed triangles instead of instanced quads. All state, reading and
// per-frame logic are the text source's; only the vertices, buffers, shader
// and the draw differ. The text provider factory never makes it.

#include "text/TextSourceProvider.h"

namespace ZKVideoEngine {
namespace Core {

class TextSourceProvider2 : public TextSourceProvider {
public:
    using TextSourceProvider::TextSourceProvider;
    ~TextSourceProvider2() override;

    bool updateTextureWithCurrentFrameData(RenderManager* manager, GLTexture* texture) override;
    void buildVertexBuffer(const std::vector<AnimationData>& records) override;
    void buildVBO() override;
    void buildShader() override;

private:
    // Position, atlas coordinates, then the per-glyph parts.
    std::vector<VertexPart> vertexParts() const;

    std::vector<uint32_t> mIndices;
    uint32_t mIndexBuffer = 0;
};

} // namespace Core
} // namespace ZKVideoEngine

#pragma once

#include <string>

#include "engine/gl/GLShader.h"

namespace ZKVideoEngine {
namespace Core {

class Brush;

// The program a shape painter draws with, generated from a feature word:
// which paint it evaluates, whether it turns the geometry's texture
// coordinates into edge coverage, or whether it only marks the stencil.
class BrushShader : public GLShader {
public:
    enum Feature {
        FeatureEdgeAA = 0x1,
        FeatureLinear = 0x2,
        FeatureRadial = 0x4,
        FeatureSweep = 0x8,
        FeatureStencilOnly = 0x10,
        FeatureComplexLinear = 0x20,
        FeatureComplexRadial = 0x40,
        FeatureComplexSweep = 0x80,
        FeatureSolid = 0x100,
        FeatureColorArray = 0x200,
        FeaturePaintMatrix = 0x400,
        FeatureStopArray = 0x800,
        FeatureImagePattern = 0x1000,
    };

    // The painter owns the result.
    static BrushShader* create(int features);
    static int getBrushShaderFeatures(Brush* brush, bool antiAlias);

    explicit BrushShader(int features);
    ~BrushShader() override;

    int features() const { return mFeatures; }

    std::string formVertexString() const;
    std::string formFragmentString() const;

private:
    int mFeatures;
    std::string mVertexSource;
    std::string mFragmentSource;
};

} // namespace Core
} // namespace ZKVideoEngine

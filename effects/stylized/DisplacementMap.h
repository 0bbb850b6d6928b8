#pragma once
// "VE_Displacement_Map": shifts, rotates and scales the layer's pixels by a
// grey map: soft random cells made in the shader, or a channel of another
// layer of the composition. The map can be bent (gamma, inversion, signed),
// split the channels apart, and be shown instead of the result. Parameters
// by index: 2 map mode (cells, layer), 4 and 5 columns and rows, 6 .. 13
// the cell pattern, 16 map layer id, 17 map channel, 19 .. 21 gamma, invert
// and show, 24 reflect, 25 .. 32 the displacement, 33 edge type, 34
// chromatic aberration. A map mode the effect does not know draws the
// picture as it is (logged once).

#include "core/Vec2.h"
#include "effects/stylized/GeneralFullScreenEffect.h"

namespace ZKVideoEngine {
namespace Core {

class DisplacementMap : public GeneralFullScreenEffect {
public:
    enum MapMode { Cells = 0, Layer = 1 };

    explicit DisplacementMap(RenderLayer* layer);
    DisplacementMap(const DisplacementMap& other);
    ~DisplacementMap() override;

    void loadFromJson(const rapidjson::Value& value, Config* config) override;
    void prepareForFrame(const TimeUnit& time) override;
    void generateSourceTime(const TimeUnit& time, std::map<std::string, std::vector<double>>& times) override;

    int mapMode() const { return mSettings.mapMode; }
    int columns() const { return mSettings.columns; }
    int rows() const { return mSettings.rows; }

    // The cells a map can have across or down: each is a shader loop step.
    static constexpr int kMaxCells = 4096;

protected:
    std::string fragmentShader() const override;
    void setUniforms(GLShader& shader, GLTexture input) override;
    PassTextures extraTextures(GLTexture input, const TimeUnit& time) override;

private:
    void loadParams();
    GeneralEffectParam1* param(int index) const { return mParams[index]; }
    // The map layer's picture for the time; the renderer's empty texture
    // when there is none.
    GLTexture mapTexture(GLTexture input, const TimeUnit& time);

    static constexpr int kParamCount = 35;
    GeneralEffectParam1* mParams[kParamCount] = {};

    // The settings, copied whole by the copy constructor; what the frame
    // and the program keep besides them is the effect's own.
    struct Settings {
        int mapMode = Cells;
        int columns = 30;
        int rows = 30;
        Vec2 patternOffset;
        float patternRotation = 0;
        float patternBlur = 0;
        Vec2 patternRandom;
        int patternSeed = 0;
        int colorSeed = 0;
        std::string mapLayerId;
        int mapChannel = 0;
        float mapGamma = 1;
        bool invertMap = false;
        bool showMap = false;
        bool reflect = true;
        Vec2 displaceOffset;
        Vec2 displaceCenter;
        Vec2 displaceScale;
        float displaceRotation = 0;
        float displaceAlpha = 0;
        int edgeType = 0;
        float chromatic = 0;
    };
    Settings mSettings;
    int mBuiltMode = Cells;
    int mLoggedMode = -1000;
    bool mLoggedGrid = false;
    bool mMapFlipped = false;
};

} // namespace Core
} // namespace ZKVideoEngine

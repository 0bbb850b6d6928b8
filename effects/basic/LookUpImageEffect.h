#pragma once
// "VE_Look_Up_Image": a colour look-up through a look-up image that another
// layer of the same composition shows (a colour cube of blue slices laid
// out as tiles: type 1 is 512 x 512 with 8 x 8 tiles, type 2 64 x 64 with
// 4 x 4), mixed with the input by an intensity in percent. "data" is
// {"layer": index from the top or layer id, "type", "intensity": a number
// or a data file of one number per frame}. The effect is valid only while
// its look-up layer exists.

#include "effects/basic/EffectRows.h"
#include "effects/basic/FullScreenEffect.h"

#include <string>

namespace ZKVideoEngine {
namespace Core {

class LookUpImageEffect : public FullScreenEffect {
public:
    explicit LookUpImageEffect(RenderLayer* layer);
    LookUpImageEffect(const LookUpImageEffect& other);
    ~LookUpImageEffect() override;

    std::string matchName() const override { return "VE_Look_Up_Image"; }
    void loadFromJson(const rapidjson::Value& value, Config* config) override;
    void prepareForFrame(const TimeUnit& time) override;
    void drawSelf(GLTexture texture, const TimeUnit& time) override;
    bool hasAnimation() override;
    bool isValid() override;
    void generateSourceTime(const TimeUnit& time, std::map<std::string, std::vector<double>>& times) override;

    // Found again at every call, so a layer added or removed later is found
    // or lost from the next frame on.
    RenderLayer* getLayer() const;
    float intensity() const { return mIntensity; }
    int type() const { return mType; }

protected:
    std::string fragmentShader() const override;
    std::string vertexShader() const override;
    void setUniforms(GLShader& shader, GLTexture input) override;
    PassTextures extraInputs() override;

private:
    EffectRows mRows;
    float mIntensity = 100;
    int mLayerIndex = -1;
    std::string mLayerID;
    int mType = 1;
    GLTexture mLookUp;
};

} // namespace Core
} // namespace ZKVideoEngine

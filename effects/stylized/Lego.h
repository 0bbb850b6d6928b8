#pragma once
// "VE_Lego": the layer as a grid of toy bricks, one colour per brick (read
// at the brick's corner), with a lit round stud, a shaded stud side and
// dark right and bottom seams. Parameter 1: the brick size in full-size
// pixels (10 when absent); a brick below one pixel is drawn one pixel wide.

#include "effects/stylized/GeneralFullScreenEffect.h"

namespace ZKVideoEngine {
namespace Core {

class Lego : public GeneralFullScreenEffect {
public:
    explicit Lego(RenderLayer* layer);
    Lego(const Lego& other);
    ~Lego() override;

    void loadFromJson(const rapidjson::Value& value, Config* config) override;
    void prepareForFrame(const TimeUnit& time) override;

    int brickSize() const { return mBrickSize; }

protected:
    std::string fragmentShader() const override;
    void setUniforms(GLShader& shader, GLTexture input) override;

private:
    GeneralEffectParam1* mSizeParam = nullptr;
    int mBrickSize = 10;
    bool mLogged = false;
};

} // namespace Core
} // namespace ZKVideoEngine

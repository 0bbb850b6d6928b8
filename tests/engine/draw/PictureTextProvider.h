#pragma once
// A text provider whose "text" is a picture made by the test, laid out at a
// fixed rectangle of the layer: for tests about the layer, not the text.

#include "core/Rect.h"
#include "core/TimeUnit.h"
#include "engine/gl/GLTexture.h"
#include "media/TextSourceProvider.h"

#include <cstdint>
#include <string>

namespace zktest {
namespace picture_text {

using namespace ZKVideoEngine::Core;

class PictureTextProvider : public TextSourceProvider {
public:
    PictureTextProvider(uint32_t texture, const Rect& rect) : mTexture(texture), mRect(rect) {}
    bool isValid() override { return true; }
    const std::string& getFilePath() override { return mPath; }
    bool readNextFrame(RenderManager*) override { return true; }
    bool readFrame(RenderManager*, const TimeUnit& time) override {
        lastTime = time;
        return true;
    }
    bool updateTextureWithCurrentFrameData(RenderManager*, GLTexture* texture) override {
        *texture = GLTexture(mTexture, false);
        return true;
    }
    unsigned char* getCurrentFrameData() override { return nullptr; }
    Rect getTextRect() override { return mRect; }
    bool changed() override { return false; }
    void setAnimationGroupTime(double, double) override {}
    void setUserTextData(const UserTextData*) override {}

    TimeUnit lastTime;

private:
    uint32_t mTexture;
    Rect mRect;
    std::string mPath;
};

} // namespace picture_text

using picture_text::PictureTextProvider;

} // namespace zktest

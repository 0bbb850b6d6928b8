#pragma once
// A text style template package: fill and stroke colours, stroke width and
// which of fill and stroke is drawn on top ("/style/...").

#include "core/Color.h"
#include "edit/ZKConfigBasedPackage.h"

#include <rapidjson/document.h>

#include <string>

namespace ZKEdit {

class ZKTextStylePackage : public ZKConfigBasedPackage {
public:
    explicit ZKTextStylePackage(const std::string& folder);
    ~ZKTextStylePackage() override = default;
    bool isValid() const override;

    ZKVideoEngine::Core::Color getFillColor() const { return mFillColor; }
    ZKVideoEngine::Core::Color getStrokeColor() const { return mStrokeColor; }
    float getStrokeWidth() const { return mStrokeWidth; }
    // 0: stroke drawn over the fill, 1: fill over the stroke.
    int getStrokeStyle() const { return mStrokeStyle; }

    // Keys missing or of another type keep their values.
    void loadFromJson(const rapidjson::Value& value);

private:
    ZKVideoEngine::Core::Color mFillColor{1, 1, 1, 1};
    ZKVideoEngine::Core::Color mStrokeColor{1, 1, 1, 1};
    float mStrokeWidth = 0;
    int mStrokeStyle = 1;
};

} // namespace ZKEdit

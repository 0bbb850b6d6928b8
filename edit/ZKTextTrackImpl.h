#pragma once
// The text track: a render track whose layer shows the text part's source,
// the plain text or a text bubble (ZKTextEffectInternal). The track keeps
// the text attributes itself, marks which of them changed, and once a frame
// pushes them into the text builder shown then and tells the provider what
// to rebuild. A text style is applied once: its values become ordinary
// attributes, and the package stays only to be saved, reported and copied.
//
// Text tracks take track animations and keyframes; the picture effects are
// refused on them. GL thread; the text part guards its own lists.

#include "core/Rect.h"
#include "edit/ZKJsonWriter.h"
#include "edit/ZKRenderTrackImpl.h"
#include "edit/ZKVETextTrack.h"

#include <rapidjson/document.h>

#include <cstdint>
#include <string>

namespace ZKVideoEngine {
namespace Core {
class TextBuilder;
}
} // namespace ZKVideoEngine

namespace ZKEdit {

class ZKTextEffectInternal;
class ZKTextStylePackage;

class ZKTextTrackImpl : public virtual ZKVETextTrack, public ZKRenderTrackImpl {
public:
    // What changed since the last frame.
    enum ChangeBits : int {
        kTextChanged = 1,    // text or font: the glyph map is rebuilt
        kLayoutChanged = 2,
        kColorChanged = 4,
        kStrokeChanged = 8,  // stroke turned on or off, or its order: the shader is rebuilt
        kAllChanged = 15,
    };

    // The text attributes, copied whole.
    struct ZKTextDataPriv {
        std::string content;
        uint32_t fillColor = 0xFFFFFFFFu;   // 0xAARRGGBB
        uint32_t strokeColor = 0xFFFFFFFFu;
        float strokeWidth = 0;
        float fontSize = 40;
        std::string fontFile;
        int tracking = 0;
        int strokeStyle = 1;
        int textDirection = 0;
        int alignment = 0;
    };

    explicit ZKTextTrackImpl(ZKCompositeImpl* composite);
    // For clone() and copies into other composites.
    ZKTextTrackImpl(ZKCompositeImpl* composite, ZKTextTrackImpl* other);
    ZKTextTrackImpl(ZKCompositeImpl* composite, const rapidjson::Value& record);
    // GL thread.
    ~ZKTextTrackImpl() override;

    // ---- ZKVETextTrack ----
    void setContent(const std::string& content) override;
    void setFillColor(const ZKVEColor& color) override;
    void setStrokeColor(const ZKVEColor& color) override;
    void setStrokeWidth(float width) override;
    void setFontSize(float size) override;
    void setFontFile(const std::string& path) override;
    void setTracking(int tracking) override;
    void setStrokeStyle(ZKVETextStrokeStyle style) override;
    void setTextDirection(ZKVETextDirectionType direction) override;
    void setAlignment(ZKVETextAlignmentType alignment) override;
    std::string content() override { return mText.content; }
    ZKVEColor fillColor() override;
    ZKVEColor strokeColor() override;
    float strokeWidth() override { return mText.strokeWidth; }
    float fontSize() override { return mText.fontSize; }
    std::string fontFile() override { return mText.fontFile; }
    int tracking() override { return mText.tracking; }
    ZKVETextStrokeStyle strokeStyle() override { return static_cast<ZKVETextStrokeStyle>(mText.strokeStyle); }
    ZKVETextDirectionType textDirection() override { return static_cast<ZKVETextDirectionType>(mText.textDirection); }
    ZKVETextAlignmentType alignment() override { return static_cast<ZKVETextAlignmentType>(mText.alignment); }
    bool setTextStyle(const ZKVEResource& resource, ZKVE_ERROR_CODE* code) override;
    void resetTextStyle() override;
    ZKVEResource* styleResource() override;
    bool setBubble(const ZKVEResource& resource, ZKVE_ERROR_CODE* code) override;
    void removeBubble() override;
    ZKVEResource* bubbleResource() override;
    ZKVETextAnimationEffect* addTextAnimation(const ZKVEResource& resource, double duration, int index,
                                              ZKVE_ERROR_CODE* code) override;
    ZKVETextAnimationEffect* addTextAnimationByCopy(ZKVETextAnimationEffect* effect, int index,
                                                    ZKVE_ERROR_CODE* code) override;
    ZKVETextAnimationEffect* getTextAnimation(const std::string& uuid) override;
    std::vector<ZKVETextAnimationEffect*> getTextAnimations() override;
    size_t numTextAnimations() override;
    bool removeTextAnimation(const std::string& uuid) override;
    ZKVETextProperty getCurrentTextProperty() override;

    // ---- ZKVETrack and ZKVERenderTrack ----
    bool isValid() override { return true; }
    double trackSourceDuration() override { return 0; }
    int trackWidth() override;
    int trackHeight() override;
    bool trackHitTest(float x, float y) override;

    // ---- layer and render track ----
    ZKVideoEngine::Core::Vec2 trackAnchorPoint() override;
    ZKVideoEngine::Core::AVSource* layerOriginSource() override;
    void unprepare() override;
    void preparePropertyForFrame(const TimeUnit& time) override;
    void updateTimeLine() override;
    void addToGroup(const std::string& id) override;
    void removeFromGroup() override;
    ZKRenderTrackImpl* clone() override;

    // "text_o": {"t_attr", "style_p" (with a style), "t_anims"}, after the
    // render track's members.
    void writeTextMembers(ZKJsonWriter& writer);
    // Reads "/text_o"; a record without it leaves the text at its defaults.
    void loadTextMembers(const rapidjson::Value& record);
    void toJson(ZKJsonWriter& writer) override;
    void loadTrackFromJson(const rapidjson::Value& record) override;

    ZKTextEffectInternal* textEffect() const { return mTextEffect; }
    int changeBits() const { return mChangeBits; }
    const ZKTextDataPriv& textData() const { return mText; }
    // The characters' extra spacing in thousandths of the font size, as the
    // builder takes it.
    static int characterSpace(int tracking, float fontSize);

private:
    void resetTextProperty(ZKVideoEngine::Core::TextBuilder* builder, bool withFontSize);
    // The track's rectangle: the bubble's box, else the plain text's.
    ZKVideoEngine::Core::Rect trackRect();
    void readAttributes(const rapidjson::Value& attributes);

    int mChangeBits = kAllChanged;
    ZKTextDataPriv mText;
    ZKTextEffectInternal* mTextEffect = nullptr;
    ZKTextStylePackage* mStylePackage = nullptr;
    ZKVideoEngine::Core::Rect mPlainTextRect;
};

} // namespace ZKEdit

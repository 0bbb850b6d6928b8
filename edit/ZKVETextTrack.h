#pragma once
// The public interface of a text track: a text of the user's laid out by the
// text engine, or shown in the text slot of a text bubble package, coloured
// by a text style package and animated by text animation packages. The
// three kinds of text attribute below go to the text builder unchanged.

#include "edit/ZKVERenderTrack.h"
#include "edit/ZKVETypes.h"

#include <cstdint>
#include <string>
#include <vector>

namespace ZKEdit {

class ZKVEResource;
class ZKVETextAnimationEffect;

// Stored in saved projects.
enum ZKVETextStrokeStyle : int32_t {
    ZKVE_TEXT_STROKE_OVER_FILL = 0,
    ZKVE_TEXT_FILL_OVER_STROKE = 1,
};

enum ZKVETextDirectionType : int32_t {
    ZKVE_TEXT_HORIZONTAL = 0,
    ZKVE_TEXT_VERTICAL = 1,
};

enum ZKVETextAlignmentType : int32_t {
    ZKVE_TEXT_ALIGN_START = 0,
    ZKVE_TEXT_ALIGN_END = 1,
    ZKVE_TEXT_ALIGN_CENTER = 2,
};

// A copy of a text track's attributes.
struct ZKVETextProperty {
    std::string content;
    ZKVEColor fillColor{1, 1, 1, 1};
    ZKVEColor strokeColor{1, 1, 1, 1};
    float strokeWidth = 0;
    float fontSize = 40;
    std::string fontFile;
    int tracking = 0;
    ZKVETextStrokeStyle strokeStyle = ZKVE_TEXT_FILL_OVER_STROKE;
    ZKVETextDirectionType direction = ZKVE_TEXT_HORIZONTAL;
    ZKVETextAlignmentType alignment = ZKVE_TEXT_ALIGN_START;
};

class ZKVETextTrack : public virtual ZKVERenderTrack {
public:
    ~ZKVETextTrack() override = default;

    virtual void setContent(const std::string& content) = 0;
    virtual void setFillColor(const ZKVEColor& color) = 0;
    virtual void setStrokeColor(const ZKVEColor& color) = 0;
    // Pixels; 0: no stroke.
    virtual void setStrokeWidth(float width) = 0;
    // Pixels; a size that is not a positive finite number is refused.
    virtual void setFontSize(float size) = 0;
    virtual void setFontFile(const std::string& path) = 0;
    // Extra spacing between characters, in pixels at the font size.
    virtual void setTracking(int tracking) = 0;
    virtual void setStrokeStyle(ZKVETextStrokeStyle style) = 0;
    virtual void setTextDirection(ZKVETextDirectionType direction) = 0;
    virtual void setAlignment(ZKVETextAlignmentType alignment) = 0;
    virtual std::string content() = 0;
    virtual ZKVEColor fillColor() = 0;
    virtual ZKVEColor strokeColor() = 0;
    virtual float strokeWidth() = 0;
    virtual float fontSize() = 0;
    virtual std::string fontFile() = 0;
    virtual int tracking() = 0;
    virtual ZKVETextStrokeStyle strokeStyle() = 0;
    virtual ZKVETextDirectionType textDirection() = 0;
    virtual ZKVETextAlignmentType alignment() = 0;

    // A text style package (resource type 6): its colours, stroke width and
    // stroke style become the track's attributes.
    virtual bool setTextStyle(const ZKVEResource& resource, ZKVE_ERROR_CODE* code) = 0;
    // White fill and stroke, no stroke, fill over stroke; the style is dropped.
    virtual void resetTextStyle() = 0;
    // Null without style; not the caller's.
    virtual ZKVEResource* styleResource() = 0;
    // A text bubble package (resource type 7), shown from the next frame.
    virtual bool setBubble(const ZKVEResource& resource, ZKVE_ERROR_CODE* code) = 0;
    virtual void removeBubble() = 0;
    // Null without bubble; not the caller's.
    virtual ZKVEResource* bubbleResource() = 0;

    // Text animation packages (resource type 8), in an ordered list: index 0
    // is the front; a negative index or one past the end appends.
    virtual ZKVETextAnimationEffect* addTextAnimation(const ZKVEResource& resource, double duration, int index,
                                                      ZKVE_ERROR_CODE* code) = 0;
    virtual ZKVETextAnimationEffect* addTextAnimationByCopy(ZKVETextAnimationEffect* effect, int index,
                                                            ZKVE_ERROR_CODE* code) = 0;
    virtual ZKVETextAnimationEffect* getTextAnimation(const std::string& uuid) = 0;
    virtual std::vector<ZKVETextAnimationEffect*> getTextAnimations() = 0;
    virtual size_t numTextAnimations() = 0;
    virtual bool removeTextAnimation(const std::string& uuid) = 0;

    virtual ZKVETextProperty getCurrentTextProperty() = 0;
};

} // namespace ZKEdit

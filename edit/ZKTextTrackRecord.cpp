// The text track's record: "text_o" after the render track's members.

#include "edit/ZKTextTrackImpl.h"

#include "core/Json.h"
#include "core/Log.h"
#include "edit/ZKPackage.h"
#include "edit/ZKTextStylePackage.h"
#include "edit/ZKVEResource.h"
#include "edit/effects/ZKTextEffectInternal.h"

#include <cmath>

using namespace ZKVideoEngine::Core;

namespace ZKEdit {

namespace {

// "f_color" and "s_color": unsigned integers of 32 bits only.
bool readColor(const rapidjson::Value& object, const char* key, uint32_t& out) {
    // IsUint() refuses negative numbers, fractions and anything above 4294967295; out then keeps
    // its value, so a stored -1 leaves the colour as it was.
    const rapidjson::Value* v = Json::member(object, key);
    if (!v || !v->IsUint()) return false;
    out = v->GetUint();
    return true;
}

} // namespace

void ZKTextTrackImpl::writeTextMembers(ZKJsonWriter& writer) {
    writer.Key("text_o");
    writer.StartObject();
    writer.Key("t_attr");
    writer.StartObject();
    writer.Key("cont");
    // The length is passed along, so a null character inside the text does not cut it short.
    writer.String(mText.content.c_str(), static_cast<rapidjson::SizeType>(mText.content.size()));
    writer.Key("f_color");
    writer.Uint(mText.fillColor);
    writer.Key("s_color");
    writer.Uint(mText.strokeColor);
    writer.Key("s_width");
    // Always finite, since setStrokeWidth() and readAttributes() let nothing else in; JSON has no
    // number for infinity or NaN. The font size below is held to the same rule.
    writer.Double(static_cast<double>(mText.strokeWidth));
    writer.Key("f_size");
    writer.Double(static_cast<double>(mText.fontSize));
    writer.Key("f_file");
    writer.String(mText.fontFile.c_str(), static_cast<rapidjson::SizeType>(mText.fontFile.size()));
    writer.Key("tracking");
    writer.Int(mText.tracking);
    writer.Key("s_style");
    writer.Int(mText.strokeStyle);
    writer.Key("direct_t");
    writer.Int(mText.textDirection);
    writer.Key("align_t");
    writer.Int(mText.alignment);
    writer.EndObject();
    // Colours and stroke are written above with or without a style, so the look survives even when
    // the package cannot be loaded again.
    if (mStylePackage) {
        writer.Key("style_p");
        mStylePackage->toJson(writer);
    }
    writer.Key("t_anims");
    mTextEffect->toJson(writer);
    writer.EndObject();
}

// Writes mText past the setters, so nothing is marked as changed here; loadTextMembers() sets the
// bits afterwards.
void ZKTextTrackImpl::readAttributes(const rapidjson::Value& a) {
    // Each member only with its own type; anything else keeps what is there.
    // The enumerations and the size are also checked for their range, since
    // the builder takes them as they are and the size divides the tracking.
    Json::readString(a, "cont", mText.content);
    readColor(a, "f_color", mText.fillColor);
    readColor(a, "s_color", mText.strokeColor);
    float width = 0;
    if (Json::readFloat(a, "s_width", width)) {
        // The same limits as in setStrokeWidth(): a stored -2 is logged, and the width from the
        // style or the default stays.
        if (std::isfinite(width) && width >= 0) {
            mText.strokeWidth = width;
        } else {
            androidLogW("text track: stored stroke width %f ignored", static_cast<double>(width));
        }
    }
    float size = 0;
    if (Json::readFloat(a, "f_size", size)) {
        if (std::isfinite(size) && size > 0) {
            mText.fontSize = size;
        } else {
            androidLogW("text track: stored font size %f ignored", static_cast<double>(size));
        }
    }
    Json::readString(a, "f_file", mText.fontFile);
    Json::readInt(a, "tracking", mText.tracking);
    // Shared by the three reads below. It is looked at only after the read in question succeeded,
    // so a number left from an earlier key is not taken for a missing one.
    int value = 0;
    if (Json::readInt(a, "s_style", value)) {
        if (value == 0 || value == 1) mText.strokeStyle = value;
        else androidLogW("text track: stored stroke style %d ignored", value);
    }
    if (Json::readInt(a, "direct_t", value)) {
        if (value == 0 || value == 1) mText.textDirection = value;
        else androidLogW("text track: stored text direction %d ignored", value);
    }
    if (Json::readInt(a, "align_t", value)) {
        // A stored 3 is logged and the alignment keeps its value.
        if (value >= 0 && value <= 2) mText.alignment = value;
        else androidLogW("text track: stored alignment %d ignored", value);
    }
}

void ZKTextTrackImpl::loadTextMembers(const rapidjson::Value& record) {
    const rapidjson::Value* text = Json::member(record, "text_o");
    if (!text || !text->IsObject()) return;
    // The style first: the attributes the user set over it win.
    const rapidjson::Value* style = Json::member(*text, "style_p");
    // A style that can no longer be made does not stop the load: setTextStyle() returns false and
    // changes nothing, and the attributes read next still apply.
    if (style && style->IsObject()) setTextStyle(ZKPackage::createResourceFromJson(*style, editManager()), nullptr);
    const rapidjson::Value* attributes = Json::member(*text, "t_attr");
    if (attributes && attributes->IsObject()) readAttributes(*attributes);
    const rapidjson::Value* animations = Json::member(*text, "t_anims");
    if (animations && animations->IsObject()) mTextEffect->loadFromJson(*animations);
    // Makes the next frame push the values stored directly and rebuild glyph map, layout and
    // shader.
    mChangeBits = kAllChanged;
}

void ZKTextTrackImpl::toJson(ZKJsonWriter& writer) {
    writer.StartObject();
    // Adds its members to the object opened above, so the text part follows them in the same
    // object.
    ZKRenderTrackImpl::toJson(writer);
    writeTextMembers(writer);
    writer.EndObject();
}

void ZKTextTrackImpl::loadTrackFromJson(const rapidjson::Value& record) {
    ZKRenderTrackImpl::loadTrackFromJson(record);
    loadTextMembers(record);
}

} // namespace ZKEdit

/*
 * Attribute setters store into mText and collect bits in mChangeBits; nothing reaches the text
 * builder until preparePropertyForFrame() pushes the attributes and turns the bits into rebuild
 * marks on the provider. The text part, mTextEffect, says which builder, provider and source are
 * current, and the bubble and the text animations go through it. Size, anchor and hit test of
 * plain text read a rectangle measured in that frame step, so they follow a change only once a
 * frame was prepared. A style writes through the same setters, so it has to be applied before the
 * attributes that should win over it.
 */
#include "edit/ZKTextTrackImpl.h"

#include "core/Color.h"
#include "core/FileManager.h"
#include "core/Json.h"
#include "core/Log.h"
#include "core/RenderSettings.h"
#include "edit/ZKCompositeImpl.h"
#include "edit/ZKEditManagerInternal.h"
#include "edit/ZKPackage.h"
#include "edit/ZKTextBubblePackage.h"
#include "edit/ZKTextStylePackage.h"
#include "edit/ZKVEResource.h"
#include "edit/effects/ZKTextAnimationEffectImpl.h"
#include "edit/effects/ZKTextEffectInternal.h"
#include "engine/render/RenderManager.h"
#include "text/TextBuilder.h"
#include "text/TextSourceProvider.h"

#include <climits>
#include <cmath>

using namespace ZKVideoEngine::Core;

namespace ZKEdit {

namespace {

// An AV layer showing a precomposition, collapsed into what lies beneath.
constexpr long kBubbleLayerBits = RenderLayer::kTypeAV | RenderLayer::kTypePreCompSource | RenderLayer::kTypeCollapse;

// Callers may pass no pointer, as the copy constructor does; the outcome then shows only in the
// return value.
void setCode(ZKVE_ERROR_CODE* code, ZKVE_ERROR_CODE value) {
    if (code) *code = value;
}

// Colours are kept packed in 32 bits and compared that way: two colours that pack alike count as
// no change, and a component read back may differ slightly from the one set.
uint32_t pack(const ZKVEColor& c) { return TextBuilder::convertColor(c.r, c.g, c.b, c.a); }

ZKVEColor unpack(uint32_t packed) {
    const Color c(packed);
    return {c.r(), c.g(), c.b(), c.a()};
}

ZKVEColor toVE(const Color& c) { return {c.r(), c.g(), c.b(), c.a()}; }

// The tracking divides by the font size: only a size a glyph can be drawn at.
bool validFontSize(float size) { return std::isfinite(size) && size > 0; }

} // namespace

// The font is the one attribute whose default comes from the render settings. The text part
// receives this track while mTextEffect is still null, so a call back into the track at that
// moment must not use it.
ZKTextTrackImpl::ZKTextTrackImpl(ZKCompositeImpl* composite) : ZKRenderTrackImpl(composite, ZKVE_TRACK_TEXT) {
    mText.fontFile = RenderSettings::getDefaultFont();
    mTextEffect = new ZKTextEffectInternal(this);
}

ZKTextTrackImpl::ZKTextTrackImpl(ZKCompositeImpl* composite, ZKTextTrackImpl* other)
    : ZKRenderTrackImpl(composite, other) {
    mText.fontFile = RenderSettings::getDefaultFont();
    mTextEffect = new ZKTextEffectInternal(this, other->mTextEffect);
    // The style first: the colours the user set over it are the copy's too.
    if (other->mStylePackage) setTextStyle(ZKVEResource(other->mStylePackage->resource()), nullptr);
    // Replaces what the style wrote, past the setters, so the bits are set by hand below. With a
    // red style and a fill the user changed to blue, setTextStyle() gives red and this line makes
    // it blue again.
    mText = other->mText;
    mChangeBits = kAllChanged;
}

ZKTextTrackImpl::ZKTextTrackImpl(ZKCompositeImpl* composite, const rapidjson::Value& record)
    : ZKTextTrackImpl(composite) {
    // The delegated constructor has already made mTextEffect, which the stored animations are
    // loaded into.
    loadTrackFromJson(record);
    mChangeBits = kAllChanged;
}

ZKTextTrackImpl::~ZKTextTrackImpl() {
    const std::string shown = mTextEffect->getCurrentSourceId();
    // The layer lets go of the text part's source before that part is deleted. Any other source on
    // the layer is left alone here.
    if (!shown.empty() && sourceID() == shown) RenderAVLayer::removeSource();
    delete mTextEffect;
    mTextEffect = nullptr;
    delete mStylePackage;
    mStylePackage = nullptr;
}

ZKRenderTrackImpl* ZKTextTrackImpl::clone() { return new ZKTextTrackImpl(mComposite, this); }

// ---- attributes ----

void ZKTextTrackImpl::setContent(const std::string& content) {
    // An equal value marks nothing, so setting the same text again costs no rebuild.
    if (content == mText.content) return;
    mText.content = content;
    mChangeBits |= kTextChanged;
}

void ZKTextTrackImpl::setFillColor(const ZKVEColor& color) {
    const uint32_t packed = pack(color);
    if (packed == mText.fillColor) return;
    mText.fillColor = packed;
    mChangeBits |= kColorChanged;
}

void ZKTextTrackImpl::setStrokeColor(const ZKVEColor& color) {
    const uint32_t packed = pack(color);
    if (packed == mText.strokeColor) return;
    mText.strokeColor = packed;
    mChangeBits |= kColorChanged;
}

void ZKTextTrackImpl::setStrokeWidth(float width) {
    // NaN fails every ordered comparison, so width < 0 alone would let it through. Zero is
    // accepted and means no stroke.
    if (!std::isfinite(width) || width < 0) {
        androidLogE("text track: stroke width %f refused", static_cast<double>(width));
        return;
    }
    if (width == mText.strokeWidth) return;
    // The widths differ here, so this is true exactly when the stroke is switched on or off. From
    // 0 to 3 the bits are 1 | 8 = 9 and the shader is rebuilt too; from 3 to 5 only 1 is set.
    const bool onOff = width == 0 || mText.strokeWidth == 0;
    mText.strokeWidth = width;
    mChangeBits |= kTextChanged | (onOff ? kStrokeChanged : 0);
}

void ZKTextTrackImpl::setFontSize(float size) {
    if (!validFontSize(size)) {
        androidLogE("text track: font size %f refused", static_cast<double>(size));
        return;
    }
    if (size == mText.fontSize) return;
    mText.fontSize = size;
    mChangeBits |= kTextChanged;
}

void ZKTextTrackImpl::setFontFile(const std::string& path) {
    if (path == mText.fontFile) return;
    // Kept all the same (a project may be opened where its font is
    // installed later); the text then draws nothing.
    if (!FileManager::exist(path)) androidLogW("text track: font file %s cannot be read", path.c_str());
    mText.fontFile = path;
    mChangeBits |= kTextChanged;
}

void ZKTextTrackImpl::setTracking(int tracking) {
    if (tracking == mText.tracking) return;
    mText.tracking = tracking;
    mChangeBits |= kTextChanged | kLayoutChanged;
}

void ZKTextTrackImpl::setStrokeStyle(ZKVETextStrokeStyle style) {
    // resetTextProperty() casts the stored number straight to the builder's enum, so an unknown
    // value has to stop here.
    if (style != ZKVE_TEXT_STROKE_OVER_FILL && style != ZKVE_TEXT_FILL_OVER_STROKE) {
        androidLogE("text track: stroke style %d refused", static_cast<int>(style));
        return;
    }
    if (style == mText.strokeStyle) return;
    mText.strokeStyle = style;
    // Without a stroke the order cannot be seen. Nothing is lost: a later width above 0 sets
    // kStrokeChanged itself, and that frame pushes the style stored here.
    if (mText.strokeWidth > 0) mChangeBits |= kStrokeChanged;
}

void ZKTextTrackImpl::setTextDirection(ZKVETextDirectionType direction) {
    if (direction != ZKVE_TEXT_HORIZONTAL && direction != ZKVE_TEXT_VERTICAL) {
        androidLogE("text track: text direction %d refused", static_cast<int>(direction));
        return;
    }
    if (direction == mText.textDirection) return;
    mText.textDirection = direction;
    mChangeBits |= kTextChanged | kLayoutChanged;
}

void ZKTextTrackImpl::setAlignment(ZKVETextAlignmentType alignment) {
    // The range test relies on the alignment values running without a gap from START to CENTER.
    if (alignment < ZKVE_TEXT_ALIGN_START || alignment > ZKVE_TEXT_ALIGN_CENTER) {
        androidLogE("text track: alignment %d refused", static_cast<int>(alignment));
        return;
    }
    if (alignment == mText.alignment) return;
    mText.alignment = alignment;
    mChangeBits |= kLayoutChanged;
}

ZKVEColor ZKTextTrackImpl::fillColor() { return unpack(mText.fillColor); }
ZKVEColor ZKTextTrackImpl::strokeColor() { return unpack(mText.strokeColor); }

// A snapshot of the stored attributes, which may be ahead of what the last frame drew.
ZKVETextProperty ZKTextTrackImpl::getCurrentTextProperty() {
    ZKVETextProperty p;
    p.content = mText.content;
    p.fillColor = fillColor();
    p.strokeColor = strokeColor();
    p.strokeWidth = mText.strokeWidth;
    p.fontSize = mText.fontSize;
    p.fontFile = mText.fontFile;
    p.tracking = mText.tracking;
    p.strokeStyle = strokeStyle();
    p.direction = textDirection();
    p.alignment = alignment();
    return p;
}

// ---- style, bubble, text animations ----

bool ZKTextTrackImpl::setTextStyle(const ZKVEResource& resource, ZKVE_ERROR_CODE* code) {
    if (!resource.isValid()) {
        setCode(code, ZKVE_ERROR_INVALID_RESOURCE);
        return false;
    }
    if (resource.resourceType() != ZKVE_RESOURCE_TEXT_STYLE) {
        setCode(code, ZKVE_ERROR_RESOURCE_TYPE_MISMATCH);
        return false;
    }
    ZKPackage* made = ZKPackage::createPackageFromResource(resource, nullptr);
    auto* style = dynamic_cast<ZKTextStylePackage*>(made);
    if (!style) {
        // The cast gives null for a missing package as well as for another type, and delete
        // accepts both. The track still has its old style and attributes at this point.
        delete made;
        setCode(code, ZKVE_ERROR_RESOURCE_TYPE_MISMATCH);
        return false;
    }
    // Freed only after the new package is made, because resource may be the very object
    // styleResource() pointed to inside the old one. Do not read resource below this line.
    delete mStylePackage;
    mStylePackage = style;
    // Going through the setters marks only real differences, and a width they refuse leaves the
    // old one. Keys the style lacks arrive as the package's defaults: a style with only "fill"
    // still makes the stroke white, 0 wide and under the fill.
    setFillColor(toVE(style->getFillColor()));
    setStrokeColor(toVE(style->getStrokeColor()));
    setStrokeWidth(style->getStrokeWidth());
    setStrokeStyle(static_cast<ZKVETextStrokeStyle>(style->getStrokeStyle()));
    setCode(code, ZKVE_ERROR_NONE);
    return true;
}

void ZKTextTrackImpl::resetTextStyle() {
    // Colours and stroke the user set himself are reset as well; content, font and layout stay.
    setFillColor({1, 1, 1, 1});
    setStrokeColor({1, 1, 1, 1});
    setStrokeWidth(0);
    setStrokeStyle(ZKVE_TEXT_FILL_OVER_STROKE);
    delete mStylePackage;
    mStylePackage = nullptr;
}

ZKVEResource* ZKTextTrackImpl::styleResource() {
    // Points into the package, so it is dead after the next successful setTextStyle(), after
    // resetTextStyle() and with the track.
    return mStylePackage ? const_cast<ZKVEResource*>(&mStylePackage->resource()) : nullptr;
}

bool ZKTextTrackImpl::setBubble(const ZKVEResource& resource, ZKVE_ERROR_CODE* code) {
    if (!resource.isValid()) {
        setCode(code, ZKVE_ERROR_INVALID_RESOURCE);
        return false;
    }
    if (resource.resourceType() != ZKVE_RESOURCE_TEXT_BUBBLE) {
        setCode(code, ZKVE_ERROR_RESOURCE_TYPE_MISMATCH);
        return false;
    }
    mTextEffect->setBubble(resource);
    // One bit is enough: with any bit set the next frame pushes the attributes again, and they
    // have to reach the builder that is current with the bubble.
    mChangeBits |= kTextChanged;
    setCode(code, ZKVE_ERROR_NONE);
    return true;
}

void ZKTextTrackImpl::removeBubble() {
    mTextEffect->removeBubble();
    // The next frame pushes the font size again, which is left out while there is a bubble.
    mChangeBits |= kTextChanged;
}

ZKVEResource* ZKTextTrackImpl::bubbleResource() {
    ZKTextBubblePackage* bubble = mTextEffect->bubblePackage();
    return bubble ? const_cast<ZKVEResource*>(&bubble->resource()) : nullptr;
}

ZKVETextAnimationEffect* ZKTextTrackImpl::addTextAnimation(const ZKVEResource& resource, double duration, int index,
                                                          ZKVE_ERROR_CODE* code) {
    if (!resource.isValid()) {
        setCode(code, ZKVE_ERROR_INVALID_RESOURCE);
        return nullptr;
    }
    if (resource.resourceType() != ZKVE_RESOURCE_TEXT_ANIMATION) {
        setCode(code, ZKVE_ERROR_RESOURCE_TYPE_MISMATCH);
        return nullptr;
    }
    ZKTextAnimationEffectImpl* made = mTextEffect->addAnimation(resource, duration, index);
    setCode(code, made ? ZKVE_ERROR_NONE : ZKVE_ERROR_INVALID_RESOURCE);
    return made;
}

ZKVETextAnimationEffect* ZKTextTrackImpl::addTextAnimationByCopy(ZKVETextAnimationEffect* effect, int index,
                                                                ZKVE_ERROR_CODE* code) {
    // A null effect and one of another class both give null here and end as
    // ZKVE_ERROR_INVALID_RESOURCE.
    auto* other = dynamic_cast<ZKTextAnimationEffectImpl*>(effect);
    ZKTextAnimationEffectImpl* made = other ? mTextEffect->addAnimationByCopy(other, index) : nullptr;
    setCode(code, made ? ZKVE_ERROR_NONE : ZKVE_ERROR_INVALID_RESOURCE);
    return made;
}

ZKVETextAnimationEffect* ZKTextTrackImpl::getTextAnimation(const std::string& uuid) {
    return mTextEffect->getAnimation(uuid);
}

std::vector<ZKVETextAnimationEffect*> ZKTextTrackImpl::getTextAnimations() {
    std::vector<ZKTextAnimationEffectImpl*> list;
    mTextEffect->getAnimations(list);
    return std::vector<ZKVETextAnimationEffect*>(list.begin(), list.end());
}

size_t ZKTextTrackImpl::numTextAnimations() { return mTextEffect->numAniamtions(); }

bool ZKTextTrackImpl::removeTextAnimation(const std::string& uuid) { return mTextEffect->removeAnimation(uuid); }

// ---- size, anchor, hit test ----

Rect ZKTextTrackImpl::trackRect() {
    if (mTextEffect->hasBubble()) return mTextEffect->textRect();
    // Measured in preparePropertyForFrame() and only after a change, so right after setContent()
    // this is still the previous text's rectangle.
    return mPlainTextRect;
}

// The fraction is cut off: 120.9 becomes 120.
int ZKTextTrackImpl::trackWidth() { return static_cast<int>(trackRect().getSize().x); }
int ZKTextTrackImpl::trackHeight() { return static_cast<int>(trackRect().getSize().y); }

Vec2 ZKTextTrackImpl::trackAnchorPoint() { return trackRect().getCenter(); }

bool ZKTextTrackImpl::trackHitTest(float x, float y) {
    if (!visibleForHitTest()) return false;
    const Rect rect = trackRect();
    Vec2 o = trackAnchorPoint();
    // The corners below start at 0,0, so the centre is made relative to the rectangle's own point.
    // Centre (110, 0) and point (10, -30) give (100, 30), the middle of a 200 by 60 box.
    if (!mTextEffect->hasBubble()) o = Vec2(o.x - rect.getPoint().x, o.y - rect.getPoint().y);
    const float w = static_cast<float>(trackWidth());
    const float h = static_cast<float>(trackHeight());
    const ZKVEAffine t = trackTransform();
    const float corners[4][2] = {{0, 0}, {w, 0}, {w, h}, {0, h}};
    Vec2 c[4];
    for (int i = 0; i < 4; ++i) {
        // Taken relative to the anchor, so the transform turns and scales around it and then moves
        // by m02 and m12.
        const float px = corners[i][0] - o.x;
        const float py = corners[i][1] - o.y;
        c[i] = Vec2(t.m00 * px + t.m01 * py + t.m02, t.m10 * px + t.m11 * py + t.m12);
    }
    // Even-odd crossings of the horizontal through the point, to its right.
    bool inside = false;
    for (int i = 0, j = 3; i < 4; j = i++) {
        const Vec2& a = c[i];
        const Vec2& b = c[j];
        // The first test passes only when the edge's ends lie on different sides of the
        // horizontal, so the division is never by zero. For a box from (0, 0) to (100, 50) and the
        // point (30, 20), only the right edge lies beyond 30: one crossing, inside. At (-10, 20)
        // both sides count and the point is outside.
        if ((a.y > y) != (b.y > y) && a.x + (y - a.y) * (b.x - a.x) / (b.y - a.y) > x) inside = !inside;
    }
    return inside;
}

// ---- layer ----

AVSource* ZKTextTrackImpl::layerOriginSource() {
    RenderManager* r = renderer();
    const std::string id = mTextEffect->getCurrentSourceId();
    return r && !id.empty() ? r->source(id) : nullptr;
}

void ZKTextTrackImpl::unprepare() {
    mTextEffect->unprepare();
    ZKRenderTrackImpl::unprepare();
}

void ZKTextTrackImpl::updateTimeLine() {
    ZKRenderTrackImpl::updateTimeLine();
    // Null while the text part is still being constructed.
    if (mTextEffect) mTextEffect->updateTimeLine();
}

void ZKTextTrackImpl::addToGroup(const std::string& id) { ZKRenderTrackImpl::addToGroup(id); }
void ZKTextTrackImpl::removeFromGroup() { ZKRenderTrackImpl::removeFromGroup(); }

// Tracking 2 at font size 40 gives 2000 / 40 = 50, at size 80 it gives 25: the same distance in
// both. Fractions are cut towards zero.
int ZKTextTrackImpl::characterSpace(int tracking, float fontSize) {
    if (!validFontSize(fontSize)) return 0;
    // The product in 64 bits: a huge tracking must not overflow it.
    const float space = static_cast<float>(static_cast<int64_t>(tracking) * 1000) / fontSize;
    // Casting a float beyond int's range is undefined, so the ends are clamped. INT_MAX rounds up
    // to 2147483648 as a float, hence the strict comparison. Tracking 2000000000 at size 1 returns
    // INT_MAX.
    if (!(space > static_cast<float>(INT_MIN)) || !(space < static_cast<float>(INT_MAX))) {
        return space > 0 ? INT_MAX : INT_MIN;
    }
    return static_cast<int>(space);
}

void ZKTextTrackImpl::resetTextProperty(TextBuilder* builder, bool withFontSize) {
    if (!builder) return;
    if (withFontSize) builder->setFontSize(mText.fontSize);
    // The plain casts here and below need the builder's enums to use the same numbers as the
    // track's.
    builder->setAlignment(static_cast<TextBuilder::TextAlignmentType>(mText.alignment));
    builder->setContent(mText.content);
    builder->setFontColor(mText.fillColor);
    builder->setStrokeColor(mText.strokeColor);
    builder->setStrokeWidth(mText.strokeWidth);
    builder->setFontFromFile(mText.fontFile, "", "");
    builder->setCharacterSpace(characterSpace(mText.tracking, mText.fontSize));
    builder->setTextDirection(static_cast<TextBuilder::TextDirectionType>(mText.textDirection));
    builder->setStrokeStyle(static_cast<TextBuilder::TextStrokeStyle>(mText.strokeStyle));
}

void ZKTextTrackImpl::preparePropertyForFrame(const TimeUnit& now) {
    // The text part runs on the track's own clock: a frame at 5 s on a layer that starts at 3 s is
    // local time 2 s.
    const TimeUnit local(now.seconds() - layerStartTime().seconds(), parentFps());
    // Runs before the push, because it may change which builder and provider are current.
    const int r = mTextEffect->prepareForFrame(local);
    const bool bubble = mTextEffect->hasBubble();
    if (mChangeBits != 0) {
        resetTextProperty(mTextEffect->getCurrentTextBuilder(), !bubble);
        if (TextSourceProvider* provider = mTextEffect->getCurrentProvider()) {
            // New tracking carries 1 | 2 = 3 and marks both map and layout; a new alignment
            // carries only 2 and leaves the glyph map alone.
            if (mChangeBits & kTextChanged) {
                provider->markRebuildTextMap();
                if (mChangeBits & kLayoutChanged) provider->markRebuildTextLayout();
            } else if (mChangeBits & kLayoutChanged) {
                provider->markRebuildTextLayout();
            }
            if (mChangeBits & kColorChanged) provider->markTextAnimChanged();
            if (mChangeBits & kStrokeChanged) provider->markRebuildShader();
            if (!bubble) {
                // Read after the marks, so that the rectangle taken next belongs to the new text.
                provider->readFrame(renderer(), timeAt(0));
                mPlainTextRect = provider->getPureTextRectWithoutAnim();
            }
        }
        // The size and the anchor may have changed with the text; a track
        // animation lays itself out for the new size.
        markTrackContentChanged();
        markTransformDirty();
        mChangeBits = 0;
    }
    // Any positive result asks for a new layout, but only an odd one also changes the source: 2
    // keeps the source, 1 does both.
    if (r > 0) {
        if (TextSourceProvider* provider = mTextEffect->getCurrentProvider()) provider->markRebuildTextLayout();
    }
    if (r & 1) {
        // Type and source change together, since a bubble is shown as a precomposition and plain
        // text as an ordinary AV layer.
        setLayerType(bubble ? kBubbleLayerBits : RenderLayer::kTypeAV, false);
        setSourceID(mTextEffect->getCurrentSourceId(), true);
    }
    // Last, so that the base class works with this frame's size, layer type and source.
    ZKRenderTrackImpl::preparePropertyForFrame(now);
}

} // namespace ZKEdit

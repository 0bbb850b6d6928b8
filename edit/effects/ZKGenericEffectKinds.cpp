// The attribute tables of the generic kinds. The engine effects keep their
// own ranges; the public values of the keying strengths are 0.001..1 and
// reach the engine × 1000.

#include "edit/effects/ZKGenericEffectKinds.h"

#include "core/Color.h"
#include "edit/ZKRenderTrackImpl.h"
#include "effects/basic/ChromaKeyEffect.h"
#include "effects/basic/GaussianBlurEffect.h"
#include "effects/basic/MultipleColorKeyEffect.h"
#include "effects/stylized/FaceTouch.h"
#include "effects/stylized/MultiColorAdjustEffect.h"
#include "effects/stylized/TrackMatteEffect.h"

using namespace ZKVideoEngine::Core;

namespace ZKEdit {

namespace {

using Row = ZKGenericEffectImpl::AttributeRow;

Color toColor(const ZKVEColor& c) { return Color(c.r, c.g, c.b, c.a); }

// The parts of a ";"-joined colour list. Empty parts are skipped: they would
// key an unintended opaque white.
std::vector<Color> colorList(const std::string& text) {
    // For "#FF0000;;#00FF00" the first part is 0 to 7, the part at 8 is empty and skipped, and the
    // last runs from 9 to 16, so two colours come back in text order.
    std::vector<Color> colors;
    size_t begin = 0;
    // begin may equal the size, for an empty text or after a trailing ";". That pass finds an
    // empty part, adds nothing and ends the loop.
    while (begin <= text.size()) {
        size_t end = text.find(';', begin);
        if (end == std::string::npos) end = text.size();
        if (end > begin) colors.emplace_back(text.substr(begin, end - begin));
        // After the last part, end is the text's size, so begin lands one past it and the loop
        // stops.
        begin = end + 1;
    }
    return colors;
}

// The setting is a template argument, so each instance is a plain function that fits the row's
// apply pointer. The cast is unchecked: it holds because a kind's rows are only applied to the
// effect its own createEffect made.
template <MultiColorAdjustEffect::Settings S>
void adjust(RenderEffect* e, const ZKVEVariant& v) {
    static_cast<MultiColorAdjustEffect*>(e)->setValueForSetting(S, v.getFloat());
}

ZKVEVariant floatZero() { return ZKVEVariant(0.0f); }
// An integer variant, for the rows whose apply function reads getInt.
ZKVEVariant intZero() { return ZKVEVariant(0); }

// Shared by both keyers: the same strengths and edge settings.
template <typename Keyer>
void keySimilarity(RenderEffect* e, const ZKVEVariant& v) {
    // A public value of 0.15 arrives as about 150. Nothing is clamped on the way.
    static_cast<Keyer*>(e)->setSimilarity(v.getFloat() * 1000.0f);
}
template <typename Keyer>
void keySmoothness(RenderEffect* e, const ZKVEVariant& v) {
    static_cast<Keyer*>(e)->setSmoothness(v.getFloat() * 1000.0f);
}
template <typename Keyer>
void keySpill(RenderEffect* e, const ZKVEVariant& v) {
    static_cast<Keyer*>(e)->setSpillReduce(v.getFloat() * 1000.0f);
}
template <typename Keyer>
void keyEdgeThin(RenderEffect* e, const ZKVEVariant& v) {
    // Edge settings are whole numbers and are not multiplied by 1000 as the strengths are. This
    // setter takes a float, hence the cast, while the feather setter below takes the integer
    // itself.
    static_cast<Keyer*>(e)->setEdgeThin(static_cast<float>(v.getInt()));
}
template <typename Keyer>
void keyEdgeFeather(RenderEffect* e, const ZKVEVariant& v) {
    static_cast<Keyer*>(e)->setEdgeFeather(v.getInt());
}

// The setter itself is the template argument, so one body serves all the face rows. Values pass
// through unscaled: a blur of 3 arrives as 3.
template <void (FaceTouch::*Set)(float)>
void face(RenderEffect* e, const ZKVEVariant& v) {
    (static_cast<FaceTouch*>(e)->*Set)(v.getFloat());
}

} // namespace

// The first constructor fixes the kind; the second takes it from other, so other has to be an
// effect of the same class.
#define ZK_GENERIC_CTORS(Name, Kind)                                                              \
    Name::Name(ZKRenderTrackImpl* track) : ZKGenericEffectImpl(track, Kind) {}                    \
    Name::Name(ZKRenderTrackImpl* track, ZKGenericEffectImpl* other) : ZKGenericEffectImpl(track, other) {}

// Each pairing must agree with the switch in makeKind. The kind given here is what toJson saves,
// and the switch chooses the class from it on loading and copying.
ZK_GENERIC_CTORS(ZKColorAdjustmentEffect, ZKVE_GENERIC_COLOR_ADJUST)
ZK_GENERIC_CTORS(ZKChromaKeyEffect, ZKVE_GENERIC_CHROMA_KEY)
ZK_GENERIC_CTORS(ZKGaussianBlurEffect, ZKVE_GENERIC_GAUSSIAN_BLUR)
ZK_GENERIC_CTORS(ZKFaceBeautyEffect, ZKVE_GENERIC_FACE_BEAUTY)
ZK_GENERIC_CTORS(ZKMultipleColorKeyEffect, ZKVE_GENERIC_MULTI_COLOR_KEY)
ZK_GENERIC_CTORS(ZKTrackMatteEffect, ZKVE_GENERIC_TRACK_MATTE)

#undef ZK_GENERIC_CTORS

// Rows are in name order, the order the map keeps and applies them in.

const std::vector<Row>& ZKColorAdjustmentEffect::rows() const {
    using S = MultiColorAdjustEffect;
    // Built on the first call and shared by all effects of the kind, which keeps the row pointers
    // handed out by the base class valid. Every adjustment starts at 0 and reaches the engine
    // unscaled.
    static const std::vector<Row> kRows = {
        {"brightness", floatZero, adjust<S::Brightness>}, {"contrast", floatZero, adjust<S::Contrast>},
        {"exposure", floatZero, adjust<S::Exposure>},     {"highlight", floatZero, adjust<S::Highlights>},
        {"hue", floatZero, adjust<S::Hue>},               {"saturation", floatZero, adjust<S::Saturation>},
        {"shadow", floatZero, adjust<S::Shadows>},        {"sharpen", floatZero, adjust<S::Sharpness>},
    };
    return kRows;
}
// The class made here must be the one the rows above cast to. The base class stores the pointer
// and deletes it.
RenderEffect* ZKColorAdjustmentEffect::createEffect(ZKRenderTrackImpl* track) {
    return new MultiColorAdjustEffect(track);
}

const std::vector<Row>& ZKChromaKeyEffect::rows() const {
    using K = ChromaKeyEffect;
    // The default key is opaque green. The lambdas capture nothing, so they convert to the plain
    // function pointers a row holds. With the scaling, the default smoothness arrives as about 70
    // and the spill reduction as about 300.
    static const std::vector<Row> kRows = {
        {"color", [] { return ZKVEVariant(ZKVEColor{0, 1, 0, 1}); },
         [](RenderEffect* e, const ZKVEVariant& v) { static_cast<K*>(e)->setKeyColor(toColor(v.getColor())); }},
        {"edge_feather", intZero, keyEdgeFeather<K>},
        {"edge_thin", intZero, keyEdgeThin<K>},
        {"similarity", [] { return ZKVEVariant(0.15); }, keySimilarity<K>},
        {"smoothness", [] { return ZKVEVariant(0.07); }, keySmoothness<K>},
        {"spill_reduce", [] { return ZKVEVariant(0.3); }, keySpill<K>},
    };
    return kRows;
}
RenderEffect* ZKChromaKeyEffect::createEffect(ZKRenderTrackImpl* track) { return new ChromaKeyEffect(track); }

const std::vector<Row>& ZKGaussianBlurEffect::rows() const {
    // The public name is "radius", but the value goes to the engine's blur scale as it is, with no
    // conversion.
    static const std::vector<Row> kRows = {
        {"radius", floatZero,
         [](RenderEffect* e, const ZKVEVariant& v) { static_cast<GaussianBlurEffect*>(e)->setBlurScale(v.getFloat()); }},
    };
    return kRows;
}
RenderEffect* ZKGaussianBlurEffect::createEffect(ZKRenderTrackImpl* track) { return new GaussianBlurEffect(track); }

const std::vector<Row>& ZKFaceBeautyEffect::rows() const {
    // Unlike the colour adjustments, a new effect here does not start at zero throughout: blur,
    // skin hue, skin range and whitening have non-zero defaults, and only pinking and redden start
    // at 0.
    static const std::vector<Row> kRows = {
        {"blur", [] { return ZKVEVariant(3.0f); }, face<&FaceTouch::setBlurAmount>},
        {"pinking", floatZero, face<&FaceTouch::setPinking>},
        {"redden", floatZero, face<&FaceTouch::setRedden>},
        {"skin_hue", [] { return ZKVEVariant(0.05f); }, face<&FaceTouch::setSkinHue>},
        {"skin_range", [] { return ZKVEVariant(10.0f); }, face<&FaceTouch::setSkinColorRange>},
        {"whiten", [] { return ZKVEVariant(30.0f); }, face<&FaceTouch::setWhiten>},
    };
    return kRows;
}
RenderEffect* ZKFaceBeautyEffect::createEffect(ZKRenderTrackImpl* track) { return new FaceTouch(track); }

const std::vector<Row>& ZKMultipleColorKeyEffect::rows() const {
    using K = MultipleColorKeyEffect;
    // All key colours travel in one string attribute, with a single green as the default. The
    // similarity default of 0.01 arrives as about 10, far narrower than the single-colour keyer's
    // 150.
    static const std::vector<Row> kRows = {
        {"colors_str", [] { return ZKVEVariant("#00FF00"); },
         [](RenderEffect* e, const ZKVEVariant& v) {
             // A value that is not a string leaves the engine's present key colours alone. A
             // string replaces the whole list, since every part is parsed again.
             if (v.isString()) static_cast<K*>(e)->setKeyColor(colorList(v.getString()));
         }},
        {"edge_feather", intZero, keyEdgeFeather<K>},
        {"edge_thin", intZero, keyEdgeThin<K>},
        {"similarity", [] { return ZKVEVariant(0.01f); }, keySimilarity<K>},
        {"smoothness", floatZero, keySmoothness<K>},
        {"spill_reduce", floatZero, keySpill<K>},
    };
    return kRows;
}
RenderEffect* ZKMultipleColorKeyEffect::createEffect(ZKRenderTrackImpl* track) {
    return new MultipleColorKeyEffect(track);
}

const std::vector<Row>& ZKTrackMatteEffect::rows() const {
    // Being in name order, "path" is applied before "type" when defaults are set or an effect is
    // copied. A load follows the order of the saved record instead.
    static const std::vector<Row> kRows = {
        {"path", [] { return ZKVEVariant(std::string()); },
         [](RenderEffect* e, const ZKVEVariant& v) { static_cast<TrackMatteEffect*>(e)->setMatteFile(v.getString()); }},
        {"type", intZero,
         [](RenderEffect* e, const ZKVEVariant& v) { static_cast<TrackMatteEffect*>(e)->setMatteType(v.getInt()); }},
    };
    return kRows;
}
RenderEffect* ZKTrackMatteEffect::createEffect(ZKRenderTrackImpl* track) { return new TrackMatteEffect(track); }

} // namespace ZKEdit

/*
 * Ties the match names found in templates to the functions that create and clone the matching
 * effect classes. Each alias names an EffectFactory instance, a table pairs names with the two
 * functions of such an instance, and registerBuiltinEffects hands the rows to RenderEffectManager
 * one by one. A constant at the end of the table's namespace makes that call during static
 * initialization, so the effects are registered without a call from elsewhere. A new effect needs
 * its include, an alias and a table row.
 */
#include "effects/stylized/EffectRegistrations.h"

#include "effects/basic/BezierWarpEffect.h"
#include "effects/basic/BilateralBlurEffect.h"
#include "effects/basic/ChannelShift.h"
#include "effects/basic/ChromaKeyEffect.h"
#include "effects/basic/ColorChannelAdjustment.h"
#include "effects/basic/ContrastEffect.h"
#include "effects/basic/CornerPinEffect.h"
#include "effects/basic/EdgeChokerEffect.h"
#include "effects/basic/GammaEffect.h"
#include "effects/basic/GaussianBlurEffect.h"
#include "effects/basic/HueAndSaturationEffect.h"
#include "effects/basic/LevelAdjustment.h"
#include "effects/basic/LookUpImageEffect.h"
#include "effects/basic/MotionTileEffect.h"
#include "effects/basic/RemoveColorMatteEffect.h"
#include "effects/basic/TintEffect.h"
#include "effects/basic/TritoneEffect.h"
#include "effects/basic/VignetteEffect.h"
#include "effects/stylized/CCRadialBlur.h"
#include "effects/stylized/DirectionalBlurEffect.h"
#include "effects/stylized/DisplacementMap.h"
#include "effects/stylized/EffectFactory.h"
#include "effects/stylized/FaceTouch.h"
#include "effects/stylized/HalfTone.h"
#include "effects/stylized/Lego.h"
#include "effects/stylized/MoneyFilter.h"
#include "effects/stylized/MultiColorAdjustEffect.h"
#include "effects/stylized/Reflect.h"
#include "effects/stylized/ShapeEcho.h"
#include "effects/stylized/SuperFrame.h"
#include "effects/stylized/SuperGlitch.h"
#include "effects/stylized/SuperMosaic.h"
#include "effects/stylized/SuperPattern.h"
#include "effects/stylized/VEFill.h"
#include "effects/stylized/VenetianBlindsEffect.h"
#include "engine/render/RenderEffectManager.h"

namespace ZKVideoEngine {
namespace Core {

// The factories under the names templates and callers know them by.
using GaussianBlurEffectHelper = EffectFactory<GaussianBlurEffect>;
using FastBlurEffect = EffectFactory<GaussianBlurEffect>;
using FastBoxBlurEffect = EffectFactory<GaussianBlurEffect>;
using AEGaussianBlurEffect = EffectFactory<GaussianBlurEffect>;
using AEGaussianBlurEffectOld = EffectFactory<GaussianBlurEffect>;
using ContrastEffectHelper = EffectFactory<ContrastEffect>;
using GammaEffectHelper = EffectFactory<GammaEffect>;
using HueAndSaturationEffectHelper = EffectFactory<HueAndSaturationEffect>;
using LookUpImageEffectHelper = EffectFactory<LookUpImageEffect>;
using ColorChannelAdjustmentHelper = EffectFactory<ColorChannelAdjustment>;
using LevelAdjustmentHelper = EffectFactory<LevelAdjustment>;
using ChromaKeyEffectHelper = EffectFactory<ChromaKeyEffect>;
using RemoveColorMatteEffectHelper = EffectFactory<RemoveColorMatteEffect>;
using VignetteEffectHelper = EffectFactory<VignetteEffect>;
using EdgeChokerEffectHelper = EffectFactory<EdgeChokerEffect>;
using BilateralBlurEffectHelper = EffectFactory<BilateralBlurEffect>;
using TintEffectHelper = EffectFactory<TintEffect>;
using TritoneEffectHelper = EffectFactory<TritoneEffect>;
using NormalCornerPinEffect = EffectFactory<CornerPinEffect>;
using PowerPinEffect = EffectFactory<CornerPinEffect>;
using AECornerPinEffect = EffectFactory<CornerPinEffect>;
using NormalBezierWarpEffect = EffectFactory<BezierWarpEffect>;
using BezierWarpEffectHelper = EffectFactory<BezierWarpEffect>;
using MotionTileEffectHelper = EffectFactory<MotionTileEffect>;
using ChannelShiftHelper = EffectFactory<ChannelShift>;
using ReflectHelper = EffectFactory<Reflect>;
using DirectionalBlurEffectHelper = EffectFactory<DirectionalBlurEffect>;
using SuperMosaicHelper = EffectFactory<SuperMosaic>;
using SuperFrameHelper = EffectFactory<SuperFrame>;
using SuperPatternHelper = EffectFactory<SuperPattern>;
using SuperGlitchHelper = EffectFactory<SuperGlitch>;
using VenetianBlindsEffectHelper = EffectFactory<VenetianBlindsEffect>;
using CCRadialBlurHelper = EffectFactory<CCRadialBlur>;
using FaceTouchHelper = EffectFactory<FaceTouch>;
using ShapeEchoHelper = EffectFactory<ShapeEcho>;
using HalfToneHelper = EffectFactory<HalfTone>;
using LegoHelper = EffectFactory<Lego>;
using MoneyFilterHelper = EffectFactory<MoneyFilter>;
using MultiColorAdjustEffectHelper = EffectFactory<MultiColorAdjustEffect>;
using VEFillHelper = EffectFactory<VEFill>;
using DisplacementMapHelper = EffectFactory<DisplacementMap>;

namespace {

// One row of the table. Both functions must belong to the same effect class, because the clone
// function casts its source to that class with static_cast, which checks nothing at run time. A
// row that paired one class's create with another's clone would compile and then copy an object
// through the wrong type.
struct Registration {
    const char* matchName;
    RenderEffectManager::CreateFunction create;
    RenderEffectManager::CloneFunction clone;
};

// Takes both functions from one Helper, so a row cannot mix two classes. The row for "ADBE Fast
// Blur" becomes {"ADBE Fast Blur", &FastBlurEffect::creatObjFunc, &FastBlurEffect::cloneObjFunc}.
// FastBlurEffect is EffectFactory<GaussianBlurEffect>, the same type as four other aliases, so
// five names in the table create a GaussianBlurEffect.
#define ZK_EFFECT_ROW(name, Helper) {name, &Helper::creatObjFunc, &Helper::cloneObjFunc}

// In the order the catalogue lists them. Several names may lead to one class;
// a clone is found under the class's own matchName().
const Registration kEffects[] = {
    ZK_EFFECT_ROW("ADBE Corner Pin", NormalCornerPinEffect),
    ZK_EFFECT_ROW("CC Power Pin", PowerPinEffect),
    ZK_EFFECT_ROW("VE_Corner_Pin", AECornerPinEffect),
    ZK_EFFECT_ROW("ADBE BEZMESH", NormalBezierWarpEffect),
    ZK_EFFECT_ROW("VE_Gaussian_Blur", GaussianBlurEffectHelper),
    ZK_EFFECT_ROW("ADBE Fast Blur", FastBlurEffect),
    ZK_EFFECT_ROW("ADBE Box Blur2", FastBoxBlurEffect),
    ZK_EFFECT_ROW("ADBE Gaussian Blur 2", AEGaussianBlurEffect),
    ZK_EFFECT_ROW("ADBE Gaussian Blur", AEGaussianBlurEffectOld),
    ZK_EFFECT_ROW("VE_Bezier_Warp", BezierWarpEffectHelper),
    ZK_EFFECT_ROW("VE_Contrast", ContrastEffectHelper),
    ZK_EFFECT_ROW("VE_Gamma", GammaEffectHelper),
    ZK_EFFECT_ROW("VE_Hue_And_Saturation", HueAndSaturationEffectHelper),
    ZK_EFFECT_ROW("VE_Look_Up_Image", LookUpImageEffectHelper),
    ZK_EFFECT_ROW("VE_Color_Channel_Adjustment", ColorChannelAdjustmentHelper),
    ZK_EFFECT_ROW("VE_Level_Adjustment", LevelAdjustmentHelper),
    ZK_EFFECT_ROW("VE_Chroma_Key", ChromaKeyEffectHelper),
    ZK_EFFECT_ROW("ADBE Remove Color Matting", RemoveColorMatteEffectHelper),
    ZK_EFFECT_ROW("VE_Vignette", VignetteEffectHelper),
    ZK_EFFECT_ROW("VE_EdgeChokerEffect", EdgeChokerEffectHelper),
    ZK_EFFECT_ROW("VE_Bilateral_Blur", BilateralBlurEffectHelper),
    ZK_EFFECT_ROW("ADBE Tint", TintEffectHelper),
    ZK_EFFECT_ROW("ADBE Tritone", TritoneEffectHelper),
    ZK_EFFECT_ROW("ADBE Tile", MotionTileEffectHelper),
    ZK_EFFECT_ROW("VE_Channel_Shift", ChannelShiftHelper),
    ZK_EFFECT_ROW("VE_Super_Frame", SuperFrameHelper),
    ZK_EFFECT_ROW("VIDEOCOPILOT VCReflect", ReflectHelper),
    ZK_EFFECT_ROW("ADBE Motion Blur", DirectionalBlurEffectHelper),
    ZK_EFFECT_ROW("VE_Super_Mosaic", SuperMosaicHelper),
    ZK_EFFECT_ROW("VE_Super_Glitch", SuperGlitchHelper),
    ZK_EFFECT_ROW("ADBE Venetian Blinds", VenetianBlindsEffectHelper),
    ZK_EFFECT_ROW("CC Radial Blur", CCRadialBlurHelper),
    ZK_EFFECT_ROW("VE_Face_Touch", FaceTouchHelper),
    ZK_EFFECT_ROW("VE_Shape_Echo", ShapeEchoHelper),
    ZK_EFFECT_ROW("VE_Half_Tone", HalfToneHelper),
    ZK_EFFECT_ROW("VE_Lego", LegoHelper),
    ZK_EFFECT_ROW("VE_Money_Filter", MoneyFilterHelper),
    ZK_EFFECT_ROW("VE_Multi_Color_Adjust", MultiColorAdjustEffectHelper),
    ZK_EFFECT_ROW("VE_Fill", VEFillHelper),
    ZK_EFFECT_ROW("VE_Super_Pattern", SuperPatternHelper),
    ZK_EFFECT_ROW("VE_Displacement_Map", DisplacementMapHelper),
};

#undef ZK_EFFECT_ROW

// Exists for its initializer: the comma operator runs the registration, drops its void result and
// yields true. It has to stay below kEffects, since variables of one source file that need
// run-time initialization get it in order of definition. Placed above the table, it could walk
// rows that are not filled in yet, should the function types ever need run-time construction.
const bool kRegistered = (registerBuiltinEffects(), true);

} // namespace

// Defined outside the unnamed namespace so that it is the function the header declares. That
// declaration is also what lets the constant above call it before its body appears. Nothing here
// remembers an earlier run, so another call passes every row to the registry again.
void registerBuiltinEffects() {
    // Registers in table order. Only names and functions are passed on, and no effect object is
    // built here; that happens when a create or clone function is called. The names are string
    // literals, which live as long as the program, so their pointers stay valid after this loop
    // ends.
    for (const Registration& row : kEffects) RenderEffectManager::registerEffect(row.matchName, row.create, row.clone);
}

} // namespace Core
} // namespace ZKVideoEngine

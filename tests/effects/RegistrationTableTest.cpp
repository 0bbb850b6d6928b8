// The whole registration table, row by row as the catalogue lists it: every
// effect name creates its class, whose matchName() is the key its clone is
// found under; a clone keeps the class and belongs to the new layer; the
// three layer-style keys create and clone their styles; the effect that
// only code makes cannot be created by name. Classes are compared by their
// names, so the table stays data.

#include "EffectScene.h"

#include "engine/render/RenderLayerStyle.h"
#include "engine/render/RenderLayerStyleManager.h"
#include "support/LogRecorder.h"

#include <cxxabi.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <typeinfo>

using namespace ZKVideoEngine::Core;

namespace zktest {
namespace {

// Drives the effect and layer-style factories from two plain arrays of strings. An effect row is
// created by name, loaded from a minimal record, compared by class, match name and parent, then
// cloned onto a second layer and compared again. Class checks go through classOf(), which reads
// the run-time type, and qualified(), which adds the namespace, so the test needs none of the
// effect class headers.
struct Row {
    const char* name;
    const char* className;
    // The key of the clone; null: the name loaded from the record, which is
    // the registered name.
    const char* matchName;
};

// Several names may share a class: five rows lead to GaussianBlurEffect, and each must end at the
// match name VE_Gaussian_Blur. The test also checks the length of this array, so adding or
// dropping a row means changing the 46 there.
const Row kEffects[] = {
    {"ADBE Corner Pin", "CornerPinEffect", "VE_Corner_Pin"},
    {"CC Power Pin", "CornerPinEffect", "VE_Corner_Pin"},
    {"VE_Corner_Pin", "CornerPinEffect", "VE_Corner_Pin"},
    {"ADBE BEZMESH", "BezierWarpEffect", "VE_Bezier_Warp"},
    {"VE_Gaussian_Blur", "GaussianBlurEffect", "VE_Gaussian_Blur"},
    {"ADBE Fast Blur", "GaussianBlurEffect", "VE_Gaussian_Blur"},
    {"ADBE Box Blur2", "GaussianBlurEffect", "VE_Gaussian_Blur"},
    {"ADBE Gaussian Blur 2", "GaussianBlurEffect", "VE_Gaussian_Blur"},
    {"ADBE Gaussian Blur", "GaussianBlurEffect", "VE_Gaussian_Blur"},
    {"VE_Bezier_Warp", "BezierWarpEffect", "VE_Bezier_Warp"},
    {"VE_Contrast", "ContrastEffect", "VE_Contrast"},
    {"VE_Gamma", "GammaEffect", "VE_Gamma"},
    {"VE_Hue_And_Saturation", "HueAndSaturationEffect", "VE_Hue_And_Saturation"},
    {"VE_Look_Up_Image", "LookUpImageEffect", "VE_Look_Up_Image"},
    {"VE_Color_Channel_Adjustment", "ColorChannelAdjustment", "VE_Color_Channel_Adjustment"},
    {"VE_Level_Adjustment", "LevelAdjustment", "VE_Level_Adjustment"},
    {"VE_Chroma_Key", "ChromaKeyEffect", nullptr},
    {"VE_Face_Landmark_Display", "FaceLandmarkDisplay", "VE_Face_Landmark_Display"},
    {"VE_Face_ReShape", "FaceReshapeEffect", "VE_Face_ReShape"},
    {"ADBE Remove Color Matting", "RemoveColorMatteEffect", "ADBE Remove Color Matting"},
    {"VE_Vignette", "VignetteEffect", "VE_Vignette"},
    {"VE_EdgeChokerEffect", "EdgeChokerEffect", "VE_EdgeChokerEffect"},
    {"VE_Bilateral_Blur", "BilateralBlurEffect", "VE_Bilateral_Blur"},
    {"ADBE Tint", "TintEffect", "ADBE Tint"},
    {"ADBE Tritone", "TritoneEffect", "ADBE Tritone"},
    {"ADBE Tile", "MotionTileEffect", "ADBE Tile"},
    {"VE_Channel_Shift", "ChannelShift", "VE_Channel_Shift"},
    {"VE_Super_Frame", "SuperFrame", "VE_Super_Frame"},
    {"VIDEOCOPILOT VCReflect", "Reflect", "VIDEOCOPILOT VCReflect"},
    {"ADBE Motion Blur", "DirectionalBlurEffect", "ADBE Motion Blur"},
    {"VE_Super_Mosaic", "SuperMosaic", "VE_Super_Mosaic"},
    {"VE_Super_Glitch", "SuperGlitch", "VE_Super_Glitch"},
    {"ADBE Venetian Blinds", "VenetianBlindsEffect", "ADBE Venetian Blinds"},
    {"CC Radial Blur", "CCRadialBlur", nullptr},
    {"VE_Face_Touch", "FaceTouch", nullptr},
    {"VE_Shape_Echo", "ShapeEcho", nullptr},
    {"VE_Half_Tone", "HalfTone", nullptr},
    {"VE_Lego", "Lego", nullptr},
    {"VE_Money_Filter", "MoneyFilter", nullptr},
    {"VE_Multi_Color_Adjust", "MultiColorAdjustEffect", "VE_Multi_Color_Adjust"},
    {"VE_Simple_Cylinder", "SimpleCylinder", nullptr},
    {"VE_Fill", "VEFill", nullptr},
    {"VE_Super_Pattern", "SuperPattern", nullptr},
    {"VE_Transition_Kit", "TransitionKit", nullptr},
    {"VE_Simple_Box", "SimpleBox", nullptr},
    {"VE_Displacement_Map", "DisplacementMap", nullptr},
};

// Match names must not be null here: these rows are compared directly, without the fallback to the
// registered name that the effect rows have.
const Row kLayerStyles[] = {
    {"frameFX/enabled", "StrokeLayerStyle", "frameFX/enabled"},
    {"dropShadow/enabled", "DropShadowLayerStyle", "dropShadow/enabled"},
    {"solidFill/enabled", "ColorOverlayLayerStyle", "solidFill/enabled"},
};

// T must be polymorphic: only then does typeid look through a base reference to the run-time
// class. If demangling fails, the mangled name is returned, so the comparison fails with a
// readable clue instead of a crash.
template <class T>
std::string classOf(const T& object) {
    int status = 0;
    char* name = abi::__cxa_demangle(typeid(object).name(), nullptr, nullptr, &status);
    std::string out = status == 0 && name ? name : typeid(object).name();
    // Given a null buffer, __cxa_demangle allocates its result with malloc, hence free() and not
    // delete, and only after the copy into out. A null name from a failed call is fine for free().
    std::free(name);
    return out;
}

// The demangled name is a full one, so a row's CornerPinEffect has to become
// ZKVideoEngine::Core::CornerPinEffect to match. A class outside that namespace could not be
// listed as the tables stand.
std::string qualified(const char* className) {
    return std::string("ZKVideoEngine::Core::") + className;
}

class RegistrationTableTest : public GLTest {};

TEST_F(RegistrationTableTest, EveryNameOfTheTableCreatesItsClassAndClonesKeepIt) {
    EXPECT_EQ(sizeof kEffects / sizeof kEffects[0], 46u);
    EffectScene scene(16, 16);
    RenderAVLayer* first = scene.layer(testPicture(16, 16));
    // A second layer lets the parent checks tell a clone that moved to its new layer from one that
    // kept its source's parent.
    RenderAVLayer* second = scene.addPictureLayer("picture", 0, 0);
    std::string missing;
    for (const Row& row : kEffects) {
        SCOPED_TRACE(row.name);
        std::unique_ptr<RenderEffect> effect(RenderEffectManager::createEffect(row.name, first));
        // Every missing name is listed at the end, in one line.
        if (!effect) {
            // The separator goes before each name but the first, so two failures read "A", "B".
            missing += std::string(missing.empty() ? "" : ", ") + "\"" + row.name + "\"";
            continue;
        }
        // The parameterised effects take their match name from the record.
        rapidjson::Document record;
        // The name goes into the JSON text unescaped, which works as long as no registered name
        // holds a quote or a backslash.
        ASSERT_TRUE(Json::parse(std::string("{\"name\":\"") + row.name + "\",\"data\":[]}", record));
        effect->loadFromJson(record, &scene.config());
        EXPECT_EQ(classOf(*effect), qualified(row.className));
        // "ADBE Fast Blur" must report VE_Gaussian_Blur, while "VE_Lego" has a null entry and must
        // report VE_Lego, the name just loaded from the record.
        EXPECT_EQ(effect->matchName(), row.matchName ? row.matchName : row.name);
        EXPECT_EQ(effect->parent(), first);
        // Cloning has to follow loadFromJson(): the clone is looked up by match name, which some
        // effects have only after their record is loaded.
        std::unique_ptr<RenderEffect> clone(RenderEffectManager::cloneEffect(effect.get(), second));
        ASSERT_NE(clone, nullptr);
        EXPECT_EQ(classOf(*clone), qualified(row.className));
        EXPECT_EQ(clone->parent(), second);
        EXPECT_EQ(clone->matchName(), effect->matchName());
    }
    // Made by code only.
    LogRecorder log;
    EXPECT_EQ(RenderEffectManager::createEffect("VE_TrackMatte", first), nullptr);
    EXPECT_EQ(RenderEffectManager::createEffect("VE_MULTIPLE_COLOR_KEY", first), nullptr);
    // The recorder starts after the loop, so messages from rows that could not be created are not
    // counted; the two calls above must log one each.
    EXPECT_EQ(log.count("Can not find effect named"), 2u);

    // Styles load no record, so their match names must be in place straight after creation. A
    // style that is not created ends the test at once, unlike an effect, which is only noted.
    for (const Row& row : kLayerStyles) {
        SCOPED_TRACE(row.name);
        std::unique_ptr<RenderLayerStyle> style(RenderLayerStyleManager::createLayerStyle(row.name, first));
        ASSERT_NE(style, nullptr);
        EXPECT_EQ(classOf(*style), qualified(row.className));
        EXPECT_EQ(style->matchName(), row.matchName);
        std::unique_ptr<RenderLayerStyle> clone(RenderLayerStyleManager::cloneLayerStyle(style.get(), second));
        ASSERT_NE(clone, nullptr);
        EXPECT_EQ(classOf(*clone), qualified(row.className));
        EXPECT_EQ(clone->parent(), second);
    }
    // Checked last, so one run names all the effects that could not be created, and the style rows
    // have had their turn before this fails.
    EXPECT_TRUE(missing.empty()) << "Not registered: " << missing;
}

} // namespace
} // namespace zktest

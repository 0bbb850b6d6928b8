// The effect and layer-style registries, and layers building their chains
// and styles from records through them.

#include "LayerTestTemplate.h"

#include "engine/render/RenderAVLayer.h"
#include "engine/render/RenderEffect.h"
#include "engine/render/RenderEffectManager.h"
#include "engine/render/RenderLayerStyle.h"
#include "engine/render/RenderLayerStyleManager.h"
#include "support/LogRecorder.h"

#include <gtest/gtest.h>

using namespace ZKVideoEngine::Core;

namespace {

// An effect whose name is chosen per registration, to see which pair of
// functions the registry kept.
class NamedEffect : public RenderEffect {
public:
    // Makes an effect that carries its own registry name and a version number. The functions
    // further down create and clone such effects and matching layer styles; the tests register
    // them under a name or key, and layers find them again through the names in their JSON
    // records. The version then tells which create function was used, and the loaded value which
    // record reached the object.
    NamedEffect(RenderLayer* layer, std::string name, int version)
        : RenderEffect(layer), name(std::move(name)), version(version) {}
    NamedEffect(const NamedEffect& other) = default;
    std::string matchName() const override { return name; }
    void loadFromJson(const rapidjson::Value& value, Config*) override {
        // rapidjson asserts on a missing member or a wrong type, so both are checked first.
        // Without a usable "v", loaded keeps its -1.
        if (value.HasMember("v") && value["v"].IsInt()) loaded = value["v"].GetInt();
    }
    bool isValid() override { return valid; }

    std::string name;
    int version;
    int loaded = -1;
    // Lets a test make an effect invalid while it stays in the chain.
    bool valid = true;
};

// createV1 and createV2 use the same name and differ only in version, so the effect that comes out
// shows which registration was kept.
RenderEffect* createV1(RenderLayer* layer) { return new NamedEffect(layer, "test.twice", 1); }
RenderEffect* createV2(RenderLayer* layer) { return new NamedEffect(layer, "test.twice", 2); }
RenderEffect* createChain(RenderLayer* layer) { return new NamedEffect(layer, "test.chain", 0); }
RenderEffect* cloneNamed(RenderEffect* effect, RenderLayer* layer) {
    // The cast relies on this function being registered only for names whose create function makes
    // a NamedEffect. The copy is then given its new layer as parent, which the test of copied
    // layers checks.
    NamedEffect* copy = new NamedEffect(*static_cast<NamedEffect*>(effect));
    copy->setParent(layer);
    return copy;
}

class OrderedStyle : public RenderLayerStyle {
public:
    OrderedStyle(RenderAVLayer* layer, unsigned order, const char* key) : RenderLayerStyle(layer, order), key(key) {}
    OrderedStyle(const OrderedStyle& other) = default;
    std::string matchName() const override { return key; }
    std::string key;
};

// The numbers put stroke first (1), then fill (2), then shadow (3), and a layer sorts its styles
// by them.
RenderLayerStyle* createStroke(RenderAVLayer* l) { return new OrderedStyle(l, 1, RenderLayerStyleManager::kStrokeKey); }
RenderLayerStyle* createShadow(RenderAVLayer* l) { return new OrderedStyle(l, 3, RenderLayerStyleManager::kDropShadowKey); }
RenderLayerStyle* createFill(RenderAVLayer* l) { return new OrderedStyle(l, 2, RenderLayerStyleManager::kColorOverlayKey); }
RenderLayerStyle* cloneStyle(RenderLayerStyle* s, RenderAVLayer* l) {
    // The cast holds because the three create functions above make nothing but OrderedStyle.
    OrderedStyle* copy = new OrderedStyle(*static_cast<OrderedStyle*>(s));
    copy->setParent(l);
    return copy;
}

TEST(RenderEffectManager, CreatesByNameKeepsTheLastRegistrationAndRefusesUnknownNames) {
    // Registration is static and belongs to no test object, so entries can outlast the test. Each
    // effect test therefore uses names of its own.
    RenderEffectManager::registerEffect("test.twice", createV1, cloneNamed);
    RenderEffectManager::registerEffect("test.twice", createV2, cloneNamed);
    RenderEffect* effect = RenderEffectManager::createEffect("test.twice", nullptr);
    ASSERT_NE(effect, nullptr);
    EXPECT_EQ(effect->matchName(), "test.twice");
    EXPECT_EQ(static_cast<NamedEffect*>(effect)->version, 2);
    delete effect;

    zktest::LogRecorder rec;
    EXPECT_EQ(RenderEffectManager::createEffect("test.never-registered", nullptr), nullptr);
    EXPECT_EQ(rec.count("Can not find effect named test.never-registered"), 1u);

    // A valid object whose name was never registered: there is no clone function to look up, so
    // the answer is null.
    NamedEffect stray(nullptr, "test.unregistered-clone", 0);
    EXPECT_EQ(RenderEffectManager::cloneEffect(&stray, nullptr), nullptr);
}

TEST(RenderLayer, EffectRecordsBuildTheChainInOrderSkippingUnknownNames) {
    RenderEffectManager::registerEffect("test.chain", createChain, cloneNamed);
    zktest::TemplateFolder folder;
    zktest::TemplateScene scene(folder);
    RenderAVLayer* layer = new RenderAVLayer(&scene.renderer);
    scene.renderer.addLayer(layer, false, LayerGroupNormal);
    rapidjson::Document doc = zktest::parseJson(
        "{\"effects\":[{\"name\":\"test.chain\",\"v\":1},{\"name\":\"test.missing\"},{\"v\":7},"
        "{\"name\":\"test.chain\",\"v\":2}]}");
    zktest::LogRecorder rec;
    layer->loadFromJson(doc, &scene.config);
    // Four records give two effects. The unknown name is logged and skipped, the record without a
    // name is skipped too, so its 7 is never loaded, and the order of the others stays.
    ASSERT_EQ(layer->numEffects(), 2u);
    EXPECT_EQ(static_cast<NamedEffect*>(layer->getEffectByIndex(0))->loaded, 1);
    EXPECT_EQ(static_cast<NamedEffect*>(layer->getEffectByIndex(1))->loaded, 2);
    EXPECT_EQ(layer->getEffectByIndex(2), nullptr);
    EXPECT_EQ(rec.count("Can not find effect named test.missing"), 1u);

    // Chain edits: no pointer twice, an index past the end appends.
    RenderEffect* first = layer->getEffectByIndex(0);
    layer->addEffect(first);
    EXPECT_EQ(layer->numEffects(), 2u);
    RenderEffect* extra = RenderEffectManager::createEffect("test.chain", layer);
    // The chain has two effects, so index 99 puts the new one at index 2.
    layer->insertEffectAt(extra, 99);
    EXPECT_EQ(layer->getEffectByIndex(2), extra);
    static_cast<NamedEffect*>(extra)->valid = false;
    // The invalid effect still sits at index 2 but is not counted: three in the chain, two valid.
    EXPECT_EQ(layer->numValidEffects(), 2u);
    layer->removeEffect(extra, true);
    EXPECT_EQ(layer->numEffects(), 2u);

    // A copy has the same id and a chain of its own.
    RenderAVLayer copy(*layer);
    EXPECT_EQ(copy.layerID(), layer->layerID());
    ASSERT_EQ(copy.numEffects(), 2u);
    EXPECT_NE(copy.getEffectByIndex(0), layer->getEffectByIndex(0));
    // A cloned effect has to point at the copy; one that still pointed at the source layer would
    // work on the wrong layer.
    EXPECT_EQ(copy.getEffectByIndex(0)->parent(), &copy);
}

TEST(RenderLayerStyleManager, TheThreeStyleKeysBuildStylesInTheirOrder) {
    // The shadow is registered before the fill, so the order checked below cannot come from the
    // order of registration.
    RenderLayerStyleManager::registerLayerStyle(RenderLayerStyleManager::kStrokeKey, createStroke, cloneStyle);
    RenderLayerStyleManager::registerLayerStyle(RenderLayerStyleManager::kDropShadowKey, createShadow, cloneStyle);
    RenderLayerStyleManager::registerLayerStyle(RenderLayerStyleManager::kColorOverlayKey, createFill, cloneStyle);
    // The keys are written out and not taken from the constants, because records carry these very
    // strings: a changed constant would fail here.
    for (const char* key : {"frameFX/enabled", "dropShadow/enabled", "solidFill/enabled"}) {
        SCOPED_TRACE(key);
        RenderLayerStyle* style = RenderLayerStyleManager::createLayerStyle(key, nullptr);
        ASSERT_NE(style, nullptr);
        EXPECT_EQ(style->matchName(), key);
        delete style;
    }

    zktest::TemplateFolder folder;
    zktest::TemplateScene scene(folder);
    RenderAVLayer* layer = new RenderAVLayer(&scene.renderer);
    scene.renderer.addLayer(layer, false, LayerGroupNormal);
    // Records in reverse order of their kinds, one kind twice, one unknown.
    rapidjson::Document doc = zktest::parseJson(
        "{\"layerStyles\":[{\"name\":\"dropShadow/enabled\"},{\"name\":\"innerGlow/enabled\"},"
        "{\"name\":\"solidFill/enabled\"},{\"name\":\"frameFX/enabled\"},{\"name\":\"solidFill/enabled\"}]}");
    zktest::LogRecorder rec;
    layer->loadFromJson(doc, &scene.config);
    // Five records give three styles: innerGlow has no registration and the second solidFill adds
    // nothing. They arrive as 3, 2, 1 and must be stored as 1, 2, 3.
    ASSERT_EQ(layer->numberLayerStyle(), 3u);
    EXPECT_EQ(layer->layerStyles()[0]->matchName(), "frameFX/enabled");
    EXPECT_EQ(layer->layerStyles()[1]->matchName(), "solidFill/enabled");
    EXPECT_EQ(layer->layerStyles()[2]->matchName(), "dropShadow/enabled");
    EXPECT_EQ(rec.count("Can not find layer style named innerGlow/enabled"), 1u);

    RenderAVLayer copy(*layer);
    // Stops the test if the count is wrong, because indexing an empty list on the next line would
    // be undefined.
    ASSERT_EQ(copy.numberLayerStyle(), 3u);
    EXPECT_EQ(copy.layerStyles()[0]->parent(), &copy);
}

} // namespace

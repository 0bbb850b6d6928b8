// Broken templates: unknown layer types, missing assets, names that try to
// leave the folder, compositions that show themselves and absurd sizes. Each
// is refused with a logged line; the scene still loads and draws its good
// layers. GL on llvmpipe; pixels compare within 2/255.

#include "SceneTemplate.h"

#include "../draw/DrawScene.h"

#include "engine/config/Config.h"
#include "engine/render/RenderContext.h"
#include "media/AVSource.h"
#include "support/LogRecorder.h"

#include <map>
#include <memory>

using namespace ZKVideoEngine::Core;

namespace zktest {
namespace {

const int kTolerance = 2;

// A 32 x 32 scene whose one good layer is a 16 x 16 blue solid at the
// origin; everything else in it is broken in one way.
const char* kBrokenTemplate = R"({"type":1,"version":"2.1.0","main":"main","fps":25,
  "assets":[
    {"key":"blue","type":4,"name":"#FF0000FF","size":[16,16]},
    {"key":"missing","type":1,"name":"nothere.png"},
    {"key":"escape","type":1,"name":"../../host/x.png"},
    {"key":"self_src","type":3,"name":"self"},
    {"key":"ping_src","type":3,"name":"ping"},
    {"key":"pong_src","type":3,"name":"pong"},
    {"key":"huge_src","type":3,"name":"huge"}],
  "comps":[
    {"name":"main","size":[32,32],"duration":20,"bg":"#00000000","layers":[
      {"uuid":"good","type":1,"source":"blue","range":[0,20]},
      {"uuid":"odd","type":256,"range":[0,20]},
      {"uuid":"untyped","range":[0,20]},
      {"uuid":"missing","type":1,"source":"missing","range":[0,20],"transform":{"p":[16,0]}},
      {"uuid":"escape","type":1,"source":"escape","range":[0,20],"transform":{"p":[16,0]}},
      {"uuid":"passwd","type":1,"source":"blue","range":[0,20],"transform":"/etc/passwd"},
      {"uuid":"self","type":1,"source":"self_src","range":[0,20]},
      {"uuid":"ping","type":1,"source":"ping_src","range":[0,20]},
      {"uuid":"huge","type":1,"source":"huge_src","range":[0,20]},
      {"uuid":"collapsed","type":131073,"source":"self_src","range":[0,20]}]},
    {"name":"self","size":[32,32],"duration":20,"layers":[
      {"uuid":"self_in_self","type":1,"source":"self_src","range":[0,20]}]},
    {"name":"ping","size":[32,32],"duration":20,"layers":[
      {"uuid":"ping_to_pong","type":1,"source":"pong_src","range":[0,20]}]},
    {"name":"pong","size":[32,32],"duration":20,"layers":[
      {"uuid":"pong_to_ping","type":131073,"source":"ping_src","range":[0,20]}]},
    {"name":"pong","size":[8,8],"duration":20,"layers":[{"uuid":"again","type":1,"source":"blue"}]},
    {"name":"huge","size":[100000,100000],"duration":20},
    {"name":"fast","size":[8,8],"fps":1e9,"duration":20}]})";

class BadTemplateTest : public GLTest {};

TEST_F(BadTemplateTest, RefusedPartsAreLoggedAndTheRestDraws) {
    SceneTemplate t;
    std::ofstream(t.root() + "/host/x.png") << "not a picture";
    t.writeConfig(kBrokenTemplate);
    Config config(t.folder());
    ASSERT_TRUE(config.isValid());
    const std::string& p = config.prefix();

    LogRecorder log;
    std::unique_ptr<RenderContext> ctx(new RenderContext(&config, glContext()->context(), false, 0u, -1));
    ASSERT_TRUE(ctx->isValid());
    const struct {
        const char* line;
        size_t count;
    } kLines[] = {
        {"is not known", 1},  // type 256
        {"has no type", 1},
        {"File not found", 1}, // the missing asset
        {"refused", 2},       // the escaping asset and /etc/passwd
        {"shows itself", 2},  // one cut per loop: self, and ping-pong
        {"out of range", 2},  // the huge and the fast composition
        {"appears twice", 1}, // a second "pong", once leaked unregistered
    };
    for (const auto& l : kLines) EXPECT_EQ(log.count(l.line), l.count) << l.line;

    EXPECT_EQ(ctx->comp(p + "huge"), nullptr);
    EXPECT_EQ(ctx->comp(p + "fast"), nullptr);
    EXPECT_EQ(ctx->source(p + "escape"), nullptr);
    ASSERT_NE(ctx->source(p + "missing"), nullptr);
    EXPECT_FALSE(ctx->source(p + "missing")->valid);
    // The loops are cut inside the nested compositions; the main
    // composition's layers still show them.
    RenderComp* self = ctx->comp(p + "self");
    ASSERT_NE(self, nullptr);
    EXPECT_EQ(static_cast<RenderAVLayer*>(self->layers().front())->sourceID(), "");
    EXPECT_EQ(static_cast<RenderAVLayer*>(ctx->layer("self"))->sourceID(), p + "self_src");
    RenderComp* pong = ctx->comp(p + "pong");
    ASSERT_NE(pong, nullptr);
    ASSERT_EQ(pong->layers().size(), 1u);
    EXPECT_EQ(static_cast<RenderAVLayer*>(pong->layers().front())->sourceID(), "");

    // Nothing that walks the nesting recurses any more.
    std::map<std::string, std::vector<double>> times;
    ctx->generateSourceTime(TimeUnit(int64_t(3), 25.0), times);
    ctx->hasAnimation();
    ctx->isContentDirty();
    for (int64_t frame : {0, 10}) {
        ctx->setCurrentCompTime(TimeUnit(frame, 25.0));
        ctx->draw(GLTexture());
        Pixels px = readTexture(ctx->getOutputTexture().id, 32, 32);
        EXPECT_TRUE(pixelNear(px.at(8, 31 - 8), Rgba8{0, 0, 255, 255}, kTolerance));
        EXPECT_TRUE(pixelNear(px.at(24, 31 - 8), Rgba8{0, 0, 0, 0}, kTolerance));
    }
    ctx.reset();
}

} // namespace
} // namespace zktest

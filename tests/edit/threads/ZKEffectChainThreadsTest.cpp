// A render track's package effects changed from a host thread while the GL
// thread draws frames: new packages for a filter, a video effect and an
// animation, and the effects laid out again for the track's size. The frame
// takes each change over at its next prepare(); once the host is done the
// last packages are the ones drawn. Run under ThreadSanitizer.
// Tolerance 3 of 255 (three stages, each rounding once).

#include "../EditFixtures.h"
#include "../TrackTestKit.h"

#include "edit/ZKJsonWriter.h"
#include "edit/ZKMediaTrackImpl.h"
#include "edit/ZKVEResource.h"
#include "edit/effects/VeAnimationComp.h"
#include "edit/effects/ZKAnimationEffectImpl.h"
#include "edit/effects/ZKAnimationManager.h"
#include "edit/effects/ZKFilterEffectImpl.h"
#include "edit/effects/ZKVideoEffectImpl.h"
#include "engine/render/RenderLayer.h"
#include "support/ScratchTemplate.h"

#include <gtest/gtest.h>
#include <rapidjson/document.h>
#include <rapidjson/stringbuffer.h>

#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

using namespace tracktest;
using zktest::Rgba8;

namespace {

constexpr int kTol = 3;

class EffectChainThreads : public zktest::GLTest {
protected:
    EffectChainThreads() : zktest::GLTest(64, 48) {}
};

int counter() {
    static int n = 0;
    return ++n;
}

// A 16 x 16 package of module type `mod` over 10 s: a solid of `colour`
// (#AARRGGBB) and, when `asset` names the placeholder key, the track's
// picture at half opacity over it. Asset keys are the renderer's source ids,
// so each package has its own.
struct Package {
    Package(int mod, ZKVEResourceType type, const std::string& colour, const std::string& keys = "") : type(type) {
        const std::string n = std::to_string(counter());
        const std::string solid = "thread_solid_" + n;
        const std::string pic = "thread_pic_" + n;
        std::string assets = R"({"key":")" + solid + R"(","type":4,"name":")" + colour + R"(","size":[16,16]})";
        std::string layers = R"({"uuid":"solid","type":1,"source":")" + solid + R"(","range":[0,300]})";
        std::string own;
        if (!keys.empty()) {
            assets += R"(,{"key":")" + pic + R"(","type":1,"name":"pic.png","size":[16,16]})";
            layers += R"(,{"uuid":"pic","type":1,"source":")" + pic + R"(","range":[0,300],"transform":{"t":0.5}})";
            own = "\"" + keys + R"(":{"asset":")" + pic + "\"},";
            zktest::ScratchTemplate::writePng(folder.folder() + "assets/pic.png", 16, 16, {9, 9, 9, 255},
                                              {9, 9, 9, 255});
        }
        folder.writePlain("config.json", R"({"type":1,"mod_type":)" + std::to_string(mod) +
                                             R"(,"version":"2.1.0","main":"main","fps":30,"duration":300,"size":[16,16],)" +
                                             own + R"("assets":[)" + assets + R"(],
          "comps":[{"name":"main","size":[16,16],"duration":300,"bg":"#00000000","layers":[)" + layers + "]}]}");
    }
    ZKVEResource resource() const { return ZKVEResource(type, folder.folder()); }
    ZKVEResourceType type;
    zktest::ScratchTemplate folder;
};

// Half of `over` on `under`, rounded as an 8-bit target does.
Rgba8 half(Rgba8 over, Rgba8 under) {
    auto mix = [](int a, int b) { return static_cast<uint8_t>((a + b + 1) / 2); };
    return {mix(over.r, under.r), mix(over.g, under.g), mix(over.b, under.b), 255};
}

// The three package kinds of one track, each with two packages to swap
// between; index 1 of each is set last.
struct Chain {
    Chain()
        : filters{std::make_unique<Package>(2, ZKVE_RESOURCE_FILTER, "#FF0000FF"),
                  std::make_unique<Package>(2, ZKVE_RESOURCE_FILTER, "#FF00FF00")},
          effects{std::make_unique<Package>(3, ZKVE_RESOURCE_VIDEO_EFFECT, "#FFFFFFFF", "videoeff"),
                  std::make_unique<Package>(3, ZKVE_RESOURCE_VIDEO_EFFECT, "#FF0000FF", "videoeff")},
          animations{std::make_unique<Package>(4, ZKVE_RESOURCE_ANIMATION, "#FF000000", "videoanim"),
                     std::make_unique<Package>(4, ZKVE_RESOURCE_ANIMATION, "#FFFFFFFF", "videoanim")} {}
    std::unique_ptr<Package> filters[2];
    std::unique_ptr<Package> effects[2];
    std::unique_ptr<Package> animations[2];
};

// What the last packages make of the track's picture (red unless told): the
// green filter at half alpha over it, that at half over the video effect's
// blue, that at half over the animation's white.
Rgba8 expectedLast(Rgba8 picture = {255, 0, 0, 255}) {
    const Rgba8 filtered = half({0, 255, 0, 255}, picture);
    const Rgba8 effected = half(filtered, {0, 0, 255, 255});
    return half(effected, {255, 255, 255, 255});
}

// The three effects on a track, drawn once with their first packages.
struct ChainTrack {
    ChainTrack(TrackEdit& e, ZKRenderTrackImpl* shown, float x) : track(e.show(shown)) {
        track->setTrackPosition(x, 24);
        filter = track->addFilter(chain.filters[0]->resource(), 10, -1, nullptr);
        effect = track->addVideoEffect(chain.effects[0]->resource(), 10, -1, nullptr);
        animation = track->addAnimation(chain.animations[0]->resource(), 10, -1, nullptr);
        if (filter) filter->setAlpha(0.5f);
        e.draw(0);
    }
    bool made() const { return filter && effect && animation; }
    // Sets package k of every kind; false when one is refused.
    bool setPackages(int k) {
        return filter->setResource(chain.filters[k]->resource(), nullptr) &&
               effect->setResource(chain.effects[k]->resource(), nullptr) &&
               animation->setResource(chain.animations[k]->resource(), nullptr);
    }
    Chain chain;
    ZKRenderTrackImpl* track;
    ZKVEFilterEffect* filter = nullptr;
    ZKVEVideoEffect* effect = nullptr;
    ZKVEAnimationEffect* animation = nullptr;
};

// A 16 x 16 picture of one colour for a media track, red unless told.
struct RedTexture {
    explicit RedTexture(Rgba8 colour = {255, 0, 0, 255}) : id(zktest::makeSolidTexture(16, 16, colour)) {}
    ~RedTexture() { zktest::deleteTexture(id); }
    ZKVEResource resource() const { return ZKVEResource(id, 16, 16, false); }
    uint32_t id;
};

// A track whose size is its layer's alone (a media track answers its crop size).
PlainTrack* plainTrack(TrackEdit& e) {
    auto* t = new PlainTrack(e.root());
    t->setSize(16, 16);
    t->setDuration(10);
    return t;
}

// Runs host() on its own thread while this one draws frames, then draws
// two more: the frame after the host is done takes its last changes over.
// The host sees how many frames were drawn through a relaxed count, which
// orders nothing between the threads. between(frame) runs on this thread
// before each of the frames drawn while the host runs.
zktest::Pixels drawWhile(TrackEdit& e, const std::function<void(const std::atomic<long>& frames)>& host,
                         const std::function<void(long frame)>& between = nullptr) {
    std::atomic<bool> done{false};
    std::atomic<long> frames{0};
    std::thread thread([&]() {
        host(frames);
        done = true;
    });
    long frame = 0;
    while (!done) {
        if (between) between(frame);
        e.draw((frame++ % 30) / 30.0);
        frames.fetch_add(1, std::memory_order_relaxed);
    }
    thread.join();
    e.draw(1.0 / 30);
    return e.draw(2.0 / 30);
}

} // namespace

// The host's setResource used to read the track's size while the frame
// rewrote it (the layer's source is set again every frame), and to take the
// track's effect composition, which the frame draws into.
TEST_F(EffectChainThreads, PackagesFromAHostThreadWhileFramesDraw) {
    TrackEdit e;
    RedTexture red;
    ChainTrack media(e, new ZKMediaTrackImpl(e.root(), ZKVEResource(red.id, 16, 16, false), 10), 20);
    // Right of the media track, not over the pixels checked.
    ChainTrack plain(e, plainTrack(e), 50);
    ASSERT_TRUE(media.made() && plain.made());
    std::atomic<int> refused{0};
    zktest::Pixels p = drawWhile(e, [&](const std::atomic<long>&) {
        for (int i = 0; i < 24; ++i) {
            if (!media.setPackages(i % 2) || !plain.setPackages(i % 2)) ++refused;
            std::this_thread::yield();
        }
    });
    EXPECT_EQ(refused.load(), 0);
    EXPECT_TRUE(e.near(p, 20, 24, expectedLast(), kTol));
    EXPECT_TRUE(e.near(p, 2, 2, {0, 0, 0, 0}, kTol));
}

// A filter's, video effect's or animation's relayout for the track's size
// used to move the current render's layer on the caller's thread, under the
// frame drawing it.
TEST_F(EffectChainThreads, RelayoutsFromAHostThreadWhileFramesDraw) {
    TrackEdit e;
    RedTexture red;
    ChainTrack media(e, new ZKMediaTrackImpl(e.root(), ZKVEResource(red.id, 16, 16, false), 10), 20);
    ChainTrack plain(e, plainTrack(e), 50);
    ASSERT_TRUE(media.made() && plain.made());
    ASSERT_TRUE(media.setPackages(1) && plain.setPackages(1));
    std::vector<ZKFilterEffectImpl*> filters;
    std::vector<ZKVideoEffectImpl*> effects;
    std::vector<std::pair<ZKAnimationEffectImpl*, ZKAnimationManager*>> animations;
    for (ChainTrack* c : {&media, &plain}) {
        filters.push_back(dynamic_cast<ZKFilterEffectImpl*>(c->filter));
        effects.push_back(dynamic_cast<ZKVideoEffectImpl*>(c->effect));
        animations.emplace_back(dynamic_cast<ZKAnimationEffectImpl*>(c->animation),
                                dynamic_cast<ZKAnimationManager*>(c->track->animationManager()));
        ASSERT_TRUE(filters.back() && effects.back() && animations.back().first && animations.back().second);
    }
    zktest::Pixels p = drawWhile(e, [&](const std::atomic<long>& frames) {
        // Relayouts between the frames' prepare() calls, over a few frames.
        while (frames.load(std::memory_order_relaxed) < 12) {
            for (ZKFilterEffectImpl* f : filters) f->markTrackContentChanged();
            for (ZKVideoEffectImpl* v : effects) v->markTrackContentChanged();
            for (auto& a : animations) a.first->markTrackContentChanged(a.second->animationComp());
            std::this_thread::yield();
        }
    });
    EXPECT_TRUE(e.near(p, 20, 24, expectedLast(), kTol));
    EXPECT_TRUE(e.near(p, 2, 2, {0, 0, 0, 0}, kTol));
}

// A 16 x 16 package on a track grown to 32 x 32: the layers keep their
// layout until the next frame, which lays them out for the new size.
TEST_F(EffectChainThreads, TheNextFrameLaysTheEffectsOutForTheNewSize) {
    TrackEdit e;
    PlainTrack* t = plainTrack(e);
    ChainTrack c(e, t, 32);
    ASSERT_TRUE(c.made());
    auto* filter = dynamic_cast<ZKFilterEffectImpl*>(c.filter);
    auto* effect = dynamic_cast<ZKVideoEffectImpl*>(c.effect);
    ASSERT_TRUE(filter && effect);
    ZKVideoEngine::Core::RenderLayer* layers[] = {filter->getRenderLayer(), effect->getRenderLayer()};
    ASSERT_TRUE(layers[0] && layers[1]);
    auto scaleOf = [](ZKVideoEngine::Core::RenderLayer* layer) {
        return layer->transformManager()->createDataAtTime(0)->scale().x;
    };
    t->setSize(32, 32);
    t->markTrackContentChanged();
    for (auto* layer : layers) EXPECT_FLOAT_EQ(scaleOf(layer), 1.f);
    e.draw(1.0 / 30);
    for (auto* layer : layers) {
        EXPECT_FLOAT_EQ(scaleOf(layer), 2.f);
        auto* data = layer->transformManager()->createDataAtTime(0);
        EXPECT_FLOAT_EQ(data->position().x, 16.f);
        EXPECT_FLOAT_EQ(data->position().y, 16.f);
    }
}

namespace {

class ListRelayoutThreads : public EffectChainThreads, public ::testing::WithParamInterface<ZKTrackEffectKind> {};

} // namespace

// A list's relayout for the track's size, called through the effect list
// from a host thread: the filter list used to swap its input layer and
// source, and the animation list its composition, under the frame drawing them.
TEST_P(ListRelayoutThreads, ListRelayoutsFromAHostThreadWhileFramesDraw) {
    TrackEdit e;
    RedTexture red;
    ChainTrack media(e, new ZKMediaTrackImpl(e.root(), red.resource(), 10), 20);
    ChainTrack plain(e, plainTrack(e), 50);
    ASSERT_TRUE(media.made() && plain.made());
    ASSERT_TRUE(media.setPackages(1) && plain.setPackages(1));
    std::vector<ZKTrackEffectManager*> lists;
    for (ChainTrack* c : {&media, &plain}) {
        lists.push_back(c->track->existingManager(GetParam()));
        ASSERT_NE(lists.back(), nullptr);
    }
    zktest::Pixels p = drawWhile(e, [&](const std::atomic<long>& frames) {
        while (frames.load(std::memory_order_relaxed) < 12) {
            for (ZKTrackEffectManager* list : lists) list->markTrackContentChanged();
            std::this_thread::yield();
        }
    });
    EXPECT_TRUE(e.near(p, 20, 24, expectedLast(), kTol));
    EXPECT_TRUE(e.near(p, 2, 2, {0, 0, 0, 0}, kTol));
}

INSTANTIATE_TEST_SUITE_P(Lists, ListRelayoutThreads,
                         ::testing::Values(ZKTrackEffectKind::Filter, ZKTrackEffectKind::VideoEffect,
                                           ZKTrackEffectKind::Animation),
                         [](const ::testing::TestParamInfo<ZKTrackEffectKind>& info) {
                             return std::string(info.param == ZKTrackEffectKind::Filter        ? "Filters"
                                                : info.param == ZKTrackEffectKind::VideoEffect ? "VideoEffects"
                                                                                               : "Animations");
                         });

// The track's own content change from a host thread while the frame crops
// the picture to another size every other frame: the change used to release
// the effect composition, its textures and sources on the caller's thread.
// Uncropped at the end, the chain draws at the picture's size again.
TEST_F(EffectChainThreads, TrackContentChangesFromAHostThreadWhileFramesDraw) {
    TrackEdit e;
    RedTexture red;
    auto* track = new ZKMediaTrackImpl(e.root(), red.resource(), 10);
    ChainTrack media(e, track, 20);
    ASSERT_TRUE(media.made());
    ASSERT_TRUE(media.setPackages(1));
    zktest::Pixels p = drawWhile(
        e,
        [&](const std::atomic<long>& frames) {
            while (frames.load(std::memory_order_relaxed) < 12) {
                track->markTrackContentChanged();
                std::this_thread::yield();
            }
        },
        [&](long frame) {
            // The frame's own size changes: cropped to 8 x 8, then whole.
            const int side = frame % 2 == 0 ? 8 : 0;
            track->setCropData(side, side, ZKVEAffine{1, 0, 0, 1, 0, 0});
        });
    track->setCropData(0, 0, ZKVEAffine{1, 0, 0, 1, 0, 0});
    p = e.draw(0);
    EXPECT_EQ(track->trackWidth(), 16);
    EXPECT_TRUE(e.near(p, 20, 24, expectedLast(), kTol));
    // The whole picture is back: its corner (a cropped track ends 4 in).
    EXPECT_TRUE(e.near(p, 13, 17, expectedLast(), kTol));
}

// A media track's picture replaced from a host thread while frames draw: the
// layer used to take the new source, and let the old one and the crop go, on
// the caller's thread. The last picture set is the one the chain draws over.
TEST_F(EffectChainThreads, MediaResourcesFromAHostThreadWhileFramesDraw) {
    TrackEdit e;
    RedTexture red;
    RedTexture blue({0, 0, 255, 255});
    auto* track = new ZKMediaTrackImpl(e.root(), red.resource(), 10);
    ChainTrack media(e, track, 20);
    ASSERT_TRUE(media.made());
    ASSERT_TRUE(media.setPackages(1));
    std::atomic<int> refused{0};
    zktest::Pixels p = drawWhile(e, [&](const std::atomic<long>& frames) {
        for (int i = 0; i < 24 || frames.load(std::memory_order_relaxed) < 4; ++i) {
            if (!track->setResource(i % 2 == 0 ? red.resource() : blue.resource(), 10, nullptr)) ++refused;
            std::this_thread::yield();
        }
        if (!track->setResource(blue.resource(), 10, nullptr)) ++refused;
    });
    EXPECT_EQ(refused.load(), 0);
    ASSERT_NE(track->resource(), nullptr);
    EXPECT_EQ(track->resource()->textureId(), blue.id);
    EXPECT_TRUE(e.near(p, 20, 24, expectedLast({0, 0, 255, 255}), kTol));
    EXPECT_TRUE(e.near(p, 2, 2, {0, 0, 0, 0}, kTol));
}

// Timing set from a host thread while frames draw, with hit tests between:
// the setters used to write the layer's times and the effects' timelines,
// and a hit test to take the layer back from the animation, under the frame.
// One track ends shown from 0 s, the other from 5 s (not at the frame's
// 2/30 s); each went through the other's last state on the way.
TEST_F(EffectChainThreads, TimingFromAHostThreadWhileFramesDraw) {
    TrackEdit e;
    RedTexture red;
    ChainTrack shown(e, new ZKMediaTrackImpl(e.root(), red.resource(), 10), 20);
    ChainTrack hidden(e, plainTrack(e), 50);
    ASSERT_TRUE(shown.made() && hidden.made());
    ASSERT_TRUE(shown.setPackages(1) && hidden.setPackages(1));
    // Whole from `at`, by each of the four setters in turn.
    auto place = [](ZKRenderTrackImpl* t, double at, int how) {
        switch (how % 4) {
        case 0: t->setStartTime(at); t->setOffsetTime(0); break;
        case 1: t->moveToTime(at); break;
        case 2: t->setStartTime(at - 1); t->setOffsetTime(1); break;
        default: t->moveToTime(at); t->setDuration(10); break;
        }
        t->setDuration(10);
    };
    std::atomic<int> hits{0};
    zktest::Pixels p = drawWhile(e, [&](const std::atomic<long>& frames) {
        for (int i = 0; i < 24 || frames.load(std::memory_order_relaxed) < 4; ++i) {
            const bool last = i % 2 == 1;
            place(shown.track, last ? 0 : 5, i);
            place(hidden.track, last ? 5 : 0, i);
            if (shown.track->trackHitTest(20, 24)) ++hits;
            hidden.track->trackHitTest(50, 24);
            std::this_thread::yield();
        }
        place(shown.track, 0, 0);
        place(hidden.track, 5, 0);
    });
    // The getters answer the last values at once, on any thread.
    EXPECT_DOUBLE_EQ(shown.track->trackStartTime(), 0);
    EXPECT_DOUBLE_EQ(hidden.track->trackDisplayTime(), 5);
    EXPECT_DOUBLE_EQ(hidden.track->trackOffsetTime(), 0);
    EXPECT_DOUBLE_EQ(hidden.track->trackDuration(), 10);
    EXPECT_TRUE(shown.track->visibleAtTime(0.1));
    EXPECT_FALSE(hidden.track->visibleAtTime(0.1));
    EXPECT_TRUE(shown.track->trackHitTest(20, 24));
    EXPECT_FALSE(hidden.track->trackHitTest(50, 24));
    EXPECT_TRUE(e.near(p, 20, 24, expectedLast(), kTol));
    EXPECT_TRUE(e.near(p, 50, 24, {0, 0, 0, 0}, kTol));
}

// A crop set from a host thread while frames draw: its transform and crop-set
// flag used to be written unguarded as the frame's crop step read them. The
// host ends on an 8 x 8 crop (the picture's corner is gone) with no shift.
TEST_F(EffectChainThreads, CropsFromAHostThreadWhileFramesDraw) {
    TrackEdit e;
    RedTexture red;
    auto* track = new ZKMediaTrackImpl(e.root(), red.resource(), 10);
    ChainTrack media(e, track, 20);
    ASSERT_TRUE(media.made());
    ASSERT_TRUE(media.setPackages(1));
    const ZKVEAffine shifted{1, 0, 0, 1, 3, 2};
    const ZKVEAffine plain{1, 0, 0, 1, 0, 0};
    zktest::Pixels p = drawWhile(e, [&](const std::atomic<long>& frames) {
        for (int i = 0; i < 24 || frames.load(std::memory_order_relaxed) < 4; ++i) {
            if (i % 2 == 0) {
                track->setCropData(12, 12, shifted);
            } else {
                track->setCropData(0, 0, plain);
            }
            std::this_thread::yield();
        }
        track->setCropData(8, 8, plain);
    });
    EXPECT_TRUE(track->hasCrop());
    EXPECT_EQ(track->trackWidth(), 8);
    EXPECT_FLOAT_EQ(track->cropTransform().m02, 0.f);
    EXPECT_TRUE(e.near(p, 20, 24, expectedLast(), kTol));
    // Inside the whole picture and the 12 x 12 crop, outside the 8 x 8 one.
    EXPECT_TRUE(e.near(p, 14, 18, {0, 0, 0, 0}, kTol));
}

// Animations removed from a host thread while frames draw, each replaced by
// one of the other package: the removal used to take the animation's layer
// out of the composition the frame draws, on the caller's thread. The last
// one added (white behind) is the one drawn.
TEST_F(EffectChainThreads, AnimationsRemovedFromAHostThreadWhileFramesDraw) {
    TrackEdit e;
    RedTexture red;
    ChainTrack media(e, new ZKMediaTrackImpl(e.root(), red.resource(), 10), 20);
    ChainTrack plain(e, plainTrack(e), 50);
    ASSERT_TRUE(media.made() && plain.made());
    ASSERT_TRUE(media.setPackages(1) && plain.setPackages(1));
    std::atomic<int> refused{0};
    zktest::Pixels p = drawWhile(e, [&](const std::atomic<long>& frames) {
        // Ends on an odd round: package 1.
        for (int i = 0;; ++i) {
            for (ChainTrack* c : {&media, &plain}) {
                const std::string old = c->animation->uuid();
                c->animation = c->track->addAnimation(c->chain.animations[i % 2]->resource(), 10, -1, nullptr);
                if (!c->animation || !c->track->removeAnimation(old)) ++refused;
                if (!c->animation) return;
            }
            if (i % 2 == 1 && i >= 23 && frames.load(std::memory_order_relaxed) >= 4) break;
            std::this_thread::yield();
        }
    });
    EXPECT_EQ(refused.load(), 0);
    EXPECT_EQ(media.track->numAnimations(), 1u);
    EXPECT_TRUE(e.near(p, 20, 24, expectedLast(), kTol));
    EXPECT_EQ(plain.track->numAnimations(), 1u);
    EXPECT_TRUE(e.near(p, 2, 2, {0, 0, 0, 0}, kTol));
}

// Speeds set from a host thread while frames draw: setSpeed used to write
// the layer's stretch on the caller's thread as the frame read it. Over
// 0.1 s of content one track ends at speed 1 (shown at the frame's 2/30 s),
// the other at speed 4 (over after 0.025 s); each went through the other's.
TEST_F(EffectChainThreads, SpeedsFromAHostThreadWhileFramesDraw) {
    TrackEdit e;
    RedTexture red;
    auto* shown = new ZKMediaTrackImpl(e.root(), red.resource(), 0.1);
    auto* hidden = new ZKMediaTrackImpl(e.root(), red.resource(), 0.1);
    ChainTrack first(e, shown, 20);
    ChainTrack second(e, hidden, 50);
    ASSERT_TRUE(first.made() && second.made());
    ASSERT_TRUE(first.setPackages(1) && second.setPackages(1));
    std::atomic<int> refused{0};
    zktest::Pixels p = drawWhile(e, [&](const std::atomic<long>& frames) {
        for (int i = 0; i < 24 || frames.load(std::memory_order_relaxed) < 4; ++i) {
            const bool last = i % 2 == 1;
            if (!shown->setSpeed(last ? 1 : 4) || !hidden->setSpeed(last ? 4 : 1)) ++refused;
            hidden->trackHitTest(50, 24);
            std::this_thread::yield();
        }
        if (!shown->setSpeed(1) || !hidden->setSpeed(4)) ++refused;
    });
    EXPECT_EQ(refused.load(), 0);
    EXPECT_DOUBLE_EQ(hidden->speed(), 4);
    EXPECT_DOUBLE_EQ(hidden->trackDuration(), 0.025);
    EXPECT_DOUBLE_EQ(hidden->stretch(), 0.25);
    EXPECT_TRUE(e.near(p, 20, 24, expectedLast(), kTol));
    EXPECT_TRUE(e.near(p, 50, 24, {0, 0, 0, 0}, kTol));

    // The getters answer a new speed at once; the layer takes its stretch at
    // the next frame.
    ASSERT_TRUE(hidden->setSpeed(2));
    EXPECT_DOUBLE_EQ(hidden->trackDuration(), 0.05);
    EXPECT_TRUE(hidden->visibleAtTime(0.04));
    EXPECT_DOUBLE_EQ(hidden->stretch(), 0.25);
    e.draw(1.0 / 30);
    EXPECT_DOUBLE_EQ(hidden->stretch(), 0.5);
}

// Hit tests from a host thread of tracks no frame has looked at (their
// layers are switched off) while frames draw: such a hit test used to read
// the composition's time, which the frame rewrites. They answer at the time
// of the frames the edit's other tracks were drawn at.
TEST_F(EffectChainThreads, HitTestsOfTracksNoFrameHasSeenWhileFramesDraw) {
    TrackEdit e;
    RedTexture red;
    ChainTrack drawn(e, new ZKMediaTrackImpl(e.root(), red.resource(), 10), 20);
    ASSERT_TRUE(drawn.made() && drawn.setPackages(1));
    PlainTrack* now = e.show(plainTrack(e));
    PlainTrack* later = e.show(plainTrack(e));
    for (PlainTrack* t : {now, later}) {
        t->setTrackPosition(50, 24);
        t->setEnabled(false);
    }
    later->moveToTime(5);
    std::atomic<int> wrong{0};
    zktest::Pixels p = drawWhile(e, [&](const std::atomic<long>& frames) {
        while (frames.load(std::memory_order_relaxed) < 12) {
            if (!now->trackHitTest(50, 24) || later->trackHitTest(50, 24)) ++wrong;
            std::this_thread::yield();
        }
    });
    EXPECT_EQ(wrong.load(), 0);
    EXPECT_TRUE(e.near(p, 20, 24, expectedLast(), kTol));
    EXPECT_TRUE(e.near(p, 50, 24, {0, 0, 0, 0}, kTol));
}

// Records written from a host thread while the frame crops the picture to
// 8 x 8 every other frame: the writer used to read the crop source, which the
// frame makes and lets go. A crop is written once a frame has drawn it.
TEST_F(EffectChainThreads, RecordsWrittenFromAHostThreadWhileFramesCrop) {
    TrackEdit e;
    RedTexture red;
    auto* track = new ZKMediaTrackImpl(e.root(), red.resource(), 10);
    ChainTrack media(e, track, 20);
    ASSERT_TRUE(media.made());
    ASSERT_TRUE(media.setPackages(1));
    // The record's crop, or null.
    auto record = [&]() {
        rapidjson::StringBuffer out;
        ZKEdit::ZKJsonWriter writer(out);
        track->toJson(writer);
        rapidjson::Document doc;
        doc.Parse(out.GetString());
        return doc;
    };
    std::atomic<int> unreadable{0};
    const ZKVEAffine plain{1, 0, 0, 1, 0, 0};
    zktest::Pixels p = drawWhile(
        e,
        [&](const std::atomic<long>& frames) {
            while (frames.load(std::memory_order_relaxed) < 12) {
                if (!record().IsObject()) ++unreadable;
                std::this_thread::yield();
            }
        },
        [&](long frame) { track->setCropData(frame % 2 == 0 ? 8 : 0, frame % 2 == 0 ? 8 : 0, plain); });
    EXPECT_EQ(unreadable.load(), 0);
    // Whole again, with no crop in the record.
    track->setCropData(0, 0, plain);
    e.draw(0);
    auto crop = [](const rapidjson::Document& doc) -> const rapidjson::Value* {
        if (!doc.IsObject() || !doc.HasMember("media") || !doc["media"].IsObject()) return nullptr;
        const rapidjson::Value& media = doc["media"];
        return media.HasMember("crop") ? &media["crop"] : nullptr;
    };
    EXPECT_EQ(crop(record()), nullptr);
    // Set, the crop waits for the frame that draws it.
    track->setCropData(8, 8, plain);
    EXPECT_EQ(crop(record()), nullptr);
    p = e.draw(0);
    const rapidjson::Document doc = record();
    ASSERT_NE(crop(doc), nullptr);
    EXPECT_EQ((*crop(doc))["width"].GetInt(), 8);
    EXPECT_TRUE(e.near(p, 20, 24, expectedLast(), kTol));
    EXPECT_TRUE(e.near(p, 14, 18, {0, 0, 0, 0}, kTol));
}

// The project document: an edit saved, loaded (at its own size and at
// another) and saved again; the track and media records; hostile texts.
// Frames are drawn for real on llvmpipe; colours within 2/255.

#include "EditFixtures.h"
#include "EditScene.h"

#include "core/Json.h"
#include "edit/ZKAudioTrackImpl.h"
#include "edit/ZKEditManagerInternal.h"
#include "edit/ZKMediaAudio.h"
#include "edit/ZKMediaTrackImpl.h"
#include "edit/ZKVEAudioManager.h"
#include "edit/ZKVEAudioTrack.h"
#include "edit/ZKVEResource.h"
#include "edit/ZKVESegmentPath.h"
#include "edit/ZKVEShape.h"
#include "edit/ZKVEStickerTrack.h"
#include "edit/ZKVETextTrack.h"
#include "edit/ZKVETrackGroup.h"
#include "edit/ZKVEVariant.h"
#include "edit/effects/ZKTransitionEffectImpl.h"
#include "edit/effects/ZKVETrackEffect.h"
#include "support/LogRecorder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <set>
#include <vector>
#include <string>

using namespace ZKEdit;
using namespace edittest;
namespace Json = ZKVideoEngine::Core::Json;

namespace {

// This bounds the difference of a single channel, both for single points and for the whole frames
// compared in the media record test.
const int kTolerance = 2;
// Both sides are even, so an edit at half the size, 160 x 120, has whole pixels and the points
// looked at can simply be halved.
const int kW = 320;
const int kH = 240;

zktest::Rgba8 rgb(int r, int g, int b) { return {uint8_t(r), uint8_t(g), uint8_t(b), 255}; }

// Names here are looked up in the scene folder. Files from the fixture folder need their full path
// and cannot go through this helper.
ZKVEResource media(const std::string& name) { return ZKVEResource(ZKVE_RESOURCE_MEDIA_FILE, scene(name)); }

::testing::AssertionResult near(zktest::Rgba8 got, zktest::Rgba8 want) {
    // The alpha is left out of the comparison. A difference of exactly 2 still passes, so 253
    // counts as 255.
    if (std::abs(got.r - want.r) <= kTolerance && std::abs(got.g - want.g) <= kTolerance &&
        std::abs(got.b - want.b) <= kTolerance) {
        return ::testing::AssertionSuccess();
    }
    return ::testing::AssertionFailure() << "got (" << int(got.r) << "," << int(got.g) << "," << int(got.b)
                                         << ") want (" << int(want.r) << "," << int(want.g) << "," << int(want.b)
                                         << ")";
}

// Every id of the edit: composites, groups and tracks, each with its owner.
std::set<std::string> idsOf(ZKEditManagerInternal& edit) {
    // Turning each id into a text with its owner makes one set comparison enough: a track that
    // kept its id but moved to another group or composite changes its text and shows up as a
    // difference.
    std::set<std::string> ids;
    auto visit = [&](ZKCompositeImpl& c, const std::string& owner) {
        ids.insert("composite " + owner);
        for (ZKVETrackGroup* g : c.groups()) ids.insert(owner + " group " + g->uuid());
        for (auto& t : c.tracks()) ids.insert(owner + " track " + t.first + " in " + t.second->groupId());
    };
    // The edit is itself a composite, so it goes through the same visitor under its own uuid
    // before the nested ones, which go under the key they are held by.
    visit(edit, edit.uuid());
    for (auto& c : edit.composites()) visit(*c.second, c.first);
    return ids;
}

// The managers made here share the GL context of the base fixture, and a test may hold several of
// them at once, such as an original and its loaded copy. They come back as unique_ptr, so raw
// track and group pointers taken from one are good only while that manager lives.
class ProjectDocument : public SceneTest {
protected:
    ProjectDocument() : SceneTest(kW, kH) {}
    std::unique_ptr<ZKEditManagerInternal> fresh(int w = kW, int h = kH) {
        std::unique_ptr<ZKEditManagerInternal> edit(new ZKEditManagerInternal(ZKVEOptions(w, h, 30), false, 0, 0));
        // The context is set before the caller gets the manager, so that frame can draw with it
        // straight away.
        edit->setGLContext(glContext()->context());
        return edit;
    }
    // The document is read in the constructor, before the context is set, so loading must not
    // depend on drawing. The size and rate given here win over those in the document; passing 0
    // for them lets the document's own values in.
    std::unique_ptr<ZKEditManagerInternal> load(const std::string& json, int w = kW, int h = kH, int fps = 30) {
        std::unique_ptr<ZKEditManagerInternal> edit(
            new ZKEditManagerInternal(ZKVEOptions(w, h, fps), json, false, 0, 0));
        edit->setGLContext(glContext()->context());
        return edit;
    }
    zktest::Pixels frame(ZKEditManagerInternal& edit, long index) {
        // The frame is chosen, drawn and then read back, in this order. The pixels are those of
        // the last draw, so reading first would return the previous frame. The size is asked from
        // the edit because a loaded copy may be smaller than the fixture.
        edit.setCurrentFrame(index);
        edit.draw();
        return readFrame(edit.width(), edit.height());
    }
    // A null group leaves the track outside any group. With a group, the track is added at the
    // display time it already has, so it does not move.
    ZKMediaTrackImpl* track(ZKCompositeImpl& where, const std::string& name, double duration, ZKVETrackGroup* group) {
        ZKVE_ERROR_CODE code = ZKVE_ERROR_FAILED;
        auto* t = dynamic_cast<ZKMediaTrackImpl*>(where.createMediaTrack(media(name), duration, &code));
        // A failure is recorded without leaving the function, since gtest's fatal assertions need
        // a void function. The result may then be null.
        EXPECT_NE(t, nullptr) << name << " " << code;
        if (t && group) {
            EXPECT_TRUE(group->addTrack(t, t->trackDisplayTime()));
        }
        return t;
    }

    // A 2 s edit: bars moving from (100, 80) to (220, 160) over the first
    // second; the clip at half speed on the right (its left half red for
    // 0.5 s of source, then blue); a nested composite showing green in the
    // lower left; an audio track; effects of every kind the edit has.
    std::unique_ptr<ZKEditManagerInternal> richEdit() {
        auto edit = fresh();
        // At the 30 frames a second that fresh sets, 60 frames are the 2 s the tracks below are
        // made for.
        edit->setDurationInFrame(60);
        ZKVETrackGroup* lower = edit->addGroupAtIndex(-1);
        ZKVETrackGroup* upper = edit->addGroupAtIndex(-1);

        ZKMediaTrackImpl* bars = track(*edit, "bars.png", 2.0, lower);
        // Keyframe times are in milliseconds while track lengths are in seconds. Frame 30 falls on
        // 1000 ms, the second key, so there the bars are exactly at (220, 160).
        bars->addKeyframeData(ZKVE_KEYFRAME_POSITION, 0, ZKVEVariant(ZKVEVec2{100, 80}), ZKVE_INTERPOLATOR_LINEAR);
        bars->addKeyframeData(ZKVE_KEYFRAME_POSITION, 1000, ZKVEVariant(ZKVEVec2{220, 160}),
                              ZKVE_INTERPOLATOR_LINEAR);
        bars->addKeyframeData(ZKVE_KEYFRAME_SCALE, 0, ZKVEVariant(ZKVEVec2{1, 1}), ZKVE_INTERPOLATOR_LINEAR);
        // The flip makes the left and right colours swap, so a flip lost in the record would show
        // in the drawn points.
        bars->setTrackHorizontalFlip(true);

        // The effects sit on a track of their own, away from the points the
        // drawing tests look at (the fixture packages draw nothing of their own).
        ZKMediaTrackImpl* effects = track(*edit, "red.png", 2.0, lower);
        effects->setTrackPosition(170, 215);
        // Starts as a failure so that a call that gives null without setting the code does not
        // print as a success.
        ZKVE_ERROR_CODE code = ZKVE_ERROR_FAILED;
        EXPECT_NE(effects->addGenericEffect(ZKVE_GENERIC_COLOR_ADJUST, 2.0, -1, &code), nullptr) << code;
        EXPECT_NE(effects->addFilter(ZKVEResource(ZKVE_RESOURCE_FILTER, fixture("filter")), 2.0, -1, &code), nullptr)
            << code;
        EXPECT_NE(effects->addVideoEffect(ZKVEResource(ZKVE_RESOURCE_VIDEO_EFFECT, fixture("videoeffect")), 2.0, -1,
                                          &code),
                  nullptr)
            << code;
        EXPECT_NE(effects->addAnimation(ZKVEResource(ZKVE_RESOURCE_ANIMATION, fixture("animation")), 2.0, -1, &code),
                  nullptr)
            << code;
        EXPECT_NE(effects->addTrackAnimation(ZKVEResource(ZKVE_RESOURCE_TRACK_ANIMATION, fixture("trackanim")), 2.0,
                                             -1, &code),
                  nullptr)
            << code;

        // A sticker and a text track with its style, bubble and text
        // animation, small and clear of the points looked at.
        ZKVEStickerTrack* sticker =
            edit->createStickerTrack(ZKVEResource(ZKVE_RESOURCE_STICKER, fixture("sticker")), 2.0, &code);
        EXPECT_NE(sticker, nullptr) << code;
        if (sticker) {
            sticker->setTrackPosition(200, 110);
            // The small scale keeps the sticker off the points that are compared: the nearest bars
            // point at frame 0 is (148, 80), while this sits at (200, 110).
            sticker->setTrackScale(0.1f, 0.1f);
            EXPECT_TRUE(upper->addTrack(sticker, 0));
        }
        ZKVETextTrack* text = edit->createTextTrack(2.0, &code);
        EXPECT_NE(text, nullptr) << code;
        if (text) {
            text->setFontFile("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf");
            text->setContent("Hi");
            text->setFontSize(12);
            text->setTrackPosition(200, 110);
            EXPECT_TRUE(text->setTextStyle(ZKVEResource(ZKVE_RESOURCE_TEXT_STYLE, fixture("textstyle")), &code))
                << code;
            EXPECT_TRUE(text->setBubble(ZKVEResource(ZKVE_RESOURCE_TEXT_BUBBLE, fixture("textbubble")), &code))
                << code;
            EXPECT_NE(text->addTextAnimation(ZKVEResource(ZKVE_RESOURCE_TEXT_ANIMATION, fixture("textanim")), 2.0, -1,
                                             &code),
                      nullptr)
                << code;
            EXPECT_TRUE(upper->addTrack(text, 0));
        }

        ZKMediaTrackImpl* clip = track(*edit, "pattern.mp4", 0, upper);
        // Half speed stretches the 0.5 s of red source to 1 s of the edit. Frame 0 therefore shows
        // red in the left half and frame 30 shows blue, which proves the speed by colour.
        EXPECT_TRUE(clip->setSpeed(0.5));
        clip->setTrackPosition(270, 60);
        clip->setTrackScale(1.5f, 1.5f);
        // After the quarter turn the left and right halves of the clip lie above and below its
        // centre at y = 60. The tests read y = 40 and y = 80 for them.
        clip->setTrackRotation(90);
        EXPECT_TRUE(clip->setTransition(ZKVEResource(ZKVE_RESOURCE_TRANSITION, fixture("transition")), 0.5, &code))
            << code;

        ZKCompositeImpl* nested = edit->createComposite(80, 60, 60, nullptr);
        EXPECT_NE(nested, nullptr);
        track(*nested, "green.png", 2.0, nested->addGroupAtIndex(-1));
        // The composite is shown by a media track of the edit whose resource is the composite.
        // Without this track it would be part of the edit but not of the picture.
        auto* shows = dynamic_cast<ZKMediaTrackImpl*>(edit->createMediaTrack(ZKVEResource(nested), 2.0, &code));
        EXPECT_NE(shows, nullptr) << code;
        EXPECT_TRUE(upper->addTrack(shows, 0));
        shows->setTrackPosition(60, 190);

        ZKVEAudioTrack* sound = edit->createAudioTrack(ZKVEResource(ZKVE_RESOURCE_AUDIO_FILE, scene("tone.wav")),
                                                       &code);
        EXPECT_NE(sound, nullptr) << code;
        if (sound) {
            // Start, volume and the place in the group are all set away from plain defaults, so
            // the record has to carry them.
            sound->setStartTime(0.25);
            sound->setVolume(0.5f);
            EXPECT_TRUE(lower->addTrack(sound, sound->trackDisplayTime()));
        }
        // The groups and tracks stay reachable through the returned manager; tests find them again
        // by id or by a property such as the speed.
        return edit;
    }
};

} // namespace

TEST_F(ProjectDocument, SavedLoadedAndSavedAgainGivesTheSameTextAndIds) {
    auto original = richEdit();
    // Times with no short decimal form, at a speed that divides them: each
    // load used to move them by a unit in the last place.
    ZKMediaTrackImpl* odd = track(*original, "pattern.mp4", 31.0 / 30, nullptr);
    ASSERT_TRUE(odd->setSpeed(3));
    odd->moveToTime(0.1);
    frame(*original, 0);  // a drawn frame fixes the transform the record holds
    const std::string first = original->projectJson();
    rapidjson::Document doc;
    // Parsing is checked first, as the searches below look at plain text and would also find their
    // keys in a broken document.
    ASSERT_TRUE(Json::parse(first, doc));
    // Every kind of record the edit holds is in the text.
    for (const char* key : {"\"g_eff\"", "\"f_eff\"", "\"v_eff\"", "\"va_eff\"", "\"ta_eff\"", "\"tran\"",
                            "\"speed\":0.5", "\"type\":1,", "\"type\":2,", "\"type\":3,", "\"text_o\"",
                            "\"keyframe\":[null,{", "\"comp\""}) {
        // Two saves that both drop an effect would still be equal to each other, so the presence
        // of every kind is checked on its own.
        EXPECT_NE(first.find(key), std::string::npos) << key;
    }
    auto loaded = load(first);
    EXPECT_EQ(idsOf(*loaded), idsOf(*original));
    // The copy must draw the same frame as the original did before it is saved, or its transform
    // values would belong to another frame and the texts would differ.
    frame(*loaded, 0);
    EXPECT_EQ(loaded->projectJson(), first);
}

TEST_F(ProjectDocument, LoadedAtAnotherSizeRescalesAndDrawsTheSameFrames) {
    auto original = richEdit();
    // Frame 0 and frame 30 are the two ends of the bars' move and lie on either side of the clip's
    // change from red to blue.
    const zktest::Pixels big0 = frame(*original, 0);
    const zktest::Pixels big30 = frame(*original, 30);
    // "mat" holds the values of the last drawn frame: frame 0 again, as the
    // loaded copies are saved after it.
    frame(*original, 0);
    const std::string first = original->projectJson();

    // Both sides shrink by the same factor, 160 / 320 and 120 / 240, so positions and scales alike
    // are expected at one half.
    auto half = load(first, kW / 2, kH / 2);
    EXPECT_EQ(half->width(), kW / 2);
    EXPECT_EQ(idsOf(*half), idsOf(*original));
    ZKVETrack* clipTrack = nullptr;
    for (auto& t : half->tracks()) {
        if (auto* m = dynamic_cast<ZKMediaTrackImpl*>(t.second)) {
            // The track is found by its speed, as only the clip runs at half speed. The exact
            // comparison holds because 0.5 has an exact binary form.
            if (m->speed() == 0.5) clipTrack = m;
        }
    }
    auto* clip = dynamic_cast<ZKMediaTrackImpl*>(clipTrack);
    ASSERT_NE(clip, nullptr);
    // The clip was placed at (270, 60) with a scale of 1.5; halved, that gives (135, 30) and 0.75.
    // The speed is a ratio and must stay as it was, which the search above relies on.
    EXPECT_NEAR(clip->trackPosition().x, 135, 1e-3);
    EXPECT_NEAR(clip->trackPosition().y, 30, 1e-3);
    EXPECT_NEAR(clip->trackScale().x, 0.75, 1e-5);
    EXPECT_NEAR(clip->trackScale().y, 0.75, 1e-5);

    const zktest::Pixels small0 = frame(*half, 0);
    const zktest::Pixels small30 = frame(*half, 30);
    // Points inside the pictures, away from their edges: the bars (flipped,
    // so white on the left), the clip's two halves (turned a quarter), the
    // nested green, and the background.
    struct Point {
        int x, y;
        const char* what;
    };
    // The two bars points lie 48 to each side of the centre at (100, 80): 52 and 148. At frame 30
    // the centre is at (220, 160), so the same offsets give 172 and 268.
    const Point at0[] = {{52, 80, "white bar"}, {148, 80, "red bar"}, {270, 40, "clip red half"},
                         {270, 80, "clip green half"}, {60, 190, "nested green"}, {300, 220, "background"}};
    const Point at30[] = {{172, 160, "white bar, moved"}, {268, 160, "red bar, moved"},
                          {270, 40, "clip blue half"}, {60, 190, "nested green"}};
    const zktest::Rgba8 want0[] = {rgb(255, 255, 255), rgb(255, 0, 0), rgb(255, 0, 0), rgb(0, 255, 0),
                                   rgb(0, 255, 0), rgb(0, 0, 0)};
    const zktest::Rgba8 want30[] = {rgb(255, 255, 255), rgb(255, 0, 0), rgb(0, 0, 255), rgb(0, 255, 0)};
    // The bound has to match the lengths of both the point list and the colour list. A new point
    // needs an entry in each and a higher bound here.
    for (size_t i = 0; i < 6; ++i) {
        SCOPED_TRACE(std::string("frame 0: ") + at0[i].what);
        const Point& p = at0[i];
        EXPECT_TRUE(near(big0.at(p.x, p.y), want0[i]));
        // The small frame is compared with the large one and not with the ideal colour. For the
        // white bar the point (52, 80) becomes (26, 40).
        EXPECT_TRUE(near(small0.at(p.x / 2, p.y / 2), big0.at(p.x, p.y)));
    }
    for (size_t i = 0; i < 4; ++i) {
        SCOPED_TRACE(std::string("frame 30: ") + at30[i].what);
        const Point& p = at30[i];
        EXPECT_TRUE(near(big30.at(p.x, p.y), want30[i]));
        EXPECT_TRUE(near(small30.at(p.x / 2, p.y / 2), big30.at(p.x, p.y)));
    }

    // Back at the first size the text is the first one: every rescaled
    // number came back.
    const std::string second = half->projectJson();
    // Guards the last check: if loading at half the size changed nothing, the two texts would be
    // equal and the way back would prove nothing.
    EXPECT_NE(second, first);
    auto again = load(second, kW, kH);
    // Frame 0 is drawn once more before the save, as it was before the first text was taken.
    frame(*again, 0);
    EXPECT_EQ(again->projectJson(), first);
}

namespace {

// The beeps of channel 0 heard from 0 to `seconds` (seconds of the edit,
// each at its first loud sample), pulled in blocks of 1024.
std::vector<double> onsets(ZKVEAudioManager* audio, double seconds) {
    const int block = 1024;
    const double rate = 44100.0;
    // The audio is started with the block size it will be asked for, and then sent back to the
    // beginning, so that sample 0 of the first block is time 0 of the edit.
    audio->start(block);
    audio->seek(0);
    std::vector<double> found;
    bool quiet = true;
    double lastLoud = -1;
    // The division is cut to whole blocks. For 3 s that is 132300 / 1024, so 129 blocks are pulled
    // and the listening ends at about 2.995 s: a beep at exactly 3 s is not counted.
    for (long b = 0; b < long(seconds * rate / block); ++b) {
        std::vector<float*> arrays = audio->getNextBlock(block);
        // A block without arrays counts as silence, and the clock still moves on by its length.
        for (int i = 0; i < block && !arrays.empty(); ++i) {
            const float s = std::fabs(arrays[0][i]);
            // Two levels keep one beep from being counted twice. Going over 0.2 starts a beep, but
            // anything over 0.05 keeps it going, so a fading end does not count as quiet at once.
            if (quiet && s > 0.2f) {
                found.push_back((b * block + i) / rate);
                quiet = false;
            }
            if (s > 0.05f) lastLoud = (b * block + i) / rate;
        }
        // The next beep can be counted only after 0.1 s without a loud sample, so the zero
        // crossings within a tone do not start new ones. This is looked at once per block, or
        // about every 23 ms.
        if (!quiet && (b * block + block) / rate - lastLoud > 0.1) quiet = true;
        // The caller owns the arrays of a block, and they are released with free, not delete.
        for (float* a : arrays) std::free(a);
    }
    audio->stop();
    return found;
}

ZKMediaTrackImpl* mediaTrack(ZKCompositeImpl& edit, const std::string& id) {
    // The cast gives null for a track of another kind, so callers that are not sure of the id
    // check the result first.
    return dynamic_cast<ZKMediaTrackImpl*>(edit.track(id));
}

} // namespace

TEST_F(ProjectDocument, MediaRecordKeepsTimesSpeedCurveFreezeCropMaskAndSoundsAndShowsTheSame) {
    auto original = fresh(160, 120);
    // 90 frames at 30 a second make the 3 s that are listened to at the end.
    original->setDurationInFrame(90);
    ZKVETrackGroup* group = original->addGroupAtIndex(-1);
    ZKVE_ERROR_CODE code = ZKVE_ERROR_FAILED;
    // A failed track comes back as null after a recorded failure; each caller stops the test on it
    // before setting anything on the track.
    auto add = [&](const std::string& path, float x, float y) {
        auto* t = dynamic_cast<ZKMediaTrackImpl*>(
            original->createMediaTrack(ZKVEResource(ZKVE_RESOURCE_MEDIA_FILE, path), 0, &code));
        EXPECT_NE(t, nullptr) << path << " " << code;
        if (t == nullptr) return t;
        t->setTrackPosition(x, y);
        EXPECT_TRUE(group->addTrack(t, 0));
        return t;
    };
    // Sound and picture: beeps at every source second, at speed 2 from 0.5 s.
    ZKMediaTrackImpl* beeps = add(fixture("beepclip.mov"), 20, 20);
    ASSERT_NE(beeps, nullptr);
    ASSERT_NE(beeps->mediaAudio(), nullptr);
    ASSERT_TRUE(beeps->setSpeed(2));
    // With speed 2 and a start at 0.5 s, the beep of source second k is heard at 0.5 + k / 2: at
    // 0.5, 1, 1.5, 2 and 2.5 s.
    beeps->moveToTime(0.5);
    beeps->mediaAudio()->setVolume(0.8f);
    beeps->mediaAudio()->setFadeInDuration(0.01);
    // A speed curve of 2 everywhere with the ratio 0.5: speed 1.5.
    ZKMediaTrackImpl* curved = add(fixture("clip.mp4"), 60, 30);
    ASSERT_NE(curved, nullptr);
    ZKVESegmentPath flat;
    flat.moveTo(0, 2);
    flat.lineTo(1, 2);
    ASSERT_TRUE(curved->setSpeedByCurve(flat, 0.5));
    // The result lies halfway between normal speed and the curve's 2. The tolerance is wide
    // because the speed is worked out from the curve, not stored as a number.
    EXPECT_NEAR(curved->speed(), 1.5, 0.02);
    // Frozen at speed 2: timeline 0.5 s, source 1 s.
    ZKMediaTrackImpl* frozen = add(fixture("clip.mp4"), 120, 30);
    ASSERT_NE(frozen, nullptr);
    ASSERT_TRUE(frozen->setSpeed(2));
    ASSERT_TRUE(frozen->setFreezeTime(0.5));
    // Cropped to its left half, masked by an ellipse, played backwards.
    ZKMediaTrackImpl* masked = add(scene("pattern.mp4"), 100, 90);
    ASSERT_NE(masked, nullptr);
    ZKVEAffine shift;
    shift.m02 = -4;
    // The shift of -4 in m02 is the third number of the "affine" list in the saved text. The crop
    // of 32 x 48 also becomes the size the track reports.
    masked->setCropData(32, 48, shift);
    ZKVEShape ellipse;
    // The centre (16, 24) is the middle of the 32 x 48 crop, so the mask depends on the crop being
    // loaded as well.
    ellipse.ellipse(16, 24, 14, 20);
    masked->setMaskShape(ellipse);
    masked->setMaskShapeInverse(false);
    masked->setPlayback(true);

    std::vector<zktest::Pixels> shown;
    // The order matters beyond the pictures: the text below is saved after frame 40, the last one
    // drawn. The loaded copy draws the same three frames in the same order before its own save.
    for (long f : {0L, 20L, 40L}) shown.push_back(frame(*original, f));
    const std::string text = original->projectJson();
    EXPECT_NE(text.find("\"crop\":{\"width\":32,\"height\":48,\"affine\":[1.0,0.0,-4.0,0.0,1.0,0.0]}"),
              std::string::npos);

    auto loaded = load(text, 160, 120);
    struct Row {
        const char* what;
        double (*get)(ZKMediaTrackImpl*);
    };
    // Everything is turned into a double so that one tolerance and one loop serve all rows: flags
    // become 1 or 0. A track without sound gives -1, so a sound that got lost or appeared in
    // loading is seen as a difference.
    const Row rows[] = {
        {"start", [](ZKMediaTrackImpl* t) { return t->trackStartTime(); }},
        {"in-point", [](ZKMediaTrackImpl* t) { return t->trackDisplayTime(); }},
        {"duration", [](ZKMediaTrackImpl* t) { return t->trackDuration(); }},
        {"speed", [](ZKMediaTrackImpl* t) { return t->speed(); }},
        {"curve", [](ZKMediaTrackImpl* t) { return t->hasSpeedCurve() ? 1.0 : 0.0; }},
        {"curve ratio", [](ZKMediaTrackImpl* t) { return t->speedCurveRatio(); }},
        {"freeze", [](ZKMediaTrackImpl* t) { return t->freezeTime(); }},
        {"backwards", [](ZKMediaTrackImpl* t) { return t->isPlayback() ? 1.0 : 0.0; }},
        {"crop width", [](ZKMediaTrackImpl* t) { return double(t->trackWidth()); }},
        {"crop shift", [](ZKMediaTrackImpl* t) { return double(t->cropTransform().m02); }},
        {"mask", [](ZKMediaTrackImpl* t) { return t->hasMask() ? 1.0 : 0.0; }},
        {"volume", [](ZKMediaTrackImpl* t) { return t->mediaAudio() ? double(t->mediaAudio()->volume()) : -1.0; }},
        {"fade in", [](ZKMediaTrackImpl* t) { return t->mediaAudio() ? t->mediaAudio()->fadeInDuration() : -1.0; }},
        {"sound in-point",
         [](ZKMediaTrackImpl* t) { return t->mediaAudio() ? t->mediaAudio()->audioTrack()->trackDisplayTime() : -1.0; }},
        {"sound speed",
         [](ZKMediaTrackImpl* t) { return t->mediaAudio() ? double(t->mediaAudio()->audioTrack()->speed()) : -1.0; }},
    };
    for (ZKMediaTrackImpl* before : {beeps, curved, frozen, masked}) {
        // The two edits are separate objects, so the tracks are paired by id; the pointer from the
        // original must not be used with the copy.
        ZKMediaTrackImpl* after = mediaTrack(*loaded, before->trackId());
        ASSERT_NE(after, nullptr) << before->trackId();
        for (const Row& row : rows) {
            SCOPED_TRACE(row.what);
            EXPECT_NEAR(row.get(after), row.get(before), 1e-4);
        }
    }
    // The table above allows 1e-4. The freeze time is also checked much more tightly, as the value
    // that was set directly and not derived from the media.
    EXPECT_NEAR(mediaTrack(*loaded, frozen->trackId())->freezeTime(), 0.5, 1e-9);
    EXPECT_NEAR(mediaTrack(*loaded, beeps->trackId())->trackDisplayTime(), 0.5, 1e-4);

    // Shows the same: whole frames equal to the original's.
    size_t i = 0;
    for (long f : {0L, 20L, 40L}) {
        SCOPED_TRACE(f);
        const zktest::Pixels again = frame(*loaded, f);
        int worst = 0;
        for (size_t k = 0; k < again.rgba.size(); ++k) {
            // The bytes are widened to int before the subtraction and the worst one is kept, so a
            // failure reports one number for the frame instead of one line per byte.
            worst = std::max(worst, std::abs(int(again.rgba[k]) - int(shown[i].rgba[k])));
        }
        EXPECT_LE(worst, kTolerance);
        ++i;
    }
    EXPECT_EQ(loaded->projectJson(), text);

    // Sounds the same: the beeps at 0.5 s + k / 2 in both.
    const std::vector<double> heard = onsets(original->audioManager(), 3.0);
    ASSERT_EQ(heard.size(), 5u);
    // The tolerance is one block, 1024 / 44100 or about 23 ms, as the first loud sample may come a
    // little after the beep begins.
    for (size_t k = 0; k < heard.size(); ++k) EXPECT_NEAR(heard[k], 0.5 + 0.5 * k, 1024 / 44100.0);
    const std::vector<double> reheard = onsets(loaded->audioManager(), 3.0);
    ASSERT_EQ(reheard.size(), heard.size());
    // One sample lasts about 23 microseconds, so a limit of 1e-6 s means the copy must reach the
    // threshold on the very same sample.
    for (size_t k = 0; k < heard.size(); ++k) EXPECT_NEAR(reheard[k], heard[k], 1e-6);
}

// The document is written by hand here and not saved by an edit, so it can leave out its size and
// put wrong values into the keyframe list.
TEST_F(ProjectDocument, TrackRecordRescalesOnlyFromADocumentSizeAndReadsKeyframeSlots) {
    const std::string pack = "{\"type\":4,\"path\":\"" + scene("bars.png") + "\"}";
    // The options are pasted in as they are, while the rest of the document stays the same, so
    // that the size is the only difference between the cases. A keyframe value is a text holding
    // JSON, hence the extra level of escapes.
    auto document = [&](const std::string& options) {
        return "{\"options\":" + options +
               ",\"base\":{\"dur_f\":30,\"tracks\":[{\"type\":0,\"base\":{\"id\":\"track_a\",\"mat\":[540,960,1,1,0,1],"
               "\"keyframe\":[null,{\"map\":[{\"time\":0,\"type\":1,\"value\":\"{\\\"type\\\":256,\\\"value\\\":[108.0,"
               "192.0]}\"}]},7,null]},\"media\":{\"pack\":" +
               pack + "}}],\"groups\":[{\"id\":\"g\",\"tracks\":[\"track_a\"]}]}}";
    };
    struct Case {
        const char* what;
        std::string options;
        float x, y, scale, keyX, keyY;
    };
    // 720 / 1080 and 1280 / 1920 are both 2 / 3. Position (540, 960) becomes (360, 640), the
    // keyframe (108, 192) becomes (72, 128), and the scale 1 becomes 2 / 3. Without a size, or
    // with an equal one, the numbers stay as they were read.
    const Case cases[] = {
        {"saved at 1080 x 1920", "{\"width\":1080,\"height\":1920,\"fps\":30}", 360, 640, 2.f / 3, 72, 128},
        // The document's size was 0 x 0 here, and every position was divided by it.
        {"saved without a size", "{\"fps\":30}", 540, 960, 1, 108, 192},
        {"saved at the edit's size", "{\"width\":720,\"height\":1280,\"fps\":30}", 540, 960, 1, 108, 192},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto edit = load(document(c.options), 720, 1280);
        auto* t = mediaTrack(*edit, "track_a");
        ASSERT_NE(t, nullptr);
        // The group of the document lists the track by id, so this shows that the link was made
        // after both were read.
        EXPECT_EQ(t->groupId(), "g");
        EXPECT_NEAR(t->trackPosition().x, c.x, 1e-3);
        EXPECT_NEAR(t->trackPosition().y, c.y, 1e-3);
        EXPECT_NEAR(t->trackScale().x, c.scale, 1e-5);
        EXPECT_NEAR(t->trackScale().y, c.scale, 1e-5);
        // Only the position slot held an object.
        EXPECT_EQ(t->keyframeSize(ZKVE_KEYFRAME_POSITION), 1u);
        EXPECT_EQ(t->keyframeSize(ZKVE_KEYFRAME_OPACITY) + t->keyframeSize(ZKVE_KEYFRAME_SCALE) +
                      t->keyframeSize(ZKVE_KEYFRAME_ROTATION),
                  0u);
        // The keyframe is rescaled like the track's own position. If only one of the two were, the
        // track would jump as soon as the animation took over.
        const ZKVEVec2 key = t->keyframes(ZKVE_KEYFRAME_POSITION).begin()->second.value.getVec2();
        EXPECT_NEAR(key.x, c.keyX, 1e-3);
        EXPECT_NEAR(key.y, c.keyY, 1e-3);
        // No effect lists, always four keyframe slots.
        const std::string text = edit->projectJson();
        for (const char* key : {"g_eff", "f_eff", "v_eff", "va_eff", "ta_eff"}) {
            EXPECT_EQ(text.find(key), std::string::npos) << key;
        }
        // The slot keeps its place in the list: the position keys stay second, and the number 7
        // that stood after them is written as null.
        EXPECT_NE(text.find("\"keyframe\":[null,{\"map\""), std::string::npos);
        EXPECT_NE(text.find("},null,null]"), std::string::npos);
    }
}

TEST_F(ProjectDocument, HostileTextsGiveALoggedFailureAndAnEmptyOrPartialEditAndOpenNothingOutside) {
    zktest::LogRecorder log;
    // The brackets are balanced, so the depth is the only thing wrong with this text. A reader
    // that calls itself for each level could run out of stack on it.
    const std::string deep = std::string(100000, '[') + std::string(100000, ']');
    std::string huge = "{\"base\":{\"tracks\":[";
    // 5000 empty records make valid JSON of a modest size. What gets it refused is the number of
    // tracks, which is why its log line differs from the parse failures.
    for (int i = 0; i < 5000; ++i) huge += i ? ",{}" : "{}";
    huge += "]}}";
    struct Case {
        const char* what;
        std::string text;
        // An empty line means that no certain message is asked for; only the state of the edit is
        // checked.
        const char* line;
    };
    const Case refused[] = {
        {"not JSON", "{\"options\": {\"width\": 1", "ZKVEEditManager:parse json failed!"},
        {"an array", "[{\"base\":{}}]", "ZKVEEditManager:parse json failed!"},
        {"deeply nested", deep, "ZKVEEditManager:parse json failed!"},
        {"a huge track list", huge, "project document refused"},
        {"wrong types", "{\"options\":\"x\",\"composite\":5,\"base\":[]}", ""},
    };
    for (const Case& c : refused) {
        SCOPED_TRACE(c.what);
        // One recorder serves the whole test, so it is emptied before the load. Otherwise a line
        // from an earlier case could satisfy this one.
        log.clear();
        auto edit = load(c.text);
        if (*c.line) { EXPECT_TRUE(log.contains(c.line)); }
        // The size is the one given to load, as none of these texts has a usable size.
        EXPECT_EQ(edit->width(), kW);
        EXPECT_EQ(edit->height(), kH);
        EXPECT_TRUE(edit->tracks().empty());
        EXPECT_TRUE(edit->composites().empty());
        // An edit without tracks must still be drawable and savable after a refused document.
        frame(*edit, 0);
        EXPECT_NE(edit->projectJson().find("\"tracks\":[]"), std::string::npos);
    }

    // A manager made without a size takes the document's, unless the
    // renderer could not draw at it.
    {
        log.clear();
        // Here 0 is passed for width, height and rate, which leaves all three to the document.
        auto taken = load("{\"options\":{\"width\":1280,\"height\":720,\"fps\":25}}", 0, 0, 0);
        EXPECT_EQ(taken->width(), 1280);
        EXPECT_EQ(taken->fps(), 25);
        auto edit = load("{\"options\":{\"width\":1000000,\"height\":1000000,\"fps\":-3}}", 0, 0, 0);
        EXPECT_TRUE(log.contains("project document: size 1000000 x 1000000 refused"));
        EXPECT_TRUE(log.contains("project document: frame rate -3 refused"));
        // A refused size leaves the width at 0; it is not cut down to some largest size.
        EXPECT_EQ(edit->options()->width(false), 0);
    }

    // Track records one by one: each bad one is skipped with its line, the
    // good one beside them loads.
    const std::string bars = scene("bars.png");
    // The media part is pasted in as raw JSON, so a case can also pass a value of a wrong type.
    // Audio records keep their id at the top level and are written out in full instead.
    auto record = [](const std::string& id, const std::string& media) {
        return "{\"type\":0,\"base\":{\"id\":\"" + id + "\"},\"media\":" + media + "}";
    };
    // The line is the text the log must contain, or empty if none is asked for. For a repeated id,
    // kept refers to the id and not to the record, as the earlier track with that id stays.
    struct Track {
        const char* what;
        std::string record;
        const char* line;
        bool kept;
        bool standIn;  // kept, but showing texture 0 instead of opening the path
    };
    const Track tracks[] = {
        {"good", record("track_good", "{\"pack\":{\"type\":4,\"path\":\"" + bars + "\"}}"), "", true, false},
        {"no type", "{\"base\":{\"id\":\"track_x\"}}", "the record has no track type", false, false},
        {"type as text", "{\"type\":\"0\"}", "the record has no track type", false, false},
        {"unknown type", "{\"type\":9}", "unknown track type 9", false, false},
        {"media not an object", "{\"type\":0,\"media\":[]}", "no \"media\" object", false, false},
        {"no content", record("track_empty", "{\"speed\":2}"), "has no usable content", false, false},
        // Kept means the first one, which still shows the bars.
        {"same id again", record("track_good", "{\"pack\":{\"type\":4,\"path\":\"" + scene("red.png") + "\"}}"),
         "track id track_good is taken", true, false},
        {"path leaving its folder",
         record("track_up", "{\"pack\":{\"type\":4,\"path\":\"" + sceneDir() + "/x/../bars.png\"}}"),
         "it leaves its folder", true, true},
        {"file URL", record("track_url", "{\"pack\":{\"type\":4,\"path\":\"file://" + bars + "\"}}"),
         "not a local file", true, true},
        {"http URL", record("track_http", "{\"pack\":{\"type\":4,\"path\":\"http://example.com/a.mp4\"}}"),
         "not a local file", true, true},
        {"wrong member types",
         record("track_types", "{\"pack\":{\"type\":4,\"path\":\"" + bars +
                                   "\"},\"speed\":\"fast\",\"freeze\":null,\"play_b\":1,\"crop\":{\"width\":\"a\"},"
                                   "\"mask\":{\"shape\":5},\"audio\":[],\"tran\":7,\"speed_c\":[]}"),
         "", true, false},
        {"speed 0", record("track_speed", "{\"pack\":{\"type\":4,\"path\":\"" + bars + "\"},\"speed\":0}"),
         "speed 0.000000 refused", true, false},
        {"huge crop",
         record("track_crop", "{\"pack\":{\"type\":4,\"path\":\"" + bars +
                                  "\"},\"crop\":{\"width\":2000000000,\"height\":2000000000}}"),
         "crop 2000000000 x 2000000000 refused", true, false},
        {"audio path leaving its folder",
         "{\"type\":3,\"id\":\"a_up\",\"pack\":\"" + sceneDir() + "/x/../tone.wav\"}", "it leaves its folder", false,
         false},
        {"audio of a missing file", "{\"type\":3,\"id\":\"a_gone\",\"pack\":\"/no/such/tone.wav\"}",
         "audio track record refused", false, false},
    };
    std::string list;
    for (const Track& t : tracks) list += (list.empty() ? "" : ",") + t.record;
    log.clear();
    // All records go into one document on purpose, so a bad one that stopped the reading would
    // take the tracks after it along. The size is that of the edit, which keeps rescaling out of
    // the test.
    auto edit = load("{\"options\":{\"width\":320,\"height\":240},\"base\":{\"dur_f\":30,\"tracks\":[" + list +
                     "],\"groups\":[5,{\"id\":7,\"tracks\":[3,\"track_good\"]}]}}");
    std::set<std::string> kept;
    for (auto& t : edit->tracks()) kept.insert(t.first);
    for (const Track& t : tracks) {
        SCOPED_TRACE(t.what);
        if (*t.line) { EXPECT_TRUE(log.contains(t.line)); }
        rapidjson::Document d;
        ASSERT_TRUE(Json::parse(t.record, d));
        const rapidjson::Value* base = Json::member(d, "base");
        // The id is read from the record the way the document stores it: under "base" for media
        // tracks, at the top for audio ones. Records without an id can only be checked by their
        // log line.
        const std::string id = base ? Json::getString(*base, "id") : Json::getString(d, "id");
        if (!id.empty()) { EXPECT_EQ(kept.count(id) != 0, t.kept) << id; }
        if (t.standIn) { EXPECT_EQ(mediaTrack(*edit, id)->resource()->resourceType(), ZKVE_RESOURCE_TEXTURE); }
    }
    // Eight records are marked as kept, but two of them share track_good, which leaves seven ids.
    // The total also catches a track that was made under an id of its own for a bad record.
    EXPECT_EQ(kept.size(), 7u);
    EXPECT_EQ(mediaTrack(*edit, "track_good")->resource()->resourcePath(), bars);
    // A refused value leaves the track at its normal state, speed 1 and no crop, instead of
    // dropping the track.
    EXPECT_EQ(mediaTrack(*edit, "track_speed")->speed(), 1.0);
    EXPECT_FALSE(mediaTrack(*edit, "track_crop")->hasCrop());
    EXPECT_EQ(edit->groups().size(), 2u);
    frame(*edit, 0);
    // A refused path is kept as it was written, for a later save.
    const std::string text = edit->projectJson();
    // The track shows a texture, yet its record still names the original path. The text is
    // searched for the path in its written form, with the ".." not resolved.
    EXPECT_NE(text.find("\"path\":\"http://example.com/a.mp4\""), std::string::npos);
    EXPECT_NE(text.find("/x/../bars.png"), std::string::npos);
}

TEST_F(ProjectDocument, ResetEditSizeKeepsTheTracksAndRescalesThem) {
    auto edit = richEdit();
    // A frame is drawn before the resize, so the change of size is tried on an edit that has
    // already been used for drawing.
    frame(*edit, 0);
    const std::set<std::string> ids = idsOf(*edit);
    std::string clipId;
    for (auto& t : edit->tracks()) {
        auto* m = dynamic_cast<ZKMediaTrackImpl*>(t.second);
        // The id is remembered and not the pointer, so the test does not depend on the tracks
        // being the same objects after the resize.
        if (m && m->speed() == 0.5) clipId = t.first;
    }
    ASSERT_FALSE(clipId.empty());
    // Asking for the size the edit already has changes nothing and is answered with false, so a
    // caller must not read false as a failure in every case.
    EXPECT_FALSE(edit->resetEditSize(kW, kH, false));
    ASSERT_TRUE(edit->resetEditSize(kW / 2, kH / 2, false));
    EXPECT_EQ(edit->width(), kW / 2);
    EXPECT_EQ(idsOf(*edit), ids);
    ZKMediaTrackImpl* clip = mediaTrack(*edit, clipId);
    ASSERT_NE(clip, nullptr);
    EXPECT_NEAR(clip->trackPosition().x, 135, 1e-3);
    EXPECT_NEAR(clip->trackScale().x, 0.75, 1e-5);
    // The clip's red half, a quarter turn, at half the size.
    EXPECT_TRUE(near(frame(*edit, 0).at(135, 20), rgb(255, 0, 0)));
}

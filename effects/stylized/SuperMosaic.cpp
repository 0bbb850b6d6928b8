/*
 * Draws the layer as a mosaic with one quad and a shader program looked up by shape, transition
 * and whether there is a feather. Loading fills plain members from an inline row, or tracks from a
 * data file plus each track's first value, and sanitise() then brings them into range and builds
 * the lookup key. On animated effects prepareForFrame() overwrites the members from the tracks, so
 * it has to clamp them and rebuild the key again. The members stay in full-size pixels; drawSelf()
 * scales local copies for the preview. The wipe corner helpers are free functions that the pattern
 * effect uses too.
 */
#include "effects/stylized/SuperMosaic.h"

#include "core/Json.h"
#include "core/Log.h"
#include "core/RenderSettings.h"
#include "effects/basic/EffectJson.h"
#include "engine/config/Config.h"
#include "engine/gl/GLShader.h"
#include "engine/render/LayerSizeExtendData.h"
#include "engine/render/RenderLayer.h"
#include "engine/render/RenderManager.h"

#include <algorithm>
#include <cmath>

namespace ZKVideoEngine {
namespace Core {

namespace {

const char kName[] = "VE_Super_Mosaic";

using EffectJson::readInteger;
// Reader passed to KeyedTrack::load() for values kept as the file gives them, such as ratio and
// direction.
bool readNumber(const rapidjson::Value& v, float& out) {
    return Json::takeFloat(v, out);
}
// Reader for values the file gives in percent and the members keep as fractions: 25 becomes 0.25.
// `out` is left alone when the value is no number.
bool readPercent(const rapidjson::Value& v, float& out) {
    double d = 0;
    if (!Json::takeDouble(v, d)) return false;
    out = static_cast<float>(d / 100);
    return true;
}

// {"value": [{"index": frame, "value": int}, ...]}; the first value of a
// frame stays. Returns the first element's value through `first`.
bool readHeld(const rapidjson::Value& object, std::map<int64_t, int>& map, int& first) {
    // Cleared before the checks, so a table without a usable list leaves an empty map and `first`
    // as it was; the member then keeps its earlier value.
    map.clear();
    const rapidjson::Value* list = Json::member(object, "value");
    if (!list || !list->IsArray()) return false;
    const size_t n = std::min<size_t>(list->Size(), EffectRows::kMaxRows);
    for (size_t i = 0; i < n; ++i) {
        const rapidjson::Value& e = (*list)[static_cast<rapidjson::SizeType>(i)];
        int64_t frame = 0;
        int value = 0;
        const rapidjson::Value* f = Json::member(e, "index");
        const rapidjson::Value* v = Json::member(e, "value");
        if (!f || !v || !Json::takeInt64(*f, frame) || !readInteger(*v, value)) continue;
        // First in file order, which need not be the lowest frame, as the map sorts its keys.
        if (map.empty()) first = value;
        map.emplace(frame, value);
    }
    return !map.empty();
}

// A value holds until the next key. With {0: 1, 30: 2}, frame 29 gives 1 and frame 30 gives 2; a
// frame before the first key takes that key's value. Maps of one entry or none return `current`,
// which loading has already set.
int heldAt(const std::map<int64_t, int>& map, int64_t frame, int current) {
    if (map.size() < 2) return current;
    auto it = map.upper_bound(frame);
    if (it == map.begin()) return it->second;
    return std::prev(it)->second;
}

// The interpolating or stepping is left to the track. Below two values there is nothing to vary,
// and firstOf() has already put a single value in the member.
template <class T>
void arrayAt(const KeyedTrack<T>& track, int64_t frame, T& value) {
    if (track.values.size() >= 2) value = *track.at(frame);
}

// An empty track changes nothing, so a table that yields no values keeps the member's default.
template <class T>
void firstOf(const KeyedTrack<T>& track, T& value) {
    if (!track.values.empty()) value = track.values.front();
}

} // namespace

// The quadrant of the angle decides the corner the wipe starts from, and `corner` holds the two
// ends of a diagonal as x, y, x, y. For a 100 x 50 layer, 120 degrees gives start (100, 0) and the
// diagonal (100, 0) to (0, 50). NaN fails the comparisons and ends in false, with both arrays
// untouched.
bool lineTransitionCorner(float angle, const Vec2i& size, float start[2], float corner[4]) {
    const float W = static_cast<float>(size.x), H = static_cast<float>(size.y);
    if (angle >= 0 && angle < 90) {
        start[0] = 0, start[1] = 0, corner[0] = 0, corner[1] = 0, corner[2] = W, corner[3] = H;
    } else if (angle >= 90 && angle < 180) {
        start[0] = W, start[1] = 0, corner[0] = W, corner[1] = 0, corner[2] = 0, corner[3] = H;
    } else if (angle >= 180 && angle < 270) {
        start[0] = W, start[1] = H, corner[0] = 0, corner[1] = 0, corner[2] = W, corner[3] = H;
    } else if (angle >= 270 && angle < 360) {
        start[0] = 0, start[1] = H, corner[0] = W, corner[1] = 0, corner[2] = 0, corner[3] = H;
    } else {
        return false;
    }
    return true;
}

float wrapDegrees(float degrees) {
    if (!std::isfinite(degrees)) return degrees;
    // fmod() keeps the sign of the angle, hence the correction: -90 stays -90 and becomes 270,
    // while 725 becomes 5.
    float angle = std::fmod(degrees, 360.0f);
    if (angle < 0) angle += 360;
    // A tiny negative angle plus 360 rounds up to 360.
    return angle >= 360 ? 0 : angle;
}

void CalculateLineTransitionCorner(GLShader* shader, float angleDegrees, const Vec2i& size,
                                   const std::string& startName, const std::string& cornerName) {
    if (!shader) return;
    float start[2], corner[4];
    // On false the two arrays were never filled, so they must not reach the shader.
    if (!lineTransitionCorner(wrapDegrees(angleDegrees), size, start, corner)) return;
    shader->setUniform2f(startName, start[0], start[1]);
    shader->setUniform4f(cornerName, corner[0], corner[1], corner[2], corner[3]);
}

SuperMosaic::SuperMosaic(RenderLayer* layer) : RenderEffect(layer) {}

// mShaders and mQuad are left out: the copy starts with its own and asks its own manager for
// programs when it draws. mKey is copied so that it already matches the copied settings.
SuperMosaic::SuperMosaic(const SuperMosaic& other)
    : RenderEffect(other), mShapeType(other.mShapeType), mTransitionType(other.mTransitionType),
      mUseAlpha(other.mUseAlpha), mSize(other.mSize), mRatio(other.mRatio), mSizeRandom(other.mSizeRandom),
      mSizeLevel(other.mSizeLevel), mSizeSeed(other.mSizeSeed), mDissolve(other.mDissolve),
      mDissolveSeed(other.mDissolveSeed), mProgress(other.mProgress), mFeather(other.mFeather),
      mDirection(other.mDirection), mShapeMap(other.mShapeMap), mTransitionMap(other.mTransitionMap),
      mUseAlphaMap(other.mUseAlphaMap), mSizeTrack(other.mSizeTrack), mSizeLevelTrack(other.mSizeLevelTrack),
      mSizeSeedTrack(other.mSizeSeedTrack), mDissolveSeedTrack(other.mDissolveSeedTrack),
      mFeatherTrack(other.mFeatherTrack), mRatioTrack(other.mRatioTrack), mSizeRandomTrack(other.mSizeRandomTrack),
      mDissolveTrack(other.mDissolveTrack), mProgressTrack(other.mProgressTrack),
      mDirectionTrack(other.mDirectionTrack), mKey(other.mKey), mAnimated(other.mAnimated) {}

SuperMosaic::~SuperMosaic() = default;

void SuperMosaic::loadFromJson(const rapidjson::Value& value, Config* config) {
    // Stays false if the load fails, so the tracks are not consulted.
    mAnimated = false;
    const rapidjson::Value* data = Json::member(value, "data");
    if (EffectJson::inlineRow(data, kName, 13)) {
        const rapidjson::Value& a = *data;
        // Whole numbers of any size, saturated: a template's 1e300 is no int.
        auto intAt = [&a](size_t i, int fallback) {
            // `fallback` is a by-value parameter, so reading into it touches no member until the
            // caller assigns the result.
            if (const rapidjson::Value* v = Json::at(a, i)) readInteger(*v, fallback);
            return fallback;
        };
        // The shape is taken only when the row has at least 13 entries. The other settings keep
        // the same indices whatever the length.
        if (Json::size(a) > 12) mShapeType = Json::intAt(a, 0, mShapeType);
        mSize = intAt(1, mSize);
        mRatio = Json::floatAt(a, 2, mRatio);
        // The member is a fraction and the row a percentage, so the fallback is multiplied by 100
        // to survive the division: 0.25 goes in as 25 and comes back as 0.25.
        mSizeRandom = static_cast<float>(Json::doubleAt(a, 3, mSizeRandom * 100.0) / 100);
        mSizeLevel = intAt(4, mSizeLevel);
        mSizeSeed = intAt(5, mSizeSeed);
        mDissolve = static_cast<float>(Json::doubleAt(a, 6, mDissolve * 100.0) / 100);
        mDissolveSeed = intAt(7, mDissolveSeed);
        mTransitionType = intAt(8, mTransitionType);
        mProgress = static_cast<float>(Json::doubleAt(a, 9, mProgress * 100.0) / 100);
        mFeather = intAt(10, mFeather);
        mDirection = Json::floatAt(a, 11, mDirection);
        mUseAlpha = intAt(12, mUseAlpha);
        sanitise();
        return;
    }
    rapidjson::Document doc;
    // The order matters: `data` and `config` are tested for null before they are used, and the
    // document is looked at only after it was read.
    if (!data || !data->IsString() || !config ||
        !Json::readDataFile(config->dataFile(std::string(data->GetString(), data->GetStringLength())), doc) ||
        !doc.IsObject()) {
        androidLogW("Effect %s: data is neither a row nor a data file of tables; defaults are kept", kName);
        return;
    }
    mAnimated = true;
    // Tables may come in any order; unknown names and members that are not objects are passed
    // over.
    for (auto it = doc.MemberBegin(); it != doc.MemberEnd(); ++it) {
        if (!it->value.IsObject()) continue;
        const std::string key(it->name.GetString(), it->name.GetStringLength());
        const rapidjson::Value& v = it->value;
        // In the track branches the comma operator makes load() finish before firstOf() copies the
        // first value out, so sanitise() below checks values from the new tracks.
        if (key == "shape_type") readHeld(v, mShapeMap, mShapeType);
        else if (key == "transition_type") readHeld(v, mTransitionMap, mTransitionType);
        else if (key == "use_alpha") readHeld(v, mUseAlphaMap, mUseAlpha);
        else if (key == "size") mSizeTrack.load(v, readInteger), firstOf(mSizeTrack, mSize);
        else if (key == "size_level") mSizeLevelTrack.load(v, readInteger), firstOf(mSizeLevelTrack, mSizeLevel);
        else if (key == "size_random_seed") mSizeSeedTrack.load(v, readInteger), firstOf(mSizeSeedTrack, mSizeSeed);
        else if (key == "dissolve_random_seed") mDissolveSeedTrack.load(v, readInteger), firstOf(mDissolveSeedTrack, mDissolveSeed);
        else if (key == "feather") mFeatherTrack.load(v, readInteger), firstOf(mFeatherTrack, mFeather);
        else if (key == "ratio") mRatioTrack.load(v, readNumber), firstOf(mRatioTrack, mRatio);
        else if (key == "size_random") mSizeRandomTrack.load(v, readPercent), firstOf(mSizeRandomTrack, mSizeRandom);
        else if (key == "dissolve") mDissolveTrack.load(v, readPercent), firstOf(mDissolveTrack, mDissolve);
        else if (key == "transition_progress") mProgressTrack.load(v, readPercent), firstOf(mProgressTrack, mProgress);
        else if (key == "direction") mDirectionTrack.load(v, readNumber), firstOf(mDirectionTrack, mDirection);
    }
    sanitise();
}

// Runs once at the end of a load, and reports what it changes. prepareForFrame() repeats the
// limits without logging, so a limit changed here has to be changed there as well.
void SuperMosaic::sanitise() {
    // Shapes other than squares and triangles have no program: squares.
    if (mShapeType != 1 && mShapeType != 2) {
        androidLogW("Effect %s: shape %d is not a block shape; square blocks are drawn", kName, mShapeType);
        mShapeType = 1;
    }
    if (mSize < 1 || mSize > kMaxBlockSize || !(mRatio > 0) || mSizeLevel < 0 || mSizeLevel > kMaxSizeLevel ||
        mFeather < 0 || mFeather > kMaxFeather)
        androidLogW("Effect %s: block size %d, ratio %g, size level %d or feather %d out of range; clamped", kName,
                    mSize, double(mRatio), mSizeLevel, mFeather);
    mSize = std::min(std::max(mSize, 1), kMaxBlockSize);
    // The comparison is false for NaN as well as for 0 and negatives, which then become 1.
    // Otherwise 250 is cut to 100, and the next line lifts 0.001 to 0.01.
    mRatio = mRatio > 0 ? std::min(mRatio, 100.0f) : 1.0f;
    mRatio = std::max(mRatio, 0.01f);
    mSizeLevel = std::min(std::max(mSizeLevel, 0), kMaxSizeLevel);
    mFeather = std::min(std::max(mFeather, 0), kMaxFeather);
    // Built last, from values already clamped: a feather of -3 has become 0 by now and picks the
    // program without a feather. The feather's width is a uniform, so only its presence is part of
    // the key.
    mKey = MosaicRenderParam{mShapeType, mTransitionType, mFeather > 0};
}

void SuperMosaic::prepareForFrame(const TimeUnit& time) {
    if (mAnimated) {
        const int64_t f = time.frame(false);
        mShapeType = heldAt(mShapeMap, f, mShapeType);
        mTransitionType = heldAt(mTransitionMap, f, mTransitionType);
        mUseAlpha = heldAt(mUseAlphaMap, f, mUseAlpha);
        arrayAt(mSizeTrack, f, mSize);
        arrayAt(mSizeLevelTrack, f, mSizeLevel);
        arrayAt(mSizeSeedTrack, f, mSizeSeed);
        arrayAt(mDissolveSeedTrack, f, mDissolveSeed);
        arrayAt(mFeatherTrack, f, mFeather);
        arrayAt(mRatioTrack, f, mRatio);
        arrayAt(mSizeRandomTrack, f, mSizeRandom);
        arrayAt(mDissolveTrack, f, mDissolve);
        arrayAt(mProgressTrack, f, mProgress);
        arrayAt(mDirectionTrack, f, mDirection);
        // The tracks hold the file's raw values, so the limits of sanitise() are applied again
        // before anything is drawn from them.
        if (mShapeType != 1 && mShapeType != 2) mShapeType = 1;
        mSize = std::min(std::max(mSize, 1), kMaxBlockSize);
        mRatio = std::min(std::max(mRatio > 0 ? mRatio : 1.0f, 0.01f), 100.0f);
        mSizeLevel = std::min(std::max(mSizeLevel, 0), kMaxSizeLevel);
        mFeather = std::min(std::max(mFeather, 0), kMaxFeather);
        // Follows the clamping for the same reason as in sanitise(), and lets shape and transition
        // switch programs in mid-animation.
        mKey = MosaicRenderParam{mShapeType, mTransitionType, mFeather > 0};
    }
    RenderEffect::prepareForFrame(time);
}

// Without a manager the sizes stay in full-size pixels and the preview scale stays 1.
void SuperMosaic::drawSelf(GLTexture texture, const TimeUnit&) {
    RenderLayer* layer = parent();
    if (texture.id == 0 || !layer) return;
    const LayerSizeExtendData& d = layer->layerSizeExtendData();
    Vec2i E = d.size, O = d.baseSize;
    int s = mSize, feather = mFeather;
    float previewScale = 1;
    if (RenderManager* renderer = manager()) {
        const RenderSettings* settings = renderer->getSettings();
        previewScale = settings->convertByResolutionRatio(1.0f);
        E = settings->convertByResolutionRatio(E);
        O = settings->convertByResolutionRatio(O);
        // A small block may shrink to nothing in a small preview, so it is held at one pixel. The
        // feather may reach 0; mKey was chosen from the full-size feather, so the preview keeps
        // the same program.
        s = std::max(settings->convertByResolutionRatio(s), 1);
        feather = settings->convertByResolutionRatio(feather);
    }
    PassProgram* program = mShaders.getShader(mKey);
    mQuad.make(PassQuad::fullScreenFan());
    // Each level doubles the largest block. Size 10, ratio 2 and level 3 give a normal block of 20
    // x 10 and a largest one of 160 x 80.
    const float level = std::pow(2.0f, static_cast<float>(mSizeLevel));
    drawQuad(*program, mQuad, {{"videoTexture", texture.id}}, [&](GLShader& shader) {
        shader.setUniform1f("flip", texture.flipped ? -1.0f : 1.0f);
        // No dissolve is sent as -0.1, below the range of the fractions, instead of 0.
        shader.setUniform1f("fadePercent", std::fabs(mDissolve) <= 0.000001f ? -0.1f : mDissolve);
        shader.setUniform1f("sizeRandomSeed", static_cast<float>(mSizeSeed));
        shader.setUniform1f("dissolveRandomSeed", static_cast<float>(mDissolveSeed));
        shader.setUniform1f("dissolveTransitionPercent", mProgress);
        // Degrees to radians with the sign turned. The corner call below negates the direction
        // too, and the two have to agree: a direction of 90 gives about -1.5708 here and, wrapped
        // to 270, the bottom left start corner there.
        shader.setUniform1f("linearTransitionAngle", mDirection * -0.017453292f);
        CalculateLineTransitionCorner(&shader, -mDirection, E, "linearTransitionStartPoint", "linearTransitionCorner");
        // Half the layer's diagonal: 800 x 600 gives sqrt(160000 + 90000) = 500.
        shader.setUniform1f("maxSideLength", std::sqrt(E.x * E.x / 4.0f + E.y * E.y / 4.0f));
        shader.setUniform1f("sizeLevel", static_cast<float>(mSizeLevel));
        shader.setUniform1f("sizeRandomLimit", mSizeRandom);
        shader.setUniform1f("dissolveFeather", static_cast<float>(feather));
        shader.setUniform1f("useAlpha", mUseAlpha != 0 ? 1.0f : 0.0f);
        shader.setUniform1f("previewScale", previewScale > 0 ? previewScale : 1.0f);
        shader.setUniform2f("normalBlockSize", mRatio * s, static_cast<float>(s));
        shader.setUniform2f("maxBlockSize", mRatio * s * level, s * level);
        shader.setUniform2f("texSize", static_cast<float>(std::max(O.x, 1)), static_cast<float>(std::max(O.y, 1)));
    });
}

} // namespace Core
} // namespace ZKVideoEngine

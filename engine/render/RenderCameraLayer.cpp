/*
 * Turns a camera layer's focal length and film size into a perspective projection. Focal lengths
 * come from setFocalLength or, frame by frame, from a list read by loadFromJson, and are converted
 * to a vertical angle of view. updateProjectionMatrix then combines that angle with the aspect and
 * the near and far planes. The setters take an update flag so that several values can be changed
 * for a single rebuild.
 */
#include "engine/render/RenderCameraLayer.h"

#include "core/Log.h"
#include "engine/config/Config.h"
#include "engine/render/RenderComp.h"
#include "engine/render/TemplateJson.h"

#include <cmath>

namespace ZKVideoEngine {
namespace Core {

namespace {

const float kHalfDegreeToRadian = 0.008726646f;   // pi / 360
const float kRadianToDoubleDegree = 114.59156f;   // 360 / pi

// A focal length of 0 gives no angle of view and a negative one turns the
// picture over: only positive, finite lengths make a projection.
bool usableFocal(float focal) {
    // NaN fails the first test and infinity the second.
    return focal > 0 && std::isfinite(focal);
}

} // namespace

RenderCameraLayer::RenderCameraLayer(RenderComp* comp) : RenderNullLayer(comp) {
    mCameraView = true;
    setLayerType(kTypeCamera, true);
    // Without a composition the film keeps its default of 1920 by 1080.
    if (comp) {
        mFilmWidth = comp->width(false);
        mFilmHeight = comp->height(false);
        setAspectFromFilm();
    }
    updateProjectionMatrix();
}

// The projection is rebuilt from the copied values rather than copied. mCurrentFocalLength
// restarts at 0, which no usable focal length equals, so a copy with a focal list applies its
// entry on the first prepared frame.
RenderCameraLayer::RenderCameraLayer(const RenderCameraLayer& other)
    : RenderNullLayer(other),
      mFov(other.mFov),
      mNear(other.mNear),
      mFar(other.mFar),
      mAspect(other.mAspect),
      mFilmWidth(other.mFilmWidth),
      mFilmHeight(other.mFilmHeight),
      mFocalLengths(other.mFocalLengths) {
    mCameraView = true;
    setLayerType(kTypeCamera, true);
    updateProjectionMatrix();
}

RenderCameraLayer::~RenderCameraLayer() = default;

void RenderCameraLayer::setAspectFromFilm() {
    // A film without height keeps the aspect it had rather than an infinite one.
    if (mFilmHeight != 0) mAspect = static_cast<float>(static_cast<double>(mFilmWidth) / mFilmHeight);
}

// The angle of view is kept, so getFocalLength changes with the new height. To get a certain focal
// length on a new film, set the film first and the focal length second.
void RenderCameraLayer::setFilmSize(int width, int height, bool update) {
    mFilmWidth = width;
    mFilmHeight = height;
    setAspectFromFilm();
    if (update) updateProjectionMatrix();
}

void RenderCameraLayer::setFov(float degrees, bool update) {
    if (degrees == mFov) return;
    mFov = degrees;
    if (update) updateProjectionMatrix();
}

// An aspect set here lasts until the film size next changes, when setAspectFromFilm replaces it.
void RenderCameraLayer::setAspect(float aspect, bool update) {
    if (aspect == mAspect) return;
    mAspect = aspect;
    if (update) updateProjectionMatrix();
}

void RenderCameraLayer::setNearFar(float nearPlane, float farPlane, bool update) {
    if (nearPlane == mNear && farPlane == mFar) return;
    mNear = nearPlane;
    mFar = farPlane;
    if (update) updateProjectionMatrix();
}

void RenderCameraLayer::setFocalLength(float focalLength, bool update) {
    if (!usableFocal(focalLength)) {
        androidLogE("Camera %s: focal length %g is not positive; ignored", mLayerID.c_str(), focalLength);
        return;
    }
    mCurrentFocalLength = focalLength;
    // The angle is the vertical one: a film 1080 high at focal length 540 gives atan(540 / 540),
    // which is 45 degrees, doubled to 90 by the constant.
    mFov = std::atan(mFilmHeight * 0.5f / focalLength) * kRadianToDoubleDegree;
    if (update) updateProjectionMatrix();
}

float RenderCameraLayer::getFocalLength() const {
    // The inverse of setFocalLength: 90 degrees on a film 1080 high gives 540 / tan(45 degrees) =
    // 540.
    return mFilmHeight * 0.5f / std::tan(mFov * static_cast<float>(M_PI) / 360.0f);
}

void RenderCameraLayer::updateProjectionMatrix() {
    // Half the height of the near plane's window. With near 1 and 90 degrees it is 1, and an
    // aspect of 16:9 makes the window about 3.56 wide.
    float e = mNear * std::tan(mFov * kHalfDegreeToRadian);
    float w = 2 * e * mAspect;
    mProjection.setFrustum(-w / 2, w / 2, -e, e, mNear, mFar);
    ++mProjectionBuilds;
}

void RenderCameraLayer::prepareForFrame(const TimeUnit& time) {
    RenderLayer::prepareForFrame(time);
    // Without a size of its own a camera reports its composition's.
    if (width(false) != mFilmWidth || height(false) != mFilmHeight) {
        mFilmWidth = width(false);
        mFilmHeight = height(false);
        setAspectFromFilm();
        updateProjectionMatrix();
    }
    if (mFocalLengths.empty()) return;
    uint64_t index = static_cast<uint64_t>(time.frame(false));
    // Past the end of the list the last value holds, so a single number from the template serves
    // the whole timeline. With three values, frame 1 takes the second and frame 10 the third.
    float focal = index < mFocalLengths.size() ? mFocalLengths[index] : mFocalLengths.back();
    if (focal == mCurrentFocalLength) return;
    mCurrentFocalLength = focal;
    // No check is needed before dividing: loadFromJson admits only positive, finite lengths to the
    // list.
    mFov = std::atan(mFilmHeight * 0.5f / focal) * kRadianToDoubleDegree;
    updateProjectionMatrix();
}

void RenderCameraLayer::loadFromJson(const rapidjson::Value& value, Config* config) {
    RenderLayer::loadFromJson(value, config);
    const rapidjson::Value* focal = TemplateJson::member(value, "focal");
    if (!focal) return;
    if (focal->IsNumber()) {
        const float f = focal->GetFloat();
        if (!usableFocal(f)) {
            androidLogE("Camera %s: focal length %g is not positive; ignored", mLayerID.c_str(), f);
            return;
        }
        mFocalLengths.push_back(f);
        return;
    }
    if (!focal->IsString() || !config) return;
    rapidjson::Document doc;
    if (!TemplateJson::readDataFile(config->dataFile(focal->GetString()), doc) || !doc.IsArray() || doc.Empty())
        return;
    // Values are gathered aside first, so a file with one bad entry adds nothing to mFocalLengths.
    std::vector<float> values;
    for (const rapidjson::Value& v : doc.GetArray()) {
        if (!v.IsNumber()) {
            // A hole would shift every later frame onto the wrong focal length.
            androidLogE("Camera %s: focal data file holds a value that is not a number", mLayerID.c_str());
            return;
        }
        if (!usableFocal(v.GetFloat())) {
            androidLogE("Camera %s: focal length %g is not positive; ignored", mLayerID.c_str(), v.GetFloat());
            return;
        }
        values.push_back(v.GetFloat());
    }
    mFocalLengths.insert(mFocalLengths.end(), values.begin(), values.end());
}

} // namespace Core
} // namespace ZKVideoEngine

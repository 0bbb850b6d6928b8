/*
 * Keeps the settings in a heap block that each options object owns alone. Setters store values
 * unchecked, and the scaled size is worked out on request instead of being stored, so setSize and
 * setPreviewScale may be called in either order.
 */
#include "edit/ZKVEOptions.h"

#include <cmath>

namespace ZKEdit {

// Fields the constructors do not set, such as audio on and frame cache off, start from these
// values.
struct ZKOptionsData {
    int width = 0;
    int height = 0;
    int fps = 30;
    bool audioEnabled = true;
    std::string defaultFont;
    int previewScale = ZKVE_PREVIEW_SCALE_FULL;
    bool frameCacheEnabled = false;
    int frameCacheSize = 300;
};

namespace {

// Rounds down: 1081 at 50 gives 540.5 and so 540. The 0.001 absorbs float error just below a whole
// number, yet is too small to lift a true fraction such as 0.99 to the next pixel.
int scaledSide(int side, int scale) {
    if (scale == ZKVE_PREVIEW_SCALE_FULL) return side;
    const float fraction = static_cast<float>(scale * side) / 100.f;
    return static_cast<int>(std::floor(static_cast<double>(fraction) + 0.001));
}

} // namespace

ZKVEOptions::ZKVEOptions(int width, int height) : ZKVEOptions(width, height, 30) {}

ZKVEOptions::ZKVEOptions(int width, int height, int fps) : mData(new ZKOptionsData()) {
    mData->width = width;
    mData->height = height;
    mData->fps = fps;
}

// Declaring the copy operations suppresses implicit moves, so a moved-from object is really copied
// and keeps its block.
ZKVEOptions::ZKVEOptions(const ZKVEOptions& other) : mData(new ZKOptionsData(*other.mData)) {}

ZKVEOptions& ZKVEOptions::operator=(const ZKVEOptions& other) {
    if (this != &other) *mData = *other.mData;
    return *this;
}

ZKVEOptions::~ZKVEOptions() { delete mData; }

int ZKVEOptions::width(bool scaled) const { return scaled ? scaledSide(mData->width, mData->previewScale) : mData->width; }
int ZKVEOptions::height(bool scaled) const {
    return scaled ? scaledSide(mData->height, mData->previewScale) : mData->height;
}
int ZKVEOptions::fps() const { return mData->fps; }
// The enum's underlying type is fixed as int, so percentages without a named constant survive the
// cast.
ZKVEPreviewScale ZKVEOptions::previewScale() const { return static_cast<ZKVEPreviewScale>(mData->previewScale); }
std::string ZKVEOptions::defaultFont() const { return mData->defaultFont; }
bool ZKVEOptions::audioManagerEnabled() const { return mData->audioEnabled; }
bool ZKVEOptions::sourceManagerEnabled() const { return mData->frameCacheEnabled; }
int ZKVEOptions::sourceManagerCacheSize() const { return mData->frameCacheSize; }

void ZKVEOptions::setFps(int fps) { mData->fps = fps; }
void ZKVEOptions::setSize(int width, int height) {
    mData->width = width;
    mData->height = height;
}
void ZKVEOptions::setPreviewScale(ZKVEPreviewScale scale) { mData->previewScale = scale; }
void ZKVEOptions::setDefaultFontFile(const std::string& path) { mData->defaultFont = path; }
void ZKVEOptions::setEnableAudio(bool enabled) { mData->audioEnabled = enabled; }
void ZKVEOptions::setEnableSourceManager(bool enabled) { mData->frameCacheEnabled = enabled; }
void ZKVEOptions::setSourceManagerCacheSize(int megabytes) { mData->frameCacheSize = megabytes; }

} // namespace ZKEdit

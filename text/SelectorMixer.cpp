/*
 * Owns the selectors of a text animator and folds their per-character amounts into one list, in
 * the order they were loaded. Frames are passed on to every selector before the amounts are read.
 */
#include "text/SelectorMixer.h"

#include "core/Json.h"
#include "text/SelectorRange.h"

#include <algorithm>
#include <cmath>

namespace ZKVideoEngine {
namespace Core {

SelectorMixer::~SelectorMixer() { clear(); }

void SelectorMixer::clear() {
    for (BaseSelector* selector : mSelectors) delete selector;
    mSelectors.clear();
}

void SelectorMixer::loadFromJson(const rapidjson::Value& array) {
    // Loading replaces the selectors held before and deletes them.
    clear();
    for (size_t i = 0; i < Json::size(array); ++i) {
        const rapidjson::Value& element = *Json::at(array, i);
        int type = 0;
        if (!element.IsObject() || !Json::readInt(element, "type", type) || type != BaseSelector::kRange) continue;
        mSelectors.push_back(new SelectorRange(element));
    }
}

void SelectorMixer::prepareForFrame(long frame) {
    for (BaseSelector* selector : mSelectors) selector->prepareForFrame(frame);
}

void SelectorMixer::prepareForFloatFrame(double frame) {
    for (BaseSelector* selector : mSelectors) selector->prepareForFloatFrame(frame);
}

bool SelectorMixer::changed() {
    for (BaseSelector* selector : mSelectors) {
        // Stops at the first changed selector; those after it are not asked.
        if (selector->changed()) return true;
    }
    return false;
}

std::vector<float> SelectorMixer::readValue(unsigned n) {
    // Without selectors every character gets the full amount, 1.
    std::vector<float> r(n, 1.f);
    for (size_t k = 0; k < mSelectors.size(); ++k) {
        const BaseSelector::MixMode mode = mSelectors[k]->getMixMode();
        const std::vector<float> v = mSelectors[k]->readValue(n);
        for (unsigned i = 0; i < n; ++i) {
            // The complement keeps the sign: 0.3 becomes 0.7 and -0.3 becomes -0.7.
            const float reversed = v[i] >= 0 ? 1 - v[i] : -1 - v[i];
            // The first selector has nothing to combine with, so only subtract alters its amounts,
            // and they are not clamped.
            if (k == 0) {
                r[i] = mode == BaseSelector::kSubtract ? reversed : v[i];
                continue;
            }
            float x = r[i];
            switch (mode) {
            case BaseSelector::kAdd: x = r[i] + v[i]; break;
            case BaseSelector::kSubtract: x = reversed * r[i]; break;
            case BaseSelector::kIntersect: x = r[i] * v[i]; break;
            case BaseSelector::kMin: x = std::min(r[i], v[i]); break;
            case BaseSelector::kMax: x = std::max(r[i], v[i]); break;
            case BaseSelector::kDifference: x = std::fabs(r[i] - v[i]); break;
            default: break;
            }
            // Clamped after each selector, so order counts: 0.8 add 0.5 is held at 1, and
            // difference with 0.25 then gives 0.75, not 1.05.
            r[i] = std::clamp(x, -1.f, 1.f);
        }
    }
    return r;
}

} // namespace Core
} // namespace ZKVideoEngine

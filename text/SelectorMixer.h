#pragma once
// The selectors of one text animator, in JSON order, and the amounts they
// give together, each selector combined by its mix mode.

#include "text/BaseSelector.h"

#include <rapidjson/document.h>

#include <vector>

namespace ZKVideoEngine {
namespace Core {

class SelectorMixer {
public:
    SelectorMixer() = default;
    explicit SelectorMixer(const rapidjson::Value& array) { loadFromJson(array); }
    ~SelectorMixer();
    SelectorMixer(const SelectorMixer&) = delete;
    SelectorMixer& operator=(const SelectorMixer&) = delete;

    // Replaces the selectors: every object of the array whose integer "type"
    // is 1 becomes a range selector.
    void loadFromJson(const rapidjson::Value& array);
    void prepareForFrame(long frame);
    void prepareForFloatFrame(double frame);
    bool changed();
    // Amounts of count characters; 1 for each without selectors.
    std::vector<float> readValue(unsigned count);

    size_t selectorCount() const { return mSelectors.size(); }

private:
    void clear();

    std::vector<BaseSelector*> mSelectors; // owned
};

} // namespace Core
} // namespace ZKVideoEngine

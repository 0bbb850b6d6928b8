#pragma once
// A value of any kind (number, point, colour) per frame from a first frame
// on, as keyed data files write them: {"index": first frame, "value": [one
// value per frame]}. Frames up to the first take the first value, frames
// past the end the last.

#include "core/Json.h"
#include "effects/basic/EffectRows.h"

#include <rapidjson/document.h>

#include <algorithm>
#include <cstdint>
#include <vector>

namespace ZKVideoEngine {
namespace Core {

template <class T>
struct KeyedTrack {
    uint32_t start = 0;
    std::vector<T> values;

    const T* at(int64_t frame) const {
        if (values.empty()) return nullptr;
        const int64_t d = frame - static_cast<int64_t>(start);
        if (d <= 0) return &values.front();
        if (d >= static_cast<int64_t>(values.size())) return &values.back();
        return &values[static_cast<size_t>(d)];
    }

    // Reads {"index", "value"} with read(element, out) taking one value;
    // "index" counts only as an integer. At most EffectRows::kMaxRows values
    // are taken. Returns whether anything was refused.
    template <class Read>
    bool load(const rapidjson::Value& object, Read read) {
        values.clear();
        const rapidjson::Value* index = Json::member(object, "index");
        int64_t first = 0;
        if (index && Json::isInteger(*index) && Json::takeInt64(*index, first))
            start = static_cast<uint32_t>(std::min<int64_t>(std::max<int64_t>(first, 0), UINT32_MAX));
        const rapidjson::Value* list = Json::member(object, "value");
        if (!list || !list->IsArray()) return list != nullptr;
        const size_t n = std::min<size_t>(list->Size(), EffectRows::kMaxRows);
        bool refused = n < list->Size();
        values.reserve(n);
        for (size_t i = 0; i < n; ++i) {
            T v{};
            if (read((*list)[static_cast<rapidjson::SizeType>(i)], v)) {
                values.push_back(v);
            } else {
                refused = true;
            }
        }
        return refused;
    }
};

} // namespace Core
} // namespace ZKVideoEngine

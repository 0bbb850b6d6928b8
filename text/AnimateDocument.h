#pragma once
// The animated source text of a text layer: texts keyed by frame, each held
// from its key to the next one. The user's text replaces them for good.

#include "text/BaseAnimation.h"

#include <cstdint>
#include <map>
#include <string>

namespace ZKVideoEngine {
namespace Core {

class AnimateDocument : public BaseAnimation {
public:
    explicit AnimateDocument(const rapidjson::Value& object);
    void prepareForFrame(long frame) override;
    void prepareForFloatFrame(double frame) override;
    std::string readValue() {
        mChanged = false;
        return mText;
    }
    // Drops every keyed text: text stays the current text at every frame.
    void setContent(const std::string& text);

private:
    void update(int64_t frame);

    std::map<int64_t, std::string> mKeys;
    std::string mText;
};

} // namespace Core
} // namespace ZKVideoEngine

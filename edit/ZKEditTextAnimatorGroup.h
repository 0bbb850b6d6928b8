#pragma once
// The text animator group of a text animation package. Its "config.json"
// keeps the text size and the animators under "text_anim", where the text
// engine's own group reads them at the top level.

#include "text/TextAnimatorGroup.h"

#include <rapidjson/document.h>

#include <string>

namespace ZKEdit {

class ZKEditTextAnimatorGroup : public ZKVideoEngine::Core::TextAnimatorGroup {
public:
    // From a package's configuration file; not loaded when the file cannot
    // be read or parsed or names no animator.
    explicit ZKEditTextAnimatorGroup(const std::string& path);
    ~ZKEditTextAnimatorGroup() override = default;

    // "/description", "/fps", "/duration", "/text_anim/text_property/size"
    // and "/text_anim/animator" (an array of at least one animator, else
    // false with the fields before it set).
    bool loadFromJson(const rapidjson::Value& value) override;

    // The package's form of a description in the engine's own form.
    static rapidjson::Document toGroupForm(const rapidjson::Value& value);

private:
    static rapidjson::Document readGroupForm(const std::string& path);
};

} // namespace ZKEdit

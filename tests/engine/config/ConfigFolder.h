#pragma once
// Configuration tests write their template folders with the shared scratch
// folder, and parse the texts they check.

#include "support/ScratchTemplate.h"

#include <gtest/gtest.h>
#include <rapidjson/document.h>

#include <string>

namespace zktest {

using ConfigFolder = ScratchTemplate;

inline rapidjson::Document parsed(const std::string& text) {
    rapidjson::Document doc;
    doc.Parse(text.c_str());
    EXPECT_FALSE(doc.HasParseError()) << text;
    return doc;
}

} // namespace zktest

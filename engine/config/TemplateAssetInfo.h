#pragma once
// One asset of a template's "assets" array: a file or picture sequence, a
// composition, a solid colour or a text. The scene renderer turns each record
// into a source registered under its key.

#include <rapidjson/document.h>

#include <string>
#include <vector>

namespace ZKVideoEngine {
namespace Core {

struct TemplateAssetInfo {
    TemplateAssetInfo() = default;
    // Reads an asset element; a value that is not an object gives the
    // defaults. json always holds the element written compactly.
    explicit TemplateAssetInfo(const rapidjson::Value& value);

    int width = 0;
    int height = 0;
    // Pictures of a picture sequence; 0 or 1: one file.
    int num = 0;
    // Frame rate of a picture sequence.
    double fps = 0;
    std::string key;
    // File name under "assets/" (kind 1), composition name (kind 3), colour
    // text (kind 4); after a replacement a full file path.
    std::string name;
    // Data file under "datas/" with a text asset's text and animation.
    std::string textAnim;
    std::string json;
    std::string uiKey;
    std::string uiExtra;
    bool replaceable = false;
    // 1 file or sequence, 3 composition, 4 solid colour, 6 text.
    int kind = 0;
    // Paths used as they are instead of the asset's own files.
    std::vector<std::string> preset;
    // name holds a full path given by the host.
    bool replaced = false;
    // The template's own name from before the first replacement, shown when
    // the host's file cannot be.
    std::string templateName;
};

} // namespace Core
} // namespace ZKVideoEngine

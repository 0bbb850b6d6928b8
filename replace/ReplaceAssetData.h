#pragma once
// One entry of a first-generation replace record: which layers it names and
// what it puts there. Every member is optional in the entry.

#include <string>

namespace ZKVideoEngine {
namespace Core {

struct ReplaceAssetData {
    std::string dKey;
    std::string dKeyPrefix;
    int type = 0;
    std::string text;
    std::string fill;
    std::string stroke;
    std::string fontFile;
    std::string file;
    bool flag = false;
};

} // namespace Core
} // namespace ZKVideoEngine

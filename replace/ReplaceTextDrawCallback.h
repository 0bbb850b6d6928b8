#pragma once
// The host's text drawing for replaceable text slots: it receives the slot's
// whole asset description (its "ui" object already rewritten with the user's
// text and styling) and answers the path of a picture and whether it drew
// that picture itself. On false the engine draws the text to that path.

#include <rapidjson/document.h>

#include <functional>
#include <string>
#include <utility>

namespace ZKVideoEngine {
namespace Core {

using ReplaceTextDrawCallback = std::function<std::pair<std::string, bool>(const rapidjson::Value&)>;

} // namespace Core
} // namespace ZKVideoEngine

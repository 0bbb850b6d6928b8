#pragma once
// The writer every edit-model record is written with (compact, no white space).

#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

namespace ZKEdit {

using ZKJsonWriter = rapidjson::Writer<rapidjson::StringBuffer>;

} // namespace ZKEdit

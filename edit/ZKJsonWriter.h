#pragma once
// The writer every edit-model record is written with (compact, no white space).

#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include <cmath>

namespace ZKEdit {

class ZKJsonWriter : public rapidjson::Writer<rapidjson::StringBuffer> {
public:
    using rapidjson::Writer<rapidjson::StringBuffer>::Writer;

    // A number that is not finite has no JSON form: the plain writer leaves
    // the value out ("[,5.0]"), which makes the whole record unreadable.
    // Such values are refused where they come in; 0 is the last guard.
    bool Double(double d) { return rapidjson::Writer<rapidjson::StringBuffer>::Double(std::isfinite(d) ? d : 0.0); }
};

} // namespace ZKEdit

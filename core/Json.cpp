/*
 * Turns JSON text into a RapidJSON document under a nesting limit and reads typed values out of
 * it. parse skips a byte-order mark and lets Populate run LimitedParse, whose reader sends its
 * events through DepthLimitedBuilder into the document. readDataFile puts file decoding and
 * logging in front of that. The accessors are layered: member and at find an element or give null,
 * the take functions check its type and write only on a match, and the read, get and At functions
 * combine the two.
 */
#include "core/Json.h"

#include "core/FileCodec.h"
#include "core/FileManager.h"
#include "core/Log.h"

#include <rapidjson/encodedstream.h>
#include <rapidjson/memorystream.h>
#include <rapidjson/reader.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include <algorithm>
#include <charconv>
#include <cfloat>
#include <cmath>
#include <utility>
#include <vector>

namespace ZKVideoEngine {
namespace Core {
namespace Json {

namespace {

// Builds the document through the reader's events, refusing the first array
// or object past the limit, so a hostile text costs no more than the limit
// allows in memory and time.
class DepthLimitedBuilder {
public:
    DepthLimitedBuilder(rapidjson::Document& doc, int limit) : mDoc(doc), mLimit(limit) {}

    // The document is itself an event handler that stacks up values, so events are passed straight
    // on. Returning false from an event makes the reader stop with an error.
    bool Null() { return mDoc.Null(); }
    bool Bool(bool b) { return mDoc.Bool(b); }
    bool Int(int i) { return mDoc.Int(i); }
    bool Uint(unsigned u) { return mDoc.Uint(u); }
    bool Int64(int64_t i) { return mDoc.Int64(i); }
    bool Uint64(uint64_t u) { return mDoc.Uint64(u); }
    bool Double(double d) { return mDoc.Double(d); }
    // Numbers arrive as their text. A number with a fraction or an exponent
    // is converted exactly: the reader's fast conversion may miss by a few
    // units in the last place (a saved project would change on every load),
    // and its exact one misreads zeros such as "0e38". Integers, and numbers
    // out of the double range, keep the reader's own rules.
    bool RawNumber(const char* s, rapidjson::SizeType n, bool) {
        const char* end = s + n;
        // "2.50" and "1e3" take the exact path; "12" goes to readerNumber, so it stays an integer
        // and takeInt accepts it.
        if (std::find_if(s, end, [](char c) { return c == '.' || c == 'e' || c == 'E'; }) != end) {
            double d = 0;
            const std::from_chars_result r = std::from_chars(s, end, d);
            // r.ptr must reach the end, or a partly read number would be accepted. "1e400" fails
            // with an out-of-range code and falls through to the reader, which refuses it as too
            // big.
            if (r.ec == std::errc() && r.ptr == end && std::isfinite(d)) return mDoc.Double(d);
        }
        return readerNumber(s, n);
    }
    bool String(const char* s, rapidjson::SizeType n, bool copy) { return mDoc.String(s, n, copy); }
    bool Key(const char* s, rapidjson::SizeType n, bool copy) { return mDoc.Key(s, n, copy); }
    // enter() comes first, so a refused object never reaches the document. Each accepted start is
    // matched by the decrement in its end event, which makes mDepth the number of containers open
    // now, not the number seen.
    bool StartObject() { return enter() && mDoc.StartObject(); }
    bool EndObject(rapidjson::SizeType members) {
        --mDepth;
        return mDoc.EndObject(members);
    }
    bool StartArray() { return enter() && mDoc.StartArray(); }
    bool EndArray(rapidjson::SizeType elements) {
        --mDepth;
        return mDoc.EndArray(elements);
    }

    bool tooDeep() const { return mTooDeep; }

private:
    // The number text through the reader's own conversion.
    struct NumberEvents : rapidjson::BaseReaderHandler<rapidjson::UTF8<>, NumberEvents> {
        explicit NumberEvents(rapidjson::Document& doc) : doc(doc) {}
        // The base handler sends events not overridden here to Default, so anything but a number
        // ends the parse with an error.
        bool Default() { return false; }
        bool Int(int i) { return doc.Int(i); }
        bool Uint(unsigned u) { return doc.Uint(u); }
        bool Int64(int64_t i) { return doc.Int64(i); }
        bool Uint64(uint64_t u) { return doc.Uint64(u); }
        bool Double(double d) { return doc.Double(d); }
        rapidjson::Document& doc;
    };
    bool readerNumber(const char* s, rapidjson::SizeType n) {
        rapidjson::MemoryStream memory(s, n);
        rapidjson::Reader reader;
        NumberEvents events(mDoc);
        // This parse runs without the numbers-as-strings flag, so the reader converts the text and
        // calls the typed events above. It stops after the one value instead of checking what
        // follows.
        return !reader.Parse<rapidjson::kParseStopWhenDoneFlag>(memory, events).IsError();
    }

    bool enter() {
        // With a limit of 2, "[[1]]" passes, while the third bracket of "[[[" raises mDepth to 3
        // and is refused.
        if (++mDepth <= mLimit) return true;
        // The reader reports a refusal by the handler as an ordinary parse error; this flag lets
        // LimitedParse tell TooDeep from Malformed.
        mTooDeep = true;
        return false;
    }

    rapidjson::Document& mDoc;
    int mLimit;
    int mDepth = 0;
    bool mTooDeep = false;
};

// Generator for Document::Populate, which calls it with the document and, on true, takes the
// single finished value from the document's stack. On false the document's value is not replaced.
struct LimitedParse {
    const char* text;
    size_t length;
    int limit;
    ParseError error = ParseError::None;

    bool operator()(rapidjson::Document& doc) {
        // The memory stream is bounded by length, so the text needs no terminating NUL.
        rapidjson::MemoryStream memory(text, length);
        rapidjson::EncodedInputStream<rapidjson::UTF8<>, rapidjson::MemoryStream> in(memory);
        rapidjson::Reader reader;
        DepthLimitedBuilder builder(doc, limit);
        // kParseNumbersAsStringsFlag makes the reader hand numbers over as text, which is what
        // brings them to RawNumber.
        rapidjson::ParseResult result = reader.Parse<kParseFlags | rapidjson::kParseNumbersAsStringsFlag>(in, builder);
        if (!result.IsError()) return true;
        error = builder.tooDeep() ? ParseError::TooDeep : ParseError::Malformed;
        return false;
    }
};

} // namespace

bool parse(const char* text, size_t length, rapidjson::Document& doc, int maxDepth, ParseError* error) {
    doc.SetNull();
    // Set before the null test so that this early return also gives a reason; the real outcome
    // replaces it after the parse.
    if (error) *error = ParseError::Malformed;
    if (!text) return false;
    // bomLength never exceeds length, so the subtraction below cannot wrap.
    size_t skip = bomLength(text, length);
    LimitedParse run{text + skip, length - skip, maxDepth};
    // Populate takes the generator by reference, which is why run.error can be read afterwards.
    doc.Populate(run);
    if (error) *error = run.error;
    if (run.error != ParseError::None) {
        doc.SetNull();
        return false;
    }
    return true;
}

bool parse(const std::string& text, rapidjson::Document& doc, int maxDepth, ParseError* error) {
    return parse(text.data(), text.size(), doc, maxDepth, error);
}

bool readDataFile(const std::string& path, rapidjson::Document& doc, int maxDepth) {
    doc.SetNull();
    if (path.empty()) return false;
    if (!FileManager::exist(path)) {
        androidLogE("Data file %s not found", path.c_str());
        return false;
    }
    FileCodec codec(FileCodec::getFileCodecVersion(path));
    if (!codec.decodePack(path)) {
        androidLogE("Data file %s cannot be decoded", path.c_str());
        return false;
    }
    // The smaller of the codec's stated length and the text it holds is used, so a stated length
    // past the buffer cannot lead the parser out of it.
    size_t length = static_cast<size_t>(std::min<uint64_t>(codec.length, codec.text.size()));
    ParseError error = ParseError::None;
    if (parse(codec.text.data(), length, doc, maxDepth, &error)) return true;
    if (error == ParseError::TooDeep) {
        androidLogE("Data file %s nested deeper than %d levels", path.c_str(), maxDepth);
    } else {
        androidLogE("Data file %s parse error", path.c_str());
    }
    return false;
}

std::string write(const rapidjson::Value& value) {
    rapidjson::StringBuffer buffer;
    rapidjson::Writer<rapidjson::StringBuffer> writer(buffer);
    // Accept recurses once per nesting level, so a value built in code rather than by parse needs
    // its depth bounded first; depth() can measure it.
    value.Accept(writer);
    return std::string(buffer.GetString(), buffer.GetSize());
}

int depth(const rapidjson::Value& value, int limit) {
    std::vector<std::pair<const rapidjson::Value*, int>> pending;
    // Each entry pairs a value with the number of containers around it. For {"a":[1]} the object
    // raises the level to 1, the array to 2, and the scalar is dropped, giving 2.
    pending.emplace_back(&value, 0);
    int deepest = 0;
    while (!pending.empty()) {
        const rapidjson::Value* v = pending.back().first;
        int level = pending.back().second;
        pending.pop_back();
        if (!v->IsArray() && !v->IsObject()) continue;
        ++level;
        if (level > deepest) deepest = level;
        // Levels grow by one, so for a limit of 0 or more this returns limit + 1. Callers can only
        // learn that the limit was passed, not the true depth.
        if (deepest > limit) return deepest;
        if (v->IsArray()) {
            for (const rapidjson::Value& e : v->GetArray()) pending.emplace_back(&e, level);
        } else {
            for (auto it = v->MemberBegin(); it != v->MemberEnd(); ++it) pending.emplace_back(&it->value, level);
        }
    }
    return deepest;
}

size_t bomLength(const char* text, size_t length) {
    // The length test guards the three reads. The casts matter where char is signed: 0xEF would
    // otherwise be negative and never match.
    return length >= 3 && static_cast<unsigned char>(text[0]) == 0xEF &&
                   static_cast<unsigned char>(text[1]) == 0xBB && static_cast<unsigned char>(text[2]) == 0xBF
               ? 3
               : 0;
}

// Both tests are needed: IsInt64 covers negatives, IsUint64 the values above INT64_MAX. 3.0 is
// held as a double and gives false.
bool isInteger(const rapidjson::Value& v) { return v.IsInt64() || v.IsUint64(); }

const rapidjson::Value* member(const rapidjson::Value& value, const char* key) {
    // FindMember asserts on anything but an object, so the type is tested first. The pointer
    // returned leads into the document and lasts only until that object is changed or destroyed.
    if (!value.IsObject() || !key) return nullptr;
    auto it = value.FindMember(key);
    return it == value.MemberEnd() ? nullptr : &it->value;
}

rapidjson::Value* member(rapidjson::Value& value, const char* key) {
    // The cast to const selects the overload above; without it this function would call itself
    // forever. The caller's value is not const, so removing const again only restores the access
    // it had.
    return const_cast<rapidjson::Value*>(member(static_cast<const rapidjson::Value&>(value), key));
}

const rapidjson::Value* at(const rapidjson::Value& value, size_t i) {
    // i is compared at full width before it is narrowed to the 32-bit SizeType; otherwise
    // 4294967296 would wrap to element 0.
    if (!value.IsArray() || i >= value.Size()) return nullptr;
    return &value[static_cast<rapidjson::SizeType>(i)];
}

size_t size(const rapidjson::Value& value) { return value.IsArray() ? value.Size() : 0; }

bool takeString(const rapidjson::Value& v, std::string& out) {
    if (!v.IsString()) return false;
    out.assign(v.GetString(), v.GetStringLength());
    return true;
}

bool takeBool(const rapidjson::Value& v, bool& out) {
    if (!v.IsBool()) return false;
    out = v.GetBool();
    return true;
}

bool takeInt(const rapidjson::Value& v, int& out) {
    // IsInt is false for 2147483648 and also for 3.0, which is held as a double; nothing is
    // rounded or cut to fit.
    if (!v.IsInt()) return false;
    out = v.GetInt();
    return true;
}

bool takeInt64(const rapidjson::Value& v, int64_t& out) {
    if (!v.IsInt64()) return false;
    out = v.GetInt64();
    return true;
}

bool takeDouble(const rapidjson::Value& v, double& out) {
    if (!v.IsNumber()) return false;
    // Integers are converted too, and above 2^53 they may be rounded: 9007199254740993 becomes
    // 9007199254740992.
    out = v.GetDouble();
    return true;
}

bool takeFloat(const rapidjson::Value& v, float& out) {
    if (!v.IsNumber()) return false;
    double d = v.GetDouble();
    // Written as a negated <= so that NaN fails as well. The range test must precede the cast,
    // since converting an out-of-range double such as 1e39 to float is undefined.
    if (!(std::fabs(d) <= FLT_MAX)) return false;
    out = static_cast<float>(d);
    return true;
}

bool readString(const rapidjson::Value& value, const char* key, std::string& out) {
    const rapidjson::Value* v = member(value, key);
    // A missing key and a wrong type both give false with out untouched; the getters below rely on
    // that for their defaults.
    return v && takeString(*v, out);
}

bool readBool(const rapidjson::Value& value, const char* key, bool& out) {
    const rapidjson::Value* v = member(value, key);
    return v && takeBool(*v, out);
}

bool readInt(const rapidjson::Value& value, const char* key, int& out) {
    const rapidjson::Value* v = member(value, key);
    return v && takeInt(*v, out);
}

bool readInt64(const rapidjson::Value& value, const char* key, int64_t& out) {
    const rapidjson::Value* v = member(value, key);
    return v && takeInt64(*v, out);
}

bool readDouble(const rapidjson::Value& value, const char* key, double& out) {
    const rapidjson::Value* v = member(value, key);
    return v && takeDouble(*v, out);
}

bool readFloat(const rapidjson::Value& value, const char* key, float& out) {
    const rapidjson::Value* v = member(value, key);
    return v && takeFloat(*v, out);
}

std::string getString(const rapidjson::Value& value, const char* key, const std::string& fallback) {
    std::string out = fallback;
    readString(value, key, out);
    return out;
}

bool getBool(const rapidjson::Value& value, const char* key, bool fallback) {
    // fallback is a by-value copy that doubles as the output: a failed read leaves it as passed
    // in, a good one overwrites it. The numeric getters work the same way.
    readBool(value, key, fallback);
    return fallback;
}

int getInt(const rapidjson::Value& value, const char* key, int fallback) {
    readInt(value, key, fallback);
    return fallback;
}

int64_t getInt64(const rapidjson::Value& value, const char* key, int64_t fallback) {
    readInt64(value, key, fallback);
    return fallback;
}

double getDouble(const rapidjson::Value& value, const char* key, double fallback) {
    readDouble(value, key, fallback);
    return fallback;
}

float getFloat(const rapidjson::Value& value, const char* key, float fallback) {
    readFloat(value, key, fallback);
    return fallback;
}

float floatAt(const rapidjson::Value& array, size_t i, float fallback) {
    const rapidjson::Value* v = at(array, i);
    // For the array [1, "x"] and a fallback of 5, index 0 gives 1, while index 1 (wrong type) and
    // index 2 (past the end) give 5.
    if (v) takeFloat(*v, fallback);
    return fallback;
}

double doubleAt(const rapidjson::Value& array, size_t i, double fallback) {
    const rapidjson::Value* v = at(array, i);
    if (v) takeDouble(*v, fallback);
    return fallback;
}

int intAt(const rapidjson::Value& array, size_t i, int fallback) {
    const rapidjson::Value* v = at(array, i);
    // takeInt's strict rule applies here: an element written 2.0 gives the fallback, though
    // doubleAt would accept it.
    if (v) takeInt(*v, fallback);
    return fallback;
}

std::string stringAt(const rapidjson::Value& array, size_t i, const std::string& fallback) {
    std::string out = fallback;
    const rapidjson::Value* v = at(array, i);
    if (v) takeString(*v, out);
    return out;
}

} // namespace Json
} // namespace Core
} // namespace ZKVideoEngine

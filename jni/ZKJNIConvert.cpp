#include "jni/ZKJNIConvert.h"

#include <cstdarg>

namespace zkjni {

namespace {

constexpr char32_t kReplacement = 0xFFFD;

bool isHighSurrogate(char32_t c) { return c >= 0xD800 && c <= 0xDBFF; }
bool isLowSurrogate(char32_t c) { return c >= 0xDC00 && c <= 0xDFFF; }

void appendUtf8(std::string& out, char32_t c) {
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

void appendUtf16(std::u16string& out, char32_t c) {
    if (c < 0x10000) {
        out += static_cast<char16_t>(c);
    } else {
        c -= 0x10000;
        out += static_cast<char16_t>(0xD800 + (c >> 10));
        out += static_cast<char16_t>(0xDC00 + (c & 0x3FF));
    }
}

jclass findClassOrClear(JNIEnv* env, const char* name) {
    jclass cls = env->FindClass(name);
    if (!cls) env->ExceptionClear();
    return cls;
}

jobject box(JNIEnv* env, const char* className, const char* signature, ...) {
    if (!env) return nullptr;
    jclass cls = findClassOrClear(env, className);
    if (!cls) return nullptr;
    jmethodID ctor = env->GetMethodID(cls, "<init>", signature);
    jobject boxed = nullptr;
    if (ctor) {
        va_list args;
        va_start(args, signature);
        boxed = env->NewObjectV(cls, ctor, args);
        va_end(args);
        if (env->ExceptionCheck()) boxed = nullptr;
    }
    env->DeleteLocalRef(cls);
    return boxed;
}

} // namespace

std::string utf16ToUtf8(const char16_t* text, size_t length) {
    std::string out;
    out.reserve(length);
    for (size_t i = 0; i < length; ++i) {
        char32_t c = text[i];
        if (isHighSurrogate(c) && i + 1 < length && isLowSurrogate(text[i + 1])) {
            c = 0x10000 + ((c - 0xD800) << 10) + (static_cast<char32_t>(text[i + 1]) - 0xDC00);
            ++i;
        } else if (isHighSurrogate(c) || isLowSurrogate(c)) {
            c = kReplacement;
        }
        appendUtf8(out, c);
    }
    return out;
}

std::u16string utf8ToUtf16(const std::string& text) {
    std::u16string out;
    out.reserve(text.size());
    const auto* s = reinterpret_cast<const unsigned char*>(text.data());
    const size_t n = text.size();
    size_t i = 0;
    while (i < n) {
        const unsigned char lead = s[i];
        if (lead < 0x80) {
            out += static_cast<char16_t>(lead);
            ++i;
            continue;
        }
        int extra = 0;
        char32_t c = 0;
        char32_t minimum = 0;
        if (lead >= 0xC2 && lead <= 0xDF) {
            extra = 1; c = lead & 0x1F; minimum = 0x80;
        } else if (lead >= 0xE0 && lead <= 0xEF) {
            extra = 2; c = lead & 0x0F; minimum = 0x800;
        } else if (lead >= 0xF0 && lead <= 0xF4) {
            extra = 3; c = lead & 0x07; minimum = 0x10000;
        } else {
            out += static_cast<char16_t>(kReplacement);
            ++i;
            continue;
        }
        size_t j = i + 1;
        int taken = 0;
        while (taken < extra && j < n && (s[j] & 0xC0) == 0x80) {
            c = (c << 6) | (s[j] & 0x3F);
            ++j;
            ++taken;
        }
        if (taken < extra || c < minimum || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) {
            // A broken sequence is one replacement; the bytes after it are read anew.
            out += static_cast<char16_t>(kReplacement);
            i = j;
            continue;
        }
        appendUtf16(out, c);
        i = j;
    }
    return out;
}

bool toStdString(JNIEnv* env, jstring text, std::string* out) {
    if (!env || !text || !out) return false;
    const jsize length = env->GetStringLength(text);
    std::u16string units(static_cast<size_t>(length), u'\0');
    if (length > 0) env->GetStringRegion(text, 0, length, reinterpret_cast<jchar*>(&units[0]));
    if (env->ExceptionCheck()) return false;
    *out = utf16ToUtf8(units.data(), units.size());
    return true;
}

jstring toJString(JNIEnv* env, const std::string& text) {
    if (!env) return nullptr;
    const std::u16string units = utf8ToUtf16(text);
    return env->NewString(reinterpret_cast<const jchar*>(units.data()), static_cast<jsize>(units.size()));
}

jlongArray toJLongArray(JNIEnv* env, const std::vector<jlong>& values) {
    if (!env) return nullptr;
    jlongArray array = env->NewLongArray(static_cast<jsize>(values.size()));
    if (array && !values.empty())
        env->SetLongArrayRegion(array, 0, static_cast<jsize>(values.size()), values.data());
    return array;
}

bool readAffine(JNIEnv* env, jfloatArray matrix, ZKEdit::ZKVEAffine* out) {
    if (!env || !matrix || !out) return false;
    if (env->GetArrayLength(matrix) < 6) return false;
    jfloat m[6];
    env->GetFloatArrayRegion(matrix, 0, 6, m);
    if (env->ExceptionCheck()) return false;
    out->m00 = m[0];
    out->m01 = m[1];
    out->m02 = m[2];
    out->m10 = m[3];
    out->m11 = m[4];
    out->m12 = m[5];
    return true;
}

bool readVector(JNIEnv* env, jfloatArray vector, float* x, float* y) {
    if (!env || !vector || !x || !y) return false;
    if (env->GetArrayLength(vector) < 2) return false;
    jfloat v[2];
    env->GetFloatArrayRegion(vector, 0, 2, v);
    if (env->ExceptionCheck()) return false;
    *x = v[0];
    *y = v[1];
    return true;
}

jfloatArray toJAffine(JNIEnv* env, const ZKEdit::ZKVEAffine& a) {
    if (!env) return nullptr;
    const jfloat m[9] = {a.m00, a.m01, a.m02, a.m10, a.m11, a.m12, 0, 0, 1};
    jfloatArray array = env->NewFloatArray(9);
    if (array) env->SetFloatArrayRegion(array, 0, 9, m);
    return array;
}

jfloatArray toJVector(JNIEnv* env, float x, float y) {
    if (!env) return nullptr;
    const jfloat v[2] = {x, y};
    jfloatArray array = env->NewFloatArray(2);
    if (array) env->SetFloatArrayRegion(array, 0, 2, v);
    return array;
}

jintArray toJSize(JNIEnv* env, int width, int height) {
    if (!env) return nullptr;
    const jint v[2] = {width, height};
    jintArray array = env->NewIntArray(2);
    if (array) env->SetIntArrayRegion(array, 0, 2, v);
    return array;
}

jobject boxFloat(JNIEnv* env, float value) {
    return box(env, "java/lang/Float", "(F)V", static_cast<jdouble>(value));
}

jobject boxInteger(JNIEnv* env, int value) {
    return box(env, "java/lang/Integer", "(I)V", static_cast<jint>(value));
}

int colorToARGB(const ZKEdit::ZKVEColor& color) {
    auto channel = [](float c) -> uint32_t {
        // A channel outside 0..1 would spill into its neighbours' bytes.
        if (!(c > 0.f)) return 0;
        if (c > 1.f) c = 1.f;
        return static_cast<uint32_t>(static_cast<int>(c * 255.f + 0.5f));
    };
    const uint32_t argb = (channel(color.a) << 24) | (channel(color.r) << 16) | (channel(color.g) << 8) |
                          channel(color.b);
    return static_cast<int>(argb);
}

jobject boxColor(JNIEnv* env, const ZKEdit::ZKVEColor& color) {
    return boxInteger(env, colorToARGB(color));
}

ZKEdit::ZKVEColor colorFromRGB(float r, float g, float b) {
    ZKEdit::ZKVEColor color;
    color.r = r;
    color.g = g;
    color.b = b;
    color.a = 1.f;
    return color;
}

} // namespace zkjni

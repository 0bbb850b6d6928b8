#pragma once
// The conversions every native shares: handles, strings (real UTF-16 on the
// Java side, UTF-8 on the native side), arrays with their length checked,
// affine transforms, vectors, sizes, colours and boxed numbers.

#include "edit/ZKVETrack.h"
#include "edit/ZKVETypes.h"

#include <jni.h>

#include <cstdint>
#include <string>
#include <vector>

namespace zkjni {

// A handle is the object's address in a Java long; 0 is none.
template <class T>
T* fromHandle(jlong handle) {
    return reinterpret_cast<T*>(static_cast<intptr_t>(handle));
}

inline jlong toHandle(const void* object) {
    return static_cast<jlong>(reinterpret_cast<intptr_t>(object));
}

// A track handle is always the address of its ZKVETrack: the track interfaces
// inherit it virtually, so a media, sticker or text track pointer has another
// address. Pass any track interface here (the conversion adjusts it) and get
// the kind's interface back with dynamic_cast.
inline jlong trackHandle(ZKEdit::ZKVETrack* track) {
    return toHandle(track);
}

inline ZKEdit::ZKVETrack* trackFromHandle(jlong handle) {
    return fromHandle<ZKEdit::ZKVETrack>(handle);
}

template <class T>
T* trackAs(jlong handle) {
    return handle ? dynamic_cast<T*>(trackFromHandle(handle)) : nullptr;
}

// UTF-16 to UTF-8; a surrogate pair becomes one four-byte sequence, a lone
// surrogate becomes U+FFFD.
std::string utf16ToUtf8(const char16_t* text, size_t length);
// UTF-8 to UTF-16; characters past U+FFFF become surrogate pairs, and every
// malformed, overlong or surrogate-encoding sequence becomes one U+FFFD.
std::u16string utf8ToUtf16(const std::string& text);

// False (out untouched) for a null string.
bool toStdString(JNIEnv* env, jstring text, std::string* out);
jstring toJString(JNIEnv* env, const std::string& text);

// The values in order; an empty list gives an empty array.
jlongArray toJLongArray(JNIEnv* env, const std::vector<jlong>& values);

// Elements 0 to 5 of a row-major 3 x 3 matrix; false when the array is null
// or shorter than 6.
bool readAffine(JNIEnv* env, jfloatArray matrix, ZKEdit::ZKVEAffine* out);
// Elements 0 and 1; false when the array is null or shorter than 2.
bool readVector(JNIEnv* env, jfloatArray vector, float* x, float* y);
// { m00, m01, m02, m10, m11, m12, 0, 0, 1 }.
jfloatArray toJAffine(JNIEnv* env, const ZKEdit::ZKVEAffine& affine);
jfloatArray toJVector(JNIEnv* env, float x, float y);
jintArray toJSize(JNIEnv* env, int width, int height);

jobject boxFloat(JNIEnv* env, float value);
jobject boxInteger(JNIEnv* env, int value);
// 0xAARRGGBB; each channel is clamped to 0..1 first.
int colorToARGB(const ZKEdit::ZKVEColor& color);
jobject boxColor(JNIEnv* env, const ZKEdit::ZKVEColor& color);
// Opaque.
ZKEdit::ZKVEColor colorFromRGB(float r, float g, float b);

} // namespace zkjni

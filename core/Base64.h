#pragma once
// Base64 of RFC 4648 with "=" padding. The caller supplies the output buffer.

#ifdef __cplusplus
extern "C" {
#endif

// Writes 4 * ceil(length / 3) characters and a NUL; returns the characters written.
int base64_encode(const char* data, unsigned length, char* out);

// Decodes into out (3 * length / 4 + 1 bytes) followed by a NUL and returns the
// byte count. A length that is not a multiple of 4 gives 0 and writes nothing;
// a character outside the alphabet before the first "=" gives 0.
int base64_decode(const char* text, unsigned length, char* out);

#ifdef __cplusplus
}
#endif

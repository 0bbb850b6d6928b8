/*
 * Converts between bytes and Base64 text in caller-supplied buffers. Encoding packs three bytes
 * into 24 bits and cuts them into four 6-bit alphabet indexes; decoding maps characters back to
 * those indexes and reverses the packing. Each direction handles full groups in a loop and the
 * short last group afterwards.
 */
#include "core/Base64.h"

namespace {

const char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// Inverse of kAlphabet: gives the index of a character there, or -1 if it has none, which includes
// '='.
int valueOf(unsigned char c) {
    if (c >= 'A' && c <= 'Z') return c - 'A';
    if (c >= 'a' && c <= 'z') return c - 'a' + 26;
    if (c >= '0' && c <= '9') return c - '0' + 52;
    if (c == '+') return 62;
    if (c == '/') return 63;
    return -1;
}

} // namespace

extern "C" int base64_encode(const char* data, unsigned length, char* out) {
    if (out == nullptr) {
        return 0;
    }
    if (data == nullptr) {
        length = 0;
    }
    // Read as unsigned, since a negative char would be sign-extended and spoil the neighbouring
    // bits of the group.
    const unsigned char* in = reinterpret_cast<const unsigned char*>(data);
    int written = 0;
    unsigned i = 0;
    for (; i + 3 <= length; i += 3) {
        // The bytes of "Man" form 0x4D616E, whose 6-bit pieces 19, 22, 5 and 46 become "TWFu".
        unsigned v = (in[i] << 16) | (in[i + 1] << 8) | in[i + 2];
        out[written++] = kAlphabet[(v >> 18) & 63];
        out[written++] = kAlphabet[(v >> 12) & 63];
        out[written++] = kAlphabet[(v >> 6) & 63];
        out[written++] = kAlphabet[v & 63];
    }
    unsigned rest = length - i;
    if (rest > 0) {
        // The missing bytes count as zero bits and the unused positions become padding: "M" gives
        // "TQ==" and "Ma" gives "TWE=".
        unsigned v = in[i] << 16;
        if (rest == 2) {
            v |= in[i + 1] << 8;
        }
        out[written++] = kAlphabet[(v >> 18) & 63];
        out[written++] = kAlphabet[(v >> 12) & 63];
        out[written++] = rest == 2 ? kAlphabet[(v >> 6) & 63] : '=';
        out[written++] = '=';
    }
    out[written] = '\0';
    return written;
}

extern "C" int base64_decode(const char* text, unsigned length, char* out) {
    if (out == nullptr || length % 4 != 0) {
        return 0;
    }
    if (text == nullptr || length == 0) {
        out[0] = '\0';
        return 0;
    }
    unsigned char* dst = reinterpret_cast<unsigned char*>(out);
    int written = 0;
    unsigned accumulated = 0;
    int pending = 0; // characters of the current group
    for (unsigned i = 0; i < length && text[i] != '='; ++i) {
        int v = valueOf(static_cast<unsigned char>(text[i]));
        if (v < 0) {
            return 0;
        }
        accumulated = (accumulated << 6) | static_cast<unsigned>(v);
        if (++pending == 4) {
            dst[written++] = static_cast<unsigned char>(accumulated >> 16);
            dst[written++] = static_cast<unsigned char>(accumulated >> 8);
            dst[written++] = static_cast<unsigned char>(accumulated);
            // Clearing after every fourth character keeps the accumulator within 24 bits.
            accumulated = 0;
            pending = 0;
        }
    }
    // Two characters carry 12 bits, of which the low 4 are filler: "TQ" accumulates to 1232, and
    // 1232 >> 4 is 77, the code of "M".
    if (pending == 2) {
        dst[written++] = static_cast<unsigned char>(accumulated >> 4);
    } else if (pending == 3) {
        // Three characters carry 18 bits, two bytes and 2 bits of filler, hence the shifts by 10
        // and 2.
        dst[written++] = static_cast<unsigned char>(accumulated >> 10);
        dst[written++] = static_cast<unsigned char>(accumulated >> 2);
    }
    out[written] = '\0';
    return written;
}

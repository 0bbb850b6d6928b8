// Form-2 packs, the chunked layout and the PKCS#5 / AES-128-ECB wrappers.
// The block cipher is libcrypto's with its own padding off: the padding rules
// here are the file format's.

#include "core/FileCodec.h"

#include "core/FileCodecShared.h"
#include "core/FileManager.h"

#include <openssl/evp.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>

using namespace FileCodecShared;

namespace {

// Magic in 0..5, sign in 6, key material in 7..22, shift in 23 and a 32-bit number in 24..27. The
// ciphertext starts right after.
const size_t kAESHeaderSize = 28;
const size_t kBlock = 16;
// Ten whole blocks, so padding adds a full eleventh and each chunk's ciphertext is 176 bytes.
const size_t kChunkPlain = 160;
const size_t kChunkField = 5;
const size_t kCopyBlock = 1024;

// Runs the cipher over whole blocks; in and out may not overlap.
bool runCipher(bool encrypt, const unsigned char* in, size_t size, const unsigned char* key,
               unsigned char* out) {
    EVP_CIPHER_CTX* ctx = EVP_CIPHER_CTX_new();
    if (ctx == nullptr) {
        return false;
    }
    // With padding off, the cipher returns as many bytes as it is given, provided size is a
    // multiple of 16. A leftover part block makes the final call fail.
    bool ok = EVP_CipherInit_ex(ctx, EVP_aes_128_ecb(), nullptr, key, nullptr, encrypt ? 1 : 0) == 1 &&
              EVP_CIPHER_CTX_set_padding(ctx, 0) == 1;
    size_t done = 0;
    // EVP lengths are int: feed large inputs in pieces.
    const size_t kPiece = 1 << 20;
    while (ok && done < size) {
        // The piece limit is itself a multiple of 16, so no block is split between updates and
        // written must equal piece. The same context carries on from piece to piece.
        size_t piece = std::min(kPiece, size - done);
        int written = 0;
        ok = EVP_CipherUpdate(ctx, out + done, &written, in + done, static_cast<int>(piece)) == 1 &&
             static_cast<size_t>(written) == piece;
        done += piece;
    }
    int tail = 0;
    ok = ok && EVP_CipherFinal_ex(ctx, out + done, &tail) == 1 && tail == 0;
    // Every path after the allocation ends here, so the context is freed on failure as well.
    EVP_CIPHER_CTX_free(ctx);
    return ok;
}

void keySlice(const std::string& key, size_t index, unsigned char slice[kBlock]) {
    memset(slice, 0, kBlock);
    size_t start = index * kBlock;
    // For a 20-byte key, slice 0 takes bytes 0..15 and slice 1 takes bytes 16..19 followed by
    // twelve zeros. The test also keeps key.size() - start from wrapping below zero.
    if (start < key.size()) {
        memcpy(slice, key.data() + start, std::min(kBlock, key.size() - start));
    }
}

// Copies what is left of in to out; stops at the end of the input.
bool copyRest(FILE* in, FILE* out) {
    // Starts at the current read position, so the chunk loop must have consumed exactly its
    // chunks.
    char block[kCopyBlock];
    size_t got;
    while ((got = fread(block, 1, sizeof(block), in)) > 0) {
        if (fwrite(block, 1, got, out) != got) {
            return false;
        }
    }
    return ferror(in) == 0;
}

// Opens inPath for reading and outPath for writing; on failure neither is
// left open.
bool openInAndOut(const std::string& inPath, const std::string& outPath, FILE*& in, FILE*& out) {
    in = ZKVideoEngine::Core::FileManager::openRegularFileStream(inPath);
    if (in == nullptr) {
        return false;
    }
    out = ZKVideoEngine::Core::FileManager::openOutputFileStream(outPath);
    if (out == nullptr) {
        fclose(in);
        return false;
    }
    return true;
}

// The chunks are done: the rest of the input goes across unchanged and both
// files are closed. True when everything was read and written.
bool copyRestAndClose(FILE* in, FILE* out, bool ok) {
    // After an earlier failure nothing more is copied, yet both files are still closed. The output
    // is not removed, so on false it may hold only part of the data.
    ok = ok && copyRest(in, out);
    fclose(in);
    return fclose(out) == 0 && ok;
}

long fileSize(FILE* file) {
    if (fseek(file, 0, SEEK_END) != 0) {
        return -1;
    }
    long size = ftell(file);
    // Back to the start: the chunk loops read from the current position and would otherwise find
    // only the end.
    if (fseek(file, 0, SEEK_SET) != 0) {
        return -1;
    }
    return size;
}

} // namespace

unsigned char* AES_ECB_PKCS5Padding_Encrypt(const unsigned char* data, size_t length,
                                            const unsigned char* key, size_t* outSize) {
    // Null data is accepted for an empty input. The upper limit keeps the rounding below from
    // overflowing size_t.
    if ((data == nullptr && length > 0) || key == nullptr || length > SIZE_MAX - 2 * kBlock) {
        return nullptr;
    }
    // Always rounds up past length: 5 bytes give 16 with a pad of 11, and 160 give 176 with a pad
    // of 16. There is thus always a pad byte for decryption to read.
    size_t padded = (length + kBlock) / kBlock * kBlock;
    unsigned char pad = static_cast<unsigned char>(padded - length);
    unsigned char* plain = static_cast<unsigned char*>(malloc(padded));
    unsigned char* cipher = static_cast<unsigned char*>(malloc(padded));
    if (plain == nullptr || cipher == nullptr) {
        free(plain);
        free(cipher);
        return nullptr;
    }
    if (length > 0) {
        memcpy(plain, data, length);
    }
    // The pad byte is both the value written and the number of times it is written.
    memset(plain + length, pad, pad);
    bool ok = runCipher(true, plain, padded, key, cipher);
    free(plain);
    if (!ok) {
        free(cipher);
        return nullptr;
    }
    if (outSize != nullptr) {
        *outSize = padded;
    }
    return cipher;
}

unsigned char* AES_ECB_PKCS5Padding_Decrypt_Ex(const unsigned char* data, size_t size,
                                               const unsigned char* key, size_t* outLength) {
    // An empty or ragged body has no last block to take a pad count from.
    if (data == nullptr || key == nullptr || size == 0 || size % kBlock != 0) {
        return nullptr;
    }
    // One byte more than the ciphertext, for the terminating NUL when the pad is cleared.
    unsigned char* plain = static_cast<unsigned char*>(malloc(size + 1));
    if (plain == nullptr) {
        return nullptr;
    }
    if (!runCipher(false, data, size, key, plain)) {
        free(plain);
        return nullptr;
    }
    // A pad count outside 1..16 would move the end before or past the buffer.
    unsigned char pad = plain[size - 1];
    if (pad < 1 || pad > kBlock) {
        free(plain);
        return nullptr;
    }
    // pad + 1 bytes reach through index size, the extra byte. With size 16 and pad 11, bytes 5 to
    // 16 become 0 and the length is 5.
    memset(plain + size - pad, 0, pad + 1);
    if (outLength != nullptr) {
        *outLength = size - pad;
    }
    return plain;
}

unsigned char* AES_ECB_PKCS5Padding_Decrypt(const unsigned char* data, size_t size,
                                            const unsigned char* key) {
    // The length is not handed out, so the caller has only the NUL to find the end; data that may
    // contain zero bytes needs the _Ex form.
    return AES_ECB_PKCS5Padding_Decrypt_Ex(data, size, key, nullptr);
}

// --- FileAES ---

FileAES::FileAES(uint8_t multiplier) : length(0), keyMultiplier(multiplier) {}

void FileAES::buildKey(uint8_t sign, const uint8_t material[16], uint8_t shift, uint8_t multiplier,
                       uint8_t key[16]) {
    // Both steps wrap at 256. Multiplier 7 and shift 40 give 280 - 256 = 24; material 250 then
    // becomes 18 with a non-zero sign and 226 with sign 0.
    uint8_t move = static_cast<uint8_t>(multiplier * shift);
    for (size_t i = 0; i < kBlock; ++i) {
        key[i] = static_cast<uint8_t>(sign != 0 ? material[i] + move : material[i] - move);
    }
}

bool FileAES::decodePack(const std::string& path, std::string& outText, uint64_t& outLength) {
    outText.clear();
    outLength = 0;
    std::string whole;
    // A file of exactly 28 bytes passes here but has no body, and the decrypt call then returns
    // null.
    if (!readAll(path, whole) || whole.size() < kAESHeaderSize) {
        return false;
    }
    const uint8_t* bytes = reinterpret_cast<const uint8_t*>(whole.data());
    if (!hasMagic(bytes)) {
        return false;
    }
    uint8_t key[kBlock];
    // The multiplier is not in the file, so this object's must match the writer's or a different
    // key results.
    buildKey(bytes[6], bytes + 7, bytes[23], keyMultiplier, key);
    size_t plainLength = 0;
    unsigned char* plain = AES_ECB_PKCS5Padding_Decrypt_Ex(
        bytes + kAESHeaderSize, whole.size() - kAESHeaderSize, key, &plainLength);
    if (plain == nullptr) {
        return false;
    }
    // Assigned with an explicit length, so zero bytes inside the text survive.
    outText.assign(reinterpret_cast<const char*>(plain), plainLength);
    free(plain);
    outLength = outText.size();
    return true;
}

bool FileAES::decodePack(const std::string& path) {
    return decodePack(path, text, length);
}

// Reads, builds the header and encrypts before the output is opened, so a failure in those steps
// leaves outPath as it was.
bool FileAES::createPack(const std::string& folder, const std::string& name,
                         const std::string& outPath) {
    std::string path;
    std::string content;
    if (!packSourcePath(folder, name, path) || !readAll(path, content)) {
        return false;
    }
    uint8_t header[kAESHeaderSize] = {};
    memcpy(header, kMagic, sizeof(kMagic));
    header[6] = randomByte() & 1;
    uint8_t shift = randomByte();
    // A shift of 0 would make buildKey() return the stored material unmoved.
    header[23] = shift == 0 ? 1 : shift;
    for (size_t i = 0; i < kBlock; ++i) {
        header[7 + i] = randomByte();
    }
    // Stored for the format only; decodePack() does not check it.
    writeU32(header + 24, 2);
    uint8_t key[kBlock];
    buildKey(header[6], header + 7, header[23], keyMultiplier, key);

    // Empty content still encrypts to one block of padding, so the smallest pack is 28 + 16 = 44
    // bytes.
    size_t cipherSize = 0;
    unsigned char* cipher = AES_ECB_PKCS5Padding_Encrypt(
        reinterpret_cast<const unsigned char*>(content.data()), content.size(), key, &cipherSize);
    if (cipher == nullptr) {
        return false;
    }
    FILE* file = ZKVideoEngine::Core::FileManager::openOutputFileStream(outPath);
    if (file == nullptr) {
        free(cipher);
        return false;
    }
    bool ok = fwrite(header, 1, kAESHeaderSize, file) == kAESHeaderSize &&
              fwrite(cipher, 1, cipherSize, file) == cipherSize;
    free(cipher);
    return fclose(file) == 0 && ok;
}

// With a 20-byte key and 400 input bytes, two chunks are allowed and both fit, as 320 bytes are
// available. Each is written as 5 + 176 = 181 bytes and the last 80 are copied, 442 in all.
bool FileAES::createPack(const std::string& inPath, const std::string& outPath,
                         const std::string& key, bool /*unused*/) {
    FILE* in = nullptr;
    FILE* out = nullptr;
    if (!openInAndOut(inPath, outPath, in, out)) {
        return false;
    }
    long inputSize = fileSize(in);
    bool ok = inputSize >= 0;
    const size_t maxChunks = key.size() / kBlock + 1;
    // ok is tested first, so a negative inputSize never reaches the cast.
    for (size_t i = 0; ok && i < maxChunks && static_cast<size_t>(inputSize) >= (i + 1) * kChunkPlain; ++i) {
        unsigned char plain[kChunkPlain];
        if (fread(plain, 1, kChunkPlain, in) != kChunkPlain) {
            ok = false;
            break;
        }
        unsigned char slice[kBlock];
        keySlice(key, i, slice);
        size_t cipherSize = 0;
        unsigned char* cipher = AES_ECB_PKCS5Padding_Encrypt(plain, kChunkPlain, slice, &cipherSize);
        if (cipher == nullptr) {
            ok = false;
            break;
        }
        // Zero-filled, so "176" is followed by two NULs, which is the only tail the reader
        // accepts.
        char field[kChunkField] = {};
        snprintf(field, sizeof(field), "%zu", cipherSize);
        ok = fwrite(field, 1, kChunkField, out) == kChunkField &&
             fwrite(cipher, 1, cipherSize, out) == cipherSize;
        free(cipher);
    }
    return copyRestAndClose(in, out, ok);
}

// Undoes the chunked layout. For the 442-byte file above, remaining goes from 442 to 261 to 80,
// and those 80 bytes are copied as they are.
bool FileAES::decodePack(const std::string& inPath, const std::string& outPath,
                         const std::string& key) {
    FILE* in = nullptr;
    FILE* out = nullptr;
    if (!openInAndOut(inPath, outPath, in, out)) {
        return false;
    }
    long size = fileSize(in);
    bool ok = size >= 0;
    size_t remaining = ok ? static_cast<size_t>(size) : 0;
    // Must be the writer's formula: a key of another length could change how many chunks are
    // looked for.
    const size_t maxChunks = key.size() / kBlock + 1;
    // The writer makes a chunk only while 160 input bytes are left, so a chunk
    // is present exactly when its field and 176 bytes of ciphertext remain;
    // a shorter tail is the writer's unchanged copy.
    const size_t kWrittenChunk = kChunkField + kChunkPlain + kBlock;
    for (size_t i = 0; ok && i < maxChunks && remaining >= kWrittenChunk; ++i) {
        // The extra byte stays 0, so strtoul() stops inside the array even when all five
        // characters are digits.
        char field[kChunkField + 1] = {};
        if (fread(field, 1, kChunkField, in) != kChunkField) {
            ok = false;
            break;
        }
        char* end = nullptr;
        unsigned long cipherSize = strtoul(field, &end, 10);
        // strtoul() would also take leading spaces or a sign, so the first character must itself
        // be a digit.
        bool digitsOnly = end != field && field[0] >= '0' && field[0] <= '9';
        for (char* p = end; digitsOnly && p < field + kChunkField; ++p) {
            digitsOnly = *p == '\0';
        }
        // Checked before the buffer is allocated. Staying within the bytes left also keeps the
        // later subtraction from remaining from wrapping.
        if (!digitsOnly || cipherSize == 0 || cipherSize % kBlock != 0 ||
            cipherSize > remaining - kChunkField) {
            ok = false;
            break;
        }
        std::string cipher(cipherSize, '\0');
        if (fread(&cipher[0], 1, cipherSize, in) != cipherSize) {
            ok = false;
            break;
        }
        unsigned char slice[kBlock];
        // Chunk i needs the slice the writer used for chunk i, so chunks must be read in file
        // order.
        keySlice(key, i, slice);
        size_t plainLength = 0;
        unsigned char* plain = AES_ECB_PKCS5Padding_Decrypt_Ex(
            reinterpret_cast<const unsigned char*>(cipher.data()), cipherSize, slice, &plainLength);
        if (plain == nullptr) {
            ok = false;
            break;
        }
        ok = fwrite(plain, 1, plainLength, out) == plainLength;
        free(plain);
        // Uses the length read from the field, not the usual 181, so remaining stays in step with
        // the read position.
        remaining -= kChunkField + cipherSize;
    }
    return copyRestAndClose(in, out, ok);
}

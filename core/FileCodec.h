#pragma once
// Reader and writers of template data files.
//
// A data file is plain text (form 0) or a pack that starts with "ZKATA\0":
// form 1 scrambles every byte by a delta stored in its header, form 2 holds
// the text AES-128-ECB encrypted under a key rebuilt from its own header.
// Both packs are obfuscation only: everything needed to read them is in the
// file or in this library, so they are a file format, not protection.
//
// Every operation reports failure through false or a null buffer; a failed
// read leaves an empty text. Only regular files are read, and a file longer
// than FileManager::kMaxTextFileBytes is refused (with a log line) before it
// is read; outputs are written only where a regular file or nothing is.

#include <cstddef>
#include <cstdint>
#include <string>

enum FileCodecVersion : int {
    FileCodecPlain = 0,
    FileCodecScrambled = 1,
    FileCodecAES = 2,
};

// The form-2 key is each header key byte moved by multiplier x key shift. The
// writer and reader must agree on the multiplier; packs of this system use
// the default.
const uint8_t kFileAESDefaultKeyMultiplier = 7;

class FileCodec {
public:
    explicit FileCodec(FileCodecVersion form);

    // 1 for a file that passes the scrambled-pack header check, else 0.
    static FileCodecVersion getFileCodecVersion(const std::string& path);

    // Reads the file in this codec's form into text and length.
    bool decodePack(const std::string& path);
    // Writes the first length bytes of text to a new file.
    bool unpack(const std::string& outPath);
    // Packs folder/name in this codec's form (1 or 2).
    bool createPack(const std::string& folder, const std::string& name, const std::string& outPath);

    // Key multiplier used by form 2.
    void setKeyMultiplier(uint8_t multiplier) { keyMultiplier = multiplier; }

    FileCodecVersion version;
    std::string text;
    // Length of text for forms 0 and 2, the entry's size for form 1.
    uint64_t length;

private:
    uint8_t keyMultiplier;
};

// Form-1 writer.
class Encoder {
public:
    // Laid out in the file as 60 bytes: name (50, NUL-padded), 2 reserved,
    // size and body offset as little-endian u32.
    struct PackFileEntry {
        char name[50];
        char reserved[2];
        uint32_t size;
        uint32_t offset;
    };

    Encoder();

    // Entry of the regular file `name` directly inside folder; name must be a
    // plain file name (no '/', not "." or "..").
    bool createEntry(const std::string& folder, const std::string& name, PackFileEntry& entry);
    bool createPack(const std::string& folder, const std::string& name, const std::string& outPath);

    uint8_t header[16];
    uint8_t delta;
};

// Form-1 reader.
class Decoder {
public:
    Decoder();

    // The file holds a 16-byte header with the magic and an entry count of at least 1.
    static bool validatePack(const std::string& path);

    bool decodePack(const std::string& path, std::string& text, uint64_t& length);
    bool decodePack(const std::string& path);
    bool unpack(const std::string& outPath);

    uint8_t header[16];
    Encoder::PackFileEntry entry; // the first entry, unscrambled
    uint8_t delta;
    std::string text;
    uint64_t length;
};

// Form-2 reader and writer, and the chunked layout under a caller's key.
class FileAES {
public:
    explicit FileAES(uint8_t keyMultiplier = kFileAESDefaultKeyMultiplier);

    bool decodePack(const std::string& path, std::string& text, uint64_t& length);
    bool decodePack(const std::string& path);
    bool createPack(const std::string& folder, const std::string& name, const std::string& outPath);

    // Chunked layout: up to key length / 16 + 1 pieces of 160 bytes, piece i
    // encrypted under the key's bytes 16i..16i+15 and stored behind a 5-byte
    // decimal length; the rest of the input follows unchanged.
    static bool createPack(const std::string& inPath, const std::string& outPath,
                           const std::string& key, bool unused);
    static bool decodePack(const std::string& inPath, const std::string& outPath,
                           const std::string& key);

    // The 16-byte key of a form-2 pack from its sign byte, key material and shift.
    static void buildKey(uint8_t sign, const uint8_t material[16], uint8_t shift,
                         uint8_t multiplier, uint8_t key[16]);

    std::string text;
    uint64_t length;
    uint8_t keyMultiplier;
};

// PKCS#5 padding (1 to 16 bytes) and AES-128-ECB under a 16-byte key. The
// result is malloc'ed; the caller frees it. Null on failure.
unsigned char* AES_ECB_PKCS5Padding_Encrypt(const unsigned char* data, size_t length,
                                            const unsigned char* key, size_t* outSize);
// Decrypts size bytes (a non-zero multiple of 16) and drops the padding; the
// pad bytes are zeroed, so the plaintext is NUL-terminated. Null when the size
// or the pad count is not valid.
unsigned char* AES_ECB_PKCS5Padding_Decrypt_Ex(const unsigned char* data, size_t size,
                                               const unsigned char* key, size_t* outLength);
unsigned char* AES_ECB_PKCS5Padding_Decrypt(const unsigned char* data, size_t size,
                                            const unsigned char* key);

/*
 * Reads and writes data files as plain text or scrambled packs, and passes AES packs on to
 * FileAES. FileCodec chooses by its version and keeps the decoded text and length for unpack(), so
 * decodePack() has to run first. Encoder and Decoder apply mirrored byte shifts driven by the
 * delta, flag and period in the header, so a change to one side needs the same change in the
 * other. The FileCodecShared helpers at the top handle path checks, size-limited reading,
 * little-endian numbers and random bytes.
 */
#include "core/FileCodec.h"

#include "core/FileCodecShared.h"
#include "core/FileManager.h"
#include "core/Log.h"

#include <algorithm>
#include <cstring>
#include <random>

using ZKVideoEngine::Core::FileManager;

namespace FileCodecShared {

bool hasMagic(const uint8_t* bytes) {
    // The caller must supply at least sizeof(kMagic) bytes. memcmp is needed because the magic
    // contains a NUL, where a string compare would stop.
    return memcmp(bytes, kMagic, sizeof(kMagic)) == 0;
}

uint32_t readU32(const uint8_t* bytes) {
    // Each byte is widened before its shift; bytes[3] << 24 as a plain int could reach the sign
    // bit. Assembling by hand also keeps the format independent of the CPU's byte order.
    return static_cast<uint32_t>(bytes[0]) | (static_cast<uint32_t>(bytes[1]) << 8) |
           (static_cast<uint32_t>(bytes[2]) << 16) | (static_cast<uint32_t>(bytes[3]) << 24);
}

void writeU32(uint8_t* bytes, uint32_t value) {
    for (int i = 0; i < 4; ++i) {
        bytes[i] = static_cast<uint8_t>(value >> (8 * i));
    }
}

bool packSourcePath(const std::string& folder, const std::string& name, std::string& path) {
    // Rejecting separators and the dot names keeps the joined path directly inside folder.
    if (name.empty() || name == "." || name == ".." || name.find('/') != std::string::npos) {
        return false;
    }
    path = folder + "/" + name;
    return FileManager::isFile(path);
}

bool readRest(FILE* file, std::string& out) {
    char block[4096];
    size_t got;
    while ((got = fread(block, 1, sizeof(block), file)) > 0) {
        out.append(block, got);
    }
    // fread() returns 0 both at the end and on an error; only ferror() tells them apart. Data is
    // appended, so out must be cleared by the caller if it may hold something.
    return ferror(file) == 0;
}

bool withinTextLimit(FILE* file, const std::string& path) {
    const int64_t size = FileManager::streamSize(file);
    // A negative size is refused first, since the cast would turn it into a huge positive number.
    if (size >= 0 && static_cast<uint64_t>(size) <= FileManager::kMaxTextFileBytes) {
        return true;
    }
    androidLogE("Data file %s is %lld bytes, past the limit of %llu: not read", path.c_str(),
                static_cast<long long>(size), static_cast<unsigned long long>(FileManager::kMaxTextFileBytes));
    return false;
}

bool readAll(const std::string& path, std::string& out) {
    out.clear();
    FILE* file = FileManager::openRegularFileStream(path);
    if (file == nullptr) {
        return false;
    }
    if (!withinTextLimit(file, path)) {
        fclose(file);
        return false;
    }
    bool ok = readRest(file, out);
    fclose(file);
    if (!ok) {
        // A read that fails half-way must not leave partial text behind.
        out.clear();
    }
    return ok;
}

uint8_t randomByte() {
    // One generator per thread, seeded on first use, so calls need no lock.
    thread_local std::mt19937 generator{std::random_device{}()};
    return static_cast<uint8_t>(generator());
}

} // namespace FileCodecShared

using namespace FileCodecShared;

namespace {

const size_t kHeaderSize = 16;
// 50 name bytes, 2 reserved, then two 4-byte numbers. The fields are copied one by one, so the
// file layout does not depend on struct padding.
const size_t kEntrySize = 60;

// r of the scramble rule: the index within the period, or the index itself
// when the period is 0 (so only index 0 gets the "r = 0" treatment).
unsigned periodIndex(size_t index, uint8_t period) {
    // With period 2 the indexes 0, 1, 2, 3 give 0, 1, 0, 1. Period 0 is handled apart because the
    // modulo would divide by zero.
    return period == 0 ? (index == 0 ? 0u : 1u) : static_cast<unsigned>(index % period);
}

void serializeEntry(const Encoder::PackFileEntry& entry, uint8_t out[kEntrySize]) {
    memcpy(out, entry.name, 50);
    memcpy(out + 50, entry.reserved, 2);
    writeU32(out + 52, entry.size);
    writeU32(out + 56, entry.offset);
}

void deserializeEntry(const uint8_t in[kEntrySize], Encoder::PackFileEntry& entry) {
    memcpy(entry.name, in, 50);
    memcpy(entry.reserved, in + 50, 2);
    entry.size = readU32(in + 52);
    entry.offset = readU32(in + 56);
}

// Reads one header: true when it holds the magic and at least one entry.
bool readHeader(FILE* file, uint8_t header[kHeaderSize]) {
    if (fread(header, 1, kHeaderSize, file) != kHeaderSize) {
        return false;
    }
    // The count is read as signed, so values from 0x80000000 up are negative and refused along
    // with 0.
    return hasMagic(header) && static_cast<int32_t>(readU32(header + 8)) >= 1;
}

} // namespace

// --- FileCodec ---

FileCodec::FileCodec(FileCodecVersion form)
    : version(form), length(0), keyMultiplier(kFileAESDefaultKeyMultiplier) {}

FileCodecVersion FileCodec::getFileCodecVersion(const std::string& path) {
    return Decoder::validatePack(path) ? FileCodecScrambled : FileCodecPlain;
}

bool FileCodec::decodePack(const std::string& path) {
    // Cleared before the form is chosen, so a failure cannot leave the previous file's text in
    // place.
    text.clear();
    length = 0;
    switch (version) {
    case FileCodecPlain: {
        // An unopenable file is a failure, not an empty document.
        if (!readAll(path, text)) {
            return false;
        }
        length = text.size();
        return true;
    }
    case FileCodecScrambled: {
        Decoder decoder;
        return decoder.decodePack(path, text, length);
    }
    case FileCodecAES: {
        FileAES aes(keyMultiplier);
        return aes.decodePack(path, text, length);
    }
    }
    // Reached when version holds a value outside the three enumerators.
    return false;
}

bool FileCodec::unpack(const std::string& outPath) {
    // Nothing decoded, or an empty document: no output file is opened.
    if (length == 0) {
        return false;
    }
    FILE* file = FileManager::openOutputFileStream(outPath);
    if (file == nullptr) {
        return false;
    }
    // A scrambled pack may carry bytes beyond its entry's size. They stay in text, and length cuts
    // them off here; text.size() is the upper bound because both fields are public.
    size_t count = static_cast<size_t>(std::min<uint64_t>(length, text.size()));
    bool ok = fwrite(text.data(), 1, count, file) == count;
    // fclose() is called first so the file is closed even after a short write. Its result counts
    // too, as buffered data may only be written then.
    return fclose(file) == 0 && ok;
}

bool FileCodec::createPack(const std::string& folder, const std::string& name,
                           const std::string& outPath) {
    if (version == FileCodecScrambled) {
        Encoder encoder;
        return encoder.createPack(folder, name, outPath);
    }
    if (version == FileCodecAES) {
        FileAES aes(keyMultiplier);
        return aes.createPack(folder, name, outPath);
    }
    // Plain form has no pack to create.
    return false;
}

// --- Decoder ---

Decoder::Decoder() : header(), entry(), delta(0), length(0) {}

bool Decoder::validatePack(const std::string& path) {
    FILE* file = FileManager::openRegularFileStream(path);
    if (file == nullptr) {
        return false;
    }
    uint8_t bytes[kHeaderSize];
    bool ok = readHeader(file, bytes);
    fclose(file);
    return ok;
}

bool Decoder::decodePack(const std::string& path, std::string& outText, uint64_t& outLength) {
    outText.clear();
    outLength = 0;
    FILE* file = FileManager::openRegularFileStream(path);
    if (file == nullptr) {
        return false;
    }
    if (!withinTextLimit(file, path)) {
        fclose(file);
        return false;
    }
    uint8_t raw[kEntrySize];
    std::string body;
    // The order of reads is the file layout: 16 header bytes, 60 entry bytes, then everything left
    // as the body. The entry's offset is not used to find the body.
    bool ok = readHeader(file, header) && fread(raw, 1, kEntrySize, file) == kEntrySize &&
              readRest(file, body);
    fclose(file);
    if (!ok) {
        return false;
    }
    const uint8_t flag = header[12];
    const uint8_t period = header[6];
    // Byte arithmetic wraps at 256: a stored shift of 200 gives 400 - 256 = 144. The encoder
    // computes the same delta.
    delta = static_cast<uint8_t>(2 * header[13]);
    for (size_t i = 0; i < kEntrySize; ++i) {
        // The entry and the body follow opposite rules. With flag 0 every byte of both is raised.
        // With another flag the entry is raised only where the period index is 0, while the body
        // is lowered there and raised elsewhere.
        bool raise = flag == 0 || periodIndex(i, period) == 0;
        raw[i] = static_cast<uint8_t>(raise ? raw[i] + delta : raw[i] - delta);
    }
    deserializeEntry(raw, entry);
    // A size beyond the body would have the reader unscramble bytes it never read.
    if (entry.size > body.size()) {
        return false;
    }
    // Only the entry's size is unscrambled; later bytes stay as read, so callers must go by
    // outLength and not by outText.size().
    for (size_t j = 0; j < entry.size; ++j) {
        uint8_t b = static_cast<uint8_t>(body[j]);
        bool lower = flag != 0 && periodIndex(j, period) == 0;
        body[j] = static_cast<char>(lower ? b - delta : b + delta);
    }
    outText.swap(body);
    outLength = entry.size;
    return true;
}

bool Decoder::decodePack(const std::string& path) {
    return decodePack(path, text, length);
}

bool Decoder::unpack(const std::string& outPath) {
    // Borrows FileCodec::unpack() through a temporary, so the same length rules hold. text and
    // length must come from an earlier decodePack(path).
    FileCodec codec(FileCodecScrambled);
    codec.text = text;
    codec.length = length;
    return codec.unpack(outPath);
}

// --- Encoder ---

Encoder::Encoder() : header(), delta(0) {}

bool Encoder::createEntry(const std::string& folder, const std::string& name, PackFileEntry& entry) {
    std::string path;
    if (!packSourcePath(folder, name, path)) {
        return false;
    }
    FILE* file = FileManager::openRegularFileStream(path);
    if (file == nullptr) {
        return false;
    }
    long size = -1;
    if (fseek(file, 0, SEEK_END) == 0) {
        size = ftell(file);
    }
    fclose(file);
    // The entry stores the size in 32 bits, so a larger file cannot be described.
    if (size < 0 || static_cast<unsigned long>(size) > UINT32_MAX) {
        return false;
    }
    // Zeroing first pads a short name with NULs. A name of 50 bytes or more fills the field
    // without one, so entry.name must not be read as a C string.
    memset(&entry, 0, sizeof(entry));
    memcpy(entry.name, name.data(), std::min<size_t>(name.size(), sizeof(entry.name)));
    entry.size = static_cast<uint32_t>(size);
    entry.offset = 0;
    return true;
}

// The size is measured by createEntry() and the content read afterwards by readAll(). The two must
// agree, or a file that changed in between would get a wrong entry. The output is opened only once
// everything is ready, so earlier failures leave an existing file at outPath untouched.
bool Encoder::createPack(const std::string& folder, const std::string& name,
                         const std::string& outPath) {
    PackFileEntry entry;
    std::string path;
    std::string body;
    // The pack holds one file: a name that is not a regular file of the folder
    // gives no entry, and a pack without entries could not be read back.
    if (!createEntry(folder, name, entry) || !packSourcePath(folder, name, path) ||
        !readAll(path, body) || body.size() != entry.size) {
        return false;
    }
    const uint32_t count = 1;
    // 16 + 60 × 1 = 76, the first body byte.
    entry.offset = static_cast<uint32_t>(kHeaderSize + kEntrySize * count);

    const uint8_t flag = randomByte() & 1;
    uint8_t shift = randomByte();
    if (shift == 0) {
        shift = 1;
    }
    delta = static_cast<uint8_t>(2 * shift);
    // Gives a period of 1 to 8: shift 100 makes delta 200 and period 200 % 9 = 2. Shift 200 makes
    // delta 144, whose remainder 0 becomes 1.
    uint8_t period = static_cast<uint8_t>(delta % 9);
    if (period == 0) {
        period = 1;
    }

    // Bytes 0 to 13 hold the magic, period, count, flag and shift; the rest stay 0. The decoder
    // derives delta from the shift again.
    memset(header, 0, sizeof(header));
    memcpy(header, kMagic, sizeof(kMagic));
    header[6] = period;
    writeU32(header + 8, count);
    header[12] = flag;
    header[13] = shift;

    uint8_t raw[kEntrySize];
    serializeEntry(entry, raw);
    for (size_t i = 0; i < kEntrySize; ++i) {
        bool raised = flag == 0 || periodIndex(i, period) == 0;
        // The exact inverse of the decoder: what it will raise is lowered here by the same delta,
        // modulo 256. With delta 200, byte 65 becomes 121, and 121 + 200 wraps back to 65.
        raw[i] = static_cast<uint8_t>(raised ? raw[i] - delta : raw[i] + delta);
    }
    for (size_t j = 0; j < body.size(); ++j) {
        uint8_t b = static_cast<uint8_t>(body[j]);
        bool lowered = flag != 0 && periodIndex(j, period) == 0;
        body[j] = static_cast<char>(lowered ? b + delta : b - delta);
    }

    FILE* file = FileManager::openOutputFileStream(outPath);
    if (file == nullptr) {
        return false;
    }
    bool ok = fwrite(header, 1, kHeaderSize, file) == kHeaderSize &&
              fwrite(raw, 1, kEntrySize, file) == kEntrySize &&
              fwrite(body.data(), 1, body.size(), file) == body.size();
    return fclose(file) == 0 && ok;
}

#include "core/FileCodec.h"
#include "core/FileManager.h"

#include "support/LogRecorder.h"
#include "support/PipeGuard.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <functional>

#include <climits>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

class TempDir {
public:
    TempDir() {
        std::string pattern = (fs::temp_directory_path() / "zk-codec-XXXXXX").string();
        std::vector<char> buffer(pattern.begin(), pattern.end());
        buffer.push_back('\0');
        mPath = mkdtemp(buffer.data());
    }
    ~TempDir() { fs::remove_all(mPath); }
    const std::string& path() const { return mPath; }
    std::string write(const std::string& name, const std::string& bytes) const {
        std::string p = mPath + "/" + name;
        std::ofstream(p, std::ios::binary) << bytes;
        return p;
    }

private:
    std::string mPath;
};

std::string readBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::string le32(uint32_t v) {
    std::string s(4, '\0');
    for (int i = 0; i < 4; ++i) s[i] = static_cast<char>(v >> (8 * i));
    return s;
}

const std::string kMagic("ZKATA\0", 6);

// Every byte value, then some JSON: what a data file may hold.
std::string sampleContent() {
    std::string s;
    for (int i = 0; i < 256; ++i) s.push_back(static_cast<char>(i));
    return s + "[{\"index\":0,\"value\":[1.5,2,3]}]\r\n";
}

// The 60 plain bytes of an entry.
std::string plainEntry(const std::string& name, uint32_t size) {
    std::string e(50, '\0');
    e.replace(0, name.size(), name);
    return e + std::string(2, '\0') + le32(size) + le32(76);
}

std::string scrambledHeader(uint8_t period, int32_t count, uint8_t flag, uint8_t shift) {
    std::string h = kMagic;
    h += static_cast<char>(period);
    h += '\0';
    h += le32(static_cast<uint32_t>(count));
    h += static_cast<char>(flag);
    h += static_cast<char>(shift);
    h += std::string(2, '\0');
    return h;
}

// A form-2 pack with the given header values around an already encrypted body.
std::string aesPack(uint8_t sign, const uint8_t material[16], uint8_t shift, const std::string& body) {
    std::string p = kMagic;
    p += static_cast<char>(sign);
    p.append(reinterpret_cast<const char*>(material), 16);
    p += static_cast<char>(shift);
    p += le32(2);
    return p + body;
}

// Raw AES-128-ECB of whole blocks: the padded encryption minus its final pad block.
std::string encryptBlocks(const uint8_t key[16], const std::string& blocks) {
    size_t size = 0;
    unsigned char* c = AES_ECB_PKCS5Padding_Encrypt(reinterpret_cast<const unsigned char*>(blocks.data()),
                                                    blocks.size(), key, &size);
    std::string out(reinterpret_cast<const char*>(c), size - 16);
    free(c);
    return out;
}

std::string padded(const std::string& text) {
    size_t pad = 16 - text.size() % 16;
    return text + std::string(pad, static_cast<char>(pad));
}

const uint8_t kMaterial[16] = {9, 5, 0, 0, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11};

} // namespace

TEST(FileCodec, ScrambleRulesOfTheHeader) {
    // raised(i): entry byte i goes up by D on reading (down otherwise);
    // lowered(j): body byte j goes down by D on reading (up otherwise).
    struct Case {
        const char* name;
        uint8_t flag, shift, period;
        bool (*raised)(size_t);
        bool (*lowered)(size_t);
    };
    const Case kCases[] = {
        {"F0 S3", 0, 3, 5, [](size_t) { return true; }, [](size_t) { return false; }},
        {"F0 S128", 0, 128, 1, [](size_t) { return true; }, [](size_t) { return false; }},
        {"F1 P3", 1, 10, 3, [](size_t i) { return i % 3 == 0; }, [](size_t j) { return j % 3 == 0; }},
        {"F1 P0", 1, 10, 0, [](size_t i) { return i == 0; }, [](size_t j) { return j == 0; }},
    };
    TempDir tmp;
    const std::string body = "{\"a\":[1,2,3,4,5,6,7,8,9]}";
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        const uint8_t d = static_cast<uint8_t>(2 * c.shift);
        std::string entry = plainEntry("data.json", static_cast<uint32_t>(body.size()));
        std::string storedEntry = entry;
        for (size_t i = 0; i < entry.size(); ++i) {
            storedEntry[i] = static_cast<char>(static_cast<uint8_t>(entry[i]) + (c.raised(i) ? -d : d));
        }
        std::string storedBody = body;
        for (size_t j = 0; j < body.size(); ++j) {
            storedBody[j] = static_cast<char>(static_cast<uint8_t>(body[j]) + (c.lowered(j) ? d : -d));
        }
        if (c.shift == 128) {
            EXPECT_EQ(storedBody, body); // a delta of 0 leaves every byte as it is
        }
        std::string path = tmp.write("pack", scrambledHeader(c.period, 1, c.flag, c.shift) + storedEntry + storedBody);

        ASSERT_EQ(FileCodec::getFileCodecVersion(path), FileCodecScrambled);
        Decoder decoder;
        ASSERT_TRUE(decoder.decodePack(path));
        EXPECT_EQ(decoder.text, body);
        EXPECT_EQ(decoder.length, body.size());
        EXPECT_STREQ(decoder.entry.name, "data.json");
        EXPECT_EQ(decoder.delta, d);
    }
}

TEST(FileCodec, PacksOfBothFormsReadBackByteForByte) {
    TempDir tmp;
    const std::string content = sampleContent();
    tmp.write("data.json", content);
    const std::string out = tmp.path() + "/pack";
    // The writers draw their scramble values and keys afresh each time.
    for (int round = 0; round < 16; ++round) {
        SCOPED_TRACE(round);
        FileCodec writer1(FileCodecScrambled);
        ASSERT_TRUE(writer1.createPack(tmp.path(), "data.json", out));
        std::string pack = readBytes(out);
        ASSERT_EQ(pack.size(), 76 + content.size());
        ASSERT_EQ(FileCodec::getFileCodecVersion(out), FileCodecScrambled);
        FileCodec reader1(FileCodec::getFileCodecVersion(out));
        ASSERT_TRUE(reader1.decodePack(out));
        EXPECT_EQ(reader1.text, content);
        EXPECT_EQ(reader1.length, content.size());

        FileCodec writer2(FileCodecAES);
        ASSERT_TRUE(writer2.createPack(tmp.path(), "data.json", out));
        pack = readBytes(out);
        ASSERT_EQ(pack.size(), 28 + (content.size() / 16 + 1) * 16);
        EXPECT_EQ(pack.substr(0, 6), kMagic);
        EXPECT_EQ(pack.substr(24, 4), le32(2));
        EXPECT_NE(pack[23], '\0');
        FileCodec reader2(FileCodecAES);
        ASSERT_TRUE(reader2.decodePack(out));
        EXPECT_EQ(reader2.text, content);
        EXPECT_EQ(reader2.length, content.size());
    }

    FileCodec reader(FileCodecAES);
    ASSERT_TRUE(reader.decodePack(out));
    const std::string unpacked = tmp.path() + "/unpacked";
    ASSERT_TRUE(reader.unpack(unpacked));
    EXPECT_EQ(readBytes(unpacked), content);

    // An empty file packs and reads back empty; there is nothing to unpack.
    tmp.write("empty.json", "");
    for (FileCodecVersion form : {FileCodecScrambled, FileCodecAES}) {
        SCOPED_TRACE(form);
        FileCodec writer(form);
        ASSERT_TRUE(writer.createPack(tmp.path(), "empty.json", out));
        FileCodec back(form);
        ASSERT_TRUE(back.decodePack(out));
        EXPECT_EQ(back.text, "");
        EXPECT_FALSE(back.unpack(tmp.path() + "/nothing"));
        EXPECT_FALSE(fs::exists(tmp.path() + "/nothing"));
    }
}

TEST(FileCodec, ProbeAnswersByEntryCount) {
    TempDir tmp;
    struct Case { int32_t count; FileCodecVersion probed; };
    const Case kCases[] = {{1, FileCodecScrambled}, {7, FileCodecScrambled}, {0, FileCodecPlain},
                           {-1, FileCodecPlain}, {INT32_MIN, FileCodecPlain}};
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.count);
        std::string bytes = scrambledHeader(1, c.count, 0, 128) + "tail";
        std::string path = tmp.write("f", bytes);
        ASSERT_EQ(FileCodec::getFileCodecVersion(path), c.probed);
        if (c.probed == FileCodecPlain) {
            // Not a pack: read as the plain text it then is.
            FileCodec codec(FileCodecPlain);
            ASSERT_TRUE(codec.decodePack(path));
            EXPECT_EQ(codec.text, bytes);
            EXPECT_EQ(codec.length, bytes.size());
        }
    }
    EXPECT_EQ(FileCodec::getFileCodecVersion(tmp.write("short", kMagic + le32(5))), FileCodecPlain);
    EXPECT_EQ(FileCodec::getFileCodecVersion(tmp.path() + "/missing"), FileCodecPlain);
}

TEST(FileCodec, AesPackProbesByItsKeyMaterialAndReadsOnlyAsForm2) {
    TempDir tmp;
    uint8_t key[16];
    const std::string text = "{\"layers\":[]}";
    uint8_t material[16];
    memcpy(material, kMaterial, 16);
    for (bool positive : {true, false}) {
        SCOPED_TRACE(positive);
        material[4] = positive ? 0x00 : 0x80; // bytes 8..11 of the file are key material 1..4
        FileAES::buildKey(1, material, 3, kFileAESDefaultKeyMultiplier, key);
        std::string path = tmp.write("aes", aesPack(1, material, 3, encryptBlocks(key, padded(text))));
        EXPECT_EQ(FileCodec::getFileCodecVersion(path), positive ? FileCodecScrambled : FileCodecPlain);
        FileCodec asProbed(FileCodec::getFileCodecVersion(path));
        asProbed.decodePack(path);
        EXPECT_NE(asProbed.text, text);
        FileCodec aes(FileCodecAES);
        ASSERT_TRUE(aes.decodePack(path));
        EXPECT_EQ(aes.text, text);
    }
}

TEST(FileCodec, KeyMultiplierIsASharedSetting) {
    struct Case { uint8_t sign, material, shift, multiplier, key; };
    const Case kCases[] = {
        {1, 0x10, 3, 7, 0x25},  // raised by 21
        {0, 0x10, 3, 7, 0xFB},  // lowered by 21, modulo 256
        {5, 0xF0, 200, 2, 0x80}, // 400 mod 256 = 144
    };
    for (const Case& c : kCases) {
        uint8_t material[16];
        memset(material, c.material, 16);
        uint8_t key[16];
        FileAES::buildKey(c.sign, material, c.shift, c.multiplier, key);
        EXPECT_EQ(key[0], c.key);
        EXPECT_EQ(key[15], c.key);
    }

    TempDir tmp;
    const std::string content = sampleContent();
    tmp.write("data.json", content);
    const std::string out = tmp.path() + "/pack";
    FileCodec writer(FileCodecAES);
    writer.setKeyMultiplier(29);
    // The key moves by multiplier x the pack's random shift byte: for a shift
    // of 0 or 128 the two multipliers give the same key (22 x 128 = 0 mod
    // 256), so such a pack cannot tell them apart; make another.
    for (int attempt = 0; attempt < 64; ++attempt) {
        ASSERT_TRUE(writer.createPack(tmp.path(), "data.json", out));
        std::ifstream pack(out, std::ios::binary);
        std::string header(24, '\0');
        pack.read(&header[0], 24);
        const uint8_t shift = static_cast<uint8_t>(header[23]);
        if (static_cast<uint8_t>((29 - kFileAESDefaultKeyMultiplier) * shift) != 0) break;
    }
    FileCodec same(FileCodecAES);
    same.setKeyMultiplier(29);
    ASSERT_TRUE(same.decodePack(out));
    EXPECT_EQ(same.text, content);
    FileCodec byDefault(FileCodecAES);
    EXPECT_TRUE(!byDefault.decodePack(out) || byDefault.text != content);
}

TEST(FileCodec, PaddingAddsOneToSixteenBytes) {
    const uint8_t key[16] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
    const std::string data(40, 'x');
    struct Case { size_t length, encrypted; };
    const Case kCases[] = {{0, 16}, {15, 16}, {16, 32}, {32, 48}, {40, 48}};
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.length);
        size_t size = 0;
        unsigned char* cipher = AES_ECB_PKCS5Padding_Encrypt(
            reinterpret_cast<const unsigned char*>(data.data()), c.length, key, &size);
        ASSERT_NE(cipher, nullptr);
        EXPECT_EQ(size, c.encrypted);
        size_t length = 99;
        unsigned char* plain = AES_ECB_PKCS5Padding_Decrypt_Ex(cipher, size, key, &length);
        ASSERT_NE(plain, nullptr);
        EXPECT_EQ(length, c.length);
        EXPECT_EQ(std::string(reinterpret_cast<char*>(plain), length), data.substr(0, c.length));
        EXPECT_EQ(plain[length], 0);
        free(plain);
        plain = AES_ECB_PKCS5Padding_Decrypt(cipher, size, key);
        ASSERT_NE(plain, nullptr);
        free(plain);
        free(cipher);
    }
}

TEST(FileCodec, HostilePacksFailWithAnEmptyText) {
    uint8_t key[16];
    FileAES::buildKey(1, kMaterial, 3, kFileAESDefaultKeyMultiplier, key);
    auto lastByte = [&](uint8_t last) {
        std::string block(16, 'a');
        block[15] = static_cast<char>(last);
        return aesPack(1, kMaterial, 3, encryptBlocks(key, block));
    };
    const std::string good = encryptBlocks(key, padded("{}"));
    struct Case { const char* name; FileCodecVersion form; std::string bytes; };
    const Case kCases[] = {
        {"form 1 header cut short", FileCodecScrambled, kMagic + le32(1)},
        {"form 1 without entry", FileCodecScrambled, scrambledHeader(1, 1, 0, 128)},
        {"form 1 entry cut short", FileCodecScrambled, scrambledHeader(1, 1, 0, 128) + std::string(30, 'e')},
        {"form 1 size beyond body", FileCodecScrambled,
         scrambledHeader(1, 1, 0, 128) + plainEntry("d", 1000) + std::string(10, 'b')},
        {"form 1 size field all ones", FileCodecScrambled,
         scrambledHeader(1, 1, 0, 128) + plainEntry("d", 0xFFFFFFFFu)},
        {"form 1 without magic", FileCodecScrambled, std::string(100, 'Z')},
        {"form 2 header cut short", FileCodecAES, kMagic + std::string(10, '\1')},
        {"form 2 empty body", FileCodecAES, aesPack(1, kMaterial, 3, "")},
        {"form 2 body of 15 bytes", FileCodecAES, aesPack(1, kMaterial, 3, good.substr(0, 15))},
        {"form 2 body of 17 bytes", FileCodecAES, aesPack(1, kMaterial, 3, good + "x")},
        {"form 2 pad count 0", FileCodecAES, lastByte(0)},
        {"form 2 pad count 17", FileCodecAES, lastByte(17)},
        {"form 2 pad count 255", FileCodecAES, lastByte(255)},
        {"form 2 without magic", FileCodecAES, std::string(6, 'Q') + aesPack(1, kMaterial, 3, good).substr(6)},
    };
    TempDir tmp;
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        std::string path = tmp.write("hostile", c.bytes);
        FileCodec codec(c.form);
        codec.text = "stale";
        codec.length = 5;
        EXPECT_FALSE(codec.decodePack(path));
        EXPECT_EQ(codec.text, "");
        EXPECT_EQ(codec.length, 0u);
        EXPECT_FALSE(codec.unpack(tmp.path() + "/out"));
        EXPECT_FALSE(fs::exists(tmp.path() + "/out"));
    }
    // The decryption helpers refuse the same bodies themselves.
    const unsigned char* g = reinterpret_cast<const unsigned char*>(good.data());
    size_t length = 0;
    EXPECT_EQ(AES_ECB_PKCS5Padding_Decrypt_Ex(g, 0, key, &length), nullptr);
    EXPECT_EQ(AES_ECB_PKCS5Padding_Decrypt_Ex(g, 15, key, &length), nullptr);
    std::string zeroPad = lastByte(0).substr(28);
    EXPECT_EQ(AES_ECB_PKCS5Padding_Decrypt(reinterpret_cast<const unsigned char*>(zeroPad.data()), 16, key), nullptr);
}

TEST(FileCodec, UnopenableFileFailsInEveryForm) {
    TempDir tmp;
    for (int form : {0, 1, 2, 5}) {
        SCOPED_TRACE(form);
        FileCodec codec(static_cast<FileCodecVersion>(form));
        // Form 0 used to answer true with an empty text for a file it could not open.
        EXPECT_FALSE(codec.decodePack(tmp.path() + "/missing.json"));
        EXPECT_EQ(codec.text, "");
    }
    FileCodec plain(FileCodecPlain);
    EXPECT_FALSE(plain.decodePack(tmp.path())); // a folder is not a data file
    EXPECT_EQ(plain.text, "");
}

TEST(FileCodec, WritersTakeOnlyAFileOfTheFolder) {
    TempDir tmp;
    fs::create_directory(tmp.path() + "/sub");
    tmp.write("sub/inner.json", "[1]");
    tmp.write("outside.json", "[2]");
    const std::string folder = tmp.path() + "/sub";
    const std::string out = tmp.path() + "/pack";
    // A name from outside must not lead the writer out of its folder.
    for (const char* name : {"../outside.json", "/etc/hostname", "", ".", "..", "missing.json"}) {
        for (FileCodecVersion form : {FileCodecScrambled, FileCodecAES, FileCodecPlain}) {
            SCOPED_TRACE(std::string(name) + " form " + std::to_string(form));
            FileCodec writer(form);
            EXPECT_FALSE(writer.createPack(folder, name, out));
            EXPECT_FALSE(fs::exists(out));
        }
    }
    Encoder::PackFileEntry entry;
    Encoder encoder;
    ASSERT_TRUE(encoder.createEntry(folder, "inner.json", entry));
    EXPECT_STREQ(entry.name, "inner.json");
    EXPECT_EQ(entry.size, 3u);
    EXPECT_EQ(entry.offset, 0u);
    EXPECT_FALSE(encoder.createEntry(folder, "../outside.json", entry));
}

TEST(FileCodec, ChunkedLayoutRoundTrips) {
    TempDir tmp;
    std::string input;
    for (int i = 0; i < 2000; ++i) input.push_back(static_cast<char>(i * 7 + 3));
    const std::string keys[] = {"", "0123456789abcdef", "0123456789abcdef0123456789abcdef01234567"};
    const size_t sizes[] = {0, 100, 159, 160, 170, 335, 500, 2000};
    for (const std::string& key : keys) {
        for (size_t size : sizes) {
            SCOPED_TRACE("key " + std::to_string(key.size()) + " size " + std::to_string(size));
            std::string in = tmp.write("in", input.substr(0, size));
            std::string packed = tmp.path() + "/packed";
            std::string back = tmp.path() + "/back";
            ASSERT_TRUE(FileAES::createPack(in, packed, key, false));
            size_t chunks = std::min(key.size() / 16 + 1, size / 160);
            EXPECT_EQ(fs::file_size(packed), chunks * (5 + 176) + (size - chunks * 160));
            if (chunks > 0) {
                EXPECT_EQ(readBytes(packed).substr(0, 5), std::string("176\0\0", 5));
            }
            // With fewer chunks than the key allows (size 170 under the long
            // key), the copied tail used to be read as one more chunk.
            ASSERT_TRUE(FileAES::decodePack(packed, back, key));
            EXPECT_EQ(readBytes(back), input.substr(0, size));
        }
    }
    std::string bad = tmp.write("bad", std::string("99x\0\0", 5) + std::string(300, 'c'));
    EXPECT_FALSE(FileAES::decodePack(bad, tmp.path() + "/back", "k"));
    std::string huge = tmp.write("huge", std::string("9984\0", 5) + std::string(200, 'c'));
    EXPECT_FALSE(FileAES::decodePack(huge, tmp.path() + "/back", "k"));
    EXPECT_FALSE(FileAES::decodePack(tmp.path() + "/missing", tmp.path() + "/back", "k"));
    EXPECT_FALSE(FileAES::createPack(tmp.path() + "/missing", tmp.path() + "/back", "k", false));
}

TEST(FileCodec, NamedPipesBlockNeitherReadsNorWrites) {
    // The chunked reader and every writer opened their files with fopen: a
    // named pipe in a file's place blocked them until its other end opened.
    TempDir tmp;
    const std::string plain = tmp.write("plain.json", sampleContent());
    const std::string pipe = tmp.path() + "/pipe";
    ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
    const std::string key = "0123456789abcdef0123456789abcdef";
    struct Case {
        const char* name;
        std::function<bool()> run; // true when it (wrongly) succeeded
    };
    const Case kCases[] = {
        {"read form 0", [&] { return FileCodec(FileCodecPlain).decodePack(pipe); }},
        {"read form 1", [&] { return FileCodec(FileCodecScrambled).decodePack(pipe); }},
        {"read form 2", [&] { return FileCodec(FileCodecAES).decodePack(pipe); }},
        {"read chunked", [&] { return FileAES::decodePack(pipe, tmp.path() + "/out", key); }},
        {"write chunked", [&] { return FileAES::createPack(plain, pipe, key, false); }},
        {"write chunked back", [&] { return FileAES::decodePack(plain, pipe, key); }},
        {"write form 1", [&] { return FileCodec(FileCodecScrambled).createPack(tmp.path(), "plain.json", pipe); }},
        {"write form 2", [&] { return FileCodec(FileCodecAES).createPack(tmp.path(), "plain.json", pipe); }},
        {"unpack", [&] {
             FileCodec codec(FileCodecPlain);
             codec.text = "abc";
             codec.length = 3;
             return codec.unpack(pipe);
         }},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        bool succeeded = true;
        EXPECT_TRUE(zktest::returnsWithoutBlocking(pipe, [&] { succeeded = c.run(); })) << "blocked on the pipe";
        EXPECT_FALSE(succeeded);
    }
}

TEST(FileCodec, TextsPastTheLimitAreRefusedBeforeReading) {
    // A 2 GB data file of zeros used to be read whole (2.1 GB, 7-11 s).
    TempDir tmp;
    const uint64_t limit = ZKVideoEngine::Core::FileManager::kMaxTextFileBytes;
    // Sparse: the size without the disk space.
    auto sized = [&](const std::string& name, const std::string& head, uint64_t size) {
        const std::string path = tmp.write(name, head);
        EXPECT_EQ(truncate(path.c_str(), static_cast<off_t>(size)), 0);
        return path;
    };
    const std::string atLimit = sized("at-limit.json", "[]", limit);
    const std::string past = sized("past.json", "[]", limit + 1);
    const std::string scrambled = sized("past-packed.json", scrambledHeader(3, 1, 0, 1) + plainEntry("x", 2), limit + 1);
    zktest::LogRecorder log;
    EXPECT_TRUE(FileCodec(FileCodecPlain).decodePack(atLimit));
    for (const auto& c : {std::make_pair(FileCodecPlain, past), std::make_pair(FileCodecScrambled, scrambled),
                          std::make_pair(FileCodecAES, past)}) {
        SCOPED_TRACE(c.first);
        FileCodec codec(c.first);
        EXPECT_FALSE(codec.decodePack(c.second));
        EXPECT_TRUE(codec.text.empty());
    }
    EXPECT_EQ(log.count("past the limit"), 3u);
    char* data = nullptr;
    unsigned long size = 0;
    EXPECT_FALSE(ZKVideoEngine::Core::FileManager::readFile(past, &data, &size));
    EXPECT_EQ(data, nullptr);
    EXPECT_EQ(log.count("past the limit"), 4u);
}

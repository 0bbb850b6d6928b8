/*
 * Checks the id generator and the file helpers against real files, a real pipe and real symbolic
 * links in scratch folders. Tests that touch the disk own a TempDir, which builds the files they
 * name and deletes the whole tree when the test ends, also after an early return from a failed
 * ASSERT. The Unique tests share static counters with the rest of the process, so they compare
 * values relative to one read first, or store a start value. One test lowers the process's limit
 * on open files and has to restore it before it checks its results.
 */
#include "core/FileManager.h"
#include "core/Unique.h"

#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

using namespace ZKVideoEngine::Core;
namespace fs = std::filesystem;

namespace {

// A fresh folder under the system's temporary folder, removed afterwards.
class TempDir {
public:
    // mkdtemp replaces the six X characters in place, so it needs a writable, NUL-terminated copy
    // of the pattern.
    TempDir() {
        std::string pattern = (fs::temp_directory_path() / "zk-files-XXXXXX").string();
        std::vector<char> buffer(pattern.begin(), pattern.end());
        buffer.push_back('\0');
        mPath = mkdtemp(buffer.data());
    }
    ~TempDir() { fs::remove_all(mPath); }
    const std::string& path() const { return mPath; }
    // Missing parent folders are created, so "sub/deep/c.txt" works in one call. Binary mode keeps
    // NUL and "\r\n" bytes as given. The stream is a temporary that closes at the end of its
    // statement, so the bytes are on disk before the path is returned.
    std::string file(const std::string& name, const std::string& content = "") const {
        std::string p = mPath + "/" + name;
        fs::create_directories(fs::path(p).parent_path());
        std::ofstream(p, std::ios::binary) << content;
        return p;
    }
    // An existing folder is accepted, so a test may call this for a parent that file() has already
    // made.
    std::string dir(const std::string& name) const {
        std::string p = mPath + "/" + name;
        fs::create_directories(p);
        return p;
    }

private:
    std::string mPath;
};

// The '-' that separates the parts of an identifier and the '#' used as a guard mark are both
// outside this set, so neither can pass for a random character.
bool isAlphabetChar(char c) {
    return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

} // namespace

TEST(Unique, IdentifierHasRandomPartSecondsAndCounter) {
    // Reading the clock on both sides lets the identifier's second fall anywhere between, so a
    // tick during the call does not fail the test.
    long long before = static_cast<long long>(time(nullptr));
    std::string id = Unique::GenerateID();
    long long after = static_cast<long long>(time(nullptr));

    size_t first = id.find('-');
    size_t second = id.find('-', first + 1);
    ASSERT_EQ(first, 15u) << id;
    ASSERT_NE(second, std::string::npos) << id;
    EXPECT_TRUE(std::all_of(id.begin(), id.begin() + 15, isAlphabetChar)) << id;
    // With dashes at 15 and 26 this takes the 10 characters from index 16. Both positions were
    // asserted above because the arithmetic needs them.
    long long seconds = std::stoll(id.substr(first + 1, second - first - 1));
    EXPECT_GE(seconds, before);
    EXPECT_LE(seconds, after);
    // all_of is true for an empty range, so an absent counter needs its own check.
    EXPECT_FALSE(id.substr(second + 1).empty());
    EXPECT_TRUE(std::all_of(id.begin() + second + 1, id.end(), ::isdigit)) << id;
}

TEST(Unique, IdentifiersAndCounterTextShareOneCounter) {
    auto counterOf = [](const std::string& id) { return std::stoull(id.substr(id.rfind('-') + 1)); };
    // If n is 5, the next identifier carries 5 and leaves the counter at 6, the text call moves it
    // to 7 and returns 7, and the last identifier carries 7. This holds only while nothing else
    // advances the counter.
    unsigned long long n = std::stoull(Unique::getUniqueCounter());
    // GenerateID keeps the value before its increment, getUniqueCounter the one after.
    EXPECT_EQ(counterOf(Unique::GenerateID()), n);
    EXPECT_EQ(std::stoull(Unique::getUniqueCounter()), n + 2);
    EXPECT_EQ(counterOf(Unique::GenerateID()), n + 2);
}

TEST(Unique, IdentifiersOfOneSecondDifferAndLeaveRandAlone) {
    // Reseeding rand() with the current second used to give every identifier of
    // that second the same 15 characters and restart everyone else's sequence.
    std::string a = Unique::GenerateID();
    std::string b = Unique::GenerateID();
    // The counters at the end differ anyway, so only the random parts are compared.
    EXPECT_NE(a.substr(0, 15), b.substr(0, 15));

    // The same seed gives the same three numbers. A rand() or srand() call inside GenerateID or
    // genRandom would shift got[1] or got[2].
    srand(1234);
    int expected[3] = {rand(), rand(), rand()};
    srand(1234);
    int got[3];
    got[0] = rand();
    Unique::GenerateID();
    got[1] = rand();
    char buffer[8];
    Unique::genRandom(buffer, sizeof(buffer));
    got[2] = rand();
    EXPECT_EQ(std::vector<int>(got, got + 3), std::vector<int>(expected, expected + 3));
}

TEST(Unique, GenRandomWritesInsideItsBuffer) {
    struct Case { int length; size_t characters; };
    // The length counts the terminator: 16 gives 15 characters and a NUL, and 1 gives the NUL
    // alone.
    const Case kCases[] = {{16, 15}, {2, 1}, {1, 0}};
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.length);
        char buffer[20];
        // The array is longer than the largest length, so buffer[c.length] is a valid mark just
        // past the permitted range.
        memset(buffer, '#', sizeof(buffer));
        Unique::genRandom(buffer, c.length);
        EXPECT_EQ(strlen(buffer), c.characters);
        EXPECT_TRUE(std::all_of(buffer, buffer + c.characters, isAlphabetChar));
        EXPECT_EQ(buffer[c.length], '#');
    }
    // A length of 0 or less used to write its NUL in front of the buffer.
    for (int length : {0, -1, -100}) {
        SCOPED_TRACE(length);
        // The pointer handed over has two marks on each side. A NUL at length - 1 would hit index
        // 1 for length 0 and index 0 for length -1.
        char guarded[4] = {'#', '#', '#', '#'};
        Unique::genRandom(guarded + 2, length);
        EXPECT_EQ(std::string(guarded, 4), "####");
    }
    Unique::genRandom(nullptr, 8); // no crash
}

TEST(Unique, MessageCounterWrapsAfter255) {
    // The counter is static, so it is set to a known start. 255 calls then give 1 to 255, and the
    // next gives 1 again: 0 is never returned here.
    Unique::kMsgCounter.store(0);
    for (uint64_t expected = 1; expected <= 255; ++expected) {
        ASSERT_EQ(Unique::getMsgCounter(), expected);
    }
    EXPECT_EQ(Unique::getMsgCounter(), 1u);
    EXPECT_EQ(Unique::getMsgCounter(), 2u);
}

TEST(FileManager, FileNameAndSuffix) {
    struct Case { const char* path; const char* bare; const char* whole; };
    // The bare name ends before the last dot, so "a.tar.gz" gives "a.tar" and ".profile" gives
    // nothing. Trailing separators are dropped first, and a path of one character gives an empty
    // name even when it is a letter.
    const Case kCases[] = {
        {"/a/b/c.txt", "c", "c.txt"},
        {"/a/b/", "b", "b"},
        {"dir", "dir", "dir"},
        {"/", "", ""},
        {"a", "", ""},
        {"", "", ""},
        {"/a/.profile", "", ".profile"},
        {"a.tar.gz", "a.tar", "a.tar.gz"},
        {"///", "", ""},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(FileManager::getFileName(c.path, false), c.bare);
        EXPECT_EQ(FileManager::getFileName(c.path, true), c.whole);
    }
    // The suffix is what follows the last dot of the whole path, separators included, and a text
    // without a dot comes back whole.
    EXPECT_EQ(FileManager::suffix("/a/b/c.tar.gz"), "gz");
    EXPECT_EQ(FileManager::suffix("README"), "README");
    EXPECT_EQ(FileManager::suffix("a.b/c"), "b/c");
    EXPECT_EQ(FileManager::getOsSeparator(), '/');
    EXPECT_EQ(FileManager::getOsSeprator(), '/');
}

TEST(FileManager, KindsAndDirectoryOfAPath) {
    TempDir tmp;
    std::string file = tmp.file("y/z.png", "x");
    std::string folder = tmp.dir("y") + "/";
    std::string missing = tmp.path() + "/nothing";

    EXPECT_TRUE(FileManager::exist(file));
    EXPECT_TRUE(FileManager::isFile(file));
    EXPECT_FALSE(FileManager::isDirectory(file));
    EXPECT_TRUE(FileManager::isDirectory(folder));
    EXPECT_FALSE(FileManager::isFile(folder));
    EXPECT_FALSE(FileManager::exist(missing));

    // The answer depends on what is on disk: a file's path is cut before its last separator, an
    // existing folder comes back unchanged with its trailing slash, and a missing path gives an
    // empty string.
    EXPECT_EQ(FileManager::getDirectory(file), tmp.path() + "/y");
    EXPECT_EQ(FileManager::getDirectory(folder), folder);
    EXPECT_EQ(FileManager::getDirectory(missing), "");

    struct stat info;
    EXPECT_TRUE(GetFileStat(file.c_str(), info));
    EXPECT_EQ(info.st_size, 1);
    EXPECT_FALSE(GetFileStat(missing.c_str(), info));
}

TEST(FileManager, ReadFileGivesNulTerminatedCopy) {
    TempDir tmp;
    // The explicit length 6 is needed because a plain literal would end at the embedded NUL.
    const std::string content("a\0b\r\nc", 6);
    char* data = nullptr;
    unsigned long size = 99;
    ASSERT_TRUE(FileManager::readFile(tmp.file("f.bin", content), &data, &size));
    EXPECT_EQ(size, content.size());
    EXPECT_EQ(std::string(data, size), content);
    // The terminator lies beyond the reported size, so the buffer holds size + 1 bytes. The caller
    // owns it and releases it with free.
    EXPECT_EQ(data[size], '\0');
    free(data);

    data = nullptr;
    ASSERT_TRUE(FileManager::readFile(tmp.file("empty"), &data, &size));
    // size still held 6 from the first read, so 0 shows that it is written for an empty file too.
    EXPECT_EQ(size, 0u);
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(data[0], '\0');
    free(data);

    // Starting from null shows that failed reads leave nothing to free.
    data = nullptr;
    EXPECT_FALSE(FileManager::readFile(tmp.path(), &data, &size));
    EXPECT_FALSE(FileManager::readFile(tmp.path() + "/missing", &data, &size));
    EXPECT_EQ(data, nullptr);
}

// A named pipe in place of a file used to block its reader in open for ever.
TEST(FileManager, OpenRegularFileRefusesPipesAndFolders) {
    TempDir tmp;
    const std::string plain = tmp.file("plain.txt", "abc");
    const std::string pipe = tmp.path() + "/pipe";
    ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
    const std::string link = tmp.path() + "/link.txt";
    // A link is judged by its target, so one to a regular file opens.
    ASSERT_EQ(symlink(plain.c_str(), link.c_str()), 0);
    struct Case {
        std::string path;
        bool opens;
    };
    const Case kCases[] = {{plain, true}, {link, true}, {pipe, false}, {tmp.path(), false}, {tmp.path() + "/none", false}};
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.path);
        const int fd = FileManager::openRegularFile(c.path);
        EXPECT_EQ(fd >= 0, c.opens);
        if (fd >= 0) close(fd);
        FILE* file = FileManager::openRegularFileStream(c.path);
        EXPECT_EQ(file != nullptr, c.opens);
        // Refused paths have no stream to read or close.
        if (!file) continue;
        char text[4] = {};
        EXPECT_EQ(fread(text, 1, 3, file), 3u);
        EXPECT_STREQ(text, "abc");
        fclose(file);
    }
    char* data = nullptr;
    unsigned long size = 0;
    EXPECT_FALSE(FileManager::readFile(pipe, &data, &size));
}

TEST(FileManager, ListDirWalksToTheGivenDepth) {
    TempDir tmp;
    tmp.file("a.txt");
    tmp.file(".hidden");
    tmp.file("sub/b.txt");
    tmp.file("sub/deep/c.txt");
    // The link must appear as an entry but not be entered, otherwise depth 3 would also list
    // link/b.txt.
    fs::create_directory_symlink(tmp.path() + "/sub", tmp.path() + "/link");
    const std::string root = tmp.path();

    // Directory order is unspecified, so lists are compared sorted. The copy leaves the caller's
    // vector in walk order, which the check on neighbouring entries needs.
    auto sorted = [](std::vector<std::string> v) { std::sort(v.begin(), v.end()); return v; };

    std::vector<std::string> one;
    EXPECT_TRUE(FileManager::listDir(root, 1, one));
    EXPECT_EQ(sorted(one), sorted({root + "/a.txt", root + "/sub", root + "/link"}));
    std::vector<std::string> zero;
    // Depth 0 acts like depth 1.
    EXPECT_TRUE(FileManager::listDir(root, 0, zero));
    EXPECT_EQ(sorted(zero), sorted(one));

    std::vector<std::string> three;
    EXPECT_TRUE(FileManager::listDir(root, 3, three));
    EXPECT_EQ(sorted(three), sorted({root + "/a.txt", root + "/sub", root + "/link", root + "/sub/b.txt",
                                     root + "/sub/deep", root + "/sub/deep/c.txt"}));
    // A folder's own entries follow its entry directly.
    auto at = std::find(three.begin(), three.end(), root + "/sub/deep");
    ASSERT_NE(at, three.end());
    ASSERT_NE(at + 1, three.end());
    EXPECT_EQ(*(at + 1), root + "/sub/deep/c.txt");

    std::vector<std::string> two;
    EXPECT_TRUE(FileManager::listDir(root, 2, two));
    EXPECT_EQ(std::count(two.begin(), two.end(), root + "/sub/deep/c.txt"), 0);

    // A file's path lists its folder; a missing path lists nothing and succeeds.
    std::vector<std::string> ofFile;
    EXPECT_TRUE(FileManager::listDir(root + "/sub/b.txt", 1, ofFile));
    EXPECT_EQ(sorted(ofFile), sorted({root + "/sub/b.txt", root + "/sub/deep"}));
    std::vector<std::string> none;
    EXPECT_TRUE(FileManager::listDir(root + "/missing", 3, none));
    EXPECT_TRUE(none.empty());
}

TEST(FileManager, ListDirReportsAnEarlierNestedFailure) {
    TempDir tmp;
    tmp.dir("x");
    tmp.dir("y");
    tmp.file("z.txt");
    std::vector<std::string> order;
    // This listing shows whether x or y comes first, which the test cannot know beforehand.
    ASSERT_TRUE(FileManager::listDir(tmp.path(), 1, order));
    // The first folder in the file system's order gets a sub-folder that cannot
    // be opened; the folder after it lists fine. A later success used to hide
    // the earlier failure.
    auto firstDir = std::find_if(order.begin(), order.end(),
                                 [](const std::string& p) { return FileManager::isDirectory(p); });
    ASSERT_NE(firstDir, order.end());
    fs::create_directory(*firstDir + "/inner");

    // Room for exactly two open folders: the root and one level below it.
    int f1 = dup(0);
    int f2 = dup(0);
    close(f1);
    close(f2);
    struct rlimit saved;
    ASSERT_EQ(getrlimit(RLIMIT_NOFILE, &saved), 0);
    struct rlimit tight = saved;
    tight.rlim_cur = static_cast<rlim_t>(std::max(f1, f2) + 1);
    ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &tight), 0);
    std::vector<std::string> out;
    bool ok = FileManager::listDir(tmp.path(), 3, out);
    // Only the soft limit was lowered, so it can be raised again. This comes before the checks
    // because they, the clean-up and later tests may need to open files.
    setrlimit(RLIMIT_NOFILE, &saved);

    EXPECT_FALSE(ok);
    // What could be read is still there.
    EXPECT_EQ(std::count(out.begin(), out.end(), *firstDir + "/inner"), 1);
    EXPECT_EQ(std::count(out.begin(), out.end(), tmp.path() + "/z.txt"), 1);
}

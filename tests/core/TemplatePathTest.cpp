/*
 * Checks that TemplatePath::join builds paths below a template folder and refuses names that lead
 * out of it, by "..", by an absolute path or through a symbolic link. The fixture builds a real
 * folder tree for each test, because links can only be judged on disk. A refusal is expected to
 * return false, empty the output string and log one "refused" message; an accepted name gives the
 * plain joined text.
 */
#include "core/TemplatePath.h"

#include "support/LogRecorder.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using ZKVideoEngine::Core::TemplatePath;

namespace {

// Gives each test its own temporary root with a "template" folder and a sibling "outside" folder.
// Both hold a file, so an escape such as "../outside/secret.json" points at something that exists
// and is not refused merely for being missing.
class TemplatePathFolder : public ::testing::Test {
protected:
    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "zk-tpath-XXXXXX").string();
        // mkdtemp replaces the X characters in place, so it needs a writable buffer with a
        // terminator.
        std::vector<char> buffer(pattern.begin(), pattern.end());
        buffer.push_back('\0');
        root = mkdtemp(buffer.data());
        folder = root + "/template";
        fs::create_directories(folder + "/datas");
        fs::create_directories(root + "/outside");
        std::ofstream(folder + "/datas/t.json") << "[]";
        std::ofstream(root + "/outside/secret.json") << "{}";
    }
    // remove_all deletes symbolic links themselves and does not follow them, so linked folders
    // cause no trouble here.
    void TearDown() override { fs::remove_all(root); }

    std::string root;
    std::string folder;
};

TEST_F(TemplatePathFolder, JoinsRelativeNamesAndRefusesEscapes) {
    struct Case {
        const char* name;
        bool accepted;
    };
    // "datas/.." is refused although it would resolve to the template folder itself: a ".."
    // component is enough, wherever it ends up.
    const Case kCases[] = {
        {"datas/t.json", true},
        {"datas/missing.json", true},   // not there yet, but inside
        {"..hidden.json", true},        // dots inside a name are not a component
        {"datas/./t.json", true},
        {"", false},
        {"/etc/passwd", false},
        {"../outside/secret.json", false},
        {"datas/../../outside/secret.json", false},
        {"datas/..", false},
        {"..", false},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        // Made anew for each row, so the counts below belong to one join call.
        zktest::LogRecorder rec;
        // Old content shows whether a refusal really clears the output.
        std::string out = "stale";
        EXPECT_EQ(TemplatePath::join(folder, c.name, out), c.accepted);
        if (c.accepted) {
            // The text is not normalised: "datas/./t.json" keeps its "./".
            EXPECT_EQ(out, folder + "/" + c.name);
            EXPECT_EQ(rec.count("refused"), 0u);
        } else {
            EXPECT_TRUE(out.empty());
            EXPECT_EQ(rec.count("refused"), 1u);
        }
    }
}

TEST_F(TemplatePathFolder, TrailingSlashOfTheFolderIsNotDoubled) {
    std::string out;
    ASSERT_TRUE(TemplatePath::join(folder + "/", "datas/t.json", out));
    EXPECT_EQ(out, folder + "/datas/t.json");
}

TEST_F(TemplatePathFolder, SymbolicLinksLeadingOutsideAreRefused) {
    fs::create_symlink(root + "/outside/secret.json", folder + "/datas/link.json");
    fs::create_directory_symlink(root + "/outside", folder + "/datas/dir");
    // A relative link target is resolved from the link's own folder, so this one leads to
    // datas/t.json and stays inside.
    fs::create_symlink("t.json", folder + "/datas/inner.json");
    std::string out;
    EXPECT_FALSE(TemplatePath::join(folder, "datas/link.json", out));
    // A file that does not exist behind a link to a folder outside.
    EXPECT_FALSE(TemplatePath::join(folder, "datas/dir/new.json", out));
    EXPECT_TRUE(TemplatePath::join(folder, "datas/inner.json", out));
}

// A sub-folder that is itself a link out of the template used to be the
// folder the names were checked against, so everything behind it was taken.
TEST_F(TemplatePathFolder, SubFolderIsCheckedAgainstTheTemplateFolder) {
    fs::create_directories(folder + "/real-assets");
    std::ofstream(folder + "/real-assets/a.png") << "a";
    // "assets" leads out of the template and "inner-assets" to another folder within it, so the
    // rows below differ only in where the link ends.
    fs::create_directory_symlink(root + "/outside", folder + "/assets");
    fs::create_directory_symlink(folder + "/real-assets", folder + "/inner-assets");
    struct Case {
        const char* sub;
        const char* name;
        bool accepted;
    };
    const Case kCases[] = {
        {"datas", "t.json", true},
        {"datas/", "missing.json", true},
        {"inner-assets", "a.png", true},  // a link that stays inside is fine
        {"assets", "secret.json", false},
        {"assets", "new.json", false},
        {"datas", "../assets/secret.json", false},
        {"datas", "/etc/passwd", false},
        {"datas", "", false},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(std::string(c.sub) + " " + c.name);
        zktest::LogRecorder rec;
        std::string out = "stale";
        // This overload takes the sub-folder apart from the name; the name must still be
        // non-empty, relative and free of "..".
        EXPECT_EQ(TemplatePath::join(folder, c.sub, c.name, out), c.accepted);
        EXPECT_EQ(out.empty(), !c.accepted);
        EXPECT_EQ(rec.count("refused"), c.accepted ? 0u : 1u);
    }
    std::string out;
    ASSERT_TRUE(TemplatePath::join(folder + "/", "datas", "t.json", out));
    EXPECT_EQ(out, folder + "/datas/t.json");
}

// Uses no fixture, as nothing may exist at this path. With no folder to resolve, the name alone
// decides.
TEST(TemplatePath, MissingFolderStillRefusesEscapesByName) {
    std::string out;
    EXPECT_TRUE(TemplatePath::join("/nonexistent-zk-folder", "a.json", out));
    EXPECT_EQ(out, "/nonexistent-zk-folder/a.json");
    EXPECT_FALSE(TemplatePath::join("/nonexistent-zk-folder", "../a.json", out));
}

} // namespace

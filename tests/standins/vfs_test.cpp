#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <string>

#include <gtest/gtest.h>

#include "runtime/vfs.h"

namespace fs = std::filesystem;
using zuk::vfs::ResolveError;

class VfsTest : public ::testing::Test {
protected:
    VfsTest() {
        std::string pattern = (fs::temp_directory_path() / "vfs_test_XXXXXX").string();
        top_ = mkdtemp(pattern.data());
        root_ = top_ / "root";
        fs::create_directories(root_ / "Data" / "Sub");
        std::ofstream(root_ / "Data" / "File.bin") << "x";
        std::ofstream(top_ / "outside.bin") << "y";
        fs::create_symlink(top_ / "outside.bin", root_ / "Data" / "escape.bin");
        fs::create_symlink(root_ / "Data" / "File.bin", root_ / "Data" / "inside.bin");
        fs::create_symlink(top_ / "missing.bin", root_ / "Data" / "dangling.bin");
        zuk::vfs::SetDeviceRoot("game", root_);
    }
    ~VfsTest() override {
        zuk::vfs::ClearDevices();
        std::error_code ec;
        fs::remove_all(top_, ec);
    }
    fs::path top_, root_;
};

TEST_F(VfsTest, FindsEntriesWhateverTheirCase) {
    fs::path want = fs::canonical(root_ / "Data" / "File.bin");
    for (const char* path : {"game:\\Data\\File.bin", "GAME:\\data\\file.BIN", "game:/Data/File.bin",
                             "game:Data\\File.bin", "game:\\\\Data\\\\File.bin", "game:\\Data\\Sub\\..\\File.bin",
                             "game:\\.\\Data\\File.bin", "game:\\Data\\inside.bin"}) {
        auto r = zuk::vfs::Resolve(path);
        ASSERT_TRUE(r) << path;
        EXPECT_TRUE(r->exists) << path;
        EXPECT_EQ(r->path, want) << path;
    }
}

TEST_F(VfsTest, MissingLastComponentKeepsItsSpelling) {
    auto r = zuk::vfs::Resolve("game:\\data\\New.bin");
    ASSERT_TRUE(r);
    EXPECT_FALSE(r->exists);
    EXPECT_EQ(r->path, fs::canonical(root_ / "Data") / "New.bin");
}

// Each refusal says its cause, naming the part of the path that stopped it.
TEST_F(VfsTest, MalformedAndEscapingPathsFail) {
    std::ofstream(root_ / "Plain") << "z";
    struct Case {
        std::string path;
        ResolveError error;
        std::string why;
    };
    const Case cases[] = {
        {"", ResolveError::kNoDevice, "it names no device"},
        {"Data\\File.bin", ResolveError::kNoDevice, "it names no device"},
        {":\\Data", ResolveError::kNoDevice, "it names no device"},
        {"cache:\\Data", ResolveError::kNoDevice, "its device has no folder"},
        {"game:\\..", ResolveError::kOutsideRoot, "\"..\" leads outside the device's folder"},
        {"game:\\..\\outside.bin", ResolveError::kOutsideRoot, "\"..\" leads outside the device's folder"},
        {"game:\\Data\\..\\..\\outside.bin", ResolveError::kOutsideRoot, "\"..\" leads outside"},
        {"game:\\Data\\escape.bin", ResolveError::kOutsideRoot,
         "\"Data/escape.bin\" is a link to \"" + (top_ / "outside.bin").string() + "\", outside the device's folder"},
        {"game:\\data\\DANGLING.bin", ResolveError::kOutsideRoot,
         "\"Data/dangling.bin\" is a link to \"" + (top_ / "missing.bin").string() + "\", which is missing"},
        {std::string("game:\\Data\\File.bin\0x", 21), ResolveError::kBadPath, "its name holds a NUL"},
        {"game:\\Data\\a:b", ResolveError::kBadPath, "a name in it holds a colon"},
        {"game:\\Nowhere\\File.bin", ResolveError::kParentMissing, "the folder \"Nowhere\" is missing"},
        {"game:\\Data\\Sub\\No\\File.bin", ResolveError::kParentMissing, "the folder \"Data/Sub/No\" is missing"},
        {"game:\\Data\\File.bin\\below", ResolveError::kParentMissing, "\"Data/File.bin\" is a file, not a folder"},
        {"game:\\plain\\below", ResolveError::kParentMissing, "\"plain\" is a file, not a folder"},
    };
    for (const Case& c : cases) {
        ResolveError error = ResolveError::kNone;
        std::string why;
        EXPECT_FALSE(zuk::vfs::Resolve(c.path, &error, &why)) << c.path;
        EXPECT_EQ(error, c.error) << c.path;
        EXPECT_NE(why.find(c.why), std::string::npos) << c.path << ": " << why;
    }
}

// Letters beyond ASCII are matched without case too, by the one rule every
// program finds the game's files by; of two spellings of one name the exact
// one is taken, else the first in byte order, on every run.
TEST_F(VfsTest, NamesMatchWithoutCaseBeyondAsciiAndTwoSpellingsAnswerAlike) {
    std::ofstream(root_ / "Data" / "\xC3\x84rger.bin") << "a";  // "Ärger"
    EXPECT_TRUE(zuk::vfs::SameNameAnyCase("\xC3\xA4RGER.BIN", "\xC3\x84rger.bin"));
    EXPECT_FALSE(zuk::vfs::SameNameAnyCase("arger.bin", "\xC3\x84rger.bin"));
    auto r = zuk::vfs::Resolve("game:\\data\\\xC3\xA4RGER.BIN");
    ASSERT_TRUE(r);
    EXPECT_TRUE(r->exists);
    EXPECT_EQ(r->path.filename(), "\xC3\x84rger.bin");

    std::ofstream(root_ / "Data" / "twice.BIN") << "1";
    std::ofstream(root_ / "Data" / "TWICE.bin") << "2";
    for (int round = 0; round < 3; ++round) {
        auto some = zuk::vfs::Resolve("game:\\data\\Twice.Bin");
        ASSERT_TRUE(some);
        EXPECT_EQ(some->path.filename(), "TWICE.bin");
        auto exact = zuk::vfs::Resolve("game:\\Data\\twice.BIN");
        ASSERT_TRUE(exact);
        EXPECT_EQ(exact->path.filename(), "twice.BIN");
    }
}

// A path inside a folder no device names (the start-up's check of the game
// data folder) is walked by the very rule of a guest path: the same entry in
// any letter case, and the same refusal with the same cause, the folder being
// the root.
TEST_F(VfsTest, AFolderWithoutADeviceIsWalkedByTheSameRule) {
    std::ofstream(root_ / "Plain") << "z";
    for (const char* rest : {"Data\\File.bin", "data/file.BIN", "DATA\\sub\\..\\inside.bin", "data\\New.bin",
                             "..\\outside.bin", "Data\\escape.bin", "data\\DANGLING.bin", "Nowhere\\File.bin",
                             "Data\\File.bin\\below", "plain\\below", "Data\\a:b", ""}) {
        SCOPED_TRACE(rest);
        ResolveError deviceError = ResolveError::kNone, folderError = ResolveError::kNone;
        std::string deviceWhy, folderWhy;
        auto byDevice = zuk::vfs::Resolve(std::string("game:\\") + rest, &deviceError, &deviceWhy);
        auto byFolder = zuk::vfs::ResolveInFolder(root_, rest, &folderError, &folderWhy);
        ASSERT_EQ(bool(byDevice), bool(byFolder));
        EXPECT_EQ(folderError, deviceError);
        if (byDevice) {
            EXPECT_EQ(byFolder->path, byDevice->path);
            EXPECT_EQ(byFolder->exists, byDevice->exists);
            continue;
        }
        if (const size_t at = deviceWhy.find("the device's folder"); at != std::string::npos)
            deviceWhy.replace(at, 19, "the folder");
        EXPECT_EQ(folderWhy, deviceWhy);
    }
    ResolveError error = ResolveError::kNone;
    std::string why;
    EXPECT_FALSE(zuk::vfs::ResolveInFolder(top_ / "not-there", "File.bin", &error, &why));
    EXPECT_EQ(error, ResolveError::kNoDevice);
    EXPECT_NE(why.find("the folder cannot be reached"), std::string::npos) << why;
}

TEST_F(VfsTest, RootItselfAndRemovedDevices) {
    auto r = zuk::vfs::Resolve("game:\\");
    ASSERT_TRUE(r);
    EXPECT_EQ(r->path, fs::canonical(root_));
    zuk::vfs::SetDeviceRoot("game", {});
    EXPECT_FALSE(zuk::vfs::Resolve("game:\\Data\\File.bin"));
}

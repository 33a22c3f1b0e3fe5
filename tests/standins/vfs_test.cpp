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

TEST_F(VfsTest, MalformedAndEscapingPathsFail) {
    struct Case {
        std::string path;
        ResolveError error;
    };
    const Case cases[] = {
        {"", ResolveError::kNoDevice},
        {"Data\\File.bin", ResolveError::kNoDevice},
        {":\\Data", ResolveError::kNoDevice},
        {"cache:\\Data", ResolveError::kNoDevice},
        {"game:\\..", ResolveError::kOutsideRoot},
        {"game:\\..\\outside.bin", ResolveError::kOutsideRoot},
        {"game:\\Data\\..\\..\\outside.bin", ResolveError::kOutsideRoot},
        {"game:\\Data\\escape.bin", ResolveError::kOutsideRoot},
        {"game:\\Data\\dangling.bin", ResolveError::kOutsideRoot},
        {std::string("game:\\Data\\File.bin\0x", 21), ResolveError::kBadPath},
        {"game:\\Data\\a:b", ResolveError::kBadPath},
        {"game:\\Nowhere\\File.bin", ResolveError::kParentMissing},
        {"game:\\Data\\File.bin\\below", ResolveError::kParentMissing},
    };
    for (const Case& c : cases) {
        ResolveError error = ResolveError::kNone;
        EXPECT_FALSE(zuk::vfs::Resolve(c.path, &error)) << c.path;
        EXPECT_EQ(error, c.error) << c.path;
    }
}

TEST_F(VfsTest, RootItselfAndRemovedDevices) {
    auto r = zuk::vfs::Resolve("game:\\");
    ASSERT_TRUE(r);
    EXPECT_EQ(r->path, fs::canonical(root_));
    zuk::vfs::SetDeviceRoot("game", {});
    EXPECT_FALSE(zuk::vfs::Resolve("game:\\Data\\File.bin"));
}

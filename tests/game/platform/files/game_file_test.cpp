#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "game/platform/files/game_file.h"
#include "standins/xapi/file.h"
#include "runtime/vfs.h"
#include "support/guest_fixture.h"

using guest::testing::GuestTest;
using namespace guest;
using namespace game::platform;
namespace fs = std::filesystem;

class GameFileTest : public GuestTest {
protected:
    GameFileTest() {
        std::string pattern = (fs::temp_directory_path() / "game_file_test_XXXXXX").string();
        top_ = mkdtemp(pattern.data());
        root_ = top_ / "data";
        fs::create_directories(root_ / "Data");
        zuk::vfs::SetDeviceRoot("game", root_);
        handlesBefore_ = xapi::OpenHandleCount();
        file_ = GuestPtr<GameFile>(Alloc(sizeof(GameFile)));
        InitGameFile(file_);
    }
    ~GameFileTest() override {
        xapi::SetOverlappedReadPolls(1);
        zuk::vfs::ClearDevices();
        std::error_code ec;
        fs::remove_all(top_, ec);
    }

    // A host file whose byte i is (i * 7 + seed) & 0xFF.
    void MakeFile(const fs::path& relative, uint32_t size, uint8_t seed = 0) {
        fs::create_directories((root_ / relative).parent_path());
        std::ofstream out(root_ / relative, std::ios::binary);
        for (uint32_t i = 0; i < size; ++i) out.put(static_cast<char>((i * 7 + seed) & 0xFF));
    }
    uint8_t Expected(uint32_t offset, uint8_t seed = 0) { return static_cast<uint8_t>((offset * 7 + seed) & 0xFF); }
    uint32_t Open(std::string_view path, uint32_t mode) { return OpenGameFile(file_, PlaceString(path), mode); }

    fs::path top_, root_;
    uint32_t handlesBefore_ = 0;
    GuestPtr<GameFile> file_;
};

TEST_F(GameFileTest, PathSpellingsReachTheSameFile) {
    MakeFile("Data/File.bin", 3000);
    for (const char* path : {"Data/File.bin", "/Data/File.bin", "\\Data\\File.bin", "data\\FILE.BIN", "Data/./File.bin",
                             "Data/Sub/../File.bin"}) {
        if (std::string_view(path).find("Sub") != std::string_view::npos) fs::create_directories(root_ / "Data/Sub");
        EXPECT_EQ(Open(path, kGameFileRead), 1u) << path;
        EXPECT_EQ(file_->roundedSize, 4096u) << path;
        EXPECT_EQ(file_->mode, kGameFileRead);
        CloseGameFile(file_);
    }
    EXPECT_EQ(CallGuest<uint32_t>(0x822C8BE8, file_, PlaceString("Data/File.bin"), 1u), 1u);
}

TEST_F(GameFileTest, PathsThatLeaveTheDataFolderAreRefused) {
    std::ofstream(top_ / "secret.bin") << "outside";
    fs::create_symlink(top_ / "secret.bin", root_ / "Data/link.bin");
    fs::create_directory_symlink(top_, root_ / "Data/up");
    for (const char* path : {"..\\secret.bin", "Data\\..\\..\\secret.bin", "Data/link.bin", "Data/up/secret.bin",
                             "Data\\up\\data\\Data\\link.bin"}) {
        EXPECT_EQ(Open(path, kGameFileRead), 0u) << path;
        EXPECT_EQ(file_->handle, 0u) << path;
        EXPECT_EQ(Open(path, kGameFileWriteCreate), 0u) << path;
    }
    EXPECT_FALSE(fs::exists(top_ / "data/secret.bin"));
    std::ifstream in(top_ / "secret.bin");
    std::string text;
    in >> text;
    EXPECT_EQ(text, "outside");
}

TEST_F(GameFileTest, OverlongPathFailsAndLeavesTheFileClosed) {
    MakeFile("Data/File.bin", 10);
    ASSERT_EQ(Open("Data/File.bin", kGameFileRead), 1u);
    std::string longPath(1024 - 6, 'a');  // "game:\" makes it 1024
    EXPECT_EQ(Open(longPath, kGameFileRead), 0u);
    EXPECT_EQ(file_->handle, 0u);
    EXPECT_EQ(file_->mode, 0u);
}

TEST_F(GameFileTest, RefusedModesAndNullPathKeepAnOpenFile) {
    MakeFile("Data/File.bin", 10);
    ASSERT_EQ(Open("Data/File.bin", kGameFileRead), 1u);
    uint32_t handle = file_->handle;
    for (uint32_t mode : {0u, 4u, 0xFFFFFFFFu}) EXPECT_EQ(Open("Data/File.bin", mode), 0u);
    EXPECT_EQ(OpenGameFile(file_, 0, kGameFileRead), 0u);
    EXPECT_EQ(OpenGameFileForRead(file_, 0), 0u);
    EXPECT_EQ(file_->handle, handle);
    EXPECT_EQ(file_->mode, kGameFileRead);
}

TEST_F(GameFileTest, OpenModesAndRoundedSizes) {
    struct Case {
        const char* path;
        int size;  // -1: no file
        uint32_t mode;
        uint32_t opened;
        uint32_t roundedSize;
    };
    const Case cases[] = {
        {"Data/one.bin", 1, kGameFileRead, 1, 2048},
        {"Data/empty.bin", 0, kGameFileRead, 1, 0},
        {"Data/exact.bin", 4096, kGameFileRead, 1, 4096},
        {"Data/more.bin", 4097, kGameFileRead, 1, 6144},
        {"Data/missing.bin", -1, kGameFileRead, 0, 0},
        {"Data/new.bin", -1, kGameFileWriteCreate, 1, 0},
        {"Data/absent.bin", -1, kGameFileWriteExisting, 0, 0},
        {"Data/one.bin", 1, kGameFileWriteExisting, 1, 0},
        {"Nowhere/new.bin", -1, kGameFileWriteCreate, 0, 0},
        {"Data", -1, kGameFileRead, 0, 0},  // a folder is not a file
    };
    for (const Case& c : cases) {
        if (c.size >= 0) MakeFile(c.path, static_cast<uint32_t>(c.size));
        EXPECT_EQ(Open(c.path, c.mode), c.opened) << c.path;
        EXPECT_EQ(file_->roundedSize, c.roundedSize) << c.path;
        CloseGameFile(file_);
    }
    EXPECT_TRUE(fs::exists(root_ / "Data/new.bin"));
    EXPECT_FALSE(fs::exists(root_ / "Data/absent.bin"));
}

TEST_F(GameFileTest, SynchronousReadsFollowTheSectorRules) {
    MakeFile("Data/File.bin", 5000);
    ASSERT_EQ(OpenGameFileForRead(file_, PlaceString("Data/File.bin")), 1u);
    GuestAddress buffer = Alloc(8192);
    EXPECT_EQ(ReadGameFile(file_, buffer, 100), 0u);
    EXPECT_EQ(ReadGameFile(file_, buffer + 2, 2048), 0u);
    EXPECT_EQ(ReadGameFile(file_, 0, 2048), 0u);
    EXPECT_EQ(CallGuest<uint32_t>(0x822C8E28, file_, buffer, 2048u), 2048u);
    EXPECT_EQ(Load8(buffer + 5), Expected(5));
    EXPECT_EQ(ReadGameFile(file_, buffer, 2048), 2048u);
    EXPECT_EQ(Load8(buffer + 5), Expected(2048 + 5));
    EXPECT_EQ(ReadGameFile(file_, buffer, 2048), 904u);  // the short last sector
    EXPECT_EQ(file_->lastCount, 904u);
    EXPECT_EQ(Load8(buffer + 903), Expected(4096 + 903));
    EXPECT_EQ(ReadGameFile(file_, buffer, 2048), 0u);  // at the end

    CloseGameFile(file_);
    ASSERT_EQ(Open("Data/File.bin", kGameFileRead), 1u);
    std::memset(HostPtr(buffer), 0, 8192);
    EXPECT_EQ(ReadGameFile(file_, buffer, 0), 5000u);  // length 0: the rounded size, from offset 0
    EXPECT_EQ(Load8(buffer), Expected(0));
    EXPECT_EQ(Load8(buffer + 4999), Expected(4999));
    EXPECT_EQ(WriteGameFile(file_, buffer, 2048), 0u);  // read mode does not write
}

TEST_F(GameFileTest, WritesAreCompleteWhenTheCallReturns) {
    ASSERT_EQ(Open("Data/out.bin", kGameFileWriteCreate), 1u);
    GuestAddress buffer = Alloc(4096);
    for (uint32_t i = 0; i < 4096; ++i) Store8(buffer + i, Expected(i, 3));
    EXPECT_EQ(WriteGameFile(file_, buffer, 0), 0u);
    EXPECT_EQ(WriteGameFile(file_, buffer, 1000), 0u);
    EXPECT_EQ(WriteGameFile(file_, buffer + 1, 2048), 0u);
    EXPECT_EQ(WriteGameFile(file_, buffer, 2048), 2048u);
    EXPECT_EQ(WriteGameFile(file_, buffer + 2048, 2048), 2048u);
    EXPECT_EQ(ReadGameFile(file_, buffer, 2048), 0u);  // write mode does not read
    EXPECT_EQ(fs::file_size(root_ / "Data/out.bin"), 4096u);
    std::ifstream in(root_ / "Data/out.bin", std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    for (uint32_t i = 0; i < 4096; i += 511) EXPECT_EQ(static_cast<uint8_t>(bytes[i]), Expected(i, 3)) << i;
}

TEST_F(GameFileTest, AsynchronousReadIsPolledToCompletion) {
    MakeFile("Data/File.bin", 9000);
    ASSERT_EQ(Open("Data/File.bin", kGameFileRead), 1u);
    GuestAddress buffer = Alloc(4096);
    EXPECT_EQ(ReadGameFileAsync(file_, buffer, 2048, 1000), 0u);  // offset not on a sector
    EXPECT_EQ(ReadGameFileAsync(file_, buffer, 1000, 0), 0u);
    EXPECT_EQ(ReadGameFileAsync(file_, buffer + 1, 2048, 0), 0u);
    EXPECT_EQ(ReadGameFileAsync(file_, 0, 2048, 0), 0u);

    ASSERT_EQ(ReadGameFileAsync(file_, buffer, 2048, 4096), 1u);
    EXPECT_EQ(file_->pending, 1);
    EXPECT_EQ(file_->lastError, xapi::kErrorIoPending);
    EXPECT_EQ(ReadGameFileAsync(file_, buffer, 2048, 0), 0u);  // one read at a time; its poll said "incomplete"
    EXPECT_EQ(file_->pending, 1);
    EXPECT_EQ(PollGameFileRead(file_), 1u);  // the poll that completes it still answers 1
    EXPECT_EQ(file_->pending, 0);
    EXPECT_EQ(file_->lastCount, 2048u);
    EXPECT_EQ(Load8(buffer + 7), Expected(4096 + 7));
    EXPECT_EQ(PollGameFileRead(file_), 0u);  // nothing outstanding

    // Finished at once.
    xapi::SetOverlappedReadPolls(0);
    EXPECT_EQ(ReadGameFileAsync(file_, buffer, 2048, 0), 1u);
    EXPECT_EQ(file_->pending, 0);
    EXPECT_EQ(file_->lastCount, 2048u);
    EXPECT_EQ(Load8(buffer + 7), Expected(7));
}

TEST_F(GameFileTest, AsynchronousReadAtTheEnd) {
    MakeFile("Data/File.bin", 5000);
    ASSERT_EQ(Open("Data/File.bin", kGameFileRead), 1u);
    GuestAddress buffer = Alloc(4096);
    struct Case {
        uint32_t polls;
        uint32_t offset;
        uint32_t started;
        uint32_t count;
    };
    const Case cases[] = {
        {1, 4096, 1, 904},  // short count
        {1, 8192, 1, 0},    // past the end: end of file with nothing read
        {0, 4096, 1, 904},
        {0, 8192, 0, 0},  // finished at once with end of file: refused
    };
    for (const Case& c : cases) {
        xapi::SetOverlappedReadPolls(c.polls);
        EXPECT_EQ(ReadGameFileAsync(file_, buffer, 2048, c.offset), c.started) << c.offset;
        while (PollGameFileRead(file_) && file_->pending) {}
        EXPECT_EQ(file_->pending, 0);
        EXPECT_EQ(file_->lastCount, c.count) << c.offset << " polls " << c.polls;
    }
}

TEST_F(GameFileTest, CloseWhileAReadIsOutstanding) {
    MakeFile("Data/File.bin", 4096);
    ASSERT_EQ(Open("Data/File.bin", kGameFileRead), 1u);
    GuestAddress buffer = Alloc(4096);
    ASSERT_EQ(ReadGameFileAsync(file_, buffer, 2048, 0), 1u);
    CloseGameFile(file_);
    EXPECT_EQ(file_->pending, 0);
    EXPECT_EQ(PollGameFileRead(file_), 0u);
    ASSERT_EQ(Open("Data/File.bin", kGameFileRead), 1u);
    EXPECT_EQ(ReadGameFileAsync(file_, buffer, 2048, 2048), 1u);
}

TEST_F(GameFileTest, InfoRecordsSizeAndTimes) {
    MakeFile("Data/File.bin", 1234);
    GuestPtr<GameFileInfo> info(Alloc(sizeof(GameFileInfo)));
    EXPECT_EQ(GetGameFileInfo(file_, 0, info), 0u);  // nothing open
    ASSERT_EQ(Open("Data/File.bin", kGameFileRead), 1u);
    EXPECT_EQ(GetGameFileInfo(file_, 0, info), 1u);
    EXPECT_EQ(info->size, 1234u);
    EXPECT_NE(info->lastWriteTime, 0u);
    EXPECT_LE(info->lastWriteTime, 0xFFFFFFFFu);
}

TEST_F(GameFileTest, NoHandlesAreLeft) {
    MakeFile("Data/File.bin", 8192);
    GuestAddress buffer = Alloc(8192);
    for (int i = 0; i < 3; ++i) {
        ASSERT_EQ(Open("Data/File.bin", kGameFileRead), 1u);
        EXPECT_EQ(ReadGameFile(file_, buffer, 2048), 2048u);
        EXPECT_EQ(ReadGameFile(file_, buffer, 0), 8192u - 2048u);
        ASSERT_EQ(ReadGameFileAsync(file_, buffer, 2048, 0), 1u);
        while (PollGameFileRead(file_) && file_->pending) {}
    }
    DestroyGameFile(file_);
    EXPECT_EQ(xapi::OpenHandleCount(), handlesBefore_);  // the object's own event is gone too
}

TEST_F(GameFileTest, DefaultDevice) {
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(HostPtr(GetDefaultDevicePrefix()))), "game:\\");
    for (uint32_t device : {7u, 100u, 0xFFFFFFFFu}) EXPECT_EQ(SetDefaultDevice(device), 0u);
    EXPECT_EQ(SetDefaultDevice(6), 1u);
    EXPECT_EQ(Load32(kDefaultDevice), 6u);
    EXPECT_EQ(SetDefaultDevice(0), 1u);
}

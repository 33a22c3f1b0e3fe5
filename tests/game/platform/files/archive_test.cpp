#include <sys/stat.h>

#include <array>
#include <filesystem>

#include "case_names.h"
#include "game/framework/task_end.h"
#include "game/framework/task_runner.h"
#include "game/render/view_records.h"
#include "archive_builder.h"
#include "file_read_fixture.h"

#include "game/framework/file_load_task.h"
#include "game/framework/task.h"
#include "game/platform/files/archive.h"
#include "game/platform/files/archive_mount.h"
#include "support/log_capture.h"

using namespace files_test;
using namespace game::framework;

namespace {

// The file-read system with a task manager: one frame runs the tasks, then
// the pump, as the frame step does.
class ArchiveTest : public FileReadTest {
protected:
    ArchiveTest() {
        GuestAddress block = Alloc(sizeof(TaskManager) + 64 * sizeof(TaskNode) + 16, 16);
        manager_ = InitTaskManager(block, 0, 64);
        Scheduler()->manager = manager_;
        Scheduler()->currentLevel = 0xFF;
        InstallGenericTaskDescriptor();
        GuestAddress view = Alloc(5040);
        Store32(game::render::kCurrentViewAddress, view);
        Store32(view + game::render::kViewNumberOffset, 1);
        Store32(kRootPathTable, Str("data"));
    }
    void Frame() {
        manager_->laterPass = 0;
        RunTaskList(manager_);
        PumpArchiveRequests();
        WaitForWorkerIdle();
    }
    int FramesUntil(const std::function<bool()>& done, int limit = 500) {
        for (int frames = 0; frames < limit; ++frames) {
            if (done()) return frames;
            Frame();
        }
        return -1;
    }
    // Mount table rows: the main archive's name, then one marked row per nested archive.
    void SetMountTable(const std::string& mainName, int nested, GuestAddress mainInfo = 0) {
        Store32(kMountTable + 0, 0);
        Store32(kMountTable + 4, Str(mainName));
        Store32(kMountTable + 8, mainInfo);
        for (int n = 1; n <= nested; ++n) {
            Store32(kMountTable + 12 * n, 0);
            Store32(kMountTable + 12 * n + 4, 1);
            Store32(kMountTable + 12 * n + 8, 0);
        }
        Store32(kMountTable + 12 * (nested + 1) + 4, 0);
    }
    // Spawns and starts the mount task; returns the owner word.
    GuestAddress Mount() {
        GuestAddress owner = Alloc(4);
        GuestPtr<TaskNode> task = SpawnTask(nullptr, 0, 0, 0, 0, 0, 0);
        StartArchiveMountTask(task, owner);
        EXPECT_EQ(Load32(owner), task.Address());
        return owner;
    }
    bool MountAndWait(GuestAddress* ownerOut = nullptr) {
        GuestAddress owner = Mount();
        if (ownerOut) *ownerOut = owner;
        return FramesUntil([&] { return Load32(owner) == 0 && IsArchiveReadBusy() == 0; }) >= 0;
    }
    GuestPtr<ArchiveSet> Set() { return TheArchiveSet(); }
    GuestPtr<ArchiveContents> Contents(uint32_t i) {
        return GuestPtr<ArchiveContents>(static_cast<uint32_t>(Set()->entries[i].contents));
    }

    GuestPtr<TaskManager> manager_;
};

std::vector<std::vector<uint8_t>> Members(std::initializer_list<uint32_t> sizes, uint8_t seed = 0) {
    std::vector<std::vector<uint8_t>> out;
    for (uint32_t size : sizes) out.push_back(FileReadTest::Pattern(size, seed++));
    return out;
}

TEST_F(ArchiveTest, MountsTheMainArchiveAndReadsItsMembers) {
    auto members = Members({5000, 2048, 100});
    ArchiveImage a = BuildArchive(members);
    MakeFile("data/MAIN.ARC", a.bytes);
    GuestAddress info = PlaceBytes(std::vector<uint8_t>(36, 0).data(), 36);
    Store32(info + 12 + 4, 0xABCD);
    Store32(kDefaultMemberInfo, 0x77);
    SetMountTable("MAIN.ARC", 0, info);
    Store32(kMemberInfoRowCounts, 3);
    ASSERT_TRUE(MountAndWait());
    EXPECT_EQ(Set()->count, 1u);
    EXPECT_EQ(Set()->entries[0].archiveId, 0xFFFFFF00u);
    EXPECT_EQ(Set()->entries[0].parentIndex, -1);
    EXPECT_EQ(Contents(0)->memberCount, 3u);
    EXPECT_EQ(Contents(0)->dataBase, a.dataBase);
    // The table of contents takes whole sectors of the arena.
    EXPECT_EQ(Set()->arenaNext - Set()->arenaStart, 2048u);
    EXPECT_EQ(GetArchiveMemberSize(0, 0), 5000u);
    EXPECT_EQ(GetArchiveMemberSize(0, -1), a.bytes.size() - a.dataBase);
    EXPECT_EQ(GetArchiveMemberInfo(0, 1), 0xABCDu);
    EXPECT_EQ(GetArchiveMemberInfo(0, -1), 0x77u);

    for (int32_t j = 0; j < 3; ++j) {
        auto c = NewCompletion();
        GuestAddress handleWord = NewHandleWord();
        uint32_t buffer = QueueArchiveMemberRead(0, j, 0, 0, 0, c.Address(), 0, 2, 0, handleWord);
        ASSERT_NE(buffer, 0u);
        GuestPtr<ReadRequest> r(static_cast<uint32_t>(Load64(handleWord)));
        EXPECT_EQ(r->tag1, 0u);
        EXPECT_EQ(r->tag2, static_cast<uint16_t>(j));
        EXPECT_EQ(r->remaining, static_cast<int32_t>((members[j].size() + 2047) & ~2047u));
        ASSERT_GE(FramesUntil([&] { return c->finished != 0u; }), 0);
        EXPECT_EQ(Bytes(buffer, static_cast<uint32_t>(members[j].size())), members[j]);
    }
    // The archive's file stays open in one slot between reads.
    EXPECT_EQ(SlotsInUse(), 1u);
}

TEST_F(ArchiveTest, DefaultSizeReadsFromAnOffsetToTheMemberEnd) {
    ArchiveImage a = BuildArchive(Members({5000, 3000}));
    MakeFile("data/MAIN.ARC", a.bytes);
    SetMountTable("MAIN.ARC", 0);
    ASSERT_TRUE(MountAndWait());
    GuestAddress handleWord = NewHandleWord();
    QueueArchiveMemberRead(0, 0, 4096, 0, Alloc(2048), NewCompletion().Address(), 0, 2, 0, handleWord);
    GuestPtr<ReadRequest> r(static_cast<uint32_t>(Load64(handleWord)));
    EXPECT_EQ(r->remaining, 2048);
    EXPECT_EQ(r->offset, static_cast<int32_t>(a.dataBase + 4096));
    QueueArchiveMemberRead(0, -1, 0, 0, Alloc(16384), NewCompletion().Address(), 0, 2, 0, handleWord);
    r = GuestPtr<ReadRequest>(static_cast<uint32_t>(Load64(handleWord)));
    EXPECT_EQ(r->offset, static_cast<int32_t>(a.dataBase));
    EXPECT_EQ(r->remaining, static_cast<int32_t>(a.bytes.size() - a.dataBase));
    EXPECT_EQ(r->tag2, 0xFFFFu);
}

struct BadRead {
    const char* name;
    int32_t archive, member, offset, size;
};

const BadRead kBadReads[] = {
    {"archive beyond the count", 1, 0, 0, 0},
    {"negative archive", -2, 0, 0, 0},
    {"archive 32", 32, 0, 0, 0},
    {"member beyond the count", 0, 2, 0, 0},
    {"member -2", 0, -2, 0, 0},
    {"size past the member", 0, 0, 0, 8192},
    {"offset past the member", 0, 0, 6144, 0},
    {"offset plus size past", 0, 1, 2048, 4096},
    {"negative offset", 0, 0, -2048, 2048},
    {"whole data too long", 0, -1, 0, 0x100000},
};

class ArchiveBadReadTest : public ArchiveTest, public ::testing::WithParamInterface<BadRead> {};

TEST_P(ArchiveBadReadTest, IsRefusedWithoutQueuing) {
    MakeFile("data/MAIN.ARC", BuildArchive(Members({5000, 3000})).bytes);
    SetMountTable("MAIN.ARC", 0);
    ASSERT_TRUE(MountAndWait());
    guest::testing::LogCapture log("io");
    GuestAddress handleWord = NewHandleWord();
    Store64(handleWord, 99);
    const BadRead& b = GetParam();
    EXPECT_EQ(QueueArchiveMemberRead(b.archive, b.member, b.offset, b.size, Alloc(16), NewCompletion().Address(), 0, 2,
                                     0, handleWord),
              0u);
    EXPECT_EQ(Load64(handleWord), 0u);
    EXPECT_EQ(ActiveRequests(), 0u);
    EXPECT_FALSE(log.CategoryLines().empty());
}

INSTANTIATE_TEST_SUITE_P(Cases, ArchiveBadReadTest, ::testing::ValuesIn(kBadReads), files_test::CaseName());

// A main archive file cut short is named with its cause at the mount, and
// mounted for the members it still holds: a member the file ends inside (or
// before) is not delivered as if it were whole, its read fails (size -1)
// with the file and the member named. Only the last member's sector padding
// may be missing.
struct CutArchive {
    const char* name;
    int32_t keepFromMember;     // the file keeps the data up to this member's start (3: all of it) ...
    int32_t keepMore;           // ... and this many bytes more
    bool mountSays;             // the mount names the cut
    std::array<bool, 3> whole;  // each member read whole, else failed
};

const CutArchive kCutArchives[] = {
    {"cut inside member 1", 1, 1000, true, {true, false, false}},
    {"cut at member 1's start", 1, 0, true, {true, false, false}},
    {"cut one byte into member 0's last sector", 0, 4097, true, {false, false, false}},
    {"only the last member's padding cut", 2, 100, false, {true, true, true}},
};

class ArchiveCutTest : public ArchiveTest, public ::testing::WithParamInterface<CutArchive> {};

TEST_P(ArchiveCutTest, NamesTheFileAndFailsTheMembersItDoesNotHold) {
    const CutArchive& c = GetParam();
    const auto members = Members({5000, 3000, 100});
    const ArchiveImage a = BuildArchive(members);
    std::vector<uint8_t> bytes = a.bytes;
    bytes.resize(a.dataBase + a.offsets[size_t(c.keepFromMember)] + uint32_t(c.keepMore));
    MakeFile("data/MAIN.ARC", bytes);
    SetMountTable("MAIN.ARC", 0);
    guest::testing::LogCapture log("io");
    ASSERT_TRUE(MountAndWait());
    ASSERT_EQ(Set()->count, 1u);
    auto said = [&](const std::string& text) {
        for (const auto& line : log.CategoryLines())
            if (line.level == spdlog::level::warn && line.text.find(text) != std::string::npos &&
                line.text.find("MAIN.ARC") != std::string::npos)
                return true;
        return false;
    };
    EXPECT_EQ(said("is cut short: its data runs to byte"), c.mountSays);
    for (int32_t j = 0; j < 3; ++j) {
        auto done = NewCompletion();
        const uint32_t buffer = QueueArchiveMemberRead(0, j, 0, 0, Alloc(8192, 16), done.Address(), 0, 2, 0, 0);
        ASSERT_NE(buffer, 0u);
        ASSERT_GE(FramesUntil([&] { return done->finished != 0u; }), 0) << j;
        const std::string member = "member " + std::to_string(j) + " of archive 0";
        if (c.whole[j]) {
            EXPECT_GT(int32_t(done->size), 0) << j;
            EXPECT_EQ(Bytes(buffer, uint32_t(members[size_t(j)].size())), members[size_t(j)]) << j;
            EXPECT_FALSE(said(member)) << j;
        } else {
            EXPECT_EQ(int32_t(done->size), -1) << j;
            EXPECT_TRUE(said("is cut short: a read at byte")) << j;
            EXPECT_TRUE(said(member)) << j;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, ArchiveCutTest, ::testing::ValuesIn(kCutArchives), files_test::CaseName());

// The member-info table is game data of a fixed length; an archive file
// that claims more members than the table has rows gets the default word for
// the rows the table does not have, and the rows are never read past it.
TEST_F(ArchiveTest, MemberInfoStaysInsideTheGamesTable) {
    ArchiveImage outer = BuildArchive({BuildArchive(Members({10, 20, 30})).bytes});
    MakeFile("data/MAIN.ARC", outer.bytes);
    GuestAddress mainInfo = Alloc(12 * 2 + 12);
    GuestAddress nestedInfo = Alloc(12 * 2 + 12);
    for (uint32_t row = 0; row < 3; ++row) {
        Store32(mainInfo + 12 * row + 4, 0x100 + row);
        Store32(nestedInfo + 12 * row + 4, 0x200 + row);  // row 2 lies past the table
    }
    Store32(kDefaultMemberInfo, 0x77);
    SetMountTable("MAIN.ARC", 1, mainInfo);
    Store32(kMountTable + 12 + 8, nestedInfo);
    Store32(kMemberInfoRowCounts + 0, 1);
    Store32(kMemberInfoRowCounts + 4, 2);
    ASSERT_TRUE(MountAndWait());
    ASSERT_EQ(Set()->count, 2u);
    EXPECT_EQ(MemberInfoRows(0), 1u);
    EXPECT_EQ(MemberInfoRows(1), 2u);
    EXPECT_EQ(GetArchiveMemberInfo(0, 0), 0x100u);
    EXPECT_EQ(GetArchiveMemberInfo(1, 0), 0x200u);
    EXPECT_EQ(GetArchiveMemberInfo(1, 1), 0x201u);
    EXPECT_EQ(GetArchiveMemberInfo(1, 2), 0x77u);  // a member of the file, not of the table
    EXPECT_EQ(GetArchiveMemberInfo(1, 3), 0x77u);
    EXPECT_EQ(GetArchiveMemberInfo(2, 0), 0x77u);
    // Without a row count the table is not read at all.
    Store32(kMemberInfoRowCounts + 4, 0);
    EXPECT_EQ(GetArchiveMemberInfo(1, 0), 0x77u);
}

// An archive whose data lies near the 2 GiB mark: each of start and length
// of a member read is a valid signed word, their sum is not. Such a read is
// refused where it is queued; one that ends at the last position is served.
struct FarRead {
    const char* name;
    int32_t offset, size;
    bool queued;
};

const FarRead kFarReads[] = {
    {"whole member", 0, 0, false},
    {"sized read across the mark", 0x8000, 0x8000, false},
    {"read ending at the last sector", 0, 0xF800, true},
    {"last sector alone", 0xF000, 0x800, true},
};

class ArchiveFarReadTest : public ArchiveTest, public ::testing::WithParamInterface<FarRead> {};

TEST_P(ArchiveFarReadTest, NeverRunsPastTheLastFilePosition) {
    std::vector<uint8_t> bytes = BuildArchive(Members({10})).bytes;
    PutLe32(bytes, 16, 0x7FFF0000);  // data base
    PutLe32(bytes, 20, 0x00100000);  // data size
    PutLe32(bytes, 36, 0x00100000);  // member 0's size
    MakeFile("data/MAIN.ARC", bytes);
    SetMountTable("MAIN.ARC", 0);
    ASSERT_TRUE(MountAndWait());
    ASSERT_EQ(Set()->count, 1u);
    guest::testing::LogCapture log("io");
    const FarRead& f = GetParam();
    auto c = NewCompletion();
    GuestAddress handleWord = NewHandleWord();
    uint32_t result = QueueArchiveMemberRead(0, 0, f.offset, f.size, 0x40000000, c.Address(), 0, 2, 0, handleWord);
    EXPECT_EQ(result != 0u, f.queued);
    EXPECT_EQ(Load64(handleWord) != 0u, f.queued);
    EXPECT_EQ(log.CategoryLines().empty(), f.queued);
    // Whatever was queued ends (past the end of the file it delivers nothing).
    ASSERT_GE(FramesUntil([&] { return IsArchiveReadBusy() == 0u; }, 50), 0);
    EXPECT_EQ(c->finished, f.queued ? 1u : 0u);
}

INSTANTIATE_TEST_SUITE_P(Cases, ArchiveFarReadTest, ::testing::ValuesIn(kFarReads), files_test::CaseName());

// A nested archive whose first sector lies at or past the last position a
// file read can reach is refused and logged; the mount goes on with the next
// row and ends.
struct FarNested {
    const char* name;
    uint32_t start;  // of the nested archive in the file
    bool refused;
};

const FarNested kFarNested[] = {
    {"last whole sector below the mark", 0x7FFFF000, false},
    {"sector ending at the mark", 0x7FFFF800, true},
    {"at 2 GiB", 0x80000000, true},
    {"last sector of 4 GiB", 0xFFFFF800, true},
};

class ArchiveFarNestedTest : public ArchiveTest, public ::testing::WithParamInterface<FarNested> {};

TEST_P(ArchiveFarNestedTest, IsSkippedAndTheMountEnds) {
    ArchiveImage inner = BuildArchive(Members({3000}, 9));
    ArchiveImage outer = BuildArchive({std::vector<uint8_t>(10), inner.bytes});
    const FarNested& f = GetParam();
    PutLe32(outer.bytes, 20, 0xFFFFFFFF - outer.dataBase);  // data size: members may lie anywhere
    PutLe32(outer.bytes, 32, f.start - outer.dataBase);     // member 0 holds the far archive
    MakeFile("data/MAIN.ARC", outer.bytes);
    SetMountTable("MAIN.ARC", 2);
    guest::testing::LogCapture log("io");
    ASSERT_TRUE(MountAndWait());
    // The far archive never mounts (refused, or not an archive past the end
    // of the file); the one after it takes the next index.
    ASSERT_EQ(Set()->count, 2u);
    EXPECT_EQ(Set()->entries[1].memberIndex, 1);
    EXPECT_EQ(Contents(1)->dataBase, outer.dataBase + outer.offsets[1] + inner.dataBase);
    bool refusedLine = false;
    for (const auto& line : log.CategoryLines())
        refusedLine |= line.text.find("past what a file read") != std::string::npos;
    EXPECT_EQ(refusedLine, f.refused);
    auto c = NewCompletion();
    uint32_t buffer = QueueArchiveMemberRead(1, 0, 0, 0, 0, c.Address(), 0, 2, 0, 0);
    ASSERT_GE(FramesUntil([&] { return c->finished != 0u; }), 0);
    EXPECT_EQ(Bytes(buffer, 3000), Pattern(3000, 9));
}

INSTANTIATE_TEST_SUITE_P(Cases, ArchiveFarNestedTest, ::testing::ValuesIn(kFarNested), files_test::CaseName());

// An open task handed a start past 2 GiB directly (its reads would use a
// negative position) ends with the archive not mounted instead of waiting.
TEST_F(ArchiveTest, AnOpenTaskWithANegativePositionEnds) {
    MakeFile("data/MAIN.ARC", BuildArchive(Members({10})).bytes);
    SetMountTable("MAIN.ARC", 0);
    ASSERT_TRUE(MountAndWait());
    GuestAddress owner = Alloc(4);
    GuestPtr<TaskNode> task = SpawnTask(nullptr, 0, 0, 0, 0, 0, 0);
    GuestPtr<ArchiveSet> set = Set();
    StartArchiveOpenTask(task, set->entries[0].fileRecord, 0x80000000, set->headerBuffer,
                         set.Address() + offsetof(ArchiveSet, count), set.Address() + sizeof(ArchiveEntry), 0, owner);
    guest::testing::LogCapture log("io");
    ASSERT_GE(FramesUntil([&] { return Load32(owner) == 0u && IsArchiveReadBusy() == 0u; }, 50), 0);
    EXPECT_EQ(Set()->count, 1u);
    EXPECT_FALSE(log.CategoryLines().empty());
}

// A main archive whose file cannot be opened is not mounted, and both the
// failed read and the mount say why in the file stand-in's words (naming the
// file), never as a damaged archive.
struct UnopenableArchive {
    const char* name;
    const char* cause;
};

const UnopenableArchive kUnopenableArchives[] = {
    {"missing", "is missing"},
    {"a folder", "is a folder, not a file"},
    {"a pipe", "is a named pipe, not a file"},
    {"no data folder", "the folder \"data\" is missing"},
};

class UnopenableArchiveTest : public ArchiveTest, public ::testing::WithParamInterface<UnopenableArchive> {};

TEST_P(UnopenableArchiveTest, IsNotMountedAndTheReasonIsSaid) {
    const UnopenableArchive& u = GetParam();
    const std::string kind = u.name;
    if (kind != "no data folder") std::filesystem::create_directories(top_ / "data");
    if (kind == "a folder") std::filesystem::create_directories(top_ / "data/MAIN.ARC/inside");
    if (kind == "a pipe") ASSERT_EQ(mkfifo((top_ / "data/MAIN.ARC").c_str(), 0600), 0);
    SetMountTable("MAIN.ARC", 0);
    guest::testing::LogCapture log("io");
    ASSERT_TRUE(MountAndWait());
    EXPECT_EQ(Set()->count, 0u);
    int requestLines = 0, mountLines = 0;
    for (const auto& line : log.CategoryLines()) {
        SCOPED_TRACE(line.text);
        EXPECT_EQ(line.text.find("not an archive"), std::string::npos);
        const bool causeSaid = line.text.find(u.cause) != std::string::npos &&
                               line.text.find("game:\\data\\MAIN.ARC") != std::string::npos;
        if (line.text.find("failed: the file cannot be opened: ") != std::string::npos) requestLines += causeSaid;
        if (line.text.find("Archive at 00000000 not mounted: its header cannot be read: the file cannot be opened: ") !=
            std::string::npos)
            mountLines += causeSaid;
    }
    EXPECT_EQ(requestLines, 1);
    EXPECT_EQ(mountLines, 1);
}

INSTANTIATE_TEST_SUITE_P(Cases, UnopenableArchiveTest, ::testing::ValuesIn(kUnopenableArchives), CaseName());

TEST_F(ArchiveTest, NestedArchivesShareTheParentFileAndGetAbsoluteBases) {
    ArchiveImage inner0 = BuildArchive(Members({3000, 100}, 40));
    ArchiveImage inner1 = BuildArchive(Members({7000}, 80));
    ArchiveImage outer = BuildArchive({inner0.bytes, inner1.bytes});
    MakeFile("data/MAIN.ARC", outer.bytes);
    SetMountTable("MAIN.ARC", 2);
    ASSERT_TRUE(MountAndWait());
    ASSERT_EQ(Set()->count, 3u);
    EXPECT_EQ(Set()->entries[1].archiveId, 0xFFFF0000u + (1 * 256 + 0));
    EXPECT_EQ(Set()->entries[2].memberIndex, 1);
    EXPECT_EQ(Set()->entries[1].fileRecord, Set()->entries[0].fileRecord);
    EXPECT_EQ(Contents(1)->dataBase, outer.dataBase + outer.offsets[0] + inner0.dataBase);
    EXPECT_EQ(Contents(2)->dataBase, outer.dataBase + outer.offsets[1] + inner1.dataBase);
    auto c = NewCompletion();
    uint32_t buffer = QueueArchiveMemberRead(2, 0, 0, 0, 0, c.Address(), 0, 2, 0, 0);
    ASSERT_GE(FramesUntil([&] { return c->finished != 0u; }), 0);
    EXPECT_EQ(Bytes(buffer, 7000), Pattern(7000, 80));
}

TEST_F(ArchiveTest, TheMountTaskEndsTheFrameAfterItsLastOpenTask) {
    MakeFile("data/MAIN.ARC", BuildArchive(Members({10})).bytes);
    SetMountTable("MAIN.ARC", 0);
    GuestAddress owner = Mount();
    int frames = FramesUntil([&] { return Set()->count == 1u; });
    ASSERT_GE(frames, 0);
    EXPECT_NE(Load32(owner), 0u);
    // The open task ends, then the mount task finds the table's end and ends.
    int more = FramesUntil([&] { return Load32(owner) == 0u; });
    EXPECT_GE(more, 1);
    EXPECT_LE(more, 4);
}

struct BadArchive {
    const char* name;
    void (*mutate)(std::vector<uint8_t>&);
};

const BadArchive kBadArchives[] = {
    {"bad magic", [](std::vector<uint8_t>& b) { b[4] = 'x'; }},
    {"member count too large for the arena", [](std::vector<uint8_t>& b) { PutLe32(b, 0, 0x00100000); }},
    {"member count wraps", [](std::vector<uint8_t>& b) { PutLe32(b, 0, 0xFFFFFFFF); }},
    {"member beyond the data", [](std::vector<uint8_t>& b) { PutLe32(b, 36, 0x10000000); }},
    {"member offset off a sector", [](std::vector<uint8_t>& b) { PutLe32(b, 32, 100); }},
    {"data base off a sector", [](std::vector<uint8_t>& b) { PutLe32(b, 16, 100); }},
    {"empty file", [](std::vector<uint8_t>& b) { b.clear(); }},
    {"table cut short",
     [](std::vector<uint8_t>& b) {
         PutLe32(b, 0, 200);
         b.resize(2048);
     }},
};

class ArchiveBadMountTest : public ArchiveTest, public ::testing::WithParamInterface<BadArchive> {};

// A bad archive is logged and skipped; the mount goes on with the next one and ends.
TEST_P(ArchiveBadMountTest, IsSkippedAndTheMountEnds) {
    ArchiveImage good = BuildArchive(Members({3000}, 5));
    std::vector<uint8_t> bad = BuildArchive(Members({4000, 10})).bytes;
    GetParam().mutate(bad);
    MakeFile("data/BAD.ARC", bad);
    MakeFile("data/GOOD.ARC", good.bytes);
    guest::testing::LogCapture log("io");
    SetMountTable("BAD.ARC", 0);
    ASSERT_TRUE(MountAndWait());
    EXPECT_EQ(Set()->count, 0u);
    EXPECT_EQ(Set()->entries[0].contents, 0u);
    EXPECT_FALSE(log.CategoryLines().empty());
    // The game goes on: another archive mounts into the same set.
    SetMountTable("GOOD.ARC", 0);
    ASSERT_TRUE(MountAndWait());
    EXPECT_EQ(Set()->count, 1u);
    EXPECT_EQ(GetArchiveMemberSize(0, 0), 3000u);
}

INSTANTIATE_TEST_SUITE_P(Cases, ArchiveBadMountTest, ::testing::ValuesIn(kBadArchives), files_test::CaseName());

TEST_F(ArchiveTest, NoMoreThan32Archives) {
    std::vector<std::vector<uint8_t>> nested(34, BuildArchive(Members({10})).bytes);
    MakeFile("data/MAIN.ARC", BuildArchive(nested).bytes);
    SetMountTable("MAIN.ARC", 34);
    guest::testing::LogCapture log("io");
    ASSERT_TRUE(MountAndWait());
    EXPECT_EQ(Set()->count, 32u);
    EXPECT_FALSE(log.CategoryLines().empty());
    // The set's own words after the entries are intact.
    EXPECT_EQ(Set()->headerBuffer, Set().Address() + offsetof(ArchiveSet, header));
}

// Tables of contents fill the arena one after another; an archive whose table
// no longer fits is refused and logged, and the mount goes on and ends.
TEST_F(ArchiveTest, AnArchiveWhoseTableNoLongerFitsTheArenaIsRefused) {
    // 2000 empty members: a table of 16 sectors (32 KiB) each.
    ArchiveImage big = BuildArchive(std::vector<std::vector<uint8_t>>(2000));
    ASSERT_EQ(big.dataBase, 32768u);
    ArchiveImage small = BuildArchive(Members({10}, 7));
    MakeFile("data/MAIN.ARC", BuildArchive({big.bytes, big.bytes, big.bytes, small.bytes}).bytes);
    SetMountTable("MAIN.ARC", 4);
    guest::testing::LogCapture log("io");
    ASSERT_TRUE(MountAndWait());
    // Main (one sector) and two big tables fit; the third big one does not.
    ASSERT_EQ(Set()->count, 4u);
    EXPECT_EQ(Set()->arenaNext - Set()->arenaStart, 2048u + 2 * 32768u + 2048u);
    EXPECT_LE(Set()->arenaNext, Set()->arenaEnd);
    EXPECT_EQ(Set()->entries[3].memberIndex, 3);  // the small archive took the refused one's place
    EXPECT_EQ(Contents(1)->memberCount, 2000u);
    EXPECT_EQ(Contents(3)->memberCount, 1u);
    EXPECT_FALSE(log.CategoryLines().empty());
    auto c = NewCompletion();
    uint32_t buffer = QueueArchiveMemberRead(3, 0, 0, 0, 0, c.Address(), 0, 2, 0, 0);
    ASSERT_GE(FramesUntil([&] { return c->finished != 0u; }), 0);
    EXPECT_EQ(Bytes(buffer, 10), Pattern(10, 7));
}

TEST_F(ArchiveTest, SwapWordsInPlaceSwapsWholeWordsOnly) {
    GuestAddress at = PlaceBytes(std::vector<uint8_t>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10}.data(), 10);
    SwapWordsInPlace(at, 10);
    EXPECT_EQ(Bytes(at, 10), (std::vector<uint8_t>{4, 3, 2, 1, 8, 7, 6, 5, 9, 10}));
}

// ---- file-load tasks ------------------------------------------------------------

class FileLoadTaskTest : public ArchiveTest {
protected:
    FileLoadTaskTest() {
        MakeFile("data/MAIN.ARC", BuildArchive(Members({5000, 2048}, 3)).bytes);
        SetMountTable("MAIN.ARC", 0);
        EXPECT_TRUE(MountAndWait());
        parent_ = SpawnTask(nullptr, kTaskRunsWhilePaused, 0, 0, 0, 0, 0);
        parent_->descriptor = GuestPtr<TaskDescriptor>(PlaceVtable({0, 0, 0, 0}));
        parent_->descriptor = GuestPtr<TaskDescriptor>(kGenericTaskDescriptorAddress);
    }
    // Starts a load as the parent task would, from inside its routine.
    void AsParent(const std::function<void()>& start) {
        Scheduler()->current = parent_;
        start();
        Scheduler()->current = nullptr;
    }
    uint32_t LiveTasks() {
        uint32_t n = 0;
        for (GuestPtr<TaskNode> t = manager_->firstActive; t; t = t->next) ++n;
        return n;
    }
    GuestPtr<TaskNode> parent_;
};

TEST_F(FileLoadTaskTest, StatusRecordFollowsTheReadAndTheTaskEnds) {
    GuestAddress status = Alloc(16);
    GuestAddress handleWord = NewHandleWord();
    GuestAddress buffer = Alloc(6144);
    AsParent([&] { SpawnFileLoadTask(1, 0, 0, buffer, status, handleWord, 3, 2, 0, 0, 0); });
    uint64_t handle = Load64(handleWord);
    ASSERT_NE(handle, 0u);
    EXPECT_EQ(LiveTasks(), 2u);
    ASSERT_GE(FramesUntil([&] { return LiveTasks() == 1u; }), 0);
    EXPECT_NE(Load32(status + 8), 0u);
    EXPECT_EQ(Bytes(buffer, 5000), Pattern(5000, 3));
    EXPECT_EQ(RequestFileLoadEnd(handle), -1);
    EXPECT_EQ(CancelFileLoadByHandle(handle), -1);
    EXPECT_EQ(GetLoadEntrySize(0, 0), 5000u);
}

TEST_F(FileLoadTaskTest, CountedLoadsBumpTheCounterOnce) {
    GuestAddress counter = Alloc(4);
    AsParent([&] {
        SpawnCountedFileLoadTask(0, 0, 0, 0, counter, 0, 0, 2, 0, 0, 0);
        // Other code starts it by its console address, with the last three arguments on the stack.
        CallGuest<void>(0x821F7970, 0, 0, 1, 0u, counter, 0u, 0, 2u, 0, 0, 0u);
    });
    ASSERT_GE(FramesUntil([&] { return LiveTasks() == 1u; }), 0);
    EXPECT_EQ(Load32(counter), 2u);
    Frame();
    EXPECT_EQ(Load32(counter), 2u);
}

TEST_F(FileLoadTaskTest, EndRequestHandsThePendingReadBack) {
    GuestAddress status = Alloc(16);
    GuestAddress handleWord = NewHandleWord();
    AsParent([&] { SpawnFileLoadTask(0, 0, 0, Alloc(6144), status, handleWord, 0, 2, 0, 0, 0); });
    uint64_t handle = Load64(handleWord);
    EXPECT_EQ(CallGuest<int32_t>(0x821F7908, handle), 0);  // the end request by its console address
    EXPECT_EQ(ActiveRequests(), 1u);
    manager_->laterPass = 0;
    RunTaskList(manager_);  // the task ends in this visit and takes its read back
    EXPECT_EQ(LiveTasks(), 1u);
    EXPECT_EQ(ActiveRequests(), 0u);
    EXPECT_EQ(RequestFileLoadEnd(handle), -1);
}

TEST_F(FileLoadTaskTest, EndingTheParentCancelsThePendingRead) {
    GuestAddress status = Alloc(16);
    AsParent([&] { SpawnFileLoadTask(0, 0, 1, Alloc(2048), status, 0, 0, 2, 0, 0, 0); });
    EXPECT_EQ(ActiveRequests(), 1u);
    EndTaskDescendants(parent_);
    EXPECT_EQ(ActiveRequests(), 0u);
    EXPECT_EQ(Load32(status + 8), 0u);
}

TEST_F(FileLoadTaskTest, AReusedNodeRejectsTheOldHandle) {
    GuestAddress handleWord = NewHandleWord();
    GuestAddress second = NewHandleWord();
    AsParent([&] { SpawnFileLoadTask(0, 0, 0, Alloc(6144), Alloc(16), handleWord, 0, 2, 0, 0, 0); });
    uint64_t old = Load64(handleWord);
    ASSERT_GE(FramesUntil([&] { return LiveTasks() == 1u; }), 0);
    AsParent([&] { SpawnFileLoadTask(0, 0, 0, Alloc(6144), Alloc(16), second, 0, 2, 0, 0, 0); });
    EXPECT_EQ(static_cast<uint32_t>(Load64(second)), static_cast<uint32_t>(old));
    EXPECT_EQ(RequestFileLoadEnd(old), -1);
    EXPECT_EQ(RequestFileLoadEnd(Load64(second)), 0);
    // Handles that name no task node are refused without being followed.
    for (uint64_t bad : std::initializer_list<uint64_t>{0x10, 0xFFFFFFF0, Load64(second) + 16, 0x1234567800000000ull})
        EXPECT_EQ(CancelFileLoadByHandle(bad), -1);
}

TEST_F(FileLoadTaskTest, ALoadThatCannotBeQueuedEndsWithNoData) {
    GuestAddress status = Alloc(16);
    GuestAddress counter = Alloc(4);
    AsParent([&] {
        SpawnFileLoadTask(0, 5, 0, Alloc(16), status, 0, 0, 2, 0, 0, 0);
        SpawnCountedFileLoadTask(0, 0, 9, 0, counter, 0, 0, 2, 0, 0, 0);
    });
    ASSERT_GE(FramesUntil([&] { return LiveTasks() == 1u; }, 5), 0);
    EXPECT_EQ(Load32(status + 8), 1u);
    EXPECT_EQ(static_cast<int32_t>(Load32(status + 12)), -1);
    EXPECT_EQ(Load32(counter), 1u);
}

TEST_F(FileLoadTaskTest, ALoadProceedsWhileThePauseIsOn) {
    GuestAddress status = Alloc(16);
    AsParent([&] { SpawnFileLoadTask(0, 0, 1, Alloc(2048), status, 0, 0, 2, 0, 0, 0); });
    manager_->pause = 1;
    Scheduler()->paused = 1;
    ASSERT_GE(FramesUntil([&] { return LiveTasks() == 1u; }), 0);
    EXPECT_NE(Load32(status + 8), 0u);
}

}  // namespace

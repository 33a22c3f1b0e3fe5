// Sound loads read frame by frame through real file-load tasks from an archive the tests build: the initial sound
// data, a fighter's character sounds, its three character sets and a voice set, on the held engine.
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "../platform/files/archive_builder.h"
#include "game/framework/task.h"
#include "game/platform/files/archive.h"
#include "game/platform/files/archive_mount.h"
#include "game/platform/files/decompress.h"
#include "game/platform/files/file_read.h"
#include "game/platform/files/file_read_data.h"
#include "game/platform/memory.h"
#include "game/records/fighter_record.h"
#include "game/render/view_records.h"
#include "game/sound/sound_loads.h"
#include "game/sound/sound_packs.h"
#include "game/sound/sound_requests.h"
#include "runtime/vfs.h"
#include "sound_front_fixture.h"
#include "sound_pack_builder.h"
#include "standins/xapi/file.h"
#include "support/wait_until.h"

using namespace game::sound;
using namespace guest;
namespace sp = sound_packs;
namespace fs = std::filesystem;

namespace {

constexpr int32_t kSoundArchive = 5;

class SoundArchiveLoadTest : public SoundFrontTest {
protected:
    SoundArchiveLoadTest() {
        std::string pattern = (fs::temp_directory_path() / "sound_archive_test_XXXXXX").string();
        top_ = mkdtemp(pattern.data());
        zuk::vfs::SetDeviceRoot("game", top_);
        game::platform::InitArchiveSystem();
        Store32(game::platform::kRootPathTable, PlaceString("data"));
        // The view pass the task list runs in (file-load tasks run in view 1).
        GuestAddress view = Alloc(5040);
        Store32(game::render::kCurrentViewAddress, view);
        Store32(view + game::render::kViewNumberOffset, 1);
        std::memcpy(g_soundPackImageData.packMagic, "SPK", 3);
        SoundLoadImageData& d = g_soundLoadImageData;
        d = SoundLoadImageData{};
        for (int32_t& a : d.loadArchive) a = kSoundArchive;
        d.initialArchive = kSoundArchive;
        d.initialFileId = 0;
        fighter_ = game::fight::GetFighterRecord(0);
        fighter_->fighterIndex = 0;
        fighter_->bodyNumber = 6;
        // Character 6's sound files start at member 10: sets 0..2 are members 40..42.
        Store16(game::fight::kCharacterBaseNumberTableAddress + 2 * 6, 10);
        SoundState()->soundReadyPointer = startedWord_;
        for (uint32_t p = 0; p < 2; ++p) SoundState()->setKey[p] = -1;
    }
    ~SoundArchiveLoadTest() override {
        game::platform::StopDecompressWorker();
        xapi::SetOverlappedReadPolls(1);
        zuk::vfs::ClearDevices();
        std::error_code ec;
        fs::remove_all(top_, ec);
    }

    // The main archive holds five archives; the fifth holds `members`.
    void Mount(const std::vector<std::vector<uint8_t>>& members) {
        using namespace game::platform;
        std::vector<std::vector<uint8_t>> inner;
        for (int i = 0; i < 4; ++i) inner.push_back(files_test::BuildArchive({std::vector<uint8_t>(100, 0)}).bytes);
        inner.push_back(files_test::BuildArchive(members).bytes);
        std::vector<uint8_t> main = files_test::BuildArchive(inner).bytes;
        fs::create_directories(top_ / "data");
        std::ofstream(top_ / "data/MAIN.ARC", std::ios::binary)
            .write(reinterpret_cast<const char*>(main.data()), static_cast<std::streamsize>(main.size()));
        Store32(kMountTable + 0, 0);
        Store32(kMountTable + 4, PlaceString("MAIN.ARC"));
        Store32(kMountTable + 8, 0);
        for (int n = 1; n <= 5; ++n) {
            Store32(kMountTable + 12 * n, 0);
            Store32(kMountTable + 12 * n + 4, 1);
            Store32(kMountTable + 12 * n + 8, 0);
        }
        Store32(kMountTable + 12 * 6 + 4, 0);
        GuestAddress owner = Alloc(4);
        StartArchiveMountTask(game::framework::SpawnTask(GuestPtr<game::framework::TaskNode>(), 0, 0, 0, 0, 0, 0),
                              owner);
        for (int i = 0; i < 500 && !(Load32(owner) == 0 && IsArchiveReadBusy() == 0); ++i) Pump();
        ASSERT_EQ(Load32(owner), 0u);
    }
    void Pump() {
        Frame();
        game::platform::PumpArchiveRequests();
        auto worker = game::platform::CurrentDecompressWorker();
        if (worker) zuk::testing::WaitUntil([&] { return !game::platform::IsWorkerBusy(worker); });
    }
    // Frames until `done`, at most `limit`; -1 when it never held.
    template <typename Done>
    int FramesUntil(Done done, int limit = 200) {
        for (int n = 0; n < limit; ++n) {
            if (done()) return n;
            Pump();
        }
        return done() ? limit : -1;
    }
    // Members 0..63: `at` filled in, the others small filler.
    static std::vector<std::vector<uint8_t>> Members(const std::vector<std::pair<int, sp::Bytes>>& at) {
        std::vector<std::vector<uint8_t>> m(64, std::vector<uint8_t>(32, 0x5A));
        for (const auto& [i, bytes] : at) m[static_cast<size_t>(i)] = bytes;
        return m;
    }
    static sp::Bytes SoundPack(size_t sounds, bool withLines = false) {
        std::vector<sp::Block> blocks{
            {sp::BankHeader(std::vector<sp::Header>(sounds)), ConstantBank(std::vector<int16_t>(sounds, 100), 48)}};
        if (withLines)
            blocks.push_back({sp::BankHeader({{}}), sp::VoiceLines({1}, {{0, 2}}, {{1, 10}, {2, 20}}, false)});
        return sp::Pack(blocks);
    }

    fs::path top_;
    GuestPtr<game::fight::FighterRecord> fighter_;
};

TEST_F(SoundArchiveLoadTest, TheInitialDataArrivesOverFramesAndMakesTheSystemReady) {
    sp::Bytes pack = sp::Pack({{sp::BankHeader({{}, {}, {}}), ConstantBank({100, 100, 100}, 48)},
                               {sp::BankHeader({{}}), ConstantBank({100}, 48)}});
    Mount(Members({{0, pack}}));
    Store32(startedWord_, 0);
    StartInitialSoundLoad(static_cast<uint32_t>(pack.size()));
    EXPECT_EQ(IsSoundQueueBusy(), 0u);
    int frames = FramesUntil([] { return IsSoundQueueBusy() != 0; });
    EXPECT_GT(frames, 1) << "the read takes frames";
    ASSERT_NE(frames, -1);
    EXPECT_EQ(BankHeaderOf(Manager(), 0)->count, 3);
    EXPECT_EQ(BankHeaderOf(Manager(), 1)->count, 1);
    EXPECT_EQ(FramesUntil([] { return SoundLoads()->inFlight == 0; }), 1) << "the task ends the frame after";
}

// The read fills whole 2048-byte sectors: the block the data is read into holds them, and the block the heap
// gives next keeps its bytes.
TEST_F(SoundArchiveLoadTest, TheInitialDataReadStaysInsideItsBlock) {
    sp::Bytes pack = SoundPack(1);
    ASSERT_LT(pack.size() % 2048, 1024u);
    Mount(Members({{0, pack}}));
    Store32(startedWord_, 0);
    StartInitialSoundLoad(static_cast<uint32_t>(pack.size()));
    GuestAddress next = game::platform::OperatorNew(4096);
    std::memset(HostPtr(next), 0xEE, 4096);
    ASSERT_NE(FramesUntil([] { return IsSoundQueueBusy() != 0; }), -1);
    EXPECT_EQ(BankHeaderOf(Manager(), 0)->count, 1);
    std::vector<uint8_t> after(HostPtr(next), HostPtr(next) + 4096);
    EXPECT_EQ(after, std::vector<uint8_t>(4096, 0xEE));
}

TEST_F(SoundArchiveLoadTest, InitialDataThatIsNoPackStillMakesTheSystemReady) {
    Mount(Members({{0, std::vector<uint8_t>(300, 0x11)}}));
    Store32(startedWord_, 0);
    StartInitialSoundLoad(300);
    EXPECT_NE(FramesUntil([] { return IsSoundQueueBusy() != 0; }), -1);
    EXPECT_EQ(BankHeaderOf(Manager(), 0)->count, 0);
}

TEST_F(SoundArchiveLoadTest, ACharacterSetLoadsIntoItsPoolWhilePending) {
    Mount(Members({{41, SoundPack(4, true)}}));
    GuestAddress buffer = Alloc(64 * 1024, 2048);
    LoadSoundBank(fighter_.Address(), 1, buffer);
    EXPECT_EQ(*PendingLoadWord(0), 1u);
    EXPECT_EQ(SoundState()->setKey[0], 6 * 256 + 1);
    // Pending for the frames of the read, registered in pool 1 index 3 with its voice lines when it arrives.
    int frames = FramesUntil([] { return *PendingLoadWord(0) == 0u; });
    EXPECT_GT(frames, 1);
    ASSERT_NE(frames, -1);
    EXPECT_EQ(BankHeaderOf(Manager(), 13)->count, 4);
    EXPECT_EQ(VoiceLineRecordOf(0, 1)->state, 1);
    EXPECT_EQ(SoundState()->packSignature[0], SoundPackSignature(buffer));
    EXPECT_EQ(FramesUntil([] { return SoundLoads()->inFlight == 0; }), 1);
    // Resident and unchanged: asked again, nothing is read.
    LoadSoundBank(fighter_.Address(), 1, buffer);
    EXPECT_EQ(SoundLoads()->inFlight, 0);
    EXPECT_EQ(*PendingLoadWord(0), 0u);
}

TEST_F(SoundArchiveLoadTest, ACharacterFileThatIsNoPackIsNotRegistered) {
    Mount(Members({{40, std::vector<uint8_t>(4096, 0x33)}}));
    GuestAddress buffer = Alloc(64 * 1024, 2048);
    LoadSoundBank(fighter_.Address(), 0, buffer);
    EXPECT_NE(FramesUntil([] { return *PendingLoadWord(0) == 0u; }), -1);
    EXPECT_EQ(BankHeaderOf(Manager(), 13)->count, 0);
    EXPECT_EQ(VoiceLineRecordOf(0, 1)->state, 0);
}

TEST_F(SoundArchiveLoadTest, TheThreeCharacterSetsArriveTogether) {
    Mount(Members({{40, SoundPack(2, true)}, {41, SoundPack(3, true)}, {42, SoundPack(5)}}));
    GuestAddress buffer = Alloc(3 * kCharacterSetSpacing, 2048);
    LoadCharacterSoundSets(fighter_.Address(), buffer);
    EXPECT_EQ(SoundLoads()->inFlight, 1);
    int frames = FramesUntil([] { return SoundLoads()->inFlight == 0; });
    EXPECT_GT(frames, 1);
    ASSERT_NE(frames, -1);
    // Set 0 into the player's pool at index 3, sets 1 and 2 into pool 0 at 8 and 9.
    EXPECT_EQ(BankHeaderOf(Manager(), 13)->count, 2);
    EXPECT_EQ(BankHeaderOf(Manager(), 8)->count, 3);
    EXPECT_EQ(BankHeaderOf(Manager(), 9)->count, 5);
    EXPECT_EQ(SoundLoads()->residentVoiceFiles[0], buffer + Load32(buffer + 24 + 16 + 8));
    EXPECT_EQ(SoundLoads()->residentVoiceFiles[1],
              buffer + kCharacterSetSpacing + Load32(buffer + kCharacterSetSpacing + 24 + 16 + 8));
    EXPECT_EQ(SoundLoads()->residentVoiceFiles[2], 0u) << "set 2 has no voice lines";
}

TEST_F(SoundArchiveLoadTest, ACharacterSetLargerThanItsPlaceIsNotRead) {
    Mount(Members({{40, SoundPack(2)}, {41, std::vector<uint8_t>(kCharacterSetSpacing + 1, 0)}, {42, SoundPack(1)}}));
    GuestAddress buffer = Alloc(3 * kCharacterSetSpacing, 2048);
    LoadCharacterSoundSets(fighter_.Address(), buffer);
    EXPECT_EQ(SoundLoads()->inFlight, 0);
    FramesUntil([] { return false; }, 5);
    EXPECT_EQ(BankHeaderOf(Manager(), 13)->count, 0) << "no part is read";
}

TEST_F(SoundArchiveLoadTest, AVoiceSetLoadsIntoPoolZeroIndexFour) {
    // Voice kind 2 reads the set named by the image's table from the voice-set archive.
    g_soundLoadImageData.voiceKindIds[2] = 50;
    Mount(Members({{50, SoundPack(3)}}));
    GuestAddress buffer = Alloc(64 * 1024, 2048);
    ASSERT_EQ(LoadVoiceSet(2, buffer, 0), 0);
    EXPECT_EQ(SoundLoads()->voiceBusy, 1);
    int frames = FramesUntil([] { return SoundLoads()->voiceBusy == 0; });
    EXPECT_GT(frames, 1);
    ASSERT_NE(frames, -1);
    EXPECT_EQ(BankHeaderOf(Manager(), 4)->count, 3);
}

}  // namespace

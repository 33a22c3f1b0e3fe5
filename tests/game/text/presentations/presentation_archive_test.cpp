// The presentations end to end, frame by frame over a test archive read by
// real file-load tasks: the front-end task plays sequence one to its end and
// by skip; an element screen (a task with the three routines, its flags
// polled) plays sequence two and the character presentation to their end.
#include <stdlib.h>

#include <filesystem>
#include <vector>

#include "game/flow/modes/mode_control.h"
#include "game/framework/math/math_routines.h"
#include "game/frontend/menu_flow/frontend_state.h"
#include "game/frontend/menu_flow/frontend_tasks.h"
#include "game/frontend/pages/page_layer.h"
#include "game/platform/files/archive.h"
#include "game/platform/files/archive_builder.h"
#include "game/platform/files/archive_mount.h"
#include "game/platform/files/archive_mounting.h"
#include "game/platform/files/decompress.h"
#include "game/platform/files/file_read.h"
#include "game/platform/files/file_read_data.h"
#include "game/records/fighter_record.h"
#include "game/records/game_state.h"
#include "game/records/named_arenas.h"
#include "game/render/view_records.h"
#include "game/text/hud_popup.h"
#include "game/text/presentations/character_presentation.h"
#include "game/text/presentations/presentation_sequences.h"
#include "game/text/presentations/timeline.h"
#include "presentation_fixture.h"
#include "runtime/vfs.h"
#include "standins/xapi/file.h"
#include "support/wait_until.h"
#include "game/sound/music.h"

namespace game::text {
namespace {

namespace fs = std::filesystem;
using framework::TaskNode;
using game::text::testing::OffsetTableFile;
using game::text::testing::TextTableBytes;
using guest::testing::FakeRoutine;

class PresentationArchiveTest : public game::text::testing::ElementTest {
protected:
    PresentationArchiveTest() : ElementTest(96) {
        std::string pattern = (fs::temp_directory_path() / "presentation_archive_test_XXXXXX").string();
        top_ = mkdtemp(pattern.data());
        zuk::vfs::SetDeviceRoot("game", top_);
        platform::InitArchiveSystem();
        Store32(platform::kRootPathTable, PlaceString("data"));
        GuestAddress view = Alloc(5040);
        Store32(render::kCurrentViewAddress, view);
        Store32(view + render::kViewNumberOffset, 1);
        input::PadTime()->frameStepFactor = 0.5f;
        Store32(framework::kScreenEffectPointerAddress, Alloc(0x200, 16));  // the fades' screen record
        const GuestAddress arena = Alloc(1u << 20, 16);
        GuestPtr<framework::NamedArena> a = flow::GetNamedArena(0);
        a->base = arena;
        a->current = arena;
        a->capacity = 1 << 20;
        for (uint32_t i = 0; i < kPresentationLanguages; ++i) g_presentationFilesImageData.textFileByLanguage[i] = 30;
        flow::GetGameState()->textLanguage = 1;
        texture_.Invokes([this](GuestAddress data, uint32_t) {
            textures_.push_back(Load8(data));
            return GuestPtr<render::TextureSetHolder>(Alloc(16, 16));
        });
        script_ = Alloc(71 * sizeof(TimelineRecord));
        for (uint32_t i = 0; i < 70; ++i) {
            GuestPtr<TimelineRecord> r = GuestPtr<TimelineRecord>(script_) + i;
            r->kind = 1;
            r->time = 100000;
        }
        (GuestPtr<TimelineRecord>(script_) + 70)->kind = kTimelineEndKind;
        PresentationSequenceImageData& k = g_presentationSequenceImageData;
        k.scriptOne = k.scriptTwo = script_;
        k.oneT1 = 20.0f, k.oneT2 = 25.0f, k.oneT3 = 30.0f;
        k.twoTa = 10.0f, k.twoTd = 15.0f, k.twoTb = 20.0f, k.twoD = 10.0f, k.twoTc = 30.0f;
        Mount();
    }
    ~PresentationArchiveTest() override {
        platform::StopDecompressWorker();
        xapi::SetOverlappedReadPolls(1);
        zuk::vfs::ClearDevices();
        std::error_code ec;
        fs::remove_all(top_, ec);
        g_presentationSequenceImageData = PresentationSequenceImageData{};
        g_presentationFilesImageData = PresentationFilesImageData{};
        g_characterPresentationImageData = CharacterPresentationImageData{};
    }
    // Archive 3: the pictures (their first byte tells them apart), the text
    // file 30, the character's picture 40.
    void Mount() {
        std::vector<std::vector<uint8_t>> members(251, std::vector<uint8_t>(16, 0));
        for (int32_t f : {200, 201, 202, 250, 40}) members[f] = OffsetTableFile({std::vector<uint8_t>(64, uint8_t(f))});
        members[64] = OffsetTableFile({std::vector<uint8_t>(32, 64), {0, 1, 0, 4, 'A', 'B', 'C', 0}});
        members[30] =
            TextTableBytes(1, {"ONE", "TWO", "THREE", "FOUR", "FIVE", "SIX", "SEVEN", "EIGHT", "NINE", "TEN"});
        std::vector<std::vector<uint8_t>> inner(5, files_test::BuildArchive({std::vector<uint8_t>(100, 0)}).bytes);
        inner[2] = files_test::BuildArchive(members).bytes;
        files_test::WriteMainArchive(top_, inner);
        files_test::FillMountTable(PlaceString("MAIN.ARC"));
        GuestAddress owner = Alloc(4);
        platform::StartArchiveMountTask(framework::SpawnTask(GuestPtr<TaskNode>(), 0, 0, 0, 0, 0, 0), owner);
        for (int i = 0; i < 500 && !(Load32(owner) == 0 && platform::IsArchiveReadBusy() == 0); ++i) ArchiveFrame();
        ASSERT_EQ(Load32(owner), 0u);
    }
    void ArchiveFrame() {
        Frame();
        platform::PumpArchiveRequests();
        auto worker = platform::CurrentDecompressWorker();
        if (worker) zuk::testing::WaitUntil([&] { return !platform::IsWorkerBusy(worker); });
    }
    GuestPtr<TaskNode> SpawnElementScreen(GuestAddress begin, GuestAddress run, GuestAddress end) {
        GuestPtr<TaskNode> node = framework::SpawnTask(nullptr, 0, 0, 0, begin, run, end);
        node->descriptor = GuestPtr<framework::TaskDescriptor>(framework::kGenericTaskDescriptorAddress);
        return node;
    }

    fs::path top_;
    GuestAddress script_ = 0;
    std::vector<uint8_t> textures_;
    FakeRoutine<decltype(render::LoadTextureSet)> texture_{&render::LoadTextureSet};
    FakeRoutine<decltype(render::ReleaseTextureSet)> release_{&render::ReleaseTextureSet};
    FakeRoutine<decltype(platform::OperatorDelete)> delete_{&platform::OperatorDelete};
    FakeRoutine<decltype(sound::PlayMusicTrack)> music_{&sound::PlayMusicTrack};
    FakeRoutine<decltype(framework::FadeStart)> fade_{&framework::FadeStart};
};

TEST_F(PresentationArchiveTest, TheFrontEndTaskPlaysSequenceOneToItsEndAndBySkip) {
    // The controlling player on pad 2; its pressed word is the front end's pad word.
    const GuestAddress fighter = Alloc(sizeof(fight::FighterRecord), 16);
    GuestPtr<fight::FighterRecord>(fighter)->padNumber = 2;
    flow::GetGameState()->controllingPlayer = fighter;
    auto press = [](uint32_t bits) { input::PadTime()->input.slots[2].pressed = bits; };
    StoreFloat(0x820072DC, 0.0f);   // no wait before the presentation
    StoreFloat(0x82005004, 30.0f);  // the leaving fade
    for (bool skip : {false, true}) {
        SCOPED_TRACE(skip ? "skipped" : "to its end");
        textures_.clear();
        press(0);
        frontend::FrontEndStateBlock()->menuState = 1;
        Store32(framework::kDimActiveAddress, 0);  // the last round's leaving dim is over
        flow::GetModeControl()->requestedMode = -1;
        GuestPtr<TaskNode> owner =
            framework::SpawnTask(nullptr, 0, 0, 0, 0, GUEST_ADDRESS_OF(frontend::FrontEndWaitStep), 0);
        owner->descriptor = GuestPtr<framework::TaskDescriptor>(framework::kGenericTaskDescriptorAddress);
        Store32(owner.Address() + 104, 1);  // the task has started
        int frames = 0;
        for (; frames < 600 && flow::GetModeControl()->requestedMode != 25; ++frames) {
            ArchiveFrame();
            if (skip && frames == 60) press(0x8000);
        }
        ASSERT_EQ(flow::GetModeControl()->requestedMode, 25) << "left for mode 25";
        if (skip) {
            EXPECT_LT(frames, 63) << "left on the press, long before T3";
            EXPECT_EQ(textures_, (std::vector<uint8_t>{200})) << "file 201 was never queued";
        } else {
            EXPECT_EQ(textures_, (std::vector<uint8_t>{200, 201, 202}));
        }
        EXPECT_EQ(GetScreenFlagByteA(), 0u);
        EXPECT_EQ(GetScreenFlagByteB(), 0u);
        EXPECT_EQ(GuestAddress{PresentationControlOf(owner)->timeline}, 0u);
        // The mode request ended the front-end task, and its tree with it.
        ArchiveFrame();
        EXPECT_EQ(LiveTasks(), 0);
    }
}

TEST_F(PresentationArchiveTest, AnElementScreenPlaysSequenceTwoToItsEnd) {
    GuestPtr<TaskNode> screen =
        SpawnElementScreen(GUEST_ADDRESS_OF(BeginPresentationTwo), GUEST_ADDRESS_OF(RunPresentationTwo),
                           GUEST_ADDRESS_OF(EndPresentationTwo));
    int frames = 0;
    while (GetScreenFlagByteB() == 0 && frames < 600) {
        ArchiveFrame();
        ++frames;
    }
    ASSERT_EQ(GetScreenFlagByteB(), 1u);
    EXPECT_EQ(textures_, (std::vector<uint8_t>{250, 64}));
    ASSERT_GE(music_.callCount(), 2u);
    EXPECT_EQ(std::get<0>(music_.calls()[1]), 70);
    screen->command = framework::kTaskCommandEnd;
    ArchiveFrame();
    EXPECT_EQ(release_.callCount(), 2u);
    EXPECT_EQ(LiveTasks(), 0);
}

TEST_F(PresentationArchiveTest, AnElementScreenPlaysTheCharacterPresentationToItsEnd) {
    const GuestAddress table = Alloc(2 * sizeof(CharacterPresentationEntry));
    GuestPtr<CharacterPresentationEntry> e = GuestPtr<CharacterPresentationEntry>(table) + 1;
    e->pictureFile = 40;
    e->musicTrack = 12;
    e->firstText = 3;
    g_characterPresentationImageData = CharacterPresentationImageData{table, 2, script_, 5.0f, 2.0f, 8.0f};
    flow::GetGameState()->controllingPlayer = 0u;  // character 1
    GuestPtr<TaskNode> screen =
        SpawnElementScreen(GUEST_ADDRESS_OF(BeginCharacterPresentation), GUEST_ADDRESS_OF(RunCharacterPresentation),
                           GUEST_ADDRESS_OF(EndCharacterPresentation));
    int frames = 0;
    bool skippable = false;
    while (IsCharacterPresentationFinished() == 0 && frames < 600) {
        ArchiveFrame();
        skippable = skippable || IsCharacterPresentationSkippable() != 0;
        ++frames;
    }
    ASSERT_EQ(IsCharacterPresentationFinished(), 1);
    EXPECT_TRUE(skippable);
    EXPECT_EQ(textures_, (std::vector<uint8_t>{40}));
    const CharacterPresentation& p = *CharacterPresentationOf(screen);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(HostPtr(Load32(p.lineArea)))), "THREE");
    screen->command = framework::kTaskCommandEnd;
    ArchiveFrame();
    EXPECT_EQ(release_.callCount(), 1u);
    EXPECT_EQ(LiveTasks(), 0);
}

}  // namespace
}  // namespace game::text

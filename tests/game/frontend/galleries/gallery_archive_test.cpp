// The galleries end to end, frame by frame over a test archive read by real
// file-load tasks: the picture gallery of each group opens, its cursor moves,
// its viewer opens and pages, and it is left through its exit flag; the item
// gallery opens, its list is browsed, an item is opened and stepped, and it
// is left through its exit flag.
#include <stdlib.h>

#include <filesystem>
#include <vector>

#include "../../text/presentations/presentation_fixture.h"
#include "game/fight/records/buffer_slot.h"
#include "game/flow/modes/mode_control.h"
#include "game/framework/accessors.h"
#include "game/flow/scenes/scene_kind.h"
#include "game/render/debugtext/debug_print.h"
#include "game/render/debugtext/debug_text.h"
#include "game/framework/math/math_routines.h"
#include "game/frontend/menus/menu_screens.h"
#include "game/platform/files/archive.h"
#include "game/platform/files/archive_builder.h"
#include "game/platform/files/archive_mount.h"
#include "game/platform/files/archive_mounting.h"
#include "game/platform/files/decompress.h"
#include "game/platform/files/file_read.h"
#include "game/platform/files/file_read_data.h"
#include "game/progress/unlocks/unlock_gallery.h"
#include "game/progress/unlocks/unlock_notice.h"
#include "game/progress/unlocks/unlock_table.h"
#include "game/records/fighter_record.h"
#include "game/records/game_state.h"
#include "game/records/named_arenas.h"
#include "game/render/draw/immediate_draw.h"
#include "game/render/view_records.h"
#include "game/frontend/galleries/item_gallery.h"
#include "game/frontend/galleries/picture_gallery.h"
#include "game/frontend/galleries/text_page.h"
#include "game/frontend/menus/menu_layout.h"
#include "game/frontend/menus/menu_screen_task.h"
#include "game/progress/slot_maps.h"
#include "game/text/screens/picture_sprite.h"
#include "game/text/text_lines.h"
#include "runtime/vfs.h"
#include "standins/xapi/file.h"
#include "support/wait_until.h"
#include "game/sound/music.h"

namespace game::frontend {
namespace {

namespace fs = std::filesystem;
using framework::TaskNode;
using game::text::testing::OffsetTableFile;
using game::text::testing::TextTableBytes;
using guest::testing::FakeRoutine;

constexpr int32_t kTextFile = 31;
constexpr int32_t kFirstPicture = 400;

class GalleryArchiveTest : public game::text::testing::ElementTest {
protected:
    GalleryArchiveTest() : ElementTest(96) {
        std::string pattern = (fs::temp_directory_path() / "gallery_archive_test_XXXXXX").string();
        top_ = mkdtemp(pattern.data());
        zuk::vfs::SetDeviceRoot("game", top_);
        platform::InitArchiveSystem();
        Store32(platform::kRootPathTable, PlaceString("data"));
        GuestAddress view = Alloc(5040);
        Store32(render::kCurrentViewAddress, view);
        Store32(view + render::kViewNumberOffset, 1);
        input::PadTime()->frameStepFactor = 0.5f;
        Store32(framework::kScreenEffectPointerAddress, Alloc(0x200, 16));
        const GuestAddress arena = Alloc(0x300000, 16);
        GuestPtr<framework::NamedArena> a = flow::GetNamedArena(0);
        a->base = arena;
        a->current = arena;
        a->capacity = 0x300000;
        flow::GetGameState()->textLanguage = 1;
        fighter_ = Alloc(sizeof(fight::FighterRecord), 16);
        GuestPtr<fight::FighterRecord>(fighter_)->padNumber = 2;
        flow::GetGameState()->controllingPlayer = fighter_;
        // Each set is told apart by its first entry's first byte (a raw file's first byte).
        texture_.Invokes([this](GuestAddress data, uint32_t) {
            const uint32_t entries = Load32(data);
            textures_.push_back(entries < 100 ? Load8(data + 4 + 4 * (entries + 1)) : Load8(data));
            return GuestPtr<render::TextureSetHolder>(Alloc(16, 16));
        });
        dim_.Returns(0);

        PictureGalleryImageData& p = g_pictureGalleryImageData;
        p = PictureGalleryImageData{};
        table_ = Alloc(sizeof(PictureTable), 8);
        for (uint32_t g = 0; g < kPictureGroups; ++g)
            for (uint32_t k = 0; k < kPictureGroupCells; ++k) {
                GuestPtr<PictureEntry> e(table_ + 360 * g + 8 * k);
                e->thumbnail = static_cast<int32_t>(k % 4);
                e->pictureFile = kFirstPicture + static_cast<int32_t>(k);
            }
        p.pictureTable = table_;
        p.screenHeight = 480.0f, p.screenWidth = 640.0f, p.thumbLarge = 96.0f, p.thumbSmall = 72.0f;
        p.highlightScale = 1.25f, p.fadeInStep = 0.25f, p.speedStart = 9.0f, p.speedEnd = 13.0f;

        ItemGalleryImageData& k = g_itemGalleryImageData;
        k = ItemGalleryImageData{};
        characters_ = Alloc(sizeof(GalleryCharacterTable), 8);
        for (uint32_t i = 0; i < kGalleryCharacters; ++i) {
            GuestPtr<GalleryEntry> e(characters_ + 8 * i);
            e->code = static_cast<int16_t>(i);
            e->textBase = static_cast<int16_t>(i);
        }
        k.characterTable = characters_;
        for (uint32_t i = 0; i < text::kPresentationLanguages; ++i) k.textFileByLanguage[i] = kTextFile;
        k.speedStart = 7.0f, k.speedEnd = 11.0f;
        g_galleryRowImageData = GalleryRowImageData{};
        pageDescriptor_ = Alloc(16, 16);
        Store32(pageDescriptor_, GUEST_ADDRESS_OF(StartTextPage));
        g_textPageImageData = TextPageImageData{};
        g_textPageImageData.routineTable = pageDescriptor_;
        character_.Returns(1);
        status_.Invokes([](int32_t, int32_t item) { return item < 2 || item == 6 ? 1 : 0; });
        owners_.Invokes([this](GuestAddress, int32_t, int32_t, int32_t) {
            const GuestAddress d = LooseNode().Address();
            Store32(d + 100, 1);
            return d;
        });
        Mount();
    }
    ~GalleryArchiveTest() override {
        platform::StopDecompressWorker();
        xapi::SetOverlappedReadPolls(1);
        zuk::vfs::ClearDevices();
        std::error_code ec;
        fs::remove_all(top_, ec);
        g_pictureGalleryImageData = PictureGalleryImageData{};
        g_itemGalleryImageData = ItemGalleryImageData{};
        g_textPageImageData = TextPageImageData{};
        Store8(kPictureGalleryExitFlagAddress, 0);
        Store8(kGalleryExitFlagAddress, 0);
    }
    // Archive 3: the backgrounds 18 and 19, the thumbnail sets 394..396, the
    // gallery texts 31 and the pictures 400..444 (each file's first byte
    // tells it apart).
    void Mount() {
        std::vector<std::vector<uint8_t>> members(kFirstPicture + 45, std::vector<uint8_t>(16, 0));
        members[18] = std::vector<uint8_t>(3000, 18);
        members[19] = std::vector<uint8_t>(2500, 19);
        for (int32_t f = 394; f <= 396; ++f) {
            std::vector<std::vector<uint8_t>> sets;
            for (int i = 0; i < 4; ++i) sets.push_back(std::vector<uint8_t>(32, uint8_t(f - 300)));
            members[f] = OffsetTableFile(sets);
        }
        // Make file 395 the largest: it sizes the thumbnails' region.
        members[395].resize(members[395].size() + 64, 0);
        std::vector<std::string> texts(520, "name");
        texts[253 + 0 + 6 - 1] = "1\n2\n3\n4\n5\n6\n7\n8\n9";  // character 0's item 6
        members[kTextFile] = TextTableBytes(1, texts);
        for (int32_t k = 0; k < 45; ++k)
            members[kFirstPicture + k] = OffsetTableFile({std::vector<uint8_t>(64, uint8_t(100 + k))});
        // The unlock pop-ups' pictures of slots 12 and 40.
        for (int32_t slot : {12, 40})
            members[progress::kPopupPictureFileBase + slot] =
                OffsetTableFile({std::vector<uint8_t>(64, uint8_t(slot))});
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
    void Frames(int n) {
        for (int i = 0; i < n; ++i) ArchiveFrame();
    }
    void Press(uint32_t pressed, uint32_t repeat = 0) {
        input::PadTime()->input.slots[2].pressed = pressed;
        input::PadTime()->input.slots[2].repeat = repeat;
        ArchiveFrame();
        input::PadTime()->input.slots[2].pressed = 0;
        input::PadTime()->input.slots[2].repeat = 0;
    }
    GuestPtr<TaskNode> SpawnGallery(GuestAddress start, GuestAddress update, GuestAddress end) {
        GuestPtr<TaskNode> node = framework::SpawnTask(nullptr, 0, 0, 0, start, update, end);
        node->descriptor = GuestPtr<framework::TaskDescriptor>(framework::kGenericTaskDescriptorAddress);
        return node;
    }

    fs::path top_;
    GuestAddress table_ = 0, characters_ = 0, fighter_ = 0, pageDescriptor_ = 0;
    std::vector<uint8_t> textures_;
    FakeRoutine<decltype(render::LoadTextureSet)> texture_{&render::LoadTextureSet};
    FakeRoutine<decltype(render::ReleaseTextureSet)> release_{&render::ReleaseTextureSet};
    FakeRoutine<decltype(platform::OperatorDelete)> delete_{&platform::OperatorDelete};
    FakeRoutine<decltype(framework::FadeStart)> fade_{&framework::FadeStart};
    FakeRoutine<decltype(framework::DimUpdate)> dim_{&framework::DimUpdate};
    FakeRoutine<decltype(input::SetInputRepeatTiming)> timing_{&input::SetInputRepeatTiming};
    FakeRoutine<decltype(sound::PlaySoundEffect)> sound_{&sound::PlaySoundEffect};
    FakeRoutine<decltype(frontend::DrawInfoPanelText)> help_{&frontend::DrawInfoPanelText};
    FakeRoutine<decltype(frontend::SpawnScreenElementTask)> element_{&frontend::SpawnScreenElementTask};
    FakeRoutine<decltype(frontend::RequestObjectClose)> close_{&frontend::RequestObjectClose};
    FakeRoutine<decltype(render::DrawPolygonFloatColours)> band_{&render::DrawPolygonFloatColours};
    FakeRoutine<decltype(render::DrawScreenRectColour)> rect_{&render::DrawScreenRectColour};
    FakeRoutine<decltype(text::LookupText)> text_{&text::LookupText};
    FakeRoutine<decltype(progress::GetCharacterUnlockStatus)> character_{&progress::GetCharacterUnlockStatus};
    FakeRoutine<decltype(progress::GetMappedSlotStatus)> status_{&progress::GetMappedSlotStatus};
    FakeRoutine<decltype(fight::LayoutBufferSlots)> layout_{&fight::LayoutBufferSlots};
    FakeRoutine<decltype(fight::UpdateBufferSlotOwners)> owners_{&fight::UpdateBufferSlotOwners};
    FakeRoutine<decltype(fight::ReleaseBufferSlot)> releaseSlot_{&fight::ReleaseBufferSlot};
    FakeRoutine<decltype(fight::SetGlobalFloatPair)> anchor_{&fight::SetGlobalFloatPair};
    FakeRoutine<decltype(fight::SetEntryVec3)> place_{&fight::SetEntryVec3};
};

TEST_F(GalleryArchiveTest, ThePictureGalleryOfEachGroupOpensIsBrowsedAndLeft) {
    const GuestAddress starts[3] = {GUEST_ADDRESS_OF(StartPictureGalleryGroup0),
                                    GUEST_ADDRESS_OF(StartPictureGalleryGroup1),
                                    GUEST_ADDRESS_OF(StartPictureGalleryGroup2)};
    for (uint32_t group = 0; group < kPictureGroups; ++group) {
        SCOPED_TRACE(group);
        textures_.clear();
        Store8(kPictureGalleryExitFlagAddress, 0);
        const GuestPtr<TaskNode> node =
            SpawnGallery(starts[group], GUEST_ADDRESS_OF(UpdatePictureGallery), GUEST_ADDRESS_OF(EndPictureGallery));
        const PictureGallery& g = *PictureGalleryOf(node);
        int frames = 0;
        for (; frames < 300 && (g.phase != kPictureGalleryGrid || g.pending != 0u); ++frames) ArchiveFrame();
        ASSERT_EQ(g.phase, kPictureGalleryGrid);
        // The background (file 18's first byte) and a thumbnail of this group's set.
        ASSERT_GE(textures_.size(), 2u);
        EXPECT_EQ(textures_[0], 18);
        EXPECT_EQ(textures_[1], uint8_t(94 + group));
        // The cursor moves right; its picture loads into the next slot.
        Press(0, 0x0400);
        EXPECT_EQ(g.current, 1);
        Frames(20);
        // The viewer opens on picture 401 and pages to 402.
        Press(0x0040);
        for (frames = 0; frames < 300 && (g.phase != kPictureGalleryView || g.pending != 0u); ++frames) ArchiveFrame();
        ASSERT_EQ(g.phase, kPictureGalleryView);
        EXPECT_EQ(textures_.back(), 101);
        Frames(20);
        Press(0x20000);
        for (frames = 0; frames < 60 && g.incoming != 0u; ++frames) ArchiveFrame();
        EXPECT_EQ(g.current, 2);
        EXPECT_EQ(textures_.back(), 102);
        // Back to the grid, and out.
        Press(0x4000);
        for (frames = 0; frames < 300 && (g.phase != kPictureGalleryGrid || g.pending != 0u); ++frames) ArchiveFrame();
        ASSERT_EQ(g.phase, kPictureGalleryGrid);
        Press(0x4000);
        EXPECT_EQ(IsPictureGalleryExitRequested(), 1);
        // The mode ends the gallery's tree; the end restores the repeat timing.
        node->command = framework::kTaskCommandEnd;
        Frames(2);
        EXPECT_EQ(std::get<0>(timing_.calls().back()), 13.0f);
        EXPECT_EQ(IsPictureGalleryExitRequested(), 0);
        EXPECT_EQ(LiveTasks(), 0);
    }
}

TEST_F(GalleryArchiveTest, TheItemGalleryOpensIsBrowsedAndLeft) {
    const GuestPtr<TaskNode> node = SpawnGallery(GUEST_ADDRESS_OF(StartItemGallery),
                                                 GUEST_ADDRESS_OF(UpdateItemGallery), GUEST_ADDRESS_OF(EndItemGallery));
    const GalleryWork& g = *GalleryWorkOf(node);
    int frames = 0;
    for (; frames < 300 && g.phase != kItemGalleryList; ++frames) ArchiveFrame();
    ASSERT_EQ(uint16_t{g.phase}, kItemGalleryList);
    ASSERT_FALSE(textures_.empty());
    EXPECT_EQ(textures_[0], 19);  // the background, read into the region file 18 sized
    EXPECT_EQ(int16_t{g.count}, 20);
    for (uint32_t row = 0; row < kGalleryRows; ++row) EXPECT_NE(uint32_t{g.rows[row]}, 0u) << row;
    // The item name comes from the loaded text file.
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(HostPtr(text::GetTableText(1, g.textTable, 1)))), "name");
    // Item 6 of the first character, opened: its caption scrolls.
    for (int i = 0; i < 6; ++i) Press(0, 0x0400);
    EXPECT_EQ(int16_t{g.item}, 6);
    Press(0x0040);
    for (frames = 0; frames < 20 && g.phase != kItemGalleryView; ++frames) ArchiveFrame();
    ASSERT_EQ(uint16_t{g.phase}, kItemGalleryView);
    Frames(2);
    ASSERT_NE(uint32_t{g.captionPage}, 0u);
    EXPECT_EQ(int32_t{TextPageOf(g.captionPage)->lineCount}, 9);
    Press(0, 0x1000);
    EXPECT_EQ(int32_t{TextPageOf(g.captionPage)->firstLine}, 1);
    // Stepping on finds item 0; back to the list, and out.
    Press(0x20000);
    Frames(1);
    EXPECT_EQ(int16_t{g.item}, 0);
    Press(0x4000);
    Frames(5);
    EXPECT_EQ(uint16_t{g.phase}, kItemGalleryList);
    Press(0x4000);
    EXPECT_EQ(IsGalleryExitRequested(), 1);
    node->command = framework::kTaskCommandEnd;
    Frames(2);
    EXPECT_EQ(std::get<0>(timing_.calls().back()), 11.0f);
    EXPECT_EQ(IsGalleryExitRequested(), 0);
    EXPECT_EQ(LiveTasks(), 0);
}

TEST_F(GalleryArchiveTest, TheUnlockGalleryPagesAndReportsItsCloseThroughTheDoneWord) {
    using namespace game::progress;
    using A = GuestAddress;
    const A pictures = Alloc(2 * kUnlockGalleryHalfBytes, 16);
    flow::GetNamedArena(kPopupArena)->base = pictures;
    flow::GetNamedArena(kPopupArena)->capacity = static_cast<int32_t>(2 * kUnlockGalleryHalfBytes);
    UnlockNoticeImageData& n = g_unlockNoticeImageData;
    n = UnlockNoticeImageData{};
    n.galleryX = 700.0f, n.galleryY = 300.0f, n.slideInOffset = 400.0f, n.approachFraction = 0.5f;
    n.arriveDistance = 2.0f, n.pictureOutStep = 100.0f, n.pictureOutLimit = 250.0f;
    g_unlockGalleryImageData = UnlockGalleryImageData{};
    g_unlockGalleryImageData.rate = 0.5f;
    g_unlockGalleryImageData.epsilon = 0.01f;
    FakeRoutine<void(float, float, A, uint32_t, A)> printAt(GUEST_ADDRESS_OF(render::DebugPrintAt));
    FakeRoutine<float(float, float, A, uint32_t, A)> lines(GUEST_ADDRESS_OF(text::DrawTextLinesAt));
    FakeRoutine<void(float, float, A)> printText(&render::DebugPrintAtText);
    FakeRoutine<void(int32_t)> closeSound(&flow::PlayMenuSoundB), pageSound(&flow::PlayMenuSoundC);
    FakeRoutine<void()> sceneKind(&flow::SetSceneKind6);
    FakeRoutine<void(int32_t, int32_t, int32_t, int32_t)> music(&sound::PlayMusicTrack);
    FakeRoutine<void(float, float, int32_t, int32_t)> volume(&sound::SetMusicVolume);
    for (int32_t s = 0; s < kSlotBytes; ++s) StatusTable()->slots[s] = 0;
    StatusTable()->slots[12] = 2;
    StatusTable()->slots[40] = 2;
    const A pad = Alloc(sizeof(input::PadInputRecord), 16);
    const A done = Alloc(4, 4);
    const GuestPtr<TaskNode> hub = SpawnGallery(0, 0, 0);  // the hub: a task of no routines
    StartUnlockGallery(hub.Address(), 0, 0, 0, pad, done, 0);
    const GuestPtr<TaskNode> gallery = hub->next;
    ASSERT_EQ(uint32_t{gallery->wordB}, GUEST_ADDRESS_OF(UnlockGalleryUpdate));
    const UnlockGallery& g = *UnlockGalleryOf(gallery);
    auto popupOf = [&]() { return GuestPtr<TaskNode>(GuestAddress{g.galleryPopup}); };
    Frames(2);
    const GuestPtr<TaskNode> first = popupOf();
    ASSERT_TRUE(first);
    for (int f = 0; f < 120 && PopupOf(first)->popupMode != kPopupInGallery; ++f) ArchiveFrame();
    ASSERT_EQ(int32_t{PopupOf(first)->popupMode}, kPopupInGallery);
    EXPECT_NE(std::find(textures_.begin(), textures_.end(), 12), textures_.end()) << "slot 12's picture was read";
    Store32(pad + offsetof(input::PadInputRecord, held), 0x400);
    ArchiveFrame();
    Store32(pad + offsetof(input::PadInputRecord, held), 0);
    const GuestPtr<TaskNode> second = popupOf();
    ASSERT_NE(second.Address(), first.Address());
    for (int f = 0; f < 120 && (PopupOf(second)->popupMode != kPopupInGallery || !framework::IsFreeTask(first)); ++f)
        ArchiveFrame();
    EXPECT_TRUE(framework::IsFreeTask(first));
    EXPECT_NE(std::find(textures_.begin(), textures_.end(), 40), textures_.end()) << "slot 40's picture was read";
    Store32(pad + offsetof(input::PadInputRecord, pressed), 0x0020);
    ArchiveFrame();
    Store32(pad + offsetof(input::PadInputRecord, pressed), 0);
    for (int f = 0; f < 60 && Load32(done) == 0; ++f) ArchiveFrame();
    EXPECT_EQ(Load32(done), 1u);
    Frames(2);
    EXPECT_TRUE(framework::IsFreeTask(gallery));
    hub->command = framework::kTaskCommandEnd;
    Frames(1);
    EXPECT_EQ(LiveTasks(), 0);
    g_unlockNoticeImageData = UnlockNoticeImageData{};
    g_unlockGalleryImageData = UnlockGalleryImageData{};
}

}  // namespace
}  // namespace game::frontend

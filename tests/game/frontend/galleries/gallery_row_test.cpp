// The gallery row: its quad record, the twelve icons' quads and tints, the
// advanced position block, a missing icon set, and its end through the task
// runner.
#include <vector>

#include "../../text/presentations/presentation_fixture.h"
#include "game/progress/unlocks/unlock_table.h"
#include "game/records/named_arenas.h"
#include "game/frontend/galleries/gallery_row.h"
#include "game/progress/slot_maps.h"

using namespace game;
using namespace game::frontend;
using framework::TaskNode;
using guest::testing::FakeRoutine;

namespace {

class GalleryRowTest : public game::text::testing::PresentationTest {
protected:
    static constexpr int32_t kCode = 3;

    GalleryRowTest() {
        GalleryRowImageData& d = g_galleryRowImageData;
        d = GalleryRowImageData{};
        descriptor_ = Alloc(16, 16);
        Store32(descriptor_ + 8, GUEST_ADDRESS_OF(EndGalleryRow));
        d.routineTable = descriptor_;
        icons_ = Alloc(4 * 8, 4);
        for (uint32_t c = 0; c < 8; ++c) Store32(icons_ + 4 * c, (0x10u + c) << 24 | 0x00ABCDu);
        d.characterIconTable = icons_;
        d.characterIconCount = 8;
        d.lockedTint = 0.375f;
        d.iconWidth = 40.0f;
        d.iconSpacing = 48.0f;
        d.textureExtent = 0.5f;
        PlaceResident(game::text::testing::OffsetTableFile({std::vector<uint8_t>(8, 1), std::vector<uint8_t>(96, 2)}));
        // The screen-effect record with the screen scale off: the layout keeps the rectangle.
        Store32(framework::kScreenEffectPointerAddress, Alloc(0x100, 16));
        block_ = Alloc(kGalleryRowBlockBytes, 16);
        position_ = Alloc(16, 16);
        status_.Invokes([this](int32_t code, int32_t item) {
            EXPECT_EQ(code, kCode);
            return unlocked_[item] ? 1 : 0;
        });
        texture_.Invokes([this](Address data, uint32_t size) {
            sets_.push_back({data, size});
            if (refuseHolder_) return GuestPtr<render::TextureSetHolder>(nullptr);
            return GuestPtr<render::TextureSetHolder>(Alloc(sizeof(render::TextureSetHolder), 16));
        });
    }
    ~GalleryRowTest() override { g_galleryRowImageData = GalleryRowImageData{}; }

    void PlaceResident(const std::vector<uint8_t>& bytes) {
        resident_ = Alloc(static_cast<uint32_t>(bytes.size()) + 16, 16);
        std::memcpy(HostPtr(resident_), bytes.data(), bytes.size());
        GuestPtr<framework::NamedArena> a = flow::GetNamedArena(5);
        a->base = resident_;
        a->current = resident_ + static_cast<uint32_t>(bytes.size());
    }
    GuestPtr<GalleryRow> Build(GuestAddress block) {
        const GuestPtr<TaskNode> n = framework::SpawnTask(nullptr, kGalleryRowTaskFlags, 0, 0, 0, 0, 0);
        *GuestPtr<framework::Float4>(position_) = framework::Float4{100.0f, 200.0f, 0.25f, 1.0f};
        EXPECT_EQ(
            SetUpGalleryRow(GuestPtr<GalleryRow>(n.Address()), kCode, GuestPtr<framework::Float4>(position_), block),
            n.Address());
        return GuestPtr<GalleryRow>(n.Address());
    }
    GuestPtr<GalleryQuad> Quad(uint32_t i) const { return GuestPtr<GalleryQuad>(block_) + static_cast<int32_t>(i); }

    struct Set {
        Address data;
        uint32_t size;
    };
    Address descriptor_ = 0, icons_ = 0, resident_ = 0, block_ = 0, position_ = 0;
    bool unlocked_[12] = {true, true, false, false, false, false, false, false, false, false, false, false};
    std::vector<Set> sets_;
    bool refuseHolder_ = false;
    FakeRoutine<decltype(progress::GetMappedSlotStatus)> status_{&progress::GetMappedSlotStatus};
};

TEST_F(GalleryRowTest, HeaderIconAndTexturesFromResidentEntryOne) {
    const GuestPtr<GalleryRow> row = Build(block_);
    const GalleryRow& r = *row;
    EXPECT_EQ(uint32_t{r.fixedWord1}, 0u);
    EXPECT_EQ(uint32_t{r.fixedWord2}, 1u);
    EXPECT_EQ(uint16_t{r.quadCount}, 60u);
    EXPECT_EQ(r.fixedByte1, 1);
    EXPECT_EQ(r.fixedByte2, 0);
    EXPECT_EQ(r.sprites.Address(), block_);
    EXPECT_EQ(uint32_t{r.uvTable}, 0u);
    EXPECT_EQ(r.icon, 0x13);
    EXPECT_EQ(r.fixedBytes[0], 1);
    EXPECT_EQ(r.fixedBytes[1], 0);
    EXPECT_EQ(r.fixedBytes[2], 0);
    EXPECT_EQ(r.fixedByte6, 0);
    EXPECT_EQ(r.fixedByte7, 1);
    EXPECT_EQ(float{r.scale}, 1.0f);
    EXPECT_EQ(uint32_t{r.block}, block_);
    ASSERT_TRUE(r.ownedTextures);
    EXPECT_EQ(r.textures.Address(), r.ownedTextures.Address());
    // Entry 1 of the resident block, with its own size.
    ASSERT_EQ(sets_.size(), 1u);
    EXPECT_EQ(sets_[0].data, resident_ + 4 + 4 * 3 + 8);
    EXPECT_EQ(sets_[0].size, 96u);
    const GuestPtr<TaskNode> task(row.Address());
    EXPECT_EQ(uint16_t{task->runMask}, 1u);
    EXPECT_EQ(uint32_t{task->wordC}, 1u);
    EXPECT_EQ(task->descriptor.Address(), descriptor_);
}

TEST_F(GalleryRowTest, EveryItemLockedLeavesItemsZeroAndOneBright) {
    // The unlock table answers items 0 and 1 as available for every character.
    std::memset(HostPtr(block_), 0xEE, kGalleryRowBlockBytes);
    Build(block_);
    ASSERT_EQ(status_.callCount(), 12u);
    for (uint32_t item = 0; item < 12; ++item) {
        SCOPED_TRACE(item);
        EXPECT_EQ(std::get<1>(status_.calls()[item]), static_cast<int32_t>(item));
        const float c = item < 2 ? 1.0f : 0.375f;
        for (uint32_t q = 0; q < 5; ++q) {
            const GalleryQuad& quad = *Quad(5 * item + q);
            EXPECT_EQ(float{quad.colour.x}, c);
            EXPECT_EQ(float{quad.colour.w}, c);
            EXPECT_EQ(float{quad.position.w}, 1.0f);
            for (uint8_t b : quad.unused_28) EXPECT_EQ(b, 0);  // the block was cleared first
        }
    }
}

TEST_F(GalleryRowTest, IconCornersStepBySpacingAndThePositionAdvancesTwelveTimes) {
    Build(block_);
    struct Corner {
        uint32_t quad;
        float dx, dy, u, v;
    };
    for (uint32_t item = 0; item < 12; ++item) {
        const float x = 100.0f + 48.0f * static_cast<float>(item);
        for (const Corner c : {Corner{0, 0, 0, 0, 0}, Corner{1, 0, 40, 0, 0.5f}, Corner{2, 40, 0, 0.5f, 0},
                               Corner{3, 40, 40, 0.5f, 0.5f}, Corner{4, 40, 40, 0.5f, 0.5f}}) {
            const GalleryQuad& q = *Quad(5 * item + c.quad);
            EXPECT_EQ(float{q.position.x}, x + c.dx) << item << "/" << c.quad;
            EXPECT_EQ(float{q.position.y}, 200.0f + c.dy) << item << "/" << c.quad;
            EXPECT_EQ(float{q.position.z}, 0.25f);
            EXPECT_EQ(float{q.u}, c.u);
            EXPECT_EQ(float{q.v}, c.v);
        }
    }
    EXPECT_EQ(float{GuestPtr<framework::Float4>(position_)->x}, 100.0f + 12 * 48.0f);
    EXPECT_EQ(float{GuestPtr<framework::Float4>(position_)->y}, 200.0f);
}

TEST_F(GalleryRowTest, MissingIconSetStillBuildsTheTwelveIcons) {
    struct Case {
        const char* what;
        std::vector<uint8_t> resident;
        bool holderRefused;
    };
    const std::vector<Case> cases = {
        {"no second entry", game::text::testing::OffsetTableFile({std::vector<uint8_t>(8, 1)}), false},
        {"offsets past the block", {0, 0, 0, 2, 0, 0, 0, 16, 0, 0, 0x10, 0, 0, 0, 0x20, 0}, false},
        {"the loader builds no holder", game::text::testing::OffsetTableFile({{1}, std::vector<uint8_t>(32, 2)}), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        PlaceResident(c.resident);
        refuseHolder_ = c.holderRefused;
        sets_.clear();
        const size_t asked = status_.callCount();
        const GuestPtr<GalleryRow> row = Build(block_);
        EXPECT_FALSE(row->textures);
        EXPECT_FALSE(row->ownedTextures);
        EXPECT_EQ(row->icon, 0);
        EXPECT_EQ(uint16_t{row->quadCount}, 60u);
        EXPECT_EQ(status_.callCount() - asked, 12u);
        EXPECT_EQ(float{Quad(59)->position.x}, 100.0f + 11 * 48.0f + 40.0f);
        if (!c.holderRefused) {
            EXPECT_TRUE(sets_.empty());
        }
    }
}

TEST_F(GalleryRowTest, WithoutBlockOnlyTheRecordIsFilled) {
    const GuestPtr<GalleryRow> row = Build(0);
    EXPECT_FALSE(row->sprites);
    EXPECT_EQ(uint16_t{row->quadCount}, 60u);
    EXPECT_EQ(status_.callCount(), 0u);
    EXPECT_EQ(float{GuestPtr<framework::Float4>(position_)->x}, 100.0f);
}

TEST_F(GalleryRowTest, EndingTheRowFreesItsSetOnce) {
    const GuestPtr<GalleryRow> row = Build(block_);
    const GuestAddress holder = row->ownedTextures.Address();
    Frame();  // the row runs (and is drawn by its kind's hook) until its owner ends it
    EXPECT_EQ(release_.callCount(), 0u);
    GuestPtr<TaskNode>(row.Address())->state = uint8_t{framework::kTaskStateFinish};
    Frame();
    Frame();
    ASSERT_EQ(release_.callCount(), 1u);
    EXPECT_EQ(std::get<0>(release_.calls()[0]).Address(), holder);
    ASSERT_EQ(delete_.callCount(), 1u);
    EXPECT_EQ(std::get<0>(delete_.calls()[0]), holder);
    EXPECT_EQ(LiveTasks(), 0);
    EndGalleryRow(row);  // a second end finds nothing to free
    EXPECT_EQ(release_.callCount(), 1u);
    EXPECT_EQ(delete_.callCount(), 1u);
}

}  // namespace

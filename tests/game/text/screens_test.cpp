// The picture sprite, the pulsing rectangle, button assignments, the
// character words and the debug-text labels.
#include <array>
#include <cstring>
#include <string>
#include <vector>

#include "game/framework/debugtext/debug_print.h"
#include "game/render/draw/sprite_entries.h"
#include "game/framework/debugtext/debug_text.h"
#include "game/render/render_fixture.h"
#include "game/text/elements/debug_labels.h"
#include "game/text/screens/button_assignments.h"
#include "game/text/screens/picture_sprite.h"
#include "game/text/screens/pulse_rect.h"
#include "game/text/text_sprite.h"
#include "support/fake_routine.h"

using namespace game;
using namespace game::text;
using guest::testing::FakeRoutine;

namespace {

class PictureSpriteTest : public render::testing::RenderTest {
protected:
    PictureSpriteTest() {
        g_pictureSpriteImageData.routineTable = 0x82AA0000;
        g_pictureSpriteImageData.vertexBlock = 0x82AA0100;
        node_ = GuestPtr<PictureSprite>(Alloc(sizeof(framework::TaskNode)));
        std::memset(HostPtr(node_.Address()), 0, sizeof(framework::TaskNode));
    }
    void SetUpSprite(uint32_t flags) {
        SetUpPictureSprite(node_, Alloc(16), 0, 3, PlaceVec(100, 50, 0.25f, 0.75f),
                           GuestPtr<PictureSize>(Place(PictureSize{64.0f, 32.0f})),
                           GuestPtr<PictureSize>(Place(PictureSize{1.5f, 2.0f})), flags);
    }
    GuestPtr<PictureSprite> node_;
};

TEST_F(PictureSpriteTest, SetUpFillsTheQuadAndItsEntry) {
    SetUpSprite(0);
    GuestPtr<framework::TaskNode> task(node_.Address());
    EXPECT_EQ(task->descriptor.Address(), 0x82AA0000u);
    EXPECT_EQ(uint32_t(task->wordC), 1u);
    EXPECT_EQ(uint16_t(node_->quadCount), 1u);
    EXPECT_EQ(node_->fixedByte1, 1);
    EXPECT_EQ(uint32_t(node_->fixedWord2), 7u);
    EXPECT_EQ(node_->entries.Address(), node_.Address() + offsetof(PictureSprite, entry));
    EXPECT_EQ(uint32_t(node_->vertexBlock), 0x82AA0100u);
    EXPECT_EQ((std::array<uint8_t, 3>{node_->fixedBytes[0], node_->fixedBytes[1], node_->fixedBytes[2]}),
              (std::array<uint8_t, 3>{1, 2, 0}));
    // The set built from the block is the quad's and the element's to free.
    ASSERT_TRUE(node_->ownedTextures);
    EXPECT_EQ(node_->textures.Address(), node_->ownedTextures.Address());
    EXPECT_EQ(node_->textureNumber, 3);
    const render::SpriteEntry& e = node_->entry;
    EXPECT_EQ(float(e.base[2]), 0.25f);
    EXPECT_EQ(float(e.word0C), 0.75f);
    EXPECT_EQ(float(e.widthA), 32.0f);
    EXPECT_EQ(float(e.heightA), 16.0f);
    EXPECT_EQ(float(e.widthB), 1.5f);
    EXPECT_EQ(float(e.heightB), 2.0f);
    EXPECT_EQ(float(e.sizeOrDivisor), 1.0f);
    EXPECT_EQ(e.enabled, 1);
    EXPECT_EQ(LoadFloat(node_.Address() + offsetof(PictureSprite, entry) + 44), 1.0f);  // alpha
    EXPECT_EQ(float(node_->x), 100.0f);
    EXPECT_EQ(float(node_->y), 50.0f);
}

TEST_F(PictureSpriteTest, FlagsChooseThePanFrameAndFlagsByte) {
    struct Case {
        uint32_t flags;
        uint8_t pan, frame, modeBits;
    } cases[] = {{0, 1, 1, 0x44}, {7, 0, 0, 0x04}, {1, 0, 1, 0x44}, {2, 1, 1, 0x04}, {4, 1, 0, 0x44}};
    for (const Case& c : cases) {
        SetUpSprite(c.flags);
        EXPECT_EQ(node_->pan, c.pan) << c.flags;
        EXPECT_EQ(node_->frame, c.frame) << c.flags;
        EXPECT_EQ(node_->entry.modeBits, c.modeBits) << c.flags;
    }
}

TEST_F(PictureSpriteTest, TheEndRoutineReleasesTheSetOnce) {
    SetUpSprite(0);
    node_->ownedTextures = MakeSingleTextureHolder(0);
    EndPictureSprite(node_);
    EXPECT_FALSE(node_->ownedTextures);
    EndPictureSprite(node_);  // nothing left to release
    EXPECT_FALSE(node_->ownedTextures);
}

class PulseRectTest : public render::testing::RenderTest {
protected:
    PulseRectTest() {
        g_pulseRectImageData.routineTable = 0x82AB0000;
        g_pulseRectImageData.reversalFactor = -1.0f;
        // A screen-effect record with its screen-scale flag clear: positions pass through.
        Store32(framework::kScreenEffectPointerAddress, Alloc(128));
        node_ = Alloc(sizeof(framework::TaskNode));
    }
    GuestPtr<PulseRect> Rect() const { return PulseRectOf(node_); }
    GuestAddress node_ = 0;
};

TEST_F(PulseRectTest, SetUpSweepsFromTheFirstBoundToTheSecondInTheGivenFrames) {
    SetUpPulseRect(node_, 40.0f, 10.0f, 1.0f, 0.5f, 5.0f, PlaceVec(0.2f, 0.4f, 0.6f, 1.0f));
    EXPECT_EQ(GuestPtr<framework::TaskNode>(node_)->descriptor.Address(), 0x82AB0000u);
    EXPECT_EQ(uint16_t(GuestPtr<framework::TaskNode>(node_)->runMask), 1u);
    EXPECT_EQ(float(Rect()->step), -0.1f);
    EXPECT_EQ(float(Rect()->upper), 1.0f);
    EXPECT_EQ(float(Rect()->lower), 0.5f);
    EXPECT_EQ(Rect()->visible, 1);
    std::vector<float> alphas;
    for (int i = 0; i < 12; ++i) {
        UpdatePulseRect(node_);
        alphas.push_back(Rect()->colour.w);
    }
    for (float a : alphas) {
        EXPECT_GE(a, 0.5f);
        EXPECT_LE(a, 1.0f);
    }
    EXPECT_EQ(alphas[4], 0.5f);  // the lower bound after five steps
    EXPECT_GT(float(Rect()->step) * -0.1f, -1.0f);
    EXPECT_NEAR(alphas[9], 1.0f, 1e-5f);  // and back up after five more
}

TEST_F(PulseRectTest, ABoundPullsAStartOutsideAndAZeroStepHolds) {
    SetUpPulseRect(node_, 40.0f, 10.0f, 0.8f, 0.2f, 6.0f, PlaceVec(1, 1, 1, 3.0f));
    UpdatePulseRect(node_);
    EXPECT_EQ(float(Rect()->colour.w), 0.8f);
    EXPECT_GT(float(Rect()->step), 0.0f);  // reversed at the upper bound
    SetUpPulseRect(node_, 40.0f, 10.0f, 0.5f, 0.5f, 6.0f, PlaceVec(1, 1, 1, 0.7f));
    UpdatePulseRect(node_);
    EXPECT_EQ(float(Rect()->colour.w), 0.7f);
}

TEST_F(PulseRectTest, DrawsItsRectangleOnlyWhenVisible) {
    SetUpPulseRect(node_, 40.0f, 10.0f, 1.0f, 0.0f, 4.0f, PlaceVec(1, 1, 1, 1));
    Rect()->position.x = 30.0f;
    Rect()->position.y = 60.0f;
    Rect()->position.z = 0.5f;
    Rect()->visible = 0;
    UpdatePulseRect(node_);
    DrawPulseRect(node_);
    EXPECT_TRUE(Walk().empty());
    EXPECT_EQ(float(Rect()->colour.w), 0.75f);  // the pulse went on
    Rect()->visible = 1;
    DrawPulseRect(node_);
    std::vector<render::testing::Filed> filed = Walk();
    ASSERT_EQ(filed.size(), 1u);
    GuestAddress p = PayloadOf(filed[0].header);
    EXPECT_EQ(F(p + 0), 30.0f);
    EXPECT_EQ(F(p + 4), 60.0f);
    EXPECT_EQ(F(p + 32), 70.0f);
    EXPECT_EQ(F(p + 36), 70.0f);
    EXPECT_EQ(Load32(p + 68), 1u);
}

class ButtonTest : public guest::testing::GuestTest {
protected:
    ButtonTest() {
        masks_ = Alloc(32);
        outputs_ = Alloc(4 * 8);
        for (uint32_t k = 0; k < 8; ++k) Store32(masks_ + 4 * k, 1u << k);
        for (uint32_t n = 0; n < 8; ++n) Store32(outputs_ + 4 * n, 0x10000u << n);
        g_buttonImageData = ButtonImageData{masks_, outputs_, 8, 0};
        ResetButtonAssignments();
    }
    GuestAddress masks_ = 0, outputs_ = 0;
};

TEST_F(ButtonTest, MappingThroughTheDefaultAndSharedButtons) {
    EXPECT_EQ(std::memcmp(HostPtr(GetButtonAssignment(2).Address()), kDefaultButtonAssignment, 12), 0);
    // Pass-through bits stay whatever the record says.
    EXPECT_EQ(MapPadButtons(0, 0xBC00), 0xBC00u);
    // Inputs 0 and 3 both stand for button 3: one output, their union.
    EXPECT_EQ(MapPadButtons(1, 0x01), 0x80000u);
    EXPECT_EQ(MapPadButtons(1, 0x09), 0x80000u);
    EXPECT_EQ(MapPadButtons(1, 0x03 | 0x8000), 0x80000u | 0x10000u | 0x8000u);
    EXPECT_EQ(MapPadButtons(4, 0xFFFF), 0u);
}

TEST_F(ButtonTest, SetGetAndOutOfRangeSlots) {
    ButtonAssignment mine{{7, 7, 7, 7, 7, 7, 7, 7}, {9, 9, 9, 9}};
    SetButtonAssignment(3, GuestPtr<ButtonAssignment>(Place(mine)));
    EXPECT_EQ(GetButtonAssignment(3)->extra[0], 9);
    EXPECT_EQ(MapPadButtons(3, 0xFF), 0x10000u << 7);
    std::vector<uint8_t> before(48);
    std::memcpy(before.data(), HostPtr(kButtonAssignmentsAddress), 48);
    SetButtonAssignment(4, GuestPtr<ButtonAssignment>(Place(mine)));
    EXPECT_EQ(std::memcmp(before.data(), HostPtr(kButtonAssignmentsAddress), 48), 0);
    // A button number past the output table adds nothing.
    mine.buttons[0] = 200;
    EXPECT_EQ(MapButtonBits(GuestPtr<ButtonAssignment>(Place(mine)), 0x01), 0u);
}

// The four routines are reached at their console addresses, and the table is the pads' active button maps at
// 0x82565DA0 (12 bytes a pad).
TEST_F(ButtonTest, ReachedAtTheirAddresses) {
    EXPECT_EQ(GUEST_ADDRESS_OF(MapButtonBits), 0x82114B28u);
    EXPECT_EQ(GUEST_ADDRESS_OF(SetButtonAssignment), 0x82114B78u);
    EXPECT_EQ(GUEST_ADDRESS_OF(GetButtonAssignment), 0x82114BA0u);
    EXPECT_EQ(GUEST_ADDRESS_OF(MapPadButtons), 0x82114C18u);
    EXPECT_EQ(CallGuest<uint32_t>(0x82114BA0, 2u), 0x82565DA0u + 24);
    ButtonAssignment mine{{6, 5, 4, 3, 2, 1, 0, 7}, {1, 2, 3, 4}};
    CallGuest<void>(0x82114B78, 1u, Place(mine));
    EXPECT_EQ(std::memcmp(HostPtr(0x82565DA0 + 12), &mine, 12), 0);
    EXPECT_EQ(CallGuest<uint32_t>(0x82114C18, 1u, 0x8001u), 0x8000u | (0x10000u << 6));
    EXPECT_EQ(CallGuest<uint32_t>(0x82114C18, 4u, 0x8001u), 0u);
    EXPECT_EQ(CallGuest<uint32_t>(0x82114B28, Place(mine), 0x82u), 0x10000u << 5 | 0x10000u << 7);
}

TEST_F(ButtonTest, CharacterWords) {
    g_buttonImageData.characterWords = Alloc(4 * 33);
    for (uint32_t id = 0; id < 33; ++id) Store32(g_buttonImageData.characterWords + 4 * id, 100 + id);
    EXPECT_EQ(GetCharacterTableWord(0), 100u);
    EXPECT_EQ(GetCharacterTableWord(32), 132u);
    EXPECT_EQ(GetCharacterTableWord(33), 0u);
    EXPECT_EQ(GetCharacterTableWord(0xFFFFFFFF), 0u);
    EmptyRoutine();
}

// The labels with the variadic printer faked and the debug text disabled, so
// the literal print of the name draws nothing; the control print's values
// are recorded.
class DebugLabelTest : public guest::testing::GuestTest {
protected:
    DebugLabelTest() {
        names_ = Alloc(4 * 33);
        Store32(names_ + 4 * 5, PlaceString("Name"));
        g_debugLabelImageData = DebugLabelImageData{};
        g_debugLabelImageData.characterNames = names_;
        g_debugLabelImageData.controlFormat = PlaceString("control");
        g_debugLabelImageData.labelFormats[0] = PlaceString("first");
        g_debugLabelImageData.labelFormats[1] = PlaceString("second");
        framework::DebugSettings()->enabled = 0;
        print_.Invokes(
            [this](GuestAddress format, uint64_t x, uint64_t y, int32_t value, GuestAddress style, uint64_t, uint64_t) {
                prints_.push_back({Text(format), AsDouble(x), AsDouble(y), value, style});
            });
        extent_.Invokes([](GuestAddress w, GuestAddress h, GuestAddress format, GuestAddress name) {
            EXPECT_EQ(Text(format), "%s");
            EXPECT_EQ(Text(name), "Name");
            StoreFloat(w, 40.0f);
            StoreFloat(h, 10.0f);
        });
    }
    static std::string Text(GuestAddress at) { return reinterpret_cast<const char*>(HostPtr(at)); }
    static double AsDouble(uint64_t bits) {
        double d;
        std::memcpy(&d, &bits, sizeof d);
        return d;
    }
    struct Print {
        std::string format;
        double x, y;
        int32_t value;
        GuestAddress style;
    };
    GuestAddress names_ = 0;
    std::vector<Print> prints_;
    FakeRoutine<void(GuestAddress, uint64_t, uint64_t, int32_t, GuestAddress, uint64_t, uint64_t)> print_{
        GUEST_ADDRESS_OF(framework::DebugPrint)};
    FakeRoutine<void(GuestAddress, GuestAddress, GuestAddress, GuestAddress)> extent_{
        GUEST_ADDRESS_OF(framework::DebugTextExtent)};
};

TEST_F(DebugLabelTest, CharacterNameAlignment) {
    struct Case {
        uint32_t align;
        double x, y;
    } cases[] = {{0, 200, 100}, {1, 180, 95}, {2, 160, 100}, {9, 200, 100}};
    for (const Case& c : cases) {
        prints_.clear();
        DrawCharacterNameLabel(5, 14, 7, c.align, 200.0f, 100.0f, 1.0f, 1.0f);
        ASSERT_EQ(prints_.size(), 2u) << c.align;
        // The name goes through the literal "%s": an escape in it reads nothing.
        EXPECT_EQ(prints_[1].format, "%s");
        EXPECT_EQ(prints_[0].format, "control");
        EXPECT_EQ(prints_[0].x, c.x) << c.align;
        EXPECT_EQ(prints_[0].y, c.y) << c.align;
        EXPECT_EQ(prints_[0].value, 14);
        EXPECT_EQ(prints_[0].style, ::game::render::kSpriteColourPresetsAddress + 16 * 7);
    }
    // A style of 21 or more is an entry address.
    prints_.clear();
    DrawCharacterNameLabel(5, 14, 0x82ABCDE0, 0, 0.0f, 0.0f, 1.0f, 1.0f);
    EXPECT_EQ(prints_.at(0).style, 0x82ABCDE0u);
}

TEST_F(DebugLabelTest, UnknownOrNamelessCharactersDrawNothing) {
    framework::DebugItems()->count = 5u;
    DrawCharacterNameLabel(33, 14, 7, 0, 0.0f, 0.0f, 1.0f, 1.0f);
    EXPECT_EQ(uint32_t(framework::DebugItems()->count), 5u);  // not even reset
    DrawCharacterNameLabel(6, 14, 7, 0, 0.0f, 0.0f, 1.0f, 1.0f);
    EXPECT_EQ(uint32_t(framework::DebugItems()->count), 0u);  // reset, then nothing
    EXPECT_TRUE(prints_.empty());
    // Without the names table every character is nameless (its place 0 is
    // not read: the guard page lies there).
    g_debugLabelImageData.characterNames = 0;
    framework::DebugItems()->count = 5u;
    DrawCharacterNameLabel(5, 14, 7, 0, 0.0f, 0.0f, 1.0f, 1.0f);
    EXPECT_EQ(uint32_t(framework::DebugItems()->count), 0u);
    EXPECT_TRUE(prints_.empty());
}

TEST_F(DebugLabelTest, FixedLabelsPrintTheirFormatsAtThePosition) {
    std::vector<std::string> formats;
    FakeRoutine<void(float, float, GuestAddress, uint64_t, uint64_t, GuestAddress, int32_t, uint64_t)> at(
        GUEST_ADDRESS_OF(framework::DebugPrintAt));
    at.Invokes([&](float x, float y, GuestAddress format, uint64_t s1, uint64_t, GuestAddress style, int32_t nine,
                   uint64_t s3) {
        formats.push_back(Text(format));
        EXPECT_EQ(x, 12.0f);
        EXPECT_EQ(y, 34.0f);
        EXPECT_EQ(AsDouble(s1), 1.5);
        EXPECT_EQ(style, 0x82ABCDE0u);
        EXPECT_EQ(nine, 9);
        EXPECT_EQ(AsDouble(s3), 0.25);
    });
    DrawDebugLabel(0, 12.0f, 34.0f, 0x82ABCDE0, 1.5f, 1.5f, 0.25f);
    DrawDebugLabel(1, 12.0f, 34.0f, 0x82ABCDE0, 1.5f, 1.5f, 0.25f);
    EXPECT_EQ(formats, (std::vector<std::string>{"first", "second"}));
}

}  // namespace

namespace {

// A task pool of two nodes: the running task and room for one picture.
class PictureSpawnTest : public PictureSpriteTest {
protected:
    PictureSpawnTest() {
        GuestAddress block = Alloc(sizeof(framework::TaskManager) + 2 * sizeof(framework::TaskNode) + 16, 16);
        GuestPtr<framework::TaskManager> manager = framework::InitTaskManager(block, 0, 2);
        framework::Scheduler()->manager = manager;
        framework::Scheduler()->currentLevel = 0xFF;
        running_ = framework::SpawnTask(nullptr, 0, 0, 0, 0, 0, 0);
        framework::Scheduler()->current = running_;
    }
    GuestPtr<PictureSprite> Spawn() {
        return SpawnPictureSprite(Alloc(16), 0, 1, PlaceVec(1, 2, 3, 4),
                                  GuestPtr<PictureSize>(Place(PictureSize{8.0f, 4.0f})),
                                  GuestPtr<PictureSize>(Place(PictureSize{1.0f, 1.0f})), 0);
    }
    GuestPtr<framework::TaskNode> running_;
};

TEST_F(PictureSpawnTest, SpawnsUnderTheRunningTaskAndGivesNullWhenThePoolIsOut) {
    ASSERT_TRUE(running_);
    GuestPtr<PictureSprite> picture = Spawn();
    ASSERT_TRUE(picture);
    GuestPtr<framework::TaskNode> task(picture.Address());
    EXPECT_EQ(task->parent.Address(), running_.Address());
    EXPECT_EQ(uint16_t(task->flags), 2u);
    EXPECT_EQ(int16_t(task->priority), 0);
    EXPECT_EQ(task->descriptor.Address(), 0x82AA0000u);
    EXPECT_EQ(float(picture->x), 1.0f);
    EXPECT_FALSE(Spawn());
}

}  // namespace

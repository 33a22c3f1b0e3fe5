// The keyboard panel: its 50 sprites (textures, draw classes, sizes, layout),
// the fades, the highlight of the key under the cursor, the cursor's size and
// blink, the printed keys and captions, the texture-use bits, a panel whose
// sprites cannot all be made and a screen with no texture resource.
#include <gtest/gtest.h>

#include <bit>
#include <map>
#include <vector>

#include "entry_task_fixture.h"
#include "game/render/debugtext/debug_print.h"
#include "game/frontend/text_entry/entry_screen_tasks.h"
#include "game/frontend/text_entry/keyboard_panels.h"
#include "game/frontend/text_entry/screen_sprites.h"
#include "game/frontend/text_entry/text_entry.h"
#include "game/render/materials/texture_sets.h"
#include "game/render/debugtext/debug_text.h"
#include "game/framework/task.h"
#include "game/frontend/lobby/message_text.h"
#include "support/fake_routine.h"

namespace game::frontend {
namespace {

using framework::TaskNode;

using framework::kTaskWorkOffset;
using guest::testing::FakeRoutine;

constexpr uint32_t kWork = kTaskWorkOffset;
constexpr char kKeys[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789.-!?&'/@";

class KeyboardPanelTest : public testing::EntryTaskTest {
protected:
    explicit KeyboardPanelTest(uint32_t nodes = 128) : EntryTaskTest(nodes) {
        owner_ = Spawn(GuestPtr<TaskNode>());
        group_ = Spawn(owner_);
        child_ = Spawn(group_);
        entryNode_ = Spawn(child_);
        resource_ = CreateTextureResource(owner_, 0, 0);
        resource_->data = Alloc(64);
        Store32(owner_.Address() + kWork + 36, resource_.Address());
        FillKeyboardImageData();
        g_textEntryImageData = {};
        g_textEntryImageData.keyCharacterTable = PlaceString(kKeys);
        drawClasses_ = Alloc(16);
        for (uint32_t i = 0; i < 4; ++i) Store32(drawClasses_ + 4 * i, 0xD0 + i);
        g_screenSpriteImageData.drawClassTable = drawClasses_;
        load_.Invokes([this](GuestAddress, uint32_t) { return Alloc(32); });
        lookup_.Invokes([this](uint32_t id) {
            auto it = captions_.find(id);
            if (it == captions_.end()) it = captions_.emplace(id, PlaceString("caption " + std::to_string(id))).first;
            return it->second;
        });
        slot_ = Alloc(4);
    }
    ~KeyboardPanelTest() override {
        g_textEntryImageData = {};
        g_screenSpriteImageData = {};
    }
    GuestPtr<TaskNode> Spawn(GuestPtr<TaskNode> parent) {
        GuestPtr<TaskNode> n = framework::SpawnTask(parent, 0, 0, 0, 0, 0, 0);
        if (n) n->descriptor = GuestPtr<framework::TaskDescriptor>(framework::kGenericTaskDescriptorAddress);
        return n;
    }
    GuestPtr<TextEntry> Entry() { return GuestPtr<TextEntry>(entryNode_.Address() + kWork); }
    GuestPtr<KeyboardPanel> Make() {
        return GuestPtr<KeyboardPanel>(CreateKeyboardPanel(entryNode_.Address(), 1, slot_, 100.0f, 200.0f, 2.0f));
    }
    GuestPtr<ScreenSprite> S(GuestPtr<KeyboardPanel> p, int i) { return GuestPtr<ScreenSprite>(p->sprites[i]); }
    // One frame of the panel in `state` with the controller's cursor and press timer.
    void Run(GuestPtr<KeyboardPanel> p, int32_t cursor, int32_t previous, float press, float timer) {
        Entry()->cursor = cursor, Entry()->previousCursor = previous, Entry()->pressTimer = press;
        p->timer = timer;
        Frame();
    }

    GuestPtr<TaskNode> owner_, group_, child_, entryNode_;
    GuestPtr<TextureResource> resource_;
    GuestAddress drawClasses_ = 0, slot_ = 0;
    std::map<uint32_t, GuestAddress> captions_;
    FakeRoutine<GuestAddress(GuestAddress, uint32_t)> load_{GUEST_ADDRESS_OF(render::LoadTextureSet)};
    FakeRoutine<void(int32_t)> reset_{GUEST_ADDRESS_OF(render::ResetDebugText)};
    FakeRoutine<void(GuestAddress, uint64_t, uint64_t, uint64_t)> print_{GUEST_ADDRESS_OF(render::DebugPrint)};
    FakeRoutine<void(float, float, GuestAddress, uint64_t)> printAt_{GUEST_ADDRESS_OF(render::DebugPrintAt)};
    FakeRoutine<uint32_t(uint32_t)> lookup_{GUEST_ADDRESS_OF(frontend::LookupTextOrNull)};
};

TEST_F(KeyboardPanelTest, DisplayIndexPutsKeysInRowsOfEleven) {
    EXPECT_EQ(KeyDisplayIndex(0), 0);
    EXPECT_EQ(KeyDisplayIndex(13), 14) << "column 3, row 1";
    EXPECT_EQ(KeyDisplayIndex(43), 43);
    EXPECT_EQ(KeyDisplayIndex(3), 33);
    for (int32_t k : {44, 45, 46}) EXPECT_EQ(KeyDisplayIndex(k), k);
}

TEST_F(KeyboardPanelTest, CreationBindsSizesAndLaysOutEverySprite) {
    GuestPtr<KeyboardPanel> p = Make();
    ASSERT_TRUE(p);
    EXPECT_EQ(Load32(slot_), p.Address());
    EXPECT_EQ(p->state, 0u);
    GuestPtr<TaskNode> node(p->node);
    EXPECT_EQ(node->flags, kTextEntryTaskFlags);
    EXPECT_EQ(node->parent, entryNode_);
    struct Row {
        int first, last;
        uint8_t texture;
        uint32_t drawWord;
        float width, height;
    };
    const KeyboardPanelImageData& d = g_keyboardPanelImageData;
    for (const Row& r : {Row{0, 0, 3, 0xD0, 500, 200}, Row{1, 44, 4, 0xD0, 28, 28}, Row{45, 46, 5, 0xD0, 60, 28},
                         Row{47, 47, 6, 0xD0, 60, 56}, Row{48, 48, 9, 0xD0, 60, 28}, Row{49, 49, 10, 0xD2, 0, 0}})
        for (int i = r.first; i <= r.last; ++i) {
            GuestPtr<ScreenSprite> s = S(p, i);
            ASSERT_TRUE(s) << i;
            EXPECT_EQ(s->textureIndex, r.texture) << i;
            EXPECT_EQ(s->drawWords[0], r.drawWord) << i;
            EXPECT_EQ(s->listEnabled, 1) << i;
            EXPECT_EQ(s->listTable, d.listTable) << i;
            EXPECT_NE(s->texture, 0u) << i;
            EXPECT_EQ(s->node->priority, i) << i;
            EXPECT_FLOAT_EQ(s->entry.sizeX, r.width) << i;
            EXPECT_FLOAT_EQ(s->entry.sizeY, r.height) << i;
            EXPECT_EQ(s->entry.visible, 0) << i;
        }
    EXPECT_EQ(load_.callCount(), 50u);
    EXPECT_EQ(std::get<0>(load_.calls()[0]), resource_->data);
    EXPECT_EQ(std::get<1>(load_.calls()[0]), 0xFFFFFFFFu) << "no bound while the size is not known";
    resource_->loadedSize = 3000;
    GuestPtr<KeyboardPanel> sized = Make();
    ASSERT_TRUE(sized);
    EXPECT_EQ(std::get<1>(load_.calls().back()), 3000u) << "the loaded size bounds the texture sets";
    // Layout: x0 = 110, y0 = 220, step 30, key depth 2 - 0.125.
    auto at = [&](int i, float x, float y, float z) {
        EXPECT_FLOAT_EQ(S(p, i)->entry.position.x, x) << i;
        EXPECT_FLOAT_EQ(S(p, i)->entry.position.y, y) << i;
        EXPECT_FLOAT_EQ(S(p, i)->entry.position.z, z) << i;
    };
    at(0, 95, 194, 2);
    at(1, 110, 220, 1.875f);
    at(15, 110 + 3 * 30, 220 + 30, 1.875f);  // key 13
    at(44, 110 + 10 * 30, 220 + 3 * 30, 1.875f);
    const float xs = 110 + 11 * 30 + 7, ye = 220 + 60 + 3;
    at(45, xs, 220, 1.875f);
    at(46, xs, 250, 1.875f);
    at(47, xs, ye, 1.875f);
    at(48, xs - 4, ye + 9, 1.75f);
    EXPECT_FLOAT_EQ(p->x, 100.0f);
    EXPECT_FLOAT_EQ(p->z, 2.0f);
}

TEST_F(KeyboardPanelTest, FadeInReachesTheMaximumExactlyThenOpensOneFrameLater) {
    GuestPtr<KeyboardPanel> p = Make();
    SetKeyboardState(p.Address(), 1);
    for (int i = 0; i <= 48; ++i) ASSERT_EQ(S(p, i)->entry.visible, 1) << i;
    EXPECT_EQ(S(p, 49)->entry.visible, 1);
    EXPECT_FLOAT_EQ(S(p, 49)->entry.colour.w, 0.0f);
    const std::vector<float> fades = {0.3f, 0.6f, 0.8f, 0.8f};
    for (size_t f = 0; f < fades.size(); ++f) {
        Frame();
        EXPECT_FLOAT_EQ(p->fade, fades[f]) << f;
        EXPECT_EQ(p->state, f < 3 ? 1u : 2u) << f;
    }
    EXPECT_FLOAT_EQ(S(p, 48)->entry.colour.w, 0.8f);
    EXPECT_FLOAT_EQ(S(p, 49)->entry.colour.w, 0.0f) << "the cursor shows only once the panel is active";
    EXPECT_FLOAT_EQ(p->timer, 1.0f);
}

TEST_F(KeyboardPanelTest, FadeOutStopsAtZeroAndHidesTheSprites) {
    GuestPtr<KeyboardPanel> p = Make();
    SetKeyboardState(p.Address(), 1);
    SetKeyboardState(p.Address(), 4);
    EXPECT_FLOAT_EQ(p->fade, 0.8f);
    EXPECT_EQ(S(p, 49)->entry.visible, 0);
    const std::vector<float> fades = {0.5f, 0.2f, 0.0f, 0.0f};
    for (size_t f = 0; f < fades.size(); ++f) {
        Frame();
        EXPECT_NEAR(p->fade, fades[f], 1e-6) << f;
        EXPECT_EQ(p->state, f < 3 ? 4u : 5u) << f;
    }
    for (int i = 0; i <= 48; ++i) ASSERT_EQ(S(p, i)->entry.visible, 0) << i;
    EXPECT_FLOAT_EQ(S(p, 0)->entry.colour.w, 0.0f);
    SetKeyboardState(p.Address(), 1);
    SetKeyboardState(p.Address(), 5);
    for (int i = 0; i <= 48; ++i) ASSERT_EQ(S(p, i)->entry.visible, 0) << i;
}

TEST_F(KeyboardPanelTest, TheKeyUnderTheCursorIsEnlargedAndTintedAndLetGoWhenTheCursorLeaves) {
    GuestPtr<KeyboardPanel> p = Make();
    SetKeyboardState(p.Address(), 3);
    struct HighlightCase {
        int32_t key;
        float press;
        int sprite;
        float sx, sy;
    };
    for (const HighlightCase& c :
         {HighlightCase{13, 0, 15, 1.25f, 1.25f}, HighlightCase{13, 2, 15, 1.0f, 1.0f},
          HighlightCase{44, 0, 45, 1.125f, 1.25f}, HighlightCase{46, 0, 47, 1.125f, 1.0625f}}) {
        Run(p, c.key, c.key, c.press, 0);
        GuestPtr<ScreenSprite> s = S(p, c.sprite);
        EXPECT_FLOAT_EQ(s->entry.scaleX, c.sx) << c.key;
        EXPECT_FLOAT_EQ(s->entry.scaleY, c.sy) << c.key;
        EXPECT_FLOAT_EQ(s->entry.colour.x, 1.0f) << c.key;
        EXPECT_FLOAT_EQ(s->entry.colour.y, 0.5f) << c.key << " the tint stays during a press";
        EXPECT_FLOAT_EQ(s->entry.colour.z, 0.5f) << c.key;
    }
    // The cursor moves from End to 13: End is let go, 13 highlighted.
    Run(p, 13, 46, 0, 0);
    EXPECT_FLOAT_EQ(S(p, 47)->entry.scaleX, 1.0f);
    EXPECT_FLOAT_EQ(S(p, 47)->entry.colour.y, 1.0f);
    EXPECT_FLOAT_EQ(S(p, 15)->entry.scaleX, 1.25f);
    // ClearKeyHighlight on its own takes the previous cursor.
    Entry()->previousCursor = 13;
    ClearKeyHighlight(p.Address());
    EXPECT_FLOAT_EQ(S(p, 15)->entry.scaleY, 1.0f);
    EXPECT_FLOAT_EQ(S(p, 15)->entry.colour.z, 1.0f);
}

TEST_F(KeyboardPanelTest, CursorSitsOnTheKeyWithItsSize) {
    GuestPtr<KeyboardPanel> p = Make();
    SetKeyboardState(p.Address(), 3);
    struct CursorCase {
        int32_t key;
        int sprite;
        float width, height;
    };
    for (const CursorCase& c : {CursorCase{13, 15, 10 * 2, 10 * 1.25f * 5}, CursorCase{45, 46, 10 * 3, 10 * 1.125f * 5},
                                CursorCase{46, 47, 10 * 3, 10 * 1.125f * 4}}) {
        Run(p, c.key, c.key, 0, 0);
        GuestPtr<ScreenSprite> u = S(p, 49), k = S(p, c.sprite);
        EXPECT_FLOAT_EQ(u->entry.position.x, k->entry.position.x) << c.key;
        EXPECT_FLOAT_EQ(u->entry.position.y, k->entry.position.y) << c.key;
        EXPECT_FLOAT_EQ(u->entry.position.z, k->entry.position.z - 0.25f) << c.key;
        EXPECT_FLOAT_EQ(u->entry.sizeX, c.width) << c.key;
        EXPECT_FLOAT_EQ(u->entry.sizeY, c.height) << c.key;
    }
}

TEST_F(KeyboardPanelTest, CursorBlinksOverSixtyFourFramesAndSixteenDuringAPress) {
    GuestPtr<KeyboardPanel> p = Make();
    SetKeyboardState(p.Address(), 3);
    struct BlinkCase {
        float press, timer, alpha;
    };
    for (const BlinkCase& c :
         {BlinkCase{0, 0, 0}, BlinkCase{0, 8, 0.25f}, BlinkCase{0, 16, 0.5f}, BlinkCase{0, 24, 0.75f},
          BlinkCase{0, 32, 1.0f}, BlinkCase{0, 48, 0.5f}, BlinkCase{0, 64 + 8, 0.25f}, BlinkCase{0, 8.9f, 0.25f},
          BlinkCase{3, 4, 0.5f}, BlinkCase{3, 8, 1.0f}, BlinkCase{3, 12, 0.5f}, BlinkCase{0, 1e10f, 1.0f / 32 * 1}}) {
        Run(p, 5, 5, c.press, c.timer);
        EXPECT_FLOAT_EQ(S(p, 49)->entry.colour.w, c.alpha) << c.press << " " << c.timer;
    }
}

TEST_F(KeyboardPanelTest, TextIsPrintedFromOpeningToClosingOnly) {
    GuestPtr<KeyboardPanel> p = Make();
    const KeyboardPanelImageData& d = g_keyboardPanelImageData;
    for (uint32_t state : {0u, 5u, 7u}) {
        SetKeyboardState(p.Address(), state);
        Frame();
        EXPECT_EQ(reset_.callCount(), 0u) << state;
        EXPECT_EQ(printAt_.callCount(), 0u) << state;
    }
    size_t plainFrom = 0, atFrom = 0;
    for (uint32_t state : {1u, 2u, 3u, 4u}) {
        SetKeyboardState(p.Address(), state);
        const size_t resets = reset_.callCount();
        plainFrom = print_.callCount(), atFrom = printAt_.callCount();
        Frame();
        EXPECT_EQ(reset_.callCount() - resets, 1u) << state;
        EXPECT_EQ(printAt_.callCount() - atFrom, 44u + 3u + 4u) << state;
        EXPECT_EQ(print_.callCount() - plainFrom, 6u) << state;
    }
    // The order of the plain prints and their values.
    const auto allPlain = print_.calls();
    const auto plain = std::vector(allPlain.begin() + long(plainFrom), allPlain.end());
    EXPECT_EQ(std::get<0>(plain[0]), d.formats[0]);
    EXPECT_EQ(std::get<1>(plain[0]), 1u);
    EXPECT_EQ(std::get<1>(plain[2]), std::bit_cast<uint64_t>(2.0));
    EXPECT_EQ(std::get<0>(plain[3]), d.formats[3]);
    EXPECT_EQ(std::get<1>(plain[3]), std::bit_cast<uint64_t>(1.5));
    EXPECT_EQ(std::get<3>(plain[3]), std::bit_cast<uint64_t>(2.5));
    EXPECT_EQ(std::get<0>(plain[5]), d.formats[5]);
    EXPECT_EQ(std::get<2>(plain[5]), std::bit_cast<uint64_t>(3.5));
    // Key 13's character sits at its sprite's place; the captions right of the special keys.
    const auto allAt = printAt_.calls();
    const auto at = std::vector(allAt.begin() + long(atFrom), allAt.end());
    const auto& key13 = at[14];
    EXPECT_FLOAT_EQ(std::get<0>(key13), 110 + 3 * 30);
    EXPECT_FLOAT_EQ(std::get<1>(key13), 250);
    EXPECT_EQ(std::get<2>(key13), d.characterFormat);
    EXPECT_EQ(std::get<3>(key13), uint64_t(kKeys[14]));
    EXPECT_EQ(std::get<2>(at[44]), d.backspaceFormat);
    EXPECT_FLOAT_EQ(std::get<0>(at[44]), 110 + 330 + 11);
    EXPECT_EQ(std::get<2>(at[46]), d.endFormat);
    EXPECT_FLOAT_EQ(std::get<1>(at[46]), 283 + 9);
    const float captionY[4] = {220, 250, 283 - 2, 283 + 6};
    for (int i = 0; i < 4; ++i) {
        const auto& c = at[47 + size_t(i)];
        EXPECT_EQ(std::get<2>(c), d.stringFormat);
        EXPECT_EQ(std::get<3>(c), captions_.at(kKeyboardCaptionTexts[i])) << "the text only ever as an argument";
        EXPECT_FLOAT_EQ(std::get<0>(c), 110 + 330 + 13);
        EXPECT_FLOAT_EQ(std::get<1>(c), captionY[i]);
    }
}

TEST_F(KeyboardPanelTest, ACaptionTheTablesDoNotHaveIsLeftOut) {
    GuestPtr<KeyboardPanel> p = Make();
    lookup_.Invokes([](uint32_t) { return 0u; });
    SetKeyboardState(p.Address(), 2);
    Frame();
    EXPECT_EQ(printAt_.callCount(), 44u + 3u);
}

TEST_F(KeyboardPanelTest, VisibleSpritesMarkTheirTextures) {
    GuestPtr<KeyboardPanel> p = Make();
    Frame();
    EXPECT_EQ(uint64_t(resource_->usedTextures[0]), 0u) << "nothing is visible before the fade in";
    SetKeyboardState(p.Address(), 1);
    Frame();
    const uint64_t all = (1u << 3) | (1u << 4) | (1u << 5) | (1u << 6) | (1u << 9) | (1u << 10);
    EXPECT_EQ(uint64_t(resource_->usedTextures[0]), all);
    SetKeyboardState(p.Address(), 4);
    resource_->usedTextures[0] = 0;
    Frame();
    EXPECT_EQ(uint64_t(resource_->usedTextures[0]), all & ~uint64_t(1u << 10)) << "the cursor hides on fading out";
    SetKeyboardState(p.Address(), 5);
    resource_->usedTextures[0] = 0;
    Frame();
    EXPECT_EQ(uint64_t(resource_->usedTextures[0]), 0u);
}

TEST_F(KeyboardPanelTest, WithoutTheResourceNoTextureIsBoundAndThePanelStillWorks) {
    Store32(owner_.Address() + kWork + 36, 0);
    GuestPtr<KeyboardPanel> p = Make();
    ASSERT_TRUE(p);
    EXPECT_EQ(load_.callCount(), 0u);
    EXPECT_EQ(S(p, 5)->texture, 0u);
    EXPECT_FLOAT_EQ(S(p, 5)->entry.sizeX, 28.0f);
    SetKeyboardState(p.Address(), 1);
    for (int i = 0; i < 4; ++i) Frame();
    EXPECT_EQ(p->state, 2u);
    SetKeyboardState(p.Address(), 3);
    Run(p, 13, 13, 0, 32);
    EXPECT_FLOAT_EQ(S(p, 49)->entry.colour.w, 1.0f);
    EXPECT_EQ(uint64_t(resource_->usedTextures[0]), 0u);
}

TEST_F(KeyboardPanelTest, EndingThePanelLetsGoOfTheOwnerWordOnlyWhileItNamesThePanel) {
    GuestPtr<KeyboardPanel> p = Make();
    GuestPtr<TaskNode>(p->node)->state = framework::kTaskStateFinish;
    Frame();
    EXPECT_EQ(Load32(slot_), 0u);
    GuestPtr<KeyboardPanel> q = Make();
    Store32(slot_, 0x1234);
    GuestPtr<TaskNode>(q->node)->state = framework::kTaskStateFinish;
    Frame();
    EXPECT_EQ(Load32(slot_), 0x1234u);
}

// A task manager too small for the panel's 50 sprites.
class KeyboardPanelShortOfNodesTest : public KeyboardPanelTest {
protected:
    KeyboardPanelShortOfNodesTest() : KeyboardPanelTest(40) {}
};

TEST_F(KeyboardPanelShortOfNodesTest, APanelWhoseSpritesCannotAllBeMadeEndsWithThem) {
    EXPECT_EQ(Make().Address(), 0u);
    EXPECT_EQ(Load32(slot_), 0u);
    Frame();
    // Every node the panel and its sprites took is free again.
    std::vector<GuestPtr<TaskNode>> taken;
    for (GuestPtr<TaskNode> n = Spawn(root_); n; n = Spawn(root_)) taken.push_back(n);
    EXPECT_EQ(taken.size(), size_t(40 - 6));
}

}  // namespace
}  // namespace game::frontend

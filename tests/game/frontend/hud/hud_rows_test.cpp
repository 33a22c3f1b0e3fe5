// The fight HUD's rows and entry points: the win-marker slot order, slots,
// counts and rosters, the round markers' states run through the task runner,
// the history row and its label, the side characters, the roster previews and
// BuildHud with its lifetimes and failed spawns.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <tuple>
#include <vector>

#include "game/frontend/hud/hud_rows.h"
#include "game/render/debugtext/debug_print.h"
#include "game/render/materials/texture_sets.h"
#include "game/flow/match_records.h"
#include "game/frontend/menu_flow/frontend_flow.h"
#include "game/records/named_arenas.h"
#include "game/render/debugtext/debug_text.h"
#include "game/records/image_constants.h"
#include "game/platform/memory.h"
#include "game/framework/math/math_routines.h"
#include "hud_fixture.h"
#include "game/frontend/hud/fight_hud.h"
#include "game/frontend/hud/hud_sprites.h"

using namespace guest;
using namespace game;
using namespace game::frontend;
using game::frontend::testing::HudImage;
using game::frontend::testing::HudTest;
using guest::testing::FakeRoutine;

namespace {

using I = HudImage;
using framework::TaskNode;

class HudRowsTest : public HudTest {
protected:
    HudRowsTest() {
        // The pop sprite's and the preview icon's descriptors.
        const GuestAddress pop[4] = {GUEST_ADDRESS_OF(HudEmptyRoutineA), GUEST_ADDRESS_OF(UpdatePopSprite),
                                     GUEST_ADDRESS_OF(HudEmptyRoutineB), 0};
        const GuestAddress preview[4] = {GUEST_ADDRESS_OF(HudEmptyRoutineA), GUEST_ADDRESS_OF(HudEmptyRoutineB),
                                         GUEST_ADDRESS_OF(EndRosterPreviewIcon), 0};
        for (int i = 0; i < 4; ++i) {
            Store32(::game::image::kPopSpriteDescriptor + 4 * i, pop[i]);
            Store32(::game::image::kPreviewIconDescriptor + 4 * i, preview[i]);
        }
        // Texture sets: each load answers a fresh holder, released and freed
        // holders are recorded.
        load_.Invokes([this](GuestAddress, uint32_t) {
            const GuestAddress holder = Alloc(sizeof(render::TextureSetHolder));
            loaded_.push_back(holder);
            return GuestPtr<render::TextureSetHolder>(holder);
        });
    }
    // A loaded block of `loaded` bytes (the resident arena's, taken from its
    // base) whose entry 1 runs from `begin` to `end`: by default 12 bytes at
    // block + 16 in a 64-byte block.
    void PlaceBlock(uint32_t loaded = 64, uint32_t begin = 16, uint32_t end = 28) {
        block_ = Alloc(64);
        Store32(block_ + 8, begin);
        Store32(block_ + 12, end);
        Store32(flow::kOffsetTableBlockWordAddress, block_);
        flow::GetNamedArena(kResidentArenaIndex)->current = block_ + loaded;
    }
    GuestPtr<HudTask> NewHud(int32_t rosterFlag = 0) {
        GuestPtr<HudTask> hud(SpawnTaskWithBaseVtable(root_, 0, 1, 0, 0, 0, 0).Address());
        BuildHud(hud.Address(), rosterFlag);
        return hud;
    }
    static int32_t State(GuestPtr<SpriteTask> marker) { return marker->marker.state; }
    bool Live(GuestAddress node) { return node != 0 && !framework::IsFreeTask(GuestPtr<TaskNode>(node)); }
    // The task pool's free nodes.
    uint32_t FreeNodes() {
        uint32_t n = 0;
        for (uint32_t i = 0; i < kNodes; ++i)
            if (framework::IsFreeTask(GuestPtr<TaskNode>(manager_->nodes.Address() + i * sizeof(TaskNode)))) ++n;
        return n;
    }

    GuestAddress block_ = 0;
    std::vector<GuestAddress> loaded_;
    FakeRoutine<GuestPtr<render::TextureSetHolder>(GuestAddress, uint32_t)> load_{&render::LoadTextureSet};
    FakeRoutine<void(GuestPtr<render::TextureSetHolder>)> release_{&render::ReleaseTextureSet};
    FakeRoutine<void(GuestAddress)> free_{&platform::OperatorDelete};
};

// ---- GetRoundMarker ---------------------------------------------------------------

TEST_F(HudRowsTest, RowPositionsMapToTheirMarkerSlots) {
    GuestPtr<HudTask> hud = NewHud(1);
    for (int32_t i = 0; i < 8; ++i) hud->markers[0][i] = GuestPtr<SpriteTask>(0x1000u + i);
    struct Case {
        const char* name;
        uint32_t roster;
        int32_t m, g;
        std::vector<int32_t> slots;  // by position 0..7, -1: none
    };
    const Case cases[] = {
        {"m 5, g 2", 1, 5, 2, {4, 3, 0, 1, 2, -1, -1, -1}},
        {"g 0", 1, 5, 0, {0, 1, 2, 3, 4, -1, -1, -1}},
        {"all defeated", 1, 5, 5, {4, 3, 2, 1, 0, -1, -1, -1}},
        {"normal mode reads any slot", 0, 2, 1, {0, 1, 2, 3, 4, 5, 6, 7}},
    };
    for (const Case& c : cases) {
        hud->rosterFlag = c.roster;
        hud->markerSlots[0] = c.m;
        hud->winCount[0] = c.g;
        for (int32_t p = 0; p < 8; ++p) {
            const GuestAddress expected = c.slots[p] < 0 ? 0 : 0x1000u + c.slots[p];
            EXPECT_EQ(GetRoundMarker(hud, 0, p), expected) << c.name << " position " << p;
        }
    }
    // Outside sides 0..1 and positions 0..7 there is no marker.
    for (auto [side, position] : {std::pair{-1, 0}, {2, 0}, {0, -1}, {0, 8}, {1, 1000}})
        EXPECT_EQ(GetRoundMarker(hud, side, position), 0u) << side << " " << position;
}

// ---- SetMarkerSlots, SetHudWinCount, AddHudWin ----------------------------------------

TEST_F(HudRowsTest, MarkerSlotsAreClampedAndShrinkOrGrowTheRow) {
    GuestPtr<HudTask> hud = NewHud();
    struct Case {
        int32_t n, slots;
    };
    const Case cases[] = {{-1, 0}, {0, 0}, {2, 2}, {8, 8}, {9, 8}, {3, 3}, {5, 5}};
    for (const Case& c : cases) {
        std::vector<GuestAddress> before;
        for (int32_t i = 0; i < 8; ++i) before.push_back(hud->markers[1][i].Address());
        const int32_t old = hud->markerSlots[1];
        hud->winCount[1] = 1;
        SetMarkerSlots(hud.Address(), 1, c.n);
        SCOPED_TRACE(c.n);
        EXPECT_EQ(hud->markerSlots[1], c.slots);
        EXPECT_EQ(hud->winCount[1], 0);
        for (int32_t i = 0; i < 8; ++i) {
            GuestPtr<SpriteTask> marker = hud->markers[1][i];
            if (i < c.slots) {
                ASSERT_TRUE(marker) << i;
                if (i < old) {
                    EXPECT_EQ(marker.Address(), before[i]) << "growing keeps the markers there are";
                }
                EXPECT_EQ(State(marker), 1);
                EXPECT_EQ(GuestPtr<TaskNode>(marker.Address())->priority, 4 + 4 * i);
                EXPECT_EQ(EntryColour(marker->entries)->w, hud->alpha);
            } else {
                EXPECT_FALSE(marker) << i;
                if (i < old) {
                    EXPECT_EQ(State(GuestPtr<SpriteTask>(before[i])), 8) << "shrinking removes it";
                }
            }
        }
    }
}

TEST_F(HudRowsTest, WinCountsInNormalMode) {
    GuestPtr<HudTask> hud = NewHud();
    SetMarkerSlots(hud.Address(), 0, 3);
    const auto states = [&] {
        std::vector<int32_t> out;
        for (int32_t i = 0; i < 3; ++i) out.push_back(State(hud->markers[0][i]));
        return out;
    };
    SetHudWinCount(hud.Address(), 0, 2);
    EXPECT_EQ(hud->winCount[0], 2);
    EXPECT_EQ(states(), (std::vector<int32_t>{4, 4, 1}));
    SetHudWinCount(hud.Address(), 0, 7);
    EXPECT_EQ(hud->winCount[0], 3) << "above the slots lights them all";
    SetHudWinCount(hud.Address(), 0, -4);
    EXPECT_EQ(hud->winCount[0], 0);
    EXPECT_EQ(states(), (std::vector<int32_t>{1, 1, 1}));
    AddHudWin(hud.Address(), 0);
    EXPECT_EQ(hud->winCount[0], 1);
    EXPECT_EQ(states(), (std::vector<int32_t>{2, 1, 1}));
    AddHudWin(hud.Address(), 0);
    AddHudWin(hud.Address(), 0);
    EXPECT_EQ(states(), (std::vector<int32_t>{4, 4, 2}));
    AddHudWin(hud.Address(), 0);
    EXPECT_EQ(hud->winCount[0], 3) << "a full row keeps its count";
    EXPECT_EQ(states(), (std::vector<int32_t>{4, 4, 2})) << "and lights the last marker again";
    EXPECT_EQ(hud->winCount[1], 0) << "the other side is not touched";
}

TEST_F(HudRowsTest, WinCountsInRosterModeCountTheOtherSidesDefeated) {
    GuestPtr<HudTask> hud = NewHud(1);
    SetMarkerSlots(hud.Address(), 1, 3);
    AddHudWin(hud.Address(), 0);
    EXPECT_EQ(hud->winCount[0], 0);
    EXPECT_EQ(hud->winCount[1], 1);
    EXPECT_EQ(State(hud->markers[1][0]), 5) << "the other side's current fighter bursts";
    AddHudWin(hud.Address(), 0);
    AddHudWin(hud.Address(), 0);
    EXPECT_EQ(hud->winCount[1], 3);
    AddHudWin(hud.Address(), 0);
    EXPECT_EQ(hud->winCount[1], 3) << "all defeated: nothing more";
    SetHudWinCount(hud.Address(), 0, 2);
    EXPECT_EQ(hud->winCount[1], 2);
    EXPECT_EQ(State(hud->markers[1][2]), 7) << "laid out again: position 0 (the last slot) is defeated";
    EXPECT_EQ(State(hud->markers[1][1]), 7);
    EXPECT_EQ(State(hud->markers[1][0]), 1);
    SetHudWinCount(hud.Address(), 0, 9);
    EXPECT_EQ(hud->winCount[1], 3);
}

// ---- roster rows ----------------------------------------------------------------

TEST_F(HudRowsTest, RosterRowsRunOnOneLineUpToFiveAndTwoFromSix) {
    const float originX = 400.0f, originY = 100.0f;
    for (int32_t n = 5; n <= 8; ++n) {
        for (int32_t g : {1, 4}) {
            GuestPtr<HudTask> hud = NewHud(1);
            hud->markerOriginX = originX;
            hud->markerOriginY = originY;
            GuestAddress codes = Alloc(32), variants = Alloc(32);
            for (int32_t i = 0; i < 8; ++i) {
                Store32(codes + 4 * i, static_cast<uint32_t>(i + 2));
                Store32(variants + 4 * i, static_cast<uint32_t>(i % 3));
            }
            SetHudRoster(hud.Address(), 1, n, codes, variants);
            EXPECT_EQ(hud->rosterCodes[1][n - 1], n + 1);
            if (n < 8) {
                EXPECT_EQ(hud->rosterCodes[1][n], -1);
            }
            hud->winCount[1] = g;
            LayoutRosterRow(hud, 1);
            GuestPtr<TaskNode>(hud.Address())->command = framework::kTaskCommandEnd;
            SCOPED_TRACE(std::to_string(n) + " fighters, " + std::to_string(g) + " defeated");
            float x = originX + 18.0f;
            float y = originY + I::kPopRamp;
            float yc = y;
            for (int32_t i = 0; i < n; ++i) {
                GuestPtr<SpriteTask> marker(GetRoundMarker(hud, 1, i));
                ASSERT_TRUE(marker);
                EXPECT_FLOAT_EQ(marker->entry.base[0], x) << i;
                EXPECT_FLOAT_EQ(marker->entry.base[1], i == g ? yc : y) << i;
                EXPECT_EQ(State(marker), i < g ? 7 : 1) << i;
                EXPECT_EQ(marker->marker.sizeFlag, i == g ? 1u : 0u) << i;
                x += i == g ? I::kLargeStep : I::kIconStep;
                if (i == 3 && n >= 6) {
                    x = originX + (g < 4 ? 19.0f : 2.75f);
                    y = y + 40.0f - I::kTimerLow;
                    yc = y - 5.25f;
                }
            }
            RunFrame();
            RunFrame();
        }
    }
}

// ---- round markers through the task runner ------------------------------------------

TEST_F(HudRowsTest, MarkerStatesShowLightBurstShadeAndRemove) {
    GuestPtr<HudTask> hud = NewHud(1);
    hud->shown = 1;
    SetMarkerSlots(hud.Address(), 0, 2);
    GuestPtr<SpriteTask> marker = hud->markers[0][0];
    RoundMarker& m = marker->marker;
    m.rosterFlag = 1;
    m.state = 2;
    RunFrame();
    EXPECT_EQ(m.state, 3);
    const GuestAddress overlays[3] = {m.staticOverlay, m.fadeOverlay, m.pulseOverlay};
    for (GuestAddress o : overlays) EXPECT_TRUE(Live(o));
    m.state = 2;
    RunFrame();
    EXPECT_EQ(m.staticOverlay.get(), overlays[0]) << "lighting again makes no duplicates";
    EXPECT_EQ(m.fadeOverlay.get(), overlays[1]);
    m.state = 4;
    RunFrame();
    EXPECT_EQ(m.staticOverlay.get(), overlays[0]);
    EXPECT_EQ(m.fadeOverlay.get(), 0u);
    EXPECT_EQ(m.pulseOverlay.get(), 0u);
    RunFrame();
    EXPECT_FALSE(Live(overlays[1])) << "the fade overlay ended";
    m.state = 5;
    RunFrame();
    const GuestAddress burst = m.burst;
    ASSERT_TRUE(Live(burst));
    EXPECT_EQ(GuestPtr<TaskNode>(burst)->priority, 900);
    m.state = 7;
    RunFrame();
    const GuestAddress shade = m.shade;
    ASSERT_TRUE(Live(shade));
    EXPECT_EQ(GuestPtr<TaskNode>(shade)->parent.Address(), hud.Address()) << "the shade lies under the HUD";
    EXPECT_EQ(GuestPtr<TaskNode>(shade)->priority, GuestPtr<TaskNode>(marker.Address())->priority - 1);
    EXPECT_EQ(m.burst.get(), 0u);
    EXPECT_EQ(EntryColour(marker->entries)->x, I::kPopPulseColour) << "shaded";
    RunFrame();
    EXPECT_EQ(m.shade.get(), shade) << "shaded once";
    EXPECT_FALSE(Live(burst)) << "the burst ended";
    m.state = 1;
    RunFrame();
    EXPECT_EQ(m.shade.get(), 0u);
    EXPECT_EQ(m.staticOverlay.get(), 0u);
    EXPECT_EQ(EntryColour(marker->entries)->x, 1.0f);
    m.state = 0;
    RunFrame();
    EXPECT_EQ(marker->entry.enabled, 0);
    m.state = 6;
    RunFrame();
    EXPECT_EQ(m.state, 6);
    SetMarkerSlots(hud.Address(), 0, 0);
    EXPECT_EQ(m.state, 8);
    RunFrame();
    RunFrame();
    EXPECT_FALSE(Live(marker.Address())) << "state 8 ends the marker";
}

TEST_F(HudRowsTest, ANormalModeMarkerIsNeverShaded) {
    GuestPtr<HudTask> hud = NewHud();
    hud->shown = 1;
    SetMarkerSlots(hud.Address(), 0, 1);
    GuestPtr<SpriteTask> marker = hud->markers[0][0];
    EXPECT_EQ(marker->textureIndex, 4);
    marker->marker.state = 7;
    RunFrame();
    EXPECT_EQ(EntryColour(marker->entries)->x, 1.0f);
}

// ---- the history row -------------------------------------------------------------

TEST_F(HudRowsTest, PushesShiftTheIconsAndCountEveryCode) {
    for (int32_t code = 0; code < kCharacterCodeCount; ++code)
        Store32(kHistoryIconTableAddress + 4 * code, static_cast<uint32_t>(code == 5 ? -1 : 0x1100 + 10 + code));
    GuestPtr<HudTask> hud = NewHud();
    GuestPtr<HistoryRow> row = hud->historyRow;
    ASSERT_TRUE(row);
    const auto shown = [&] {
        std::string out;
        for (int32_t i = 0; i < 7; ++i) out += row->icons[i]->entry.enabled ? '1' : '0';
        return out;
    };
    EXPECT_EQ(shown(), "0000000");
    PushHistoryIcon(row.Address(), 2);
    EXPECT_EQ(shown(), "1000000");
    EXPECT_EQ(row->icons[0]->textureIndex, 12);
    for (int32_t code = 3; code < 10; ++code) PushHistoryIcon(row.Address(), code);
    EXPECT_EQ(shown(), "1111111");
    EXPECT_EQ(row->count, 8);
    std::vector<int> textures;
    for (int32_t i = 0; i < 7; ++i) textures.push_back(row->icons[i]->textureIndex);
    EXPECT_EQ(textures, (std::vector<int>{19, 18, 17, 16, 14, 14, 13})) << "code 5's negative word keeps the texture";
    // Codes outside the table keep slot 0's texture, as a negative word does.
    for (int32_t code : {33, 100, -1, -128}) {
        const uint8_t before = row->icons[0]->textureIndex;
        PushHistoryIcon(row.Address(), code);
        EXPECT_EQ(row->icons[0]->textureIndex, before) << code;
        EXPECT_EQ(row->icons[0]->entry.enabled, 1);
    }
    ClearHistoryRow(row.Address());
    EXPECT_EQ(shown(), "0000000");
    EXPECT_EQ(row->count, 0);
}

TEST_F(HudRowsTest, TheRowsSideMovesOnlyItsIcons) {
    GuestPtr<HudTask> hud = NewHud();
    GuestPtr<HistoryRow> row = hud->historyRow;
    row->icons[2] = GuestPtr<SpriteTask>();  // a gap
    LayoutHistoryRow(row, 200.0f, 50.0f, 2.0f);
    const float k = 2.0f * I::kPieceScaleStep + I::kPieceScale;
    EXPECT_FLOAT_EQ(row->icons[3]->entry.base[0], 200.0f + 3 * I::kIconStep);
    EXPECT_FLOAT_EQ(row->icons[3]->entry.widthB, k);
    SetHistoryRowSide(row.Address(), 7);
    EXPECT_EQ(row->side, 1u);
    EXPECT_EQ(row->x, 200.0f);
    EXPECT_EQ(row->scale, 2.0f);
    EXPECT_FLOAT_EQ(row->icons[3]->entry.base[0], 200.0f + 3 * I::kIconStep + 2.75f + 640.0f);
    EXPECT_FLOAT_EQ(row->icons[0]->entry.base[1], 50.0f);
}

TEST_F(HudRowsTest, TheCountLabelPrintsFromEightWithTwoOrThreeDigits) {
    FakeRoutine<void(GuestAddress, uint64_t, uint64_t, uint64_t, uint64_t, uint64_t, int32_t)> print{
        GUEST_ADDRESS_OF(render::DebugPrint)};
    FakeRoutine<void(GuestAddress, GuestAddress, GuestAddress, int32_t)> extent{
        GUEST_ADDRESS_OF(render::DebugTextExtent)};
    extent.Invokes([](GuestAddress w, GuestAddress, GuestAddress, int32_t) { StoreFloat(w, 25.0f); });
    GuestPtr<HudTask> hud = NewHud();
    GuestPtr<HistoryRow> row = hud->historyRow;
    row->x = 300.0f;
    row->y = 40.0f;
    const auto asDouble = [](uint64_t bits) {
        double d;
        std::memcpy(&d, &bits, sizeof d);
        return d;
    };
    struct Case {
        int32_t count;
        bool prints;
        int32_t shown;
        GuestAddress format;
    };
    const Case cases[] = {{-1, false, 0, 0},
                          {7, false, 0, 0},
                          {8, true, 8, 0x82013F18},
                          {99, true, 99, 0x82013F18},
                          {100, true, 100, 0x82013EFC},
                          {998, true, 998, 0x82013EFC},
                          {999, true, 999, 0x82013EFC},
                          {1006, true, 999, 0x82013EFC}};
    for (uint32_t side : {0u, 1u}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::to_string(c.count) + " side " + std::to_string(side));
            row->side = side;
            row->count = c.count;
            const size_t before = print.callCount();
            RunAs(row.Address(), [] { UpdateHistoryCountLabel(); });
            ASSERT_EQ(print.callCount() - before, c.prints ? 1u : 0u);
            if (!c.prints) continue;
            const auto [format, x, y, colourA, colourB, size, shown] = print.calls().back();
            EXPECT_EQ(format, c.format);
            const float bx = 300.0f - I::kTimerLow;
            const float lx = side == 0 ? bx : (c.count < 100 ? (640.0f - bx) - 25.0f : bx + 25.0f + 3.5f);
            EXPECT_EQ(asDouble(x), lx);
            EXPECT_EQ(asDouble(y), 40.0f + I::kTimerY);
            EXPECT_EQ(colourA, 0x1122334455667788ull);
            EXPECT_EQ(colourB, 0x1122334455667788ull);
            EXPECT_EQ(asDouble(size), 1.0);
            EXPECT_EQ(shown, c.shown);
            if (side == 1) {
                EXPECT_EQ(std::get<2>(extent.calls().back()), c.count < 100 ? 0x82013F30u : 0x82013F10u);
            }
        }
    }
}

// ---- side characters ---------------------------------------------------------------

TEST_F(HudRowsTest, SideCharactersPlaceThePortraitAndRecordTheCurrentFighter) {
    GuestPtr<HudTask> hud = NewHud(1);
    SetMarkerSlots(hud.Address(), 0, 8);
    hud->timer->entry.base[0] = 600.0f;
    hud->timer->entry.base[1] = 30.0f;
    hud->timer->entry.widthB = 1.75f;
    SetSideCharacter(hud.Address(), 0, 3, 2);
    GuestPtr<SpriteTask> corner = hud->cornerSprites[0];
    EXPECT_EQ(corner->entry.base[0], 600.0f - 44.0f);
    EXPECT_EQ(corner->entry.base[1], 30.0f + 45.0f);
    EXPECT_EQ(corner->entry.heightB, 1.75f);
    EXPECT_EQ(corner->word104, 3u);
    EXPECT_EQ(hud->rosterCodes[0][0], 3);
    EXPECT_EQ(hud->rosterVariants[0][0], 2);
    SetSideCharacter(hud.Address(), 1, 4, 0);
    EXPECT_EQ(hud->cornerSprites[1]->entry.base[0], 600.0f + 44.0f);
    hud->winCount[0] = 5;
    SetSideCharacter(hud.Address(), 0, 9, 1);
    EXPECT_EQ(hud->rosterCodes[0][5], 9);
    // A full row has no slot for the fighter: nothing past the eight slots
    // (the variants follow the codes) is written.
    hud->winCount[0] = 8;
    const std::vector<uint8_t> before(static_cast<const uint8_t*>(HostPtr(hud.Address())),
                                      static_cast<const uint8_t*>(HostPtr(hud.Address())) + sizeof(HudTask));
    SetSideCharacter(hud.Address(), 0, 11, 3);
    for (uint32_t at = offsetof(HudTask, rosterCodes); at < offsetof(HudTask, markerOriginX); ++at)
        ASSERT_EQ(static_cast<const uint8_t*>(HostPtr(hud.Address()))[at], before[at]) << at;
}

// ---- roster previews ---------------------------------------------------------------

TEST_F(HudRowsTest, PreviewsShowTheFightersAfterTheFirstInOneRowOrTwo) {
    PlaceBlock();
    const GuestAddress position = Alloc(16);
    StoreFloat(position, 500.0f);
    StoreFloat(position + 4, 300.0f);
    StoreFloat(position + 12, 9.0f);
    GuestAddress codes = Alloc(32), variants = Alloc(32);
    for (int32_t i = 0; i < 8; ++i) Store32(codes + 4 * i, static_cast<uint32_t>(i));
    for (int32_t n : {1, 5, 6, 7, 8}) {
        for (int32_t side : {0, 1}) {
            SCOPED_TRACE(std::to_string(n) + " side " + std::to_string(side));
            GuestPtr<TaskNode> parent = framework::SpawnTask(root_, 0, 1, 0, 0, 0, 0);
            parent->descriptor = framework::kGenericTaskDescriptorAddress;
            const size_t loads = loaded_.size();
            SpawnRosterPreviewRow(parent.Address(), 7, position, side, n, codes, variants);
            std::vector<GuestPtr<SpriteTask>> icons;
            for (GuestPtr<TaskNode> c = parent->next; c && c->parent.Address() == parent.Address(); c = c->next)
                icons.emplace_back(c.Address());
            ASSERT_EQ(icons.size(), static_cast<size_t>(n - 1));
            EXPECT_EQ(loaded_.size() - loads, static_cast<size_t>(n - 1)) << "each icon its own set";
            const float step = side == 1 ? I::kPreviewStep : I::kPreviewStep0;
            std::vector<std::pair<float, float>> expected;
            if (n < 6) {
                float span = (n - 1) * I::kPreviewStep + I::kQuarter;
                if (side == 0) span = -span;
                for (int32_t k = 1; k < n; ++k)
                    expected.emplace_back(500.0f - span * 0.5f + (k - 1) * step, 300.0f - I::kPopLarge);
            } else {
                float span = n < 8 ? 15.0f : 16.0f;
                if (side == 0) span = -span;
                const float base = 500.0f - (span * 0.5f + 0.5f * step);
                for (int32_t k = 1; k <= 3; ++k) expected.emplace_back(base + k * step, 300.0f - 14.0f);
                for (int32_t k = 4; k < n; ++k)
                    expected.emplace_back(base + 0.5f * step + (k - 4) * step, 300.0f - 14.0f + I::kPreviewStep);
            }
            for (size_t k = 0; k < icons.size(); ++k) {
                GuestPtr<SpriteTask> icon = icons[k];
                EXPECT_EQ(icon->header.descriptor.Address(), ::game::image::kPreviewIconDescriptor);
                EXPECT_EQ(icon->header.flags, 2);
                EXPECT_EQ(GuestPtr<TaskNode>(icon.Address())->priority, 7);
                EXPECT_FLOAT_EQ(icon->entry.base[0], expected[k].first) << k;
                EXPECT_FLOAT_EQ(icon->entry.base[1], expected[k].second) << k;
                EXPECT_EQ(icon->entry.base[2], 0.4375f);
                EXPECT_EQ(icon->preview.ownTextures.Address(), loaded_[loads + k]);
                EXPECT_EQ(icon->entry.modeBits & 0xF0, side == 0 ? 0xE0 : 0xD0);
            }
            GuestPtr<TaskNode>(parent.Address())->state = framework::kTaskStateFinish;
            RunFrame();
            RunFrame();
        }
    }
}

TEST_F(HudRowsTest, APreviewIconReleasesItsSetWhenItEnds) {
    PlaceBlock();
    const GuestAddress position = Alloc(16);
    GuestAddress codes = Alloc(32), variants = Alloc(32);
    GuestPtr<TaskNode> parent = framework::SpawnTask(root_, 0, 1, 0, 0, 0, 0);
    parent->descriptor = framework::kGenericTaskDescriptorAddress;
    SpawnRosterPreviewRow(parent.Address(), 1, position, 0, 3, codes, variants);
    RunFrame();
    ASSERT_EQ(loaded_.size(), 2u);
    EXPECT_EQ(release_.callCount(), 0u);
    parent->state = framework::kTaskStateFinish;
    RunFrame();
    RunFrame();
    ASSERT_EQ(release_.callCount(), 2u);
    ASSERT_EQ(free_.callCount(), 2u);
    EXPECT_EQ(std::get<0>(free_.calls()[0]), loaded_[0]);
    EXPECT_EQ(std::get<0>(free_.calls()[1]), loaded_[1]);
    // A roster length outside 0..8 is read as 0..8.
    GuestPtr<TaskNode> other = framework::SpawnTask(root_, 0, 1, 0, 0, 0, 0);
    other->descriptor = framework::kGenericTaskDescriptorAddress;
    SpawnRosterPreviewRow(other.Address(), 1, position, 1, -3, codes, variants);
    SpawnRosterPreviewRow(other.Address(), 1, position, 1, 1000, codes, variants);
    EXPECT_EQ(loaded_.size(), 2u + 7u);
}

// ---- BuildHud ------------------------------------------------------------------

TEST_F(HudRowsTest, AFreshHudIsHiddenWithTwoUnlitSlotsAndFullBars) {
    PlaceBlock();
    GuestPtr<HudTask> hud = NewHud();
    ASSERT_EQ(loaded_.size(), 1u);
    EXPECT_EQ(hud->textures, loaded_[0]);
    EXPECT_EQ(Load32(kCurrentHudTextureSetAddress), loaded_[0]);
    EXPECT_EQ(hud->header.wordB, GUEST_ADDRESS_OF(UpdateHudTask));
    EXPECT_EQ(hud->alpha, 1.0f);
    EXPECT_EQ(hud->shown, 0);
    for (int32_t side = 0; side < 2; ++side) {
        EXPECT_EQ(hud->markerSlots[side], 2);
        EXPECT_EQ(hud->winCount[side], 0);
        for (int32_t i = 0; i < 2; ++i) EXPECT_EQ(State(hud->markers[side][i]), 1);
        GuestPtr<SpriteTask> bar = hud->sidePanels[side]->bar;
        EXPECT_EQ(bar->bar.start, 0.0f);
        EXPECT_EQ(bar->bar.end, 1.0f);
        EXPECT_EQ(hud->cornerSprites[side]->entry.widthB,
                  I::kPieceScale + (I::kLayoutValue + I::kPopLarge) * I::kPieceScaleStep);
    }
    EXPECT_EQ(hud->layerSprite->header.flags, 0x030D);
    EXPECT_EQ(GuestPtr<TaskNode>(hud->cornerSprites[0].Address())->priority, 1000);
    // Hidden: the shown byte 0 holds and unhooks every piece.
    RunFrame();
    RunFrame();
    EXPECT_EQ(hook_.callCount(), 0u) << "nothing is drawn while hidden";
    hud->shown = 1;
    hud->header.flags = 0;
    RunFrame();
    RunFrame();
    EXPECT_GT(hook_.callCount(), 0u) << "shown, the pieces draw";
}

TEST_F(HudRowsTest, ASecondHudReleasesTheFirstSet) {
    PlaceBlock();
    GuestPtr<HudTask> first = NewHud();
    GuestPtr<HudTask> second = NewHud();
    ASSERT_EQ(loaded_.size(), 2u);
    ASSERT_EQ(release_.callCount(), 1u);
    EXPECT_EQ(std::get<0>(release_.calls()[0]).Address(), loaded_[0]);
    ASSERT_EQ(free_.callCount(), 1u);
    EXPECT_EQ(std::get<0>(free_.calls()[0]), loaded_[0]);
    EXPECT_EQ(Load32(kCurrentHudTextureSetAddress), loaded_[1]);
    EXPECT_NE(first.Address(), second.Address());
}

TEST_F(HudRowsTest, WithoutALoadedBlockTheHudHasNoSet) {
    Store32(flow::kOffsetTableBlockWordAddress, 0);
    GuestPtr<HudTask> hud = NewHud();
    EXPECT_EQ(load_.callCount(), 0u);
    EXPECT_EQ(hud->textures, 0u);
    EXPECT_EQ(Load32(kCurrentHudTextureSetAddress), 0u);
    // Sized from the 32 x 32 default.
    EXPECT_EQ(hud->timer->entry.widthA, 32.0f * I::kHalf);
    EXPECT_TRUE(hud->historyRow);
}

TEST_F(HudRowsTest, TheSetIsEntryOneOfTheLoadedBytesOrNone) {
    struct Case {
        const char* what;
        uint32_t loaded, begin, end;
        bool loads;
    };
    const Case cases[] = {
        {"the whole block", 64, 16, 28, true},
        {"an entry ending at the loaded end", 28, 16, 28, true},
        {"an empty entry at the loaded end", 28, 28, 28, true},
        {"an end past the loaded bytes", 64, 16, 200, false},
        {"a start past the loaded bytes", 64, 100, 120, false},
        {"an end past the address space", 64, 16, 0xFFFFFFF0u, false},
        {"an entry that ends before it begins", 64, 28, 16, false},
        {"entry 1's end word past the loaded bytes", 12, 16, 28, false},
        {"nothing taken from the arena", 0, 16, 28, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const size_t before = load_.callCount();
        Store32(kCurrentHudTextureSetAddress, 0);
        PlaceBlock(c.loaded, c.begin, c.end);
        GuestPtr<HudTask> hud = NewHud();
        if (c.loads) {
            ASSERT_EQ(load_.callCount(), before + 1);
            EXPECT_EQ(std::get<0>(load_.calls().back()), block_ + c.begin);
            EXPECT_EQ(std::get<1>(load_.calls().back()), c.end - c.begin);
            EXPECT_EQ(hud->textures, loaded_.back());
        } else {
            EXPECT_EQ(load_.callCount(), before);
            EXPECT_EQ(hud->textures, 0u);
            EXPECT_EQ(Load32(kCurrentHudTextureSetAddress), 0u);
        }
        GuestPtr<TaskNode>(hud.Address())->command = framework::kTaskCommandEnd;
        RunFrame();
        RunFrame();
    }
}

TEST_F(HudRowsTest, ChildrenEndWithTheHudsTree) {
    GuestPtr<HudTask> hud = NewHud();
    hud->shown = 1;
    RunFrame();
    const uint32_t before = FreeNodes();
    GuestPtr<TaskNode>(hud.Address())->command = framework::kTaskCommandEnd;
    RunFrame();
    RunFrame();
    EXPECT_EQ(FreeNodes(), kNodes - 1) << "only the root is left; " << before << " were free";
}

TEST_F(HudRowsTest, AFailedSpawnAtEachStepLeavesAHudEveryEntryPointDrives) {
    PlaceBlock();
    // Spawn dummies until only `free` nodes are left, build, then drive
    // every entry point: missing children are skipped.
    GuestPtr<HudTask> probe = NewHud();
    GuestPtr<TaskNode>(probe.Address())->command = framework::kTaskCommandEnd;
    RunFrame();
    const uint32_t spare = FreeNodes();
    for (uint32_t free = 0; free <= 26; ++free) {
        SCOPED_TRACE(free);
        std::vector<GuestPtr<TaskNode>> dummies;
        while (FreeNodes() > free + 1) dummies.push_back(framework::SpawnTask(root_, 0, 1, 0, 0, 0, 0));
        GuestPtr<HudTask> hud(SpawnTaskWithBaseVtable(root_, 0, 1, 0, 0, 0, 0).Address());
        ASSERT_TRUE(hud);
        BuildHud(hud.Address(), static_cast<int32_t>(free % 2));
        hud->shown = 1;
        GuestAddress codes = Alloc(32), variants = Alloc(32);
        for (int32_t side = 0; side < 2; ++side) {
            SetMarkerSlots(hud.Address(), side, 8);
            SetHudRoster(hud.Address(), side, 6, codes, variants);
            SetSideCharacter(hud.Address(), side, 4, 1);
            SetHudWinCount(hud.Address(), side, 3);
            AddHudWin(hud.Address(), side);
            if (hud->sidePanels[side]) {
                ShowHealthChange(hud->sidePanels[side].Address(), 0, 3, 0, 0, 0, 0.5f);
            }
        }
        LayoutHud(hud, 1.0f, 2.0f, 3.0f, 4.0f, 5.0f);
        SetHudAlpha(hud, 0.5f);
        if (hud->historyRow) {
            ClearHistoryRow(hud->historyRow.Address());
            SetHistoryRowSide(hud->historyRow.Address(), 1);
            for (int32_t k = 0; k < 9; ++k) PushHistoryIcon(hud->historyRow.Address(), k);
        }
        for (int frame = 0; frame < 3; ++frame) RunFrame();
        GuestPtr<TaskNode>(hud.Address())->command = framework::kTaskCommandEnd;
        for (GuestPtr<TaskNode> d : dummies) d->command = framework::kTaskCommandEnd;
        RunFrame();
        RunFrame();
        ASSERT_EQ(FreeNodes(), spare);
    }
}

TEST_F(HudRowsTest, WithoutAHudTheEntryPointsDoNothing) {
    // The headless fights reach the entry points with the pointer word at 0
    // (the console went through address 0).
    PlaceBlock();
    GuestPtr<HudTask> hud = NewHud(1);
    const GuestAddress codes = Alloc(32), variants = Alloc(32);
    const GuestAddress heapEnd = Alloc(16);
    const std::vector<uint8_t> heap(static_cast<const uint8_t*>(HostPtr(0x20000000)),
                                    static_cast<const uint8_t*>(HostPtr(heapEnd)));
    for (int32_t side = 0; side < 2; ++side) {
        SetMarkerSlots(0, side, 8);
        SetHudRoster(0, side, 6, codes, variants);
        SetSideCharacter(0, side, 4, 1);
        SetHudWinCount(0, side, 3);
        AddHudWin(0, side);
    }
    EXPECT_TRUE(std::equal(heap.begin(), heap.end(), static_cast<const uint8_t*>(HostPtr(0x20000000))))
        << "the HUD that is there is not touched";
    EXPECT_EQ(hud->markerSlots[0], 2);
}

// ---- every entry point at random ------------------------------------------------

TEST_F(HudRowsTest, RandomEntryPointCallsWriteOnlyTheHudsNodesAndGlobals) {
    // Seeded: the same calls every run. The texture sets come from a list
    // made before the snapshot, so the fixture heap must stay as it is.
    PlaceBlock();
    std::vector<GuestAddress> holders;
    for (int i = 0; i < 64; ++i) holders.push_back(Alloc(sizeof(render::TextureSetHolder)));
    size_t next = 0;
    load_.Invokes(
        [&](GuestAddress, uint32_t) { return GuestPtr<render::TextureSetHolder>(holders[next++ % holders.size()]); });
    GuestPtr<HudTask> hud = NewHud(0);
    hud->shown = 1;
    const GuestAddress codes = Alloc(32), variants = Alloc(32), position = Alloc(16);
    std::mt19937 random(20261220);
    for (int i = 0; i < 8; ++i) {
        Store32(codes + 4 * i, static_cast<uint32_t>(static_cast<int32_t>(random() % 44) - 6));
        Store32(variants + 4 * i, static_cast<uint32_t>(static_cast<int32_t>(random() % 10) - 2));
    }
    StoreFloat(position, 300.0f);
    StoreFloat(position + 4, 200.0f);
    const float specials[] = {std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
                              -std::numeric_limits<float>::infinity(), -0.0f, 1e30f};
    const auto fraction = [&] {
        return random() % 8 < 6 ? std::uniform_real_distribution<float>(-1.5f, 2.5f)(random) : specials[random() % 5];
    };
    const auto count = [&] { return static_cast<int32_t>(random() % 14) - 3; };

    const GuestAddress poolStart = manager_.Address();
    const GuestAddress poolEnd = poolStart + sizeof(framework::TaskManager) + kNodes * sizeof(TaskNode) + 16;
    const GuestAddress heapEnd = Alloc(16);
    // The HUD's globals: the current set and the corner tables.
    const auto isGlobal = [](GuestAddress at) {
        return (at >= kCurrentHudTextureSetAddress && at < kCurrentHudTextureSetAddress + 4) ||
               (at >= kMarkerCornerTableAddress && at < kMarkerCornerTableAddress + 64) ||
               (at >= kTimerCornersAddress && at < kTimerCornersAddress + 64);
    };
    const GuestAddress ranges[][2] = {{0x82000000, 0x82020000}, {0x8252E000, 0x82530000}, {0x82577000, 0x82578000},
                                      {0x825A1000, 0x825A2000}, {0x20000000, poolStart},  {poolEnd, heapEnd}};
    std::vector<std::vector<uint8_t>> before;
    for (const auto& r : ranges)
        before.emplace_back(static_cast<const uint8_t*>(HostPtr(r[0])), static_cast<const uint8_t*>(HostPtr(r[1])));

    for (int step = 0; step < 3000; ++step) {
        const int32_t side = static_cast<int32_t>(random() % 4) - 1;  // -1..2
        const int32_t inSide = static_cast<int32_t>(random() % 2);
        switch (random() % 14) {
            case 0:
                SetMarkerSlots(hud.Address(), side, count());
                break;
            case 1:
                SetHudWinCount(hud.Address(), side, count());
                break;
            case 2:
                AddHudWin(hud.Address(), side);
                break;
            case 3:
                SetHudRoster(hud.Address(), side, count(), codes, variants);
                break;
            case 4:
                SetSideCharacter(hud.Address(), side, static_cast<int32_t>(random() % 40) - 4,
                                 static_cast<int32_t>(random() % 10) - 2);
                break;
            case 5:
                ShowHealthChange(hud->sidePanels[inSide].Address(), 0, static_cast<int32_t>(random() % 8) - 2, 0, 0, 0,
                                 fraction());
                break;
            case 6:
                PushHistoryIcon(hud->historyRow.Address(), static_cast<int32_t>(random() % 256) - 128);
                break;
            case 7:
                SetHistoryRowSide(hud->historyRow.Address(), side);
                break;
            case 8:
                ClearHistoryRow(hud->historyRow.Address());
                break;
            case 9:
                hud->historyRow->count = static_cast<int32_t>(random() % 2000) - 10;
                hud->rosterFlag = random() % 2;
                break;
            case 10:
                LayoutHud(hud, fraction() * 600.0f, fraction() * 300.0f, fraction(), fraction(), fraction());
                break;
            case 11:
                if (random() % 4 == 0)
                    SpawnRosterPreviewRow(hud.Address(), 2, position, side, count(), codes, variants);
                break;
            case 12:
                SetBarSpan(hud->sidePanels[inSide]->bar.Address(), fraction(), fraction());
                break;
            default:
                RunFrame();
                break;
        }
    }
    for (int frame = 0; frame < 4; ++frame) RunFrame();
    for (size_t i = 0; i < std::size(ranges); ++i) {
        const uint8_t* now = static_cast<const uint8_t*>(HostPtr(ranges[i][0]));
        for (uint32_t k = 0; k < ranges[i][1] - ranges[i][0]; ++k) {
            const GuestAddress at = ranges[i][0] + k;
            if (isGlobal(at)) continue;
            ASSERT_EQ(now[k], before[i][k]) << std::hex << at;
        }
    }
}

}  // namespace

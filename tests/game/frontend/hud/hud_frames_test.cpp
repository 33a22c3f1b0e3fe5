// A full set of the HUD's animated pieces run frame by frame through the task
// runner, and a full HUD as BuildHud makes it: nothing is allocated on the
// way, and the pieces write only their own nodes.
#include <cmath>
#include <limits>
#include <random>
#include <vector>

#include "game/frontend/hud/hud_rows.h"
#include "game/records/image_constants.h"
#include "game/platform/memory.h"
#include "hud_fixture.h"
#include "support/host_allocations.h"
#include "game/frontend/hud/hud_sprites.h"

using namespace guest;
using namespace game;
using namespace game::frontend;
using game::frontend::testing::HudTest;

namespace {

class HudFramesTest : public HudTest {
protected:
    HudFramesTest() {
        // The pop sprite's descriptor: its update slot animates it.
        const GuestAddress slots[4] = {GUEST_ADDRESS_OF(HudEmptyRoutineA), GUEST_ADDRESS_OF(UpdatePopSprite),
                                       GUEST_ADDRESS_OF(HudEmptyRoutineB), 0};
        for (int i = 0; i < 4; ++i) Store32(::game::image::kPopSpriteDescriptor + 4 * i, slots[i]);
        // No drawing hook: the fake's record would allocate.
        Store32(framework::kTaskHookTableAddress + 4 * 2, 0);
        hud_ = GuestPtr<HudTask>(SpawnTaskWithBaseVtable(root_, 0, 1, 0, 0, 0, 0).Address());
        hud_->header.wordB = GUEST_ADDRESS_OF(UpdateHudTask);
        hud_->shown = 1;
        for (uint32_t side = 0; side < 2; ++side) {
            GuestPtr<SidePanel> panel = MakePanel(side);
            LayoutSidePanel(panel, 300.0f + 400.0f * static_cast<float>(side), 60.0f, 1.0f);
            panel->pulse->pulse.mode = 1;
            hud_->sidePanels[side] = panel;
        }
        hud_->timer = Spawn(hud_.Address());
        InitTimerDisplay(hud_->timer, 0);
        hud_->timer->timer.value = 5.0f;  // blinking
        GuestPtr<SpriteTask> fade = Spawn(hud_.Address()), pulse = Spawn(hud_.Address()), pop = Spawn(hud_.Address());
        InitFadeOverlay(fade, 1.0f, 2.0f, 0);
        InitPulseOverlay(pulse, 3.0f, 4.0f, 0);
        sizeWord_ = Alloc(4);
        InitPopSprite(pop, sizeWord_, 5.0f, 6.0f, 0);
    }
    // Two falling pieces, one per side.
    void Hit() {
        for (int side = 0; side < 2; ++side) {
            ShowHealthChange(hud_->sidePanels[side].Address(), 0, side == 0 ? 2 : 3, 0, 0, 62, 0.5f);
        }
    }

    GuestPtr<HudTask> hud_;
    GuestAddress sizeWord_ = 0;
};

TEST_F(HudFramesTest, SixHundredFramesAllocateNothing) {
    constexpr GuestAddress kHook = 0x82FF0300;
    guest::testing::FakeRoutine<GuestAddress(uint32_t, uint32_t)> guestAllocations(kHook);
    Store32(platform::kAllocationHook, kHook);
    Hit();
    guest::testing::StartCountingHostAllocations();
    for (int frame = 0; frame < 600; ++frame) {
        if (frame == 300) Hit();
        RunFrame();
    }
    EXPECT_EQ(guest::testing::StopCountingHostAllocations(), 0);
    Store32(platform::kAllocationHook, 0);
    EXPECT_EQ(guestAllocations.callCount(), 0u);
    EXPECT_EQ(hud_->timer->entry.enabled, 1);
}

TEST_F(HudTest, SixHundredFramesOfAFullHudAllocateNothing) {
    // Built by BuildHud (without a loaded block: no texture set), shown,
    // eight markers a side each lighting with its overlays, both panels
    // pulsing, seven history icons, a blinking timer and two falling pieces;
    // every 100 frames the markers light again and both bars lose some more.
    const GuestAddress pop[4] = {GUEST_ADDRESS_OF(HudEmptyRoutineA), GUEST_ADDRESS_OF(UpdatePopSprite),
                                 GUEST_ADDRESS_OF(HudEmptyRoutineB), 0};
    for (int i = 0; i < 4; ++i) Store32(::game::image::kPopSpriteDescriptor + 4 * i, pop[i]);
    Store32(framework::kTaskHookTableAddress + 4 * 2, 0);  // the fake's record would allocate
    GuestPtr<HudTask> hud(SpawnTaskWithBaseVtable(root_, 0, 1, 0, 0, 0, 0).Address());
    BuildHud(hud.Address(), 0);
    hud->shown = 1;
    for (int32_t side = 0; side < 2; ++side) {
        SetMarkerSlots(hud.Address(), side, 8);
        SetHudWinCount(hud.Address(), side, 8);
        hud->sidePanels[side]->pulse->pulse.mode = 1;
    }
    hud->timer->timer.value = 5.0f;
    for (int32_t code = 0; code < 7; ++code) PushHistoryIcon(hud->historyRow.Address(), code);
    const auto light = [&] {
        for (int32_t side = 0; side < 2; ++side)
            for (int32_t i = 0; i < 8; ++i) hud->markers[side][i]->marker.state = 2;
    };
    float life = 1.0f;
    const auto hit = [&] {
        life -= 0.125f;
        ShowHealthChange(hud->sidePanels[0].Address(), 0, kHealthChangeDrop, 0, 0, 62, life);
        ShowHealthChange(hud->sidePanels[1].Address(), 0, kHealthChangeFade, 0, 0, 63, life);
    };
    light();
    hit();
    RunFrame();
    uint32_t overlays = 0, live = 0;
    for (int32_t side = 0; side < 2; ++side)
        for (int32_t i = 0; i < 8; ++i) {
            const RoundMarker& m = hud->markers[side][i]->marker;
            if (m.state == 3 && m.staticOverlay != 0u && m.fadeOverlay != 0u && m.pulseOverlay != 0u) ++overlays;
        }
    for (uint32_t i = 0; i < kNodes; ++i)
        if (!framework::IsFreeTask(
                GuestPtr<framework::TaskNode>(manager_->nodes.Address() + i * sizeof(framework::TaskNode))))
            ++live;
    ASSERT_EQ(overlays, 16u) << "every marker lights with its three overlays";
    // The root, the HUD, its layer, timer, 2 x 4 panel nodes, two portraits,
    // the row and its seven icons, 16 markers with 3 overlays each and the
    // two pieces.
    ASSERT_EQ(live, 1u + 1u + 1u + 1u + 8u + 2u + 1u + 7u + 64u + 2u);

    constexpr GuestAddress kHook = 0x82FF0300;
    guest::testing::FakeRoutine<GuestAddress(uint32_t, uint32_t)> guestAllocations(kHook);
    Store32(platform::kAllocationHook, kHook);
    guest::testing::StartCountingHostAllocations();
    for (int frame = 1; frame < 600; ++frame) {
        if (frame % 100 == 0) {
            light();
            hit();
        }
        RunFrame();
    }
    EXPECT_EQ(guest::testing::StopCountingHostAllocations(), 0);
    Store32(platform::kAllocationHook, 0);
    EXPECT_EQ(guestAllocations.callCount(), 0u);
    EXPECT_EQ(hud->sidePanels[0]->bar->bar.end, life);
    EXPECT_NE(hud->timer->timer.blinkPhase, 0.0f) << "the timer blinked";
}

TEST_F(HudFramesTest, ThePiecesWriteOnlyTheirOwnNodes) {
    // The image's data the pieces read (constants, tables, the layout
    // record, the HUD's globals) stays as it was; the only image words a
    // piece writes are the timer's corners, at its set-up.
    Hit();
    const GuestAddress ranges[][2] = {
        {0x82000000, 0x82020000}, {0x8252E000, 0x82530000}, {0x82577000, 0x82578000}, {0x825A1000, 0x825A2000}};
    std::vector<std::vector<uint8_t>> before;
    for (const auto& r : ranges)
        before.emplace_back(static_cast<const uint8_t*>(HostPtr(r[0])), static_cast<const uint8_t*>(HostPtr(r[1])));
    for (int frame = 0; frame < 40; ++frame) RunFrame();
    for (size_t i = 0; i < std::size(ranges); ++i) {
        const uint8_t* now = static_cast<const uint8_t*>(HostPtr(ranges[i][0]));
        for (uint32_t k = 0; k < ranges[i][1] - ranges[i][0]; ++k) {
            const GuestAddress at = ranges[i][0] + k;
            if (at >= kTimerCornersAddress && at < kTimerCornersAddress + 64) continue;  // the timer's corners
            ASSERT_EQ(now[k], before[i][k]) << std::hex << at;
        }
    }
}

TEST_F(HudFramesTest, RandomCallsWriteOnlyTheHudsNodes) {
    // Seeded: the same calls every run. Sides, kinds, fractions (with NaN and
    // infinities), codes, variants and slot counts of every kind a caller
    // might pass; frames in between. Everything outside the task pool (the
    // HUD's nodes) stays as it was: the image's data and the fixture heap.
    std::mt19937 random(20261219);
    const float specials[] = {std::numeric_limits<float>::quiet_NaN(),
                              std::numeric_limits<float>::infinity(),
                              -std::numeric_limits<float>::infinity(),
                              -0.0f,
                              1e30f,
                              -1e30f};
    const auto fraction = [&] {
        const uint32_t r = random() % 8;
        return r < 6 ? std::uniform_real_distribution<float>(-1.5f, 2.5f)(random) : specials[random() % 6];
    };
    const GuestAddress poolStart = manager_.Address();
    const GuestAddress poolEnd = poolStart + sizeof(framework::TaskManager) + kNodes * sizeof(framework::TaskNode) + 16;
    const GuestAddress heapEnd = Alloc(16);
    const GuestAddress ranges[][2] = {{0x82000000, 0x82020000}, {0x8252E000, 0x82530000}, {0x82577000, 0x82578000},
                                      {0x825A1000, 0x825A2000}, {0x20000000, poolStart},  {poolEnd, heapEnd}};
    std::vector<std::vector<uint8_t>> before;
    for (const auto& r : ranges)
        before.emplace_back(static_cast<const uint8_t*>(HostPtr(r[0])), static_cast<const uint8_t*>(HostPtr(r[1])));

    for (int step = 0; step < 2000; ++step) {
        const uint32_t side = random() % 2;
        GuestPtr<SidePanel> panel = hud_->sidePanels[side];
        switch (random() % 6) {
            case 0:
                ShowHealthChange(panel.Address(), random(), static_cast<int32_t>(random() % 9) - 2, 0, 0, 62,
                                 fraction());
                break;
            case 1:
                SetBarSpan(panel->bar.Address(), fraction(), fraction());
                break;
            case 2:
                SetMarkerIcon(panel->frame, static_cast<uint32_t>(random() % 40) - 4,
                              static_cast<int32_t>(random() % 10) - 2);
                break;
            case 3:
                hud_->markerSlots[side] = static_cast<int32_t>(random() % 24) - 6;
                SetHudAlpha(hud_, fraction());
                break;
            case 4:
                hud_->timer->timer.value = random() % 2 ? fraction() * 1500.0f : fraction();
                break;
            default:
                RunFrame();
                break;
        }
    }
    for (size_t i = 0; i < std::size(ranges); ++i) {
        const uint8_t* now = static_cast<const uint8_t*>(HostPtr(ranges[i][0]));
        for (uint32_t k = 0; k < ranges[i][1] - ranges[i][0]; ++k)
            ASSERT_EQ(now[k], before[i][k]) << std::hex << ranges[i][0] + k;
    }
}

}  // namespace

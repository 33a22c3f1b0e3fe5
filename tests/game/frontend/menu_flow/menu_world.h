// The flow's world with the menus' tables: categories placed in the image's
// category table (their entry records in the test heap), layouts of their
// own bound to the list and page records, two player records, the menus'
// image constants by role, and fakes that record the sounds and the music
// (MenuTablesWorld); MenuWorld also fakes the match configuration and the
// mode switch.
#pragma once

#include <tuple>
#include <vector>

#include "flow_world.h"
#include "game/flow/match/match_flow.h"
#include "game/flow/match/match_restart.h"
#include "game/flow/modes/mode_control.h"
#include "game/frontend/menus/menu_screens.h"
#include "game/frontend/pages/layout_files.h"
#include "game/frontend/pages/layout_setup.h"
#include "game/records/fighter_record.h"
#include "game/records/game_state.h"
#include "game/sound/sound_requests.h"
#include "support/layout_builder.h"
#include "game/sound/music.h"

namespace game::frontend::testing {

inline constexpr int32_t kMenuFadeFrames = 2;   // F1
inline constexpr int32_t kConfirmFrames = 6;    // F2
inline constexpr int32_t kFastPulseFrames = 4;  // F3

class MenuTablesWorld : public FlowWorld {
protected:
    MenuTablesWorld() {
        StoreFloat(0x82000924, float(kMenuFadeFrames));
        StoreFloat(0x82005004, float(kConfirmFrames));
        StoreFloat(0x8200091C, float(kFastPulseFrames));
        StoreFloat(0x820042F0, 1.5f);   // the slot's highlight scale
        StoreFloat(0x8200418C, 0.25f);  // its step
        StoreFloat(0x82003F2C, 1.0f);   // the rising step's factor; the shadow's offset
        StoreFloat(0x820040F4, 0.5f);   // the shadow's scale
        StoreFloat(0x820042A8, 0.75f);  // the shadow's alpha
        StoreFloat(0x820007BC, 0.0f);   // the pulse: sin(0) = 0, so its alpha is the scale
        StoreFloat(0x820007DC, 0.5f);
        StoreFloat(0x82003E60, 8.0f);  // the cursor's offset from an entry
        StoreFloat(0x820007E8, 0.9f);  // the music's start volume
        for (int k = 0; k < 16; ++k) {
            GuestPtr<CategoryInfoRecord> info = CategoryInfo(k);
            info->entryCount = 0;
            info->entries = 0;
            for (int d = 0; d < 4; ++d) info->neighbours[d] = -1;
        }
        sound_.Returns(0);
        players_[0] = Alloc(sizeof(fight::FighterRecord), 16);
        players_[1] = Alloc(sizeof(fight::FighterRecord), 16);
        Store8(players_[0], 0);
        Store8(players_[1], 1);
        flow::GetGameState()->controllingPlayer = players_[0];
        flow::GetGameState()->opponentFighter = players_[1];
        player_ = players_[0];
    }

    struct EntryPlan {
        int16_t x, y;
        int8_t links[4][2];
    };
    // Category k: its state byte, its marker and neighbours, its entries.
    void PlaceCategory(int k, uint8_t stateByte, int32_t x, int32_t y, std::vector<int8_t> neighbours,
                       std::vector<EntryPlan> entries = {}) {
        GuestPtr<CategoryInfoRecord> info = CategoryInfo(k);
        info->entryCount = int32_t(entries.size());
        info->markerX = x;
        info->markerY = y;
        for (int d = 0; d < 4; ++d) info->neighbours[d] = d < int(neighbours.size()) ? neighbours[d] : -1;
        if (!entries.empty()) {
            GuestPtr<CategoryEntryRecord> records(Alloc(uint32_t(sizeof(CategoryEntryRecord) * entries.size())));
            for (size_t e = 0; e < entries.size(); ++e) {
                records[int32_t(e)].x = entries[e].x;
                records[int32_t(e)].y = entries[e].y;
                for (int d = 0; d < 4; ++d)
                    for (int j = 0; j < 2; ++j) records[int32_t(e)].links[d][j] = entries[e].links[d][j];
            }
            info->entries = records.Address();
        }
        Store8(categoryStates_ + uint32_t(k), stateByte);
    }
    static EntryPlan Entry(int16_t x, int16_t y) { return EntryPlan{x, y, {{-1, -1}, {-1, -1}, {-1, -1}, {-1, -1}}}; }

    // Binds list record `book` (or page record `book`) to a layout built here.
    void BindList(int book, const layout_test::LayoutPlan& plan) {
        const std::vector<uint8_t> bytes = plan.Build(false);
        const GuestAddress at = Alloc(uint32_t(bytes.size()), 16);
        std::memcpy(HostPtr(at), bytes.data(), bytes.size());
        ASSERT_EQ(
            SetUpListLayout(GuestPtr<ListLayoutRecord>(kListLayoutRecordsAddress) + book, at, uint32_t(bytes.size())),
            1u);
    }
    void BindPage(int book, const layout_test::LayoutPlan& plan) {
        const std::vector<uint8_t> bytes = plan.Build(false);
        const GuestAddress at = Alloc(uint32_t(bytes.size()), 16);
        std::memcpy(HostPtr(at), bytes.data(), bytes.size());
        ASSERT_EQ(SetUpMapLayout(GuestPtr<MapPageRecord>(kMapPageRecordsAddress) + book, at, uint32_t(bytes.size())),
                  1u);
    }

    // One flow task for the whole test: a second start puts the running one
    // into `menuState` afresh.
    void StartFlow(uint32_t menuState) {
        if (!flow_) return FlowWorld::StartFlow(menuState);
        flow_->enable = 1;
        state()->menuState = menuState;
        state()->subState = kSubEnter;
    }
    // The menu state `menuState` from its set-up until it runs.
    void OpenMenu(uint32_t menuState) {
        StartFlow(menuState);
        ASSERT_GE(FramesUntil([&] { return state()->subState == 0x105u || state()->menuState != menuState; }), 0);
    }
    // The pad words of the next frame: the command word and the movement word.
    void PressPad(uint32_t command, uint32_t movement = 0) {
        Press(command);
        GuestPtr<input::PadInputRecord>(input::kPadTimeStateAddress)->repeat = movement;
    }
    void Release() { PressPad(0, 0); }

    std::vector<int32_t> Sounds() const {
        std::vector<int32_t> out;
        for (const auto& c : sound_.calls()) out.push_back(std::get<0>(c));
        return out;
    }
    GuestPtr<fight::FighterRecord> Player(int i) const { return GuestPtr<fight::FighterRecord>(players_[i]); }

    GuestAddress players_[2] = {0, 0};
    guest::testing::FakeRoutine<int32_t(int32_t, float)> sound_{&sound::PlaySoundEffect};
    guest::testing::FakeRoutine<void(int32_t, int32_t, int32_t, int32_t)> music_{&sound::PlayMusicTrack};
    guest::testing::FakeRoutine<void(float, float, int32_t, int32_t)> volume_{&sound::SetMusicVolume};
};

class MenuWorld : public MenuTablesWorld {
protected:
    guest::testing::FakeRoutine<void(int32_t, int32_t, int32_t, int32_t, int32_t, int32_t, int32_t, int32_t, int32_t,
                                     int32_t)>
        configure_{&flow::ConfigureMatch};
    guest::testing::FakeRoutine<void(int32_t, int32_t)> switchMode_{&flow::SwitchMode};
};

}  // namespace game::frontend::testing

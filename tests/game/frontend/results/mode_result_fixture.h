// The item list and time result screens' world: a controlling fighter
// record, the screens' image values with distinct sentinels and recording
// fakes for everything they draw, print, measure, play, spawn and award.
#pragma once

#include <gtest/gtest.h>

#include <bit>
#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "game/render/debugtext/debug_print.h"
#include "game/framework/game_state_fields.h"
#include "game/render/debugtext/debug_text.h"
#include "game/framework/math/math_routines.h"
#include "game/framework/task.h"
#include "game/frontend/results/mode_result_screens.h"
#include "game/frontend/results/result_draw.h"
#include "game/frontend/results/result_screens.h"
#include "game/frontend/results/result_widgets.h"
#include "game/frontend/selection/selection_lists.h"
#include "game/frontend/selection/selection_screen.h"
#include "game/records/image_constants.h"
#include "game/progress/unlocks/achievements.h"
#include "game/records/fighter_record.h"
#include "game/records/game_state.h"
#include "game/render/draw/immediate_draw.h"
#include "game/sound/sound_requests.h"
#include "game/text/text_tables.h"
#include "support/fake_routine.h"
#include "support/guest_fixture.h"

namespace game::frontend::testing {

template <class Signature>
using FakeRoutine = guest::testing::FakeRoutine<Signature>;
using A = GuestAddress;

inline std::string ReadText(A at) {
    std::string s;
    for (uint32_t i = 0; i < 256; ++i) {
        const uint8_t c = Load8(at + i);
        if (c == 0) break;
        s.push_back(static_cast<char>(c));
    }
    return s;
}

class ModeResultTest : public guest::testing::GuestTest {
protected:
    ModeResultTest() {
        image_ = g_modeResultImageData;
        ModeResultImageData& k = g_modeResultImageData;
        k.statisticsFormat = PlaceString("stats");
        k.boxFormat = PlaceString("%s %d:%02d.%02d");
        k.differenceFormat = PlaceString("%c%d:%02d.%02d");
        k.placedDifferenceFormat = PlaceString("placed");
        StoreFloat(kResultLeftMarginAddress, 40.0f);
        StoreFloat(kResultScreenWidthAddress, 1280.0f);
        for (auto [at, v] : {std::pair{image::kItemIconFirstX, 100.0f},
                             {image::kItemIconFirstY, 200.0f},
                             {image::kItemIconStepX, 30.0f},
                             {image::kItemIconStepY, 5.0f},
                             {kItemIconDepthAddress, 0.75f},
                             {kItemIconHalfSizeAddress, 16.0f}})
            StoreFloat(at, v);
        Store32(kIconTextureSetWordAddress, 0x30005000);

        fighter_ = GuestPtr<fight::FighterRecord>(Alloc(sizeof(fight::FighterRecord), 16));
        flow::GetGameState()->controllingPlayer = fighter_.Address();
        flow::GetGameState()->textLanguage = 2;
        // A node standing for the screen's task: its word +68 counts frames.
        node_ = GuestPtr<framework::TaskNode>(Alloc(sizeof(framework::TaskNode), 16));
        framework::Scheduler()->current = node_;

        lookup_.Invokes([this](uint32_t id, int32_t language) {
            EXPECT_EQ(language, 2);
            auto it = texts_.find(id);
            if (it == texts_.end()) it = texts_.emplace(id, PlaceString("T" + std::to_string(id & 0xFFFF))).first;
            return it->second;
        });
        printAt_.Invokes([this](float x, float y, A format, A args, uint32_t n) {
            Print p{x, y, format, {}};
            for (uint32_t i = 0; i < n; ++i) p.slots.push_back(Load64(args + 8 * i));
            printsAt_.push_back(p);
        });
        print_.Invokes([this](A format, A args, uint32_t n) {
            Print p{0.0f, 0.0f, format, {}};
            for (uint32_t i = 0; i < n; ++i) p.slots.push_back(Load64(args + 8 * i));
            prints_.push_back(p);
        });
        extent_.Invokes([this](A w, A h, A text, A, uint32_t) {
            const std::string s = ReadText(text);
            measured_.push_back(s);
            StoreFloat(w, 10.0f * static_cast<float>(s.size()));
            StoreFloat(h, 16.0f);
        });
        poly_.Invokes(
            [this](int32_t count, GuestPtr<framework::Float4> v, GuestPtr<be<uint32_t>> c, uint32_t mode, float scale) {
                EXPECT_EQ(count, 4);
                EXPECT_EQ(mode, 1u);
                EXPECT_EQ(scale, 1.0f);
                Box b;
                for (int i = 0; i < 4; ++i) {
                    b.corners[i] = v[i];
                    b.colours[i] = c[i];
                }
                boxes_.push_back(b);
            });
        nameBox_.Invokes([this](int32_t c, int32_t v, int32_t k2, A position, uint32_t h, int32_t vm) {
            rows_.push_back({c, v, k2, LoadFloat(position), LoadFloat(position + 4), LoadFloat(position + 8),
                             LoadFloat(position + 12), h, vm});
        });
        ids_.Invokes([](int32_t id, int32_t index) { return id == 99 ? -1 : id * 100 + index; });
        icon_.Invokes([this](GuestPtr<framework::Float4> at, uint32_t, uint32_t, A set, uint32_t element, uint32_t kind,
                             uint32_t display, int32_t blend, float hw, float hh, float extent) {
            icons_.push_back({at->x, at->y, at->z, at->w, set, element, kind, display, blend, hw, hh, extent});
            if (refuseIcons_) return A{0};
            return Alloc(sizeof(framework::TaskNode), 16);
        });
    }
    ~ModeResultTest() override { g_modeResultImageData = image_; }

    // The controlling fighter's list: count and entries (id, index, third).
    void SetList(int32_t count, int32_t entries) {
        fighter_->progressTotal = count;
        for (int32_t i = 0; i < entries; ++i) {
            const A e = fighter_.Address() + 0x4058 + 8 * static_cast<uint32_t>(i);
            Store16(e, static_cast<uint16_t>(i + 1));
            Store16(e + 2, static_cast<uint16_t>(i % 3));
            Store16(e + 4, static_cast<uint16_t>(50 + i));
        }
    }
    int32_t Frame() const { return static_cast<int32_t>(static_cast<uint32_t>(node_->word44)); }
    void SetFrame(int32_t f) { node_->word44 = static_cast<uint32_t>(f); }
    void Clear() {
        printsAt_.clear();
        prints_.clear();
        measured_.clear();
        boxes_.clear();
        rows_.clear();
    }
    A Text(uint32_t id) {
        auto it = texts_.find(id);
        return it == texts_.end() ? 0 : it->second;
    }

    struct Print {
        float x, y;
        A format;
        std::vector<uint64_t> slots;
    };
    struct Box {
        framework::Float4 corners[4];
        uint32_t colours[4];
    };
    struct Row {
        int32_t character, variant, costume;
        float x, y, z, w;
        uint32_t horizontal;
        int32_t vertical;
    };
    struct Icon {
        float x, y, z, w;
        A set;
        uint32_t element, kind, display;
        int32_t blend;
        float halfWidth, halfHeight, extent;
    };

    ModeResultImageData image_;
    GuestPtr<fight::FighterRecord> fighter_;
    GuestPtr<framework::TaskNode> node_;
    std::map<uint32_t, A> texts_;
    std::vector<Print> printsAt_, prints_;
    std::vector<std::string> measured_;
    std::vector<Box> boxes_;
    std::vector<Row> rows_;
    std::vector<Icon> icons_;
    bool refuseIcons_ = false;

    FakeRoutine<decltype(text::LookupText)> lookup_{&text::LookupText};
    FakeRoutine<void(float, float, A, A, uint32_t)> printAt_{GUEST_ADDRESS_OF(render::DebugPrintAtCounted)};
    FakeRoutine<void(A, A, uint32_t)> print_{GUEST_ADDRESS_OF(render::DebugPrintCounted)};
    FakeRoutine<void(A, A, A, A, uint32_t)> extent_{GUEST_ADDRESS_OF(render::DebugTextExtentCounted)};
    FakeRoutine<decltype(render::DrawPolygonPackedColours)> poly_{&render::DrawPolygonPackedColours};
    FakeRoutine<decltype(render::DrawScreenRectXY)> rectXY_{&render::DrawScreenRectXY};
    FakeRoutine<decltype(DrawCharacterNameBox)> nameBox_{&DrawCharacterNameBox};
    FakeRoutine<decltype(SpawnScreenIconTask)> icon_{&SpawnScreenIconTask};
    FakeRoutine<decltype(GetIdListEntry)> ids_{&GetIdListEntry};
    FakeRoutine<decltype(DrawScreenDimmer)> dimmer_{&DrawScreenDimmer};
    FakeRoutine<decltype(DrawResultTitle)> title_{&DrawResultTitle};
    FakeRoutine<decltype(DrawBlinkingCaption)> caption_{&DrawBlinkingCaption};
    FakeRoutine<decltype(sound::PlaySoundEffect)> sound_{&sound::PlaySoundEffect};
    FakeRoutine<decltype(framework::IsPlayerRanked)> ranked_{&framework::IsPlayerRanked};
    FakeRoutine<decltype(progress::ConstructAchievementCondition10)> construct10_{
        &progress::ConstructAchievementCondition10};
    FakeRoutine<decltype(progress::ConstructAchievementCondition9)> construct9_{
        &progress::ConstructAchievementCondition9};
    FakeRoutine<decltype(progress::TryAwardAchievement)> award_{&progress::TryAwardAchievement};
    FakeRoutine<decltype(progress::DeleteAchievementCondition)> delete_{&progress::DeleteAchievementCondition};
    FakeRoutine<decltype(progress::SetBaseObjectVtable)> base_{&progress::SetBaseObjectVtable};
};

}  // namespace game::frontend::testing

// A guest world for the computer opponent: both fighters linked to each
// other, their control records bound, the random generators seeded, image
// values set to recognisable numbers, and a way to see the round-robin draws
// ahead of time.
#pragma once

#include <cstring>
#include <vector>

#include "game/framework/framework_data.h"
#include "game/framework/random.h"
#include "game/input/pad_state.h"
#include "game/opponent/cpu_records.h"
#include "game/opponent/cpu_session.h"
#include "game/camera/view_sides.h"
#include "game/records/image_constants.h"
#include "game/records/fighter_record.h"
#include "game/records/game_state.h"
#include "support/guest_fixture.h"

namespace game::opponent::testing {

class CpuTest : public guest::testing::GuestTest {
protected:
    CpuTest() {
        f0 = fight::GetFighterRecord(0);
        f1 = fight::GetFighterRecord(1);
        f0->fighterIndex = 0;
        f1->fighterIndex = 1;
        f0->opponent = f1;
        f1->opponent = f0;
        r0 = CpuRecordOf(0);
        r1 = CpuRecordOf(1);
        r0->ownFighter = f0.Address();
        r0->opponentFighter = f1.Address();
        r1->ownFighter = f1.Address();
        r1->opponentFighter = f0.Address();
        game = flow::GetGameState();
        StoreFloat(image::kUnitScale23, 1.0f / 8388608.0f);
        framework::ResetRandomState();
        framework::SeedRandomGenerators(12345);
        CpuImageData& image = g_cpuImageData;
        image = CpuImageData{};
        for (int row = 0; row < kCpuEaseRows; ++row)
            for (int c = 0; c < 3; ++c) image.easeTable[row][c] = static_cast<float>(row + 1) + 0.25f * c;
        for (int row = 0; row <= kCpuMaxLevel; ++row) {
            for (int j = 0; j < kCpuAttackRowFloats; ++j) image.attackParams[row][j] = 10.0f * row + j;
            for (int j = 0; j < kCpuMoveRowFloats; ++j) image.moveParams[row][j] = 0.5f * row + 0.01f * j;
        }
        for (int row = 0; row < kCpuLevelRows; ++row)
            for (int k = 0; k < kCpuLevelRowFloats; ++k) image.levelBaseRows[row][k] = 0.05f * row + 0.01f * k;
        image.fullChance = 1.0f;
        image.drawScale = 1.0f;
    }
    ~CpuTest() override { g_cpuImageData = CpuImageData{}; }

    // Runs `draw` and gives back what it answered, then puts the generators
    // and the round-robin counters back as they were.
    template <class Draw>
    auto Peek(Draw draw) {
        std::vector<uint8_t> state(kRandomBytes), small(16), page(8);
        std::memcpy(state.data(), HostPtr(framework::kRandomStateAddress), state.size());
        std::memcpy(small.data(), HostPtr(framework::kTausStateAddress), small.size());
        std::memcpy(page.data(), HostPtr(kCpuDataPage), page.size());
        auto result = draw();
        std::memcpy(HostPtr(framework::kRandomStateAddress), state.data(), state.size());
        std::memcpy(HostPtr(framework::kTausStateAddress), small.data(), small.size());
        std::memcpy(HostPtr(kCpuDataPage), page.data(), page.size());
        return result;
    }
    // The next `count` answers of RandomIntRoundRobin(n), when nothing else draws.
    std::vector<int32_t> NextInts(int32_t n, int count) {
        return Peek([&] {
            std::vector<int32_t> v;
            for (int i = 0; i < count; ++i) v.push_back(RandomIntRoundRobin(n));
            return v;
        });
    }
    static void SetFrame(uint32_t frame) { input::PadTime()->frameCounter = frame; }

    static constexpr uint32_t kRandomBytes = 0xA54;
    GuestPtr<fight::FighterRecord> f0, f1;
    GuestPtr<CpuControlRecord> r0, r1;
    GuestPtr<flow::GameState> game;
};

}  // namespace game::opponent::testing

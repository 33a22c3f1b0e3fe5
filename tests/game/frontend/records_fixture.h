// What the records tests share: a roster whose codes include every default
// team's members, the default order and name by role, and the unlock status
// of the characters (all unlocked unless a test locks some).
#pragma once

#include <cstdint>
#include <memory>

#include "game/flow/character_tables.h"
#include "game/frontend/records_tables.h"
#include "game/progress/unlock_table.h"
#include "support/fake_routine.h"
#include "support/guest_fixture.h"

namespace game::frontend::testing {

// Character codes of roster slots 0..24.
inline constexpr int16_t kTestCodes[25] = {1,  3,  4,  5, 11, 12, 13, 17, 18, 21, 22, 23, 25,
                                           26, 28, 2,  6, 7,  8,  9,  10, 14, 15, 16, 19};
// The default order: the roster backwards.
inline constexpr int16_t kDefaultOrder[21] = {19, 16, 15, 14, 10, 9,  8,  7,  6,  2, 28,
                                              26, 25, 23, 22, 21, 18, 17, 13, 12, 11};

inline uint8_t IndexOfTestCode(int16_t code) {
    for (int i = 0; i < 25; ++i)
        if (kTestCodes[i] == code) return static_cast<uint8_t>(i);
    return 0xFF;
}

class RecordsTest : public guest::testing::GuestTest {
protected:
    void SetUp() override {
        GuestTest::SetUp();
        for (int i = 0; i < 25; ++i) guest::Store16(flow::kCharacterCodeTableAddress + 2 * i, kTestCodes[i]);
        for (int i = 0; i < 21; ++i) g_recordsImageData.defaultOrder[i] = kDefaultOrder[i];
        g_recordsImageData.defaultName[0] = 'Q';
        g_recordsImageData.defaultName[1] = 'Z';
        unlock_ = std::make_unique<guest::testing::FakeRoutine<int32_t(int32_t)>>(
            GUEST_ADDRESS_OF(progress::GetCharacterUnlockStatus));
        unlock_->Invokes([this](int32_t code) { return flow::FindCharacterIndexByCode(code) < lockFrom_ ? 2 : 0; });
    }
    void TearDown() override {
        unlock_.reset();
        g_recordsImageData = RecordsImageData{};
        GuestTest::TearDown();
    }
    void UnlockAll() { lockFrom_ = 25; }
    // Characters of roster slots `id` and up are locked.
    void LockFrom(int32_t id) { lockFrom_ = id; }

    int32_t lockFrom_ = 25;
    std::unique_ptr<guest::testing::FakeRoutine<int32_t(int32_t)>> unlock_;
};

}  // namespace game::frontend::testing

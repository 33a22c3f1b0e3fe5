// What the records tests share: a roster whose codes include every default
// team's members, the default order and name by role, and the unlock status
// of the characters (all unlocked unless a test locks some).
#pragma once

#include <bit>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "game/flow/match/character_tables.h"
#include "game/render/debugtext/debug_print.h"
#include "game/render/debugtext/debug_text.h"
#include "game/text/text_tables.h"
#include "game/frontend/records_tables.h"
#include "game/progress/slot_maps.h"
#include "game/progress/unlocks/unlock_table.h"
#include "support/fake_routine.h"
#include "support/guest_fixture.h"

namespace game::frontend::testing {

// Character codes of roster slots 0..24.
inline constexpr int16_t kTestCodes[25] = {1,  3,  4, 5, 11, 12, 13, 17, 18, 21, 22, 23, 25,
                                           26, 28, 2, 6, 7,  8,  9,  10, 14, 15, 16, 19};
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

inline std::string TextAt(GuestAddress a) { return reinterpret_cast<const char*>(guest::HostPtr(a)); }

// One print: its format (0 for the literal forms), its argument slots (x and
// y first for the placed forms) and the literal forms' text.
struct PrintCall {
    GuestAddress format;
    std::vector<uint64_t> slots;
    std::string text;
    double F(size_t i) const { return std::bit_cast<double>(slots.at(i)); }
};

// Records what the screens print and measure: every print, the first value
// of each counted measure and each measured text; a counted measure answers
// width_ by 6, a text 4 per character by 8; a text id answers 0x30000000 plus
// its low 16 bits.
class RecordsDrawingTest : public RecordsTest {
protected:
    void SetUp() override {
        RecordsTest::SetUp();
        print_.Invokes([this](GuestAddress format, GuestAddress args, uint32_t count) {
            prints_.push_back({format, Slots(args, count, {}), {}});
        });
        printAt_.Invokes([this](float x, float y, GuestAddress format, GuestAddress args, uint32_t count) {
            prints_.push_back({format, Slots(args, count, {Bits(x), Bits(y)}), {}});
        });
        printAtText_.Invokes([this](float x, float y, GuestAddress text) {
            prints_.push_back({0, {Bits(x), Bits(y)}, TextAt(text)});
        });
        extent_.Invokes([this](GuestAddress w, GuestAddress h, GuestAddress, GuestAddress args, uint32_t) {
            measured_.push_back(static_cast<GuestAddress>(guest::Load64(args)));
            guest::StoreFloat(w, width_);
            guest::StoreFloat(h, 6.0f);
        });
        extentText_.Invokes([this](GuestAddress w, GuestAddress h, GuestAddress text) {
            measuredTexts_.push_back(TextAt(text));
            guest::StoreFloat(w, 4.0f * static_cast<float>(TextAt(text).size()));
            guest::StoreFloat(h, 8.0f);
        });
        lookup_.Invokes([](uint32_t id, int32_t) { return 0x30000000u + (id & 0xFFFF); });
    }
    std::vector<PrintCall> PrintsOf(GuestAddress format) const {
        std::vector<PrintCall> out;
        for (const PrintCall& c : prints_)
            if (c.format == format) out.push_back(c);
        return out;
    }

    std::vector<PrintCall> prints_;
    std::vector<GuestAddress> measured_;
    std::vector<std::string> measuredTexts_;
    float width_ = 20.0f;
    guest::testing::FakeRoutine<void(GuestAddress, GuestAddress, uint32_t)> print_{
        GUEST_ADDRESS_OF(render::DebugPrintCounted)};
    guest::testing::FakeRoutine<void(float, float, GuestAddress, GuestAddress, uint32_t)> printAt_{
        GUEST_ADDRESS_OF(render::DebugPrintAtCounted)};
    guest::testing::FakeRoutine<void(float, float, GuestAddress)> printAtText_{
        GUEST_ADDRESS_OF(render::DebugPrintAtText)};
    guest::testing::FakeRoutine<void(GuestAddress, GuestAddress, GuestAddress, GuestAddress, uint32_t)> extent_{
        GUEST_ADDRESS_OF(render::DebugTextExtentCounted)};
    guest::testing::FakeRoutine<void(GuestAddress, GuestAddress, GuestAddress)> extentText_{
        GUEST_ADDRESS_OF(render::DebugTextExtentText)};
    guest::testing::FakeRoutine<uint32_t(uint32_t, int32_t)> lookup_{GUEST_ADDRESS_OF(text::LookupText)};

private:
    static uint64_t Bits(float v) { return std::bit_cast<uint64_t>(double(v)); }
    static std::vector<uint64_t> Slots(GuestAddress args, uint32_t count, std::vector<uint64_t> first) {
        for (uint32_t i = 0; i < count; ++i) first.push_back(guest::Load64(args + 8 * i));
        return first;
    }
};

}  // namespace game::frontend::testing

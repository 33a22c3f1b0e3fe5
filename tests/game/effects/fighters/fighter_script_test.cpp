#include <vector>

#include <gtest/gtest.h>

#include "game/effects/fighters/fighter_script.h"
#include "game/records/fighter_record.h"
#include "support/fake_routine.h"
#include "support/guest_fixture.h"

using namespace guest;
using namespace game::effects;
using game::fight::FighterRecord;
using guest::testing::FakeRoutine;

namespace {

constexpr GuestAddress kNativeA = 0x9F0E0010;
constexpr GuestAddress kNativeB = 0x9F0E0020;

class FighterScriptTest : public guest::testing::GuestTest {
protected:
    FighterScriptTest() {
        GuestAddress stack = Alloc(sizeof(ScriptRing) + 2 * kScriptStackSlots, 16);
        args = Alloc(2 * kScriptArgCount);
        GuestAddress table = Alloc(8);
        Store32(table, kNativeA);
        Store32(table + 4, kNativeB);
        g_scriptImageData = {stack, args, table, 2};
        InitScriptStack();
        ring = GuestPtr<ScriptRing>(stack);
        owner0 = GuestPtr<FighterRecord>(Alloc(16));
        owner1 = GuestPtr<FighterRecord>(Alloc(16));
        Store8(owner1.Address(), 1);
        ResetScriptVariables();
    }
    ~FighterScriptTest() override { g_scriptImageData = {}; }

    int32_t Run(const std::vector<uint8_t>& code, GuestPtr<FighterRecord> owner = {}) {
        GuestAddress at = PlaceBytes(code.data(), static_cast<uint32_t>(code.size()));
        return RunFighterScript(owner ? owner : owner0, at);
    }
    int16_t Var(int fighter, int i) { return int16_t(Load16(kScriptVariableTableAddress + 2 * (256 * fighter + i))); }
    void SetVar(int fighter, int i, int16_t v) { Store16(kScriptVariableTableAddress + 2 * (256 * fighter + i), v); }

    GuestAddress args = 0;
    GuestPtr<ScriptRing> ring;
    GuestPtr<FighterRecord> owner0, owner1;
};

TEST_F(FighterScriptTest, ArithmeticAndComparisons) {
    struct Case {
        const char* name;
        std::vector<uint8_t> code;
        int32_t result;
        bool balanced = true;  // false: the script ends with a value left on the stack
    };
    // load a, push; load b, push; op and push; return
    auto bin = [](uint16_t a, uint16_t b, uint8_t op) {
        return std::vector<uint8_t>{0x89,       uint8_t(a >> 8),    uint8_t(a), 0x89, uint8_t(b >> 8),
                                    uint8_t(b), uint8_t(0x80 | op), 0x05};
    };
    const Case cases[] = {
        {"subtract second - top", bin(5, 3, 13), 2},
        {"0xFFFF reads back as -1", {0x89, 0xFF, 0xFF, 0x05}, -1},
        {"add wraps to 16 bits", bin(0x7FFF, 1, 12), -32768},
        {"multiply", bin(7, 6, 14), 42},
        {"divide truncates", bin(uint16_t(-7), 2, 15), -3},
        {"divide by zero gives 0", bin(9, 0, 15), 0},
        {"remainder", bin(uint16_t(-7), 2, 16), -1},
        {"remainder by zero gives second", bin(9, 0, 16), 9},
        {"and", bin(0x0F0F, 0x00FF, 20), 0x000F},
        {"or", bin(0x0F00, 0x00F0, 21), 0x0FF0},
        {"shift left", bin(3, 4, 23), 48},
        {"shift left by 32 gives 0", bin(3, 32, 23), 0},
        {"shift right by 40 shifts by 31", bin(uint16_t(-4), 40, 24), -1},
        {"equal", bin(4, 4, 31), 1},
        {"not equal", bin(4, 4, 32), 0},
        {"less is signed", bin(0xFFFF, 1, 33), 1},
        {"less or equal", bin(2, 2, 34), 1},
        {"greater", bin(0xFFFF, 1, 35), 0},
        {"greater or equal", bin(1, 2, 36), 0},
        {"negate", {0x89, 0x00, 0x05, 0x91, 0x05}, -5},
        {"logical not", {0x89, 0x00, 0x00, 0x96, 0x05}, 1},
        {"end gives 0", {0x89, 0x00, 0x05, 0x02}, 0, false},
        {"jump skips", {0x03, 0x00, 0x06, 0x89, 0x00, 0x01, 0x89, 0x00, 0x02, 0x05}, 2},
        {"jump if zero taken", {0x89, 0x00, 0x00, 0x28, 0x00, 0x0A, 0x89, 0x00, 0x01, 0x05, 0x89, 0x00, 0x02, 0x05}, 2},
        {"jump if not zero not taken",
         {0x89, 0x00, 0x00, 0x29, 0x00, 0x0A, 0x89, 0x00, 0x01, 0x05, 0x89, 0x00, 0x02, 0x05},
         1},
        {"undefined operation ends with 0", {0x89, 0x00, 0x05, 0x3D, 0x05}, 0, false},
    };
    for (const Case& c : cases) {
        ring->stackPos = 0;
        EXPECT_EQ(Run(c.code), c.result) << c.name;
        if (c.balanced) {
            EXPECT_EQ(ring->stackPos, 0) << c.name << ": the stack is balanced";
        }
    }
}

TEST_F(FighterScriptTest, GlobalsBelongToTheOwnersRowAndLocalsToTheFrame) {
    SetVar(1, 5, 40);
    // load global 5, push, return
    EXPECT_EQ(Run({0x0A, 0x00, 0x05, 0x26, 0x05}, owner1), 40);
    EXPECT_EQ(Run({0x0A, 0x00, 0x05, 0x26, 0x05}, owner0), 0);
    // increment global 3 twice; add 10 into it; store 7 into global 4
    Run({0x12, 0x00, 0x03, 0x12, 0x00, 0x03, 0x89, 0x00, 0x0A, 0x1A, 0x00, 0x03, 0x89, 0x00, 0x07, 0x19, 0x00, 0x04,
         0x02},
        owner1);
    EXPECT_EQ(Var(1, 3), 12);
    EXPECT_EQ(Var(1, 4), 7);
    EXPECT_EQ(Var(0, 3), 0);
    EXPECT_EQ(GetScriptVariable(owner1, 3), 12);
    // enter 2 locals; store 9 into local 0 (0x0100); load it; push; return
    EXPECT_EQ(Run({0x01, 0x00, 0x02, 0x89, 0x00, 0x09, 0x19, 0x01, 0x00, 0x0A, 0x01, 0x00, 0x26, 0x05}), 9);
    EXPECT_EQ(ring->stackPos, 0);
    EXPECT_EQ(ring->framePos, 0);
    // remainder into by zero leaves the variable; divide into by zero gives 0
    SetVar(0, 9, 17);
    Run({0x89, 0x00, 0x00, 0x1E, 0x00, 0x09, 0x02});
    EXPECT_EQ(Var(0, 9), 17);
    Run({0x89, 0x00, 0x00, 0x1D, 0x00, 0x09, 0x02});
    EXPECT_EQ(Var(0, 9), 0);
}

TEST_F(FighterScriptTest, NativesGetTheirArgumentsInPushOrderAndMayStopTheScript) {
    FakeRoutine<int32_t(GuestAddress, int32_t, GuestAddress)> a(kNativeA), b(kNativeB);
    std::vector<int16_t> seen;
    a.Invokes([&](GuestAddress, int32_t count, GuestAddress at) {
        for (int i = 0; i < count; ++i) seen.push_back(int16_t(Load16(at + 2 * i)));
        return 0x12345;
    });
    // push 1, 2, 3; call native 0 with 3 arguments; push; return
    EXPECT_EQ(Run({0x89, 0x00, 0x01, 0x89, 0x00, 0x02, 0x89, 0x00, 0x03, 0xA5, 0x00, 0x03, 0x05}, owner1), 0x2345);
    ASSERT_EQ(a.callCount(), 1u);
    EXPECT_EQ(std::get<0>(a.calls()[0]), owner1.Address());
    EXPECT_EQ(std::get<2>(a.calls()[0]), args);
    EXPECT_EQ(seen, (std::vector<int16_t>{1, 2, 3}));

    // native 1 sets the stop word: the script ends with its result at once
    b.Invokes([&](GuestAddress, int32_t, GuestAddress) {
        StopScript();
        return 6;
    });
    EXPECT_EQ(Run({0x25, 0x01, 0x00, 0x89, 0x00, 0x01, 0x05}), 6);
    EXPECT_EQ(b.callCount(), 1u);
    // a native number past the table calls nothing
    EXPECT_EQ(Run({0x25, 0x07, 0x00, 0x26, 0x05}), 0);
    EXPECT_EQ(a.callCount() + b.callCount(), 2u);
    // a new run clears the stop word
    EXPECT_EQ(Run({0x89, 0x00, 0x04, 0x05}), 4);
    EXPECT_EQ(Load32(kScriptStopWordAddress), 0u);
    // operation 7 returns and stops
    EXPECT_EQ(Run({0x89, 0x00, 0x04, 0x07}), 4);
    EXPECT_EQ(Load32(kScriptStopWordAddress), 0xFFFFFFFFu);
}

TEST_F(FighterScriptTest, LoopsEndWithinTheBudgetAndNullScriptsDoNothing) {
    EXPECT_EQ(Run({0x89, 0x00, 0x01, 0x03, 0x00, 0x00}), 0);  // pushes forever: wraps the stack, ends by budget
    EXPECT_EQ(RunFighterScript(owner0, 0), 0);
    // an owner index past the two rows runs nothing
    GuestPtr<FighterRecord> bad(Alloc(16));
    Store8(bad.Address(), 2);
    EXPECT_EQ(Run({0x89, 0x00, 0x04, 0x05}, bad), 0);
    EXPECT_EQ(GetScriptVariable(bad, 1), 0);
    EXPECT_EQ(GetScriptVariable(owner0, 256), 0);
}

TEST_F(FighterScriptTest, RingSetUpAndFrames) {
    GuestPtr<ScriptRing> r(Alloc(sizeof(ScriptRing)));
    EXPECT_EQ(InitScriptRing(GuestPtr<ScriptRing>(), Alloc(8), 4), -1);
    GuestAddress buffer = Alloc(16);
    EXPECT_EQ(InitScriptRing(r, buffer, 8), 0);
    EXPECT_EQ(r->indexMask, 7u);
    EnterScriptFrame(r, 2);
    // the saved frame position sits at slot 7; the frame starts two below
    EXPECT_EQ(r->stackPos, 5);
    EXPECT_EQ(r->framePos, 5);
    EnterScriptFrame(r, 0);
    EXPECT_EQ(r->stackPos, 5);
}

TEST_F(FighterScriptTest, ResetClearsBothFightersTrailTables) {
    for (int32_t f = 0; f < 2; ++f) {
        GuestPtr<FighterRecord> fighter = game::fight::GetFighterRecord(f);
        for (int32_t s = 0; s < game::fight::kTrailSlotCount; ++s) {
            fighter->trailSlots[s].history = 0x20001000u + 16u * s;
            fighter->trailSlots[s].object = 0x20002000u + 16u * s;
            fighter->trailSlots[s].spare = 0xABCDu;
        }
        // The words on either side of the table stay.
        Store32(fighter.Address() + 5932 - 4, 0x11111111u);
        Store32(fighter.Address() + 5932 + 180, 0x22222222u);
    }
    SetVar(1, 3, 7);
    ResetScriptVariables();
    EXPECT_EQ(Var(1, 3), 0);
    for (int32_t f = 0; f < 2; ++f) {
        GuestPtr<FighterRecord> fighter = game::fight::GetFighterRecord(f);
        for (int32_t s = 0; s < game::fight::kTrailSlotCount; ++s) {
            EXPECT_EQ(fighter->trailSlots[s].history.Address(), 0u);
            EXPECT_EQ(fighter->trailSlots[s].object.Address(), 0u);
            EXPECT_EQ(static_cast<uint32_t>(fighter->trailSlots[s].spare), 0u);
        }
        EXPECT_EQ(Load32(fighter.Address() + 5932 - 4), 0x11111111u);
        EXPECT_EQ(Load32(fighter.Address() + 5932 + 180), 0x22222222u);
    }
}

}  // namespace

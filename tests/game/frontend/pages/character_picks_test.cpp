// Character picks for menu lists on a seeded generator A.
#include "game/fight/tasks/character_setup.h"
#include "game/frontend/pages/character_picks.h"

#include "game/flow/match_rules/opponent_rules.h"
#include "game/framework/random.h"
#include "game/progress/slot_maps.h"
#include "game/progress/unlocks/unlock_table.h"
#include "game/records/game_state.h"
#include "page_layer_fixture.h"
#include "support/fake_routine.h"

namespace game::frontend::testing {
namespace {

using guest::testing::FakeRoutine;

class CharacterPicksTest : public PageLayerTest {
protected:
    CharacterPicksTest() {
        framework::MersenneTwisterSeed(1234);
        status_.Returns(1);
        unlocked_.Returns(1);
        available_.Returns(1);
        picker_.Returns(11);
        player_ = Alloc(0x4100);
        other_ = Alloc(0x4100);
        flow::GetGameState()->controllingPlayer = player_;
        flow::GetGameState()->opponentFighter = other_;
        results_ = Alloc(64);
        entries_ = Alloc(64);
    }
    void List(int32_t kind, std::initializer_list<int8_t> members) {
        GuestAddress list = Alloc(static_cast<uint32_t>(members.size()) + 1);
        uint32_t k = 0;
        for (int8_t m : members) Store8(list + k++, static_cast<uint8_t>(m));
        Store8(list + k, 0xFF);
        Store32(kCharacterLists + ((static_cast<uint32_t>(kind) * 4u) & 0xFFu), list);
    }
    void Named(int32_t n, uint8_t character, const char* name) {
        Store8(kNamedEntryRecords + 2u * static_cast<uint32_t>(n), character);
        Store32(kNamedEntryNames + 4u * static_cast<uint32_t>(n), PlaceString(name));
    }
    void EarlierPicks(GuestAddress record, std::initializer_list<int16_t> picks) {
        uint32_t k = 0;
        for (int16_t p : picks) Store16(record + kEarlierPicksOffset + 8 * k++, static_cast<uint16_t>(p));
    }
    int32_t Pick(GuestAddress player, int32_t previous, int32_t preset, int32_t kind, uint32_t flags, int32_t i = 0) {
        return PickRandomCharacterEntry(player, previous, preset, kind, flags, i, results_, entries_);
    }
    int32_t R(int i = 0) { return static_cast<int32_t>(Load32(results_ + 4 * i)); }
    int32_t E(int i = 0) { return static_cast<int32_t>(Load32(entries_ + 4 * i)); }

    FakeRoutine<int32_t(int32_t, int32_t)> status_{GUEST_ADDRESS_OF(progress::GetEntryStatusByIndex)};
    FakeRoutine<int32_t(int32_t)> unlocked_{GUEST_ADDRESS_OF(progress::GetCharacterUnlockStatus)};
    FakeRoutine<int32_t(int32_t, int32_t, int32_t)> available_{GUEST_ADDRESS_OF(fight::IsVariantAvailable)};
    FakeRoutine<int32_t(int32_t, int32_t)> picker_{GUEST_ADDRESS_OF(flow::PickRandomCharacter)};
    GuestAddress player_ = 0, other_ = 0, results_ = 0, entries_ = 0;
};

TEST_F(CharacterPicksTest, FixedKinds) {
    EXPECT_EQ(Pick(player_, 7, 3, 0x50, 0), (3 << 8) | 7) << "the controlling player keeps character and preset";
    const int32_t drawn = Pick(other_, 7, 3, 0x50, 0);
    EXPECT_EQ(drawn & 0xFF, 7);
    EXPECT_LT(drawn >> 8, kPickVariants);
    const int32_t five = Pick(player_, 7, 0, 5, 0);
    EXPECT_EQ(five & 0xFF, 5);
    EXPECT_LT(five >> 8, kPickVariants);
    EXPECT_EQ(Pick(player_, 7, 0, 5, 0x00800009) & 0xFF, kPlaceholderB);
    EXPECT_EQ(R(), 9) << "the resolved character";
    EXPECT_EQ(Pick(player_, 7, 0, 5, 0x00C00000 | 0x300), (2 << 8) | kPlaceholderB) << "24 wins over 19; variant 2";
    // The player's own character.
    State()->settings = kSettingsBlockAddress;
    GuestPtr<FrontEndSettingsBlock>(kSettingsBlockAddress)->characterId = 12;
    EXPECT_EQ(Pick(player_, 7, 0, 0x30, 0x100) & 0xFF, 12);
    EXPECT_EQ(E(), -48);
}

TEST_F(CharacterPicksTest, NamedEntries) {
    Named(10, 8, "Ten");
    Named(20, 19, "Twenty");
    Named(30, 6, "");
    EXPECT_EQ(Pick(player_, 1, 0, 0x51, 20) & 0xFF, 19) << "a fixed entry may be a placeholder";
    EXPECT_EQ(E(), 20);
    EXPECT_EQ(Pick(player_, 1, 0, 0x51, 30) & 0xFF, 8) << "an empty name falls back to drawing";
    EXPECT_EQ(E(), 10);
    EXPECT_EQ(Pick(player_, 1, 0, 0x51, 0) & 0xFF, 8) << "drawn placeholders are rejected";
}

TEST_F(CharacterPicksTest, ListRules) {
    List(0x41, {2, 19, 24, 31, 4, 6});
    struct Case {
        uint32_t flags;
        int32_t previous;
        int32_t i;
        std::vector<int32_t> allowed;
    } cases[] = {
        {0x40000000, 0, 0, {2, 19, 24, 4, 6}},
        {0x08000000 | 0x04000000 | 0x40000000, 0, 0, {2, 4, 6}},
        {0x10000000 | 0x0C000000 | 0x40000000, 0, 1, {2, 6}},  // own pick 4
        {0x02000000 | 0x0C000000 | 0x40000000, 0, 1, {4, 6}},  // the other's pick 2
        {0x01000000 | 0x0C000000 | 0x40000000, 4, 0, {2, 6}},
        {0x10000000 | 0x0C000000 | 0x40000000, 0, 0, {2, 4, 6}},  // i = 0 compares nothing
    };
    EarlierPicks(player_, {4});
    EarlierPicks(other_, {2});
    for (const Case& c : cases) {
        for (int n = 0; n < 20; ++n) {
            const int32_t got = Pick(player_, c.previous, 0, 0x41, c.flags, c.i) & 0xFF;
            EXPECT_NE(std::find(c.allowed.begin(), c.allowed.end(), got), c.allowed.end()) << c.flags << " " << got;
        }
    }
    unlocked_.Invokes([](int32_t c) { return c == 6 ? 1 : 0; });
    EXPECT_EQ(Pick(player_, 0, 0, 0x41, 0x20000000) & 0xFF, 6);
}

TEST_F(CharacterPicksTest, EndlessDrawsEndInOrder) {
    // Every member rejected: the previous character stays (the console drew for ever).
    List(0x42, {3, 3});
    EXPECT_EQ(Pick(player_, 3, 0, 0x42, 0x01000000) & 0xFF, 3);
    List(0x43, {30, 5, 31});
    unlocked_.Invokes([](int32_t c) { return c == 5 ? 1 : 0; });
    EXPECT_EQ(Pick(player_, 9, 0, 0x43, 0x60000000) & 0xFF, 5);
    // An empty list (the console divided by zero).
    List(0x44, {});
    EXPECT_EQ(Pick(player_, 9, 0, 0x44, 0) & 0xFF, 9);
    // No named entry at all.
    EXPECT_EQ(Pick(player_, 9, 0, 0x51, 0) & 0xFF, 9);
    // No variant available: variant 0.
    status_.Returns(0);
    EXPECT_EQ(Pick(player_, 9, 4, 0x50, 0), 9);
}

TEST_F(CharacterPicksTest, FixedVariantRetriedAsItsLowBit) {
    // Variant field 5 + 1: variant 5 is locked, so 5 & 1 = 1.
    status_.Invokes([](int32_t, int32_t v) { return v == 1 ? 1 : 0; });
    EXPECT_EQ(Pick(player_, 0, 0, 7, 0x600), (1 << 8) | 7);
    EXPECT_EQ(status_.calls()[0], std::make_tuple(7, 5));
    // Variant 4 locked, 4 & 1 = 0 locked too: drawn until 1.
    EXPECT_EQ(Pick(player_, 0, 0, 7, 0x500), (1 << 8) | 7);
}

TEST_F(CharacterPicksTest, SpecialCharactersResolve) {
    EXPECT_EQ(ResolveSpecialCharacter(5, 0, 81, 73), 3);
    EXPECT_EQ(ResolveSpecialCharacter(5, 0, 81, 101), 17);
    EXPECT_EQ(ResolveSpecialCharacter(5, 0, 81, 0x01000000), 11);
    EXPECT_EQ(picker_.calls().back(), std::make_tuple(5, 3));
    EXPECT_EQ(ResolveSpecialCharacter(5, 0, 81, 0), 11);
    EXPECT_EQ(picker_.calls().back(), std::make_tuple(-1, 3));
    EXPECT_EQ(ResolveSpecialCharacter(5, 0, 3, 14), 14);
    available_.Invokes([](int32_t c, int32_t column, int32_t) { return c == 14 && column == 0 ? 1 : 0; });
    EXPECT_EQ(ResolveSpecialCharacter(5, 0, 3, 14), 11) << "column 4 unavailable";
    available_.Returns(1);
    available_.Invokes(nullptr);
    EXPECT_EQ(ResolveSpecialCharacter(5, 0, 3, 30), 0) << "a code above 26 becomes 0";
}

TEST_F(CharacterPicksTest, SeededDrawsRepeat) {
    List(0x45, {1, 2, 3, 4, 5, 6, 7, 8});
    auto run = [&] {
        framework::MersenneTwisterSeed(99);
        std::vector<int32_t> picks;
        for (int i = 0; i < 8; ++i) picks.push_back(Pick(player_, 0, 0, 0x45, 0, i));
        return picks;
    };
    EXPECT_EQ(run(), run());
}

}  // namespace
}  // namespace game::frontend::testing

// The blocked-word check: blank texts, runs of one character, the four word
// lists and their four tests, and texts too long for the check's buffers.
#include <string>
#include <vector>

#include "game/frontend/text_entry/blocked_words.h"
#include "runtime/function_table.h"
#include "support/guest_fixture.h"

using namespace guest;
using namespace game::frontend;

namespace {

// The word routines' calls as the check makes them: the text and the list.
struct WordCall {
    std::string routine, text;
    GuestAddress list;
    friend bool operator==(const WordCall&, const WordCall&) = default;
};
std::vector<WordCall> g_wordCalls;
std::string GuestText(GuestAddress at) {
    std::string s;
    for (char c; (c = char(Load8(at + uint32_t(s.size())))) != 0;) s.push_back(c);
    return s;
}
void RecordHasListedWord(GuestContext& c, uint8_t*) {
    g_wordCalls.push_back({"has", GuestText(uint32_t(c.r3)), uint32_t(c.r(4))});
    c.r3 = 0;
}
void RecordIsListedWord(GuestContext& c, uint8_t*) {
    g_wordCalls.push_back({"is", GuestText(uint32_t(c.r3)), uint32_t(c.r(4))});
    c.r3 = 0;
}

class BlockedWordsTest : public guest::testing::GuestTest {
protected:
    BlockedWordsTest() {
        // Every list empty until a test fills it.
        for (GuestAddress list :
             {kBlockedWordList1Address, kBlockedWordList2Address, kBlockedWordList3Address, kBlockedWordList4Address})
            Store32(list, 0);
    }
    // Fills a list (list 1 has room for two entries, list 2 for one).
    void SetList(GuestAddress list, const std::vector<std::string>& words) {
        for (size_t i = 0; i < words.size(); ++i) Store32(list + 4 * uint32_t(i), PlaceString(words[i]));
        Store32(list + 4 * uint32_t(words.size()), 0);
    }
    GuestAddress PlaceList(const std::vector<std::string>& words) {
        const GuestAddress list = Alloc(4 * uint32_t(words.size() + 1));
        for (size_t i = 0; i < words.size(); ++i) Store32(list + 4 * uint32_t(i), PlaceString(words[i]));
        return list;
    }
    void SetAllLists() {
        SetList(kBlockedWordList1Address, {"XQZ", "PQ9"});
        SetList(kBlockedWordList2Address, {"BAD"});
        SetList(kBlockedWordList3Address, {"VILE", "ROT"});
        SetList(kBlockedWordList4Address, {"UGLY", "FOUL"});
    }
    uint32_t Check(const std::string& text) { return IsTextBlocked(PlaceString(text)); }
};

struct Case {
    const char* text;
    uint32_t blocked;
    const char* why;
};

TEST_F(BlockedWordsTest, TableOfTextsWithFilledLists) {
    SetAllLists();
    const std::vector<Case> cases = {
        {"", 1, "empty"},
        {"     ", 1, "spaces only"},
        {"  A  ", 0, "a letter in spaces is checked alone"},
        {"AAA", 0, "three equal characters"},
        {"AAAA", 1, "four equal characters"},
        {"  1111  ", 1, "four equal digits in spaces"},
        {"AAAAB", 0, "four equal then another"},
        {"BAD", 1, "list 2 as the whole text"},
        {"A BAD B", 1, "list 2 word between words"},
        {"ABADB", 0, "list 2 inside a word"},
        {"bad", 0, "lower case never matches"},
        {"UGLY", 1, "list 4 whole word"},
        {"UG1LY", 1, "list 4 once the digit becomes a space and spaces go"},
        {"X UGLY9", 1, "list 4 word of the letters-only text"},
        {"ugly", 0, "lower case list 4"},
        {"AXQZA", 1, "list 1 inside the text"},
        {"X Q Z", 1, "list 1 across the removed spaces"},
        {"APQ9", 1, "list 1 with a digit"},
        {"AP Q 9", 1, "list 1 with spaces removed"},
        {"APQ-9", 0, "list 1 split by punctuation"},
        {"AVILEB", 1, "list 3 inside a word"},
        {"V-I-L-E", 1, "list 3 in the letters-only text"},
        {"vile", 0, "lower case list 3"},
        {"R o T", 0, "lower case letters drop out of list 3"},
        {"GOOD NAME", 0, "accepted"},
    };
    for (const Case& c : cases) EXPECT_EQ(Check(c.text), c.blocked) << c.why << ": \"" << c.text << "\"";
}

TEST_F(BlockedWordsTest, EmptyListsAcceptEveryNonBlankText) {
    for (const char* text : {"BAD", "A", "aaa", "AAAB", "  UGLY ", "\x80\x81", "ABC DEF"})
        EXPECT_EQ(Check(text), 0u) << text;
    for (const char* text : {"", " ", "AAAA", "zzzzzz"}) EXPECT_EQ(Check(text), 1u) << text;
}

TEST_F(BlockedWordsTest, NullTextIsRejected) { EXPECT_EQ(IsTextBlocked(0), 1u); }

TEST_F(BlockedWordsTest, ThirtyOneCharactersAreCheckedAndLongerTextsRejected) {
    const std::string t31(31, 'A'), t32 = "AB" + std::string(30, 'C');
    std::string mixed31;
    for (int i = 0; i < 31; ++i) mixed31 += char('A' + i % 26);
    EXPECT_EQ(Check(mixed31), 0u);
    EXPECT_EQ(Check("    " + mixed31), 0u) << "leading spaces do not count";
    EXPECT_EQ(Check(mixed31 + "B"), 1u) << "32 characters cannot be checked whole";
    EXPECT_EQ(Check(t31), 1u);
    EXPECT_EQ(Check(mixed31 + "      "), 1u) << "trailing spaces are still part of the copy";
}

TEST_F(BlockedWordsTest, LongTextWritesNothingBeyondItself) {
    // A long text in a guarded neighbourhood: the check only reads.
    const std::string longText(5000, 'Q');
    const GuestAddress at = PlaceString(longText);
    const GuestAddress after = Alloc(64);
    for (uint32_t i = 0; i < 64; ++i) Store8(after + i, 0xA5);
    EXPECT_EQ(IsTextBlocked(at), 1u);
    for (uint32_t i = 0; i < 64; ++i) EXPECT_EQ(Load8(after + i), 0xA5);
    for (uint32_t i = 0; i < 5000; ++i) ASSERT_EQ(Load8(at + i), 'Q');
}

TEST_F(BlockedWordsTest, ListedWordIsAnExactMatch) {
    const GuestAddress list = PlaceList({"CAT", "DOGS", ""});
    struct W {
        const char* s;
        uint32_t listed;
    };
    for (const W& w : {W{"CAT", 1}, W{"DOGS", 1}, W{"DOG", 0}, W{"CATS", 0}, W{"cat", 0}, W{"", 1}, W{" CAT", 0}})
        EXPECT_EQ(IsListedWord(PlaceString(w.s), list), w.listed) << w.s;
    const GuestAddress noEmpty = PlaceList({"CAT"});
    EXPECT_EQ(IsListedWord(PlaceString(""), noEmpty), 0u);
    EXPECT_EQ(IsListedWord(PlaceString("CAT"), PlaceList({})), 0u);
    EXPECT_EQ(IsListedWord(0, list), 0u);
    EXPECT_EQ(IsListedWord(PlaceString("CAT"), 0), 0u);
}

TEST_F(BlockedWordsTest, HasListedWordSplitsAtSpaces) {
    const GuestAddress list = PlaceList({"CAT", ""});
    struct W {
        const char* s;
        uint32_t has;
    };
    for (const W& w : {W{"CAT", 1}, W{"A CAT", 1}, W{"CAT B", 1}, W{"  CAT  ", 1}, W{"CATS", 0}, W{"C AT", 0}, W{"", 0},
                       W{"    ", 0}, W{"A  B", 0}})
        EXPECT_EQ(HasListedWord(PlaceString(w.s), list), w.has) << "\"" << w.s << "\"";
}

TEST_F(BlockedWordsTest, UnterminatedEntryNeverMatchesAndListWalkIsBounded) {
    // An entry that does not end within its bound, then a good one.
    const GuestAddress longEntry = Alloc(kBlockedEntryMaxLength + 8);
    for (uint32_t i = 0; i < kBlockedEntryMaxLength + 8; ++i) Store8(longEntry + i, 'A');
    const GuestAddress list = Alloc(12);
    Store32(list, longEntry), Store32(list + 4, PlaceString("CAT")), Store32(list + 8, 0);
    EXPECT_EQ(IsListedWord(PlaceString("CAT"), list), 1u);
    EXPECT_EQ(IsListedWord(PlaceString(std::string(kBlockedEntryMaxLength + 8, 'A')), list), 0u);
    // A list with no end: every slot the same entry, past the walk's bound.
    const GuestAddress endless = Alloc(4 * (kBlockedListMaxEntries + 16));
    const GuestAddress dog = PlaceString("DOG");
    for (uint32_t i = 0; i < kBlockedListMaxEntries + 16; ++i) Store32(endless + 4 * i, dog);
    EXPECT_EQ(IsListedWord(PlaceString("CAT"), endless), 0u);
    EXPECT_EQ(HasListedWord(PlaceString("A DOG"), endless), 1u);
}

// The whole-word tests and the letters-only exact test go through the word
// routines (their registered forms), on the texts each step builds: the
// trimmed text against list 2, its letters-only form against list 4, then
// the letters-only text without spaces against list 4.
TEST_F(BlockedWordsTest, TheWordTestsCallTheWordRoutinesOnEachStepsText) {
    g_wordCalls.clear();
    const GuestRoutine has = zuk::runtime::ReplaceRoutine(GUEST_ADDRESS_OF(HasListedWord), &RecordHasListedWord);
    const GuestRoutine is = zuk::runtime::ReplaceRoutine(GUEST_ADDRESS_OF(IsListedWord), &RecordIsListedWord);
    EXPECT_EQ(Check("  NO 1 way  "), 0u);
    zuk::runtime::ReplaceRoutine(GUEST_ADDRESS_OF(HasListedWord), has);
    zuk::runtime::ReplaceRoutine(GUEST_ADDRESS_OF(IsListedWord), is);
    const std::vector<WordCall> expected = {
        {"has", "NO 1 way", kBlockedWordList2Address},
        {"has", "NO      ", kBlockedWordList4Address},
        {"is", "NO", kBlockedWordList4Address},
    };
    EXPECT_EQ(g_wordCalls, expected);
}

}  // namespace

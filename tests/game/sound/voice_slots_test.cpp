// The voice slots: cue files attached in both byte orders, the rotation and
// the schedule, malformed cue files refused, and the voice texts.
#include <array>
#include <cstring>
#include <string>
#include <tuple>
#include <vector>

#include "game/effects/fighters/character_effects.h"
#include "game/effects/fighters/fighter_captions.h"
#include "game/effects/stage/stage_effects.h"

#include "game/frontend/menus/screens.h"
#include "game/input/pad_state.h"
#include "game/records/fighter_record.h"
#include "game/records/game_state.h"
#include "game/sound/fighter_sounds.h"
#include "game/sound/sound_banks.h"
#include "game/sound/sound_packs.h"
#include "game/sound/sound_frontend.h"
#include "game/sound/sound_requests.h"
#include "game/sound/sound_state.h"
#include "game/sound/voice_slots.h"
#include "game/text/text_tables.h"
#include "support/fake_routine.h"
#include "support/guest_fixture.h"
#include "support/guest_snapshot.h"
#include "support/layout_builder.h"
#include "support/log_capture.h"
#include "support/sound_request_probe.h"
#include "sound_request_fixture.h"

using namespace game::sound;
using Named = guest::testing::SoundRequestProbe::Named;
using namespace guest;
using guest::testing::FakeRoutine;

using game::sound::testing::SoundRequestTest;

// ---- voice slots ----------------------------------------------------------------------------

namespace {

struct Cue {
    int16_t time, id, parameter;
};

// A voice cue file: lines of (first cue entry, variants), cue entries of cues; little-endian when asked.
std::vector<uint8_t> CueFile(const std::vector<std::pair<int16_t, int16_t>>& lines,
                             const std::vector<std::vector<Cue>>& entries, bool little) {
    std::vector<uint8_t> f(32 + 8 * lines.size() + 132 * entries.size(), 0);
    auto put16 = [&](size_t at, uint16_t v) {
        f[at + (little ? 0 : 1)] = static_cast<uint8_t>(v);
        f[at + (little ? 1 : 0)] = static_cast<uint8_t>(v >> 8);
    };
    auto put32 = [&](size_t at, uint32_t v) {
        for (int i = 0; i < 4; ++i) f[at + (little ? i : 3 - i)] = static_cast<uint8_t>(v >> (8 * i));
    };
    std::memcpy(f.data(), "VCUE", 4);
    put32(16, 0x1000);
    put32(20, static_cast<uint32_t>(entries.size()));
    put32(24, static_cast<uint32_t>(32 + 8 * lines.size()));
    put32(28, static_cast<uint32_t>(lines.size()));
    for (size_t i = 0; i < lines.size(); ++i) {
        put16(32 + 8 * i, static_cast<uint16_t>(lines[i].first));
        put16(32 + 8 * i + 4, static_cast<uint16_t>(lines[i].second));
    }
    for (size_t e = 0; e < entries.size(); ++e) {
        size_t at = 32 + 8 * lines.size() + 132 * e + 4;
        for (size_t c = 0; c < 16; ++c) {
            const Cue cue = c < entries[e].size() ? entries[e][c] : Cue{-1, 0, 0};
            put16(at + 8 * c, static_cast<uint16_t>(cue.time));
            put16(at + 8 * c + 2, static_cast<uint16_t>(cue.id));
            put16(at + 8 * c + 4, static_cast<uint16_t>(cue.parameter));
        }
    }
    return f;
}

}  // namespace

class VoiceSlotTest : public SoundRequestTest {
protected:
    VoiceSlotTest() { std::memcpy(g_voiceSlotImageData.cueMagic, "VCUE", 4); }
    GuestAddress Attach(const std::vector<uint8_t>& file, int32_t expect = 0) {
        GuestAddress at = PlaceBytes(file.data(), static_cast<uint32_t>(file.size()));
        EXPECT_EQ(AttachVoiceCueData(VoiceSlotOf(0), at, static_cast<uint32_t>(file.size())), expect);
        return at;
    }
    std::vector<int16_t> Frames() {
        std::vector<int16_t> frames;
        for (const VoiceCueEntry& e : VoiceSlotOf(0)->entries)
            if (e.frames != -1) frames.push_back(e.frames);
        return frames;
    }
};

// The voice-slot tasks' start and end routines do nothing.
TEST_F(VoiceSlotTest, TheSlotTasksStartAndEndChangeNothing) {
    const GuestAddress node = Alloc(0x100);
    for (uint32_t i = 0; i < 0x100; ++i) Store8(node + i, static_cast<uint8_t>(i * 9 + 2));
    const guest::testing::GuestSnapshot before(Alloc(4));
    for (GuestAddress routine : {GUEST_ADDRESS_OF(VoiceSlotTaskStart), GUEST_ADDRESS_OF(VoiceSlotTaskEnd)}) {
        CallGuest<void>(routine, node);
        EXPECT_EQ(before.Changes(), "") << routine;
    }
}

TEST_F(VoiceSlotTest, BothByteOrdersAttachAndQueue) {
    for (bool little : {true, false}) {
        Attach(CueFile({{0, 1}}, {{{2, 0x4000, 0}, {4, 7, 1}, {1, 8, 2}}}, little));
        EXPECT_EQ(VoiceSlotOf(0)->active, 1);
        // Trimmed: the lead-in is the first real sound's time (4); times below it become 0.
        EXPECT_EQ(QueueVoiceLine(VoiceSlotOf(0), 0x1000, 0, 0, 1), 0);
        EXPECT_EQ(Frames(), (std::vector<int16_t>{0, 0, 0})) << little;
        ResetVoiceSlotByIndex(0);
        EXPECT_EQ(QueueVoiceLine(VoiceSlotOf(0), 0x1000, 0, 0, 0), 0);
        EXPECT_EQ(Frames(), (std::vector<int16_t>{4, 8, 2})) << "times divided by the frame step";
        ResetVoiceSlotByIndex(0);
    }
}

TEST_F(VoiceSlotTest, RotationRandomAndTheFullSchedule) {
    Attach(CueFile({{0, 3}, {3, 0}}, {{{0, 1, 0}}, {{0, 2, 0}}, {{0, 3, 0}}}, true));
    for (int32_t expect : {0, 1, 2, 0}) EXPECT_EQ(QueueVoiceLine(VoiceSlotOf(0), 0, 0, -1, 0), expect);
    ResetVoiceLineCounters(VoiceSlotOf(0));
    EXPECT_EQ(QueueVoiceLine(VoiceSlotOf(0), 0, 0, -1, 0), 0);
    int32_t random = QueueVoiceLine(VoiceSlotOf(0), 0, 0, -2, 0);
    EXPECT_TRUE(random >= 0 && random < 3);
    EXPECT_EQ(QueueVoiceLine(VoiceSlotOf(0), 0, 1, 0, 0), -1) << "a line without variants";
    EXPECT_EQ(QueueVoiceLine(VoiceSlotOf(0), 0, 2, 0, 0), -1) << "past the lines";
    EXPECT_EQ(QueueVoiceLine(VoiceSlotOf(0), 0, 0, 3, 0), -1) << "a variant past the line";
    while (Frames().size() < 24) ASSERT_EQ(QueueVoiceLine(VoiceSlotOf(0), 0, 0, 0, 0), 0);
    EXPECT_EQ(AddVoiceSlotEntry(VoiceSlotOf(0), 0, VoiceSlotOf(0)->cueTable + 4), -1) << "the 25th cue";
}

TEST_F(VoiceSlotTest, MalformedCueFilesAreRefusedUntouched) {
    std::vector<uint8_t> good = CueFile({{0, 1}}, {{{0, 1, 0}}}, true);
    struct Case {
        const char* what;
        size_t at;
        uint8_t value;
        size_t keep;  // bytes handed over
        int32_t expect;
    } cases[] = {
        {"magic", 0, 'X', 0, -1},    {"version", 17, 0x20, 0, -2},    {"line count", 28, 200, 0, -1},
        {"cue count", 20, 9, 0, -1}, {"cue offset", 26, 0x10, 0, -1}, {"short", 0, 'V', 40, -1},
    };
    for (const Case& c : cases) {
        std::vector<uint8_t> bad = good;
        bad[c.at] = c.value;
        if (c.keep) bad.resize(c.keep);
        GuestAddress at = PlaceBytes(bad.data(), static_cast<uint32_t>(bad.size()));
        EXPECT_EQ(AttachVoiceCueData(VoiceSlotOf(0), at, static_cast<uint32_t>(bad.size())), c.expect) << c.what;
        EXPECT_EQ(VoiceSlotOf(0)->active, 0) << c.what;
        EXPECT_EQ(std::memcmp(guest::HostPtr(at), bad.data(), bad.size()), 0) << c.what << ": nothing converted";
    }
    // A line naming cue entries past the table is cut to those there.
    std::vector<uint8_t> far = CueFile({{0, 5}}, {{{0, 1, 0}}, {{0, 1, 0}}}, true);
    Attach(far);
    EXPECT_EQ(QueueVoiceLine(VoiceSlotOf(0), 0, 0, 2, 0), -1);
    EXPECT_EQ(QueueVoiceLine(VoiceSlotOf(0), 0, 0, 1, 0), 1);
}

TEST_F(VoiceSlotTest, ACueTableOverTheHeaderIsRefusedAndNothingPastTheFileIsWritten) {
    // 132 bytes, little-endian: two lines and one cue entry placed at offset
    // 0, over the header. Converting the entry would swap the checked line
    // count again (2 becomes 512), and resetting the counters would then
    // write past the file.
    std::vector<uint8_t> file = CueFile({{0, 1}, {0, 1}}, {}, true);
    file.resize(132, 0);
    file[20] = 1;  // one cue entry
    file[24] = 0;  // at offset 0
    constexpr uint32_t kGuard = 4096;
    std::vector<uint8_t> placed = file;
    placed.resize(file.size() + kGuard, 0xA5);
    const GuestAddress at = PlaceBytes(placed.data(), static_cast<uint32_t>(placed.size()));
    guest::testing::LogCapture io("io");
    EXPECT_EQ(AttachVoiceCueData(VoiceSlotOf(0), at, static_cast<uint32_t>(file.size())), -1);
    EXPECT_EQ(io.CategoryLines().size(), 1u);
    ResetVoiceLineCounters(VoiceSlotOf(0));
    EXPECT_EQ(VoiceSlotOf(0)->active, 0);
    EXPECT_EQ(std::memcmp(guest::HostPtr(at), placed.data(), placed.size()), 0) << "the file and the bytes after it";
    // The same table right after the lines is taken.
    std::vector<uint8_t> good = CueFile({{0, 1}, {0, 1}}, {{{0, 1, 0}}}, true);
    Attach(good);
    EXPECT_EQ(QueueVoiceLine(VoiceSlotOf(0), 0, 1, 0, 0), 0);
}

TEST_F(VoiceSlotTest, StoppingAPlayerClearsItsSlotUnlessKept) {
    Attach(CueFile({{0, 1}}, {{{0, 1, 0}}}, true));
    QueueVoiceLine(VoiceSlotOf(0), 0, 0, 0, 0);
    StopPlayerSounds(0, 0, 1);
    EXPECT_EQ(Frames().size(), 1u);
    StopPlayerSounds(0, 0, 0);
    EXPECT_TRUE(Frames().empty());
}

// The subtitle texts of voice lines: character 6's list {line 2 variant 0: text 4, line 2 variant 1: text 9,
// line 5 variant 0: text 1}, its alternate list {line 2 variant 0: text 12}.
class VoiceTextTest : public VoiceSlotTest {
protected:
    VoiceTextTest() {
        fighter_ = game::fight::GetFighterRecord(0);
        fighter_->fighterIndex = 0;
        fighter_->bodyNumber = 6;
        GuestAddress lists = Alloc(4 * 66);
        Store32(lists + 4 * 6, List({{2, 1, 4}, {2, 2, 9}, {5, 1, 1}}));
        Store32(lists + 4 * (33 + 6), List({{2, 1, 12}}));
        g_voiceSlotImageData.voiceTextLists = lists;
    }
    ~VoiceTextTest() override { g_voiceSlotImageData = VoiceSlotImageData{}; }
    GuestAddress List(const std::vector<std::array<int, 3>>& entries) {
        GuestAddress list = Alloc(4 * static_cast<uint32_t>(entries.size() + 1));
        for (size_t i = 0; i < entries.size(); ++i) {
            Store8(list + 4 * static_cast<uint32_t>(i), static_cast<uint8_t>(entries[i][0]));
            Store8(list + 4 * static_cast<uint32_t>(i) + 1, static_cast<uint8_t>(entries[i][1]));
            Store16(list + 4 * static_cast<uint32_t>(i) + 2, static_cast<uint16_t>(entries[i][2]));
        }
        Store8(list + 4 * static_cast<uint32_t>(entries.size()), kVoiceTextListEnd);
        return list;
    }
    GuestPtr<game::fight::FighterRecord> fighter_;
};

TEST_F(VoiceTextTest, TextsByLineAndVariant) {
    struct Case {
        int32_t line, variant, text;
    } cases[] = {{2, 0, 5}, {2, 1, 10}, {5, 0, 2}, {5, 1, 0}, {3, 0, 0}};
    for (const Case& c : cases) EXPECT_EQ(FindVoiceLineText(fighter_.Address(), c.line, c.variant), c.text);
    // The alternate voices take the second list.
    game::flow::GetGameState()->word15C = 1;
    Store8(game::fight::kCharacterAltVoiceTableAddress + 6, 1);
    EXPECT_EQ(FindVoiceLineText(fighter_.Address(), 2, 0), 13);
    EXPECT_EQ(FindVoiceLineText(fighter_.Address(), 2, 1), 0);
    game::flow::GetGameState()->word15C = 0;
    // Characters without a list, or outside the lists, have no texts.
    fighter_->bodyNumber = 7;
    EXPECT_EQ(FindVoiceLineText(fighter_.Address(), 2, 0), 0);
    fighter_->bodyNumber = 40;
    EXPECT_EQ(FindVoiceLineText(fighter_.Address(), 2, 0), 0);
}

TEST_F(VoiceTextTest, AnEntrysTextComesFromThePlayersKindThirteenTable) {
    // A one-language table of kind 13 (player 0) with texts 1..10: "t1".."t10".
    constexpr uint32_t kCount = 10;
    std::vector<uint8_t> table(game::text::kTextTableHeaderSize + 4 * kCount, 0);
    auto le32 = [&](size_t at, uint32_t v) {
        for (int i = 0; i < 4; ++i) table[at + i] = static_cast<uint8_t>(v >> (8 * i));
    };
    le32(0, 1);
    le32(4, kCount);
    std::string strings;
    for (uint32_t i = 0; i < kCount; ++i) {
        le32(game::text::kTextTableHeaderSize + 4 * i, static_cast<uint32_t>(strings.size()));
        strings += "t" + std::to_string(i + 1);
        strings.push_back('\0');
    }
    table.insert(table.end(), strings.begin(), strings.end());
    game::text::TextState()->grid[1][13] = PlaceBytes(table.data(), static_cast<uint32_t>(table.size()));
    game::flow::GetGameState()->textLanguage = 1;
    auto text = [&](int32_t entry) {
        GuestAddress at = GetVoiceLineText(fighter_.Address(), entry);
        return at ? std::string(reinterpret_cast<const char*>(HostPtr(at))) : std::string("(none)");
    };
    EXPECT_EQ(text(0), "t5");
    EXPECT_EQ(text(1), "t10");
    EXPECT_EQ(text(2), "t2");
    EXPECT_EQ(text(3), "(none)") << "the end mark";
    EXPECT_EQ(text(-1), "(none)");
}

TEST_F(VoiceTextTest, AQueuedLineShowsItsSubtitle) {
    FakeRoutine subtitle(&game::effects::ShowFighterCaption);
    Attach(CueFile({{0, 3}, {3, 0}, {0, 1}}, {{{0, 1, 0}}, {{0, 2, 0}}, {{0, 3, 0}}}, true));
    GuestAddress timing = Alloc(8);
    Store32(timing, 101);
    Store8(timing + 4, 11);
    g_voiceSlotImageData.subtitleTimingWord = timing;
    g_voiceSlotImageData.subtitleTimeByte = timing + 4;
    // Line 2's only variant has text 4 (+ 1), shown for the timing word less the byte.
    PlayFighterVoiceLine(fighter_.Address(), 2, 0);
    ASSERT_EQ(subtitle.callCount(), 1u);
    EXPECT_EQ(subtitle.calls()[0], std::make_tuple(fighter_, 5, 90, -1, -1));
    EXPECT_EQ(Frames().size(), 1u);
    // Line 0 has no texts; in scene state 7 the time is halved.
    game::flow::GetGameState()->sceneState = 7;
    PlayFighterVoiceLine(fighter_.Address(), 0, 1);
    ASSERT_EQ(subtitle.callCount(), 2u);
    EXPECT_EQ(subtitle.calls()[1], std::make_tuple(fighter_, 0, 45, -1, -1));
    PlayFighterVoiceLine(fighter_.Address(), 1, 0);
    EXPECT_EQ(subtitle.callCount(), 2u) << "a line without variants shows nothing";
    // Rotation, then its reset through the fighter.
    for (int32_t expect : {0, 1}) EXPECT_EQ(QueueVoiceLine(VoiceSlotOf(0), 0, 0, -1, 0), expect);
    ResetPlayerVoiceLineCounters(fighter_.Address());
    EXPECT_EQ(QueueVoiceLine(VoiceSlotOf(0), 0, 0, -1, 0), 0);
}

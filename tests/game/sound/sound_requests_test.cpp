// The request layer, the voice slots and the voice-line records, on a manager
// whose banks all wait in pending slots (no engine below).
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
#include "game/sound/sound_requests.h"
#include "game/sound/sound_state.h"
#include "game/sound/voice_slots.h"
#include "game/text/text_tables.h"
#include "support/fake_routine.h"
#include "support/guest_fixture.h"
#include "support/layout_builder.h"
#include "support/log_capture.h"
#include "support/sound_request_probe.h"

using namespace game::sound;
using Named = guest::testing::SoundRequestProbe::Named;
using namespace guest;
using guest::testing::FakeRoutine;

class SoundRequestTest : public guest::testing::GuestTest {
protected:
    SoundRequestTest() : probe_([this](uint32_t bytes) { return Alloc(bytes, 16); }) {
        game::input::PadTime()->frameStep = 0.5f;
        g_soundRequestImageData.soundEffectScale = 1.0f;
    }
    std::vector<Named> Take() { return probe_.Take(); }
    guest::testing::SoundRequestProbe probe_;
};

TEST_F(SoundRequestTest, SoundEffectsAndTheirParameter) {
    struct Case {
        int32_t sound;
        float parameter;
        int32_t result, pool, index, named, parameterA;
    } cases[] = {
        {0, 0.0f, 0, 0, 0, 0, 0},       {34, 0.0f, 0, 0, 0, 34, 0},        {35, 0.0f, -1, 0, 0, 0, 0},
        {-1, 0.0f, -1, 0, 0, 0, 0},     {33, 0.0f, -1, 0, 0, 0, 0},        {5, -128.0f, 0, 0, 0, 5, 128},
        {5, -127.0f, 0, 0, 0, 5, -127}, {5, 40000.0f, 0, 0, 0, 5, -25280}, {5, 12.9f, 0, 0, 0, 5, 12},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(PlaySoundEffect(c.sound, c.parameter), c.result) << c.sound << " " << c.parameter;
        GuestPtr<SoundManager> m = TheSoundManager();
        std::vector<Named> named;
        for (uint32_t i = 0; i < kPendingSlotCount; ++i)
            if (m->pending[i] != 0u) {
                GuestPtr<PendingSoundRequest> w(m->pending[i] + game::framework::kTaskWorkOffset);
                EXPECT_EQ(w->request.parameterA, c.parameterA) << c.sound << " " << c.parameter;
                EXPECT_EQ(w->request.volume, 1.0f);
                EXPECT_EQ(w->request.frequencyRatio, 1.0f);
            }
        named = Take();
        if (c.result != 0) {
            EXPECT_TRUE(named.empty()) << c.sound;
            continue;
        }
        ASSERT_EQ(named.size(), 1u) << c.sound;
        EXPECT_EQ(named[0].pool, c.pool);
        EXPECT_EQ(named[0].index, c.index);
        EXPECT_EQ(named[0].sound, c.named);
    }
    SoundState()->specialSetAReady = 1;
    EXPECT_EQ(PlaySoundEffect(33, 0.0f), 0);
    std::vector<Named> named = Take();
    ASSERT_EQ(named.size(), 1u);
    EXPECT_EQ(named[0].pool, 3);
    EXPECT_EQ(named[0].sound, 0);
}

TEST_F(SoundRequestTest, AnnouncerClipsNumbersAndMute) {
    EXPECT_EQ(PlayCategory3Sound(52, 0), -1);
    EXPECT_EQ(PlayCategory3Sound(10, 7), 0);
    std::vector<Named> named = Take();
    ASSERT_EQ(named.size(), 1u);
    EXPECT_EQ(named[0].index, 3);
    EXPECT_EQ(named[0].sound, 10);
    EXPECT_EQ(named[0].delay, 7);
    game::flow::GetGameState()->restartWord = 1;
    EXPECT_EQ(PlayCategory3Sound(10, 0), 0);
    EXPECT_TRUE(Take().empty()) << "muted";
    game::flow::GetGameState()->restartWord = 0;

    g_soundRequestImageData.tensClipLength[2] = 3;  // 3 / 0.5 = 6 frames
    struct Case {
        int32_t number;
        std::vector<std::pair<int32_t, int32_t>> clips;  // (clip, delay)
    } cases[] = {{0, {{1, 4}}},   {10, {{11, 4}}},          {11, {{29, 4}}}, {20, {{38, 4}}},
                 {30, {{39, 4}}}, {21, {{38, 4}, {2, 10}}}, {100, {}},       {-1, {}}};
    for (const Case& c : cases) {
        int32_t result = PlayNumberSound(c.number, 4);
        named = Take();
        if (c.clips.empty()) {
            EXPECT_EQ(result, -1) << c.number;
            continue;
        }
        ASSERT_EQ(named.size(), c.clips.size()) << c.number;
        for (size_t i = 0; i < named.size(); ++i) {
            EXPECT_EQ(named[i].sound, c.clips[i].first) << c.number;
            EXPECT_EQ(named[i].delay, c.clips[i].second) << c.number;
        }
    }
}

TEST_F(SoundRequestTest, PlayerAndObjectSounds) {
    GuestAddress player = Alloc(4);
    for (auto [byte, index] : std::vector<std::pair<uint8_t, int32_t>>{{0, 6}, {1, 7}, {2, 6}, {3, 7}}) {
        Store8(player, byte);
        PlayPlayerCategorySound(player, 9);
        std::vector<Named> named = Take();
        ASSERT_EQ(named.size(), 1u);
        EXPECT_EQ(named[0].index, index) << int(byte);
        EXPECT_EQ(named[0].sound, 9);
    }
    const int32_t table[5][2] = {{0, 17}, {2, 10}, {2, 5}, {0, 2}, {2, 11}};
    for (int kind = 0; kind < 5; ++kind) {
        EXPECT_EQ(PlayObjectSound(kind), 0);
        std::vector<Named> named = Take();
        ASSERT_EQ(named.size(), 1u);
        EXPECT_EQ(named[0].index, table[kind][0]);
        EXPECT_EQ(named[0].sound, table[kind][1]);
    }
    EXPECT_EQ(PlayObjectSound(5), -1);
    EXPECT_EQ(PlayObjectSound(-1), -1);
    EXPECT_EQ(PlaySpecialBankSound(4, 0.0f), -1);
    SoundState()->specialSetBReady = 1;
    EXPECT_EQ(PlaySpecialBankSound(4, 0.0f), 0);
    EXPECT_EQ(Take().at(0).pool, 3);
    Store8(player, 1);
    EXPECT_EQ(GetSoundFlagBitIndex(player), 32);
    *PendingLoadWord(1) = 1;
    EXPECT_EQ(GetSoundFlagBitIndex(player), 31);
}

// FadeChannelWithDefaults(channel, start level, end level, frame count): a channel outside 0..31 does nothing; a
// negative level takes the channel's base level; the base level follows the fade and ends at the end level.
TEST_F(SoundRequestTest, FadesWithDefaultsTakeTheBaseLevel) {
    SoundState()->channelBaseLevels[31] = 0.5f;
    FadeChannelWithDefaults(32, 0.0f, 1.0f, 10);
    FadeChannelWithDefaults(-1, 0.0f, 1.0f, 10);
    for (uint32_t c = 0; c < 32; ++c) EXPECT_EQ(SoundGlobals()->fadeTasks[c], 0u) << c;
    struct Case {
        int32_t channel;
        float start, end;
        int32_t frames;
        float from, to;  // what the fade runs between
    } cases[] = {
        {12, -1.0f, 0.25f, 4, 0.75f, 0.25f}, {13, 0.5f, -2.0f, 6, 0.5f, 0.75f}, {14, 0.0f, 1.0f, 3, 0.0f, 1.0f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.channel);
        SoundState()->channelBaseLevels[c.channel] = 0.75f;
        FadeChannelWithDefaults(c.channel, c.start, c.end, c.frames);
        EXPECT_EQ(SoundGlobals()->channelLevels[c.channel], c.from);
        GuestPtr<game::framework::TaskNode> task(SoundGlobals()->fadeTasks[c.channel].get());
        ASSERT_TRUE(task);
        GuestPtr<ChannelFadeWork> work(task.Address() + game::framework::kTaskWorkOffset);
        EXPECT_EQ(work->frames, c.frames);
        EXPECT_EQ(work->target, c.to);
        EXPECT_EQ(work->mirror,
                  kSoundFrontEndStateAddress + offsetof(SoundFrontEndState, channelBaseLevels) + 4 * c.channel);
        for (int32_t f = 0; f <= c.frames; ++f) RunChannelFade(task);
        EXPECT_EQ(SoundGlobals()->channelLevels[c.channel], c.to);
        EXPECT_EQ(SoundState()->channelBaseLevels[c.channel], c.to) << "the base level ends at the end level";
    }
}

TEST_F(SoundRequestTest, ChannelOneTakesTheStagesLevel) {
    FakeRoutine index(&game::effects::GetStageTableIndex);
    // The front end's map cursor cell of level 2: attribute 2 x 0.1 = 0.2 in game mode 14.
    layout_test::BindMapCursorCell([this](uint32_t size) { return Alloc(size, 16); }, 0, 2);
    game::frontend::g_frontEndImageData.gridLevelScale = 0.1f;
    GuestAddress levels = Alloc(4 * 4);
    for (uint32_t i = 0; i < 4; ++i) StoreFloat(levels + 4 * i, 0.25f * static_cast<float>(i + 1));
    g_soundRequestImageData.defaultStageLevel = 0.6f;
    g_soundRequestImageData.stageLevels = levels;
    g_soundRequestImageData.stageLevelCount = 4;
    g_soundRequestImageData.gridLevelFactor = 0.5f;
    struct Case {
        int32_t stage, mode, index;
        float level;
    } cases[] = {
        {2, 1, 1, 0.5f},           {0x42, 1, 2, 0.75f}, {17, 1, 1, 0.6f},  {16, 1, 3, 1.0f},
        {15, 14, 0, 0.25f + 0.1f}, {16, 14, 4, 0.7f},   {14, 14, 1, 0.5f}, {2, 1, -1, 0.6f},
    };
    for (const Case& c : cases) {
        game::flow::GetGameState()->gameMode = static_cast<int16_t>(c.mode);
        index.Returns(c.index);
        SetSoundChannelParams(c.stage);
        EXPECT_FLOAT_EQ(SoundState()->channelOneLevel, c.level) << c.stage << " " << c.mode << " " << c.index;
        EXPECT_FLOAT_EQ(SoundGlobals()->channelLevels[1], c.level) << c.stage;
    }
    // Only stage kinds 15 and 16 in game mode 14 take the attribute (the cases above tell them apart).
    g_soundRequestImageData = SoundRequestImageData{};
    game::frontend::g_frontEndImageData = game::frontend::FrontEndImageData{};
}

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

// ---- voice-line records and mouth shapes ----------------------------------------------------

class VoiceLineTest : public SoundRequestTest {
protected:
    VoiceLineTest() {
        g_voiceLineImageData.byteLevelScale = 1.0f / 256.0f;
        g_voiceLineImageData.lineStartPosition = 0.0f;
        fighter_ = game::fight::GetFighterRecord(0);
        fighter_->fighterIndex = 0;
        fighter_->bodyNumber = 7;
        fighter_->voiceData = 0x1234;
    }
    // A record holding `lines` lines of one variant each, every line one entry of `frames` frames from frame 0.
    void Load(uint32_t part, int32_t lines, int16_t frames, const std::vector<std::pair<int8_t, uint16_t>>& shapes) {
        GuestPtr<VoiceLineRecord> r = VoiceLineRecordOf(0, part);
        uint32_t entries = static_cast<uint32_t>(lines);
        GuestAddress file = Alloc(64 + 84 * entries + 14 * static_cast<uint32_t>(shapes.size()));
        Store32(file + 28, static_cast<uint32_t>(lines));
        for (int32_t i = 0; i < lines && i < 8; ++i) Store32(file + 32 + 4 * i, 1);
        for (uint32_t e = 0; e < entries; ++e) {
            Store16(file + 64 + 84 * e, 0);
            Store16(file + 64 + 84 * e + 2, static_cast<uint16_t>(frames));
        }
        GuestAddress table = file + 64 + 84 * entries;
        for (size_t f = 0; f < shapes.size(); ++f) {
            Store8(table + 14 * f, static_cast<uint8_t>(shapes[f].first));
            Store8(table + 14 * f + 2, static_cast<uint8_t>(shapes[f].second));
            Store8(table + 14 * f + 3, static_cast<uint8_t>(shapes[f].second >> 8));
        }
        r->file = file;
        r->entryTable = file + 64;
        r->frameTable = table;
        for (int32_t i = 0; i < 8; ++i) r->firstEntry[i] = i;
        r->state = 1;
        r->characterId = 7;
        r->fileBytes = 64 + 84 * entries + 14 * static_cast<uint32_t>(shapes.size());
        r->frameCount = static_cast<uint32_t>(shapes.size());
        r->endRoutine = 0;
    }
    GuestPtr<game::fight::FighterRecord> fighter_;
};

TEST_F(VoiceLineTest, LinesNumberAcrossBothRecords) {
    Load(0, 5, 4, {{0, 0}});
    Load(1, 3, 4, {{0, 0}});
    StartFighterVoiceLine(fighter_.Address(), 7, 0, 1.0f);
    EXPECT_EQ(VoiceLineRecordOf(0, 1)->state, 2);
    EXPECT_EQ(VoiceLineRecordOf(0, 1)->line, 2);
    EXPECT_EQ(VoiceLineRecordOf(0, 0)->state, 1);
    StartFighterVoiceLine(fighter_.Address(), 1, 0, 2.0f);
    EXPECT_EQ(VoiceLineRecordOf(0, 0)->state, 2);
    EXPECT_EQ(VoiceLineRecordOf(0, 0)->step, 1.0f) << "frame step 0.5 x rate 2";
    EXPECT_EQ(VoiceLineRecordOf(0, 1)->state, 1);
    // Line 5 with B holding no data stops A and starts nothing.
    VoiceLineRecordOf(0, 1)->state = 0;
    VoiceLineRecordOf(0, 1)->file = 0;
    StartFighterVoiceLine(fighter_.Address(), 5, 0, 1.0f);
    EXPECT_EQ(VoiceLineRecordOf(0, 0)->state, 1);
    // Another character, a variant past the line: ignored.
    fighter_->bodyNumber = 8;
    StartFighterVoiceLine(fighter_.Address(), 0, 0, 1.0f);
    EXPECT_EQ(VoiceLineRecordOf(0, 0)->state, 1);
    fighter_->bodyNumber = 7;
    StartFighterVoiceLine(fighter_.Address(), 0, 1, 1.0f);
    EXPECT_EQ(VoiceLineRecordOf(0, 0)->state, 1);
}

TEST_F(VoiceLineTest, MouthShapesFollowTheLineToItsEnd) {
    std::vector<std::pair<int8_t, uint16_t>> frames;
    for (int i = 0; i < 10; ++i) frames.push_back({static_cast<int8_t>(i == 3 ? 7 : i == 4 ? -3 : 1), 128});
    frames[5].second = 1000;  // above 1 / scale: 1.0
    Load(0, 1, 10, frames);
    GuestAddress end = GUEST_ADDRESS_OF(StopFighterVoiceLines);
    VoiceLineRecordOf(0, 0)->endRoutine = end;
    GuestAddress shape = Alloc(4), level = Alloc(4);
    ReadFighterMouthShape(fighter_.Address(), shape, level);
    EXPECT_EQ(Load32(shape), 0u);
    EXPECT_EQ(LoadFloat(level), 0.0f) << "no record plays";
    game::input::PadTime()->frameStep = 1.0f;
    StartFighterVoiceLine(fighter_.Address(), 0, 0, 1.0f);
    for (int i = 0; i < 10; ++i) {
        ASSERT_EQ(VoiceLineRecordOf(0, 0)->state, 2) << i;
        ReadFighterMouthShape(fighter_.Address(), shape, level);
        int32_t expectShape = i == 3 ? 2 : i == 4 ? -3 : 1;
        EXPECT_EQ(static_cast<int32_t>(Load32(shape)), expectShape) << i;
        EXPECT_FLOAT_EQ(LoadFloat(level), i == 5 ? 1.0f : 0.5f) << i;
    }
    EXPECT_EQ(VoiceLineRecordOf(0, 0)->state, 1) << "ended on the tenth call";
    EXPECT_EQ(VoiceLineRecordOf(0, 0)->position, 0.0f);
    // A record playing for another character reads a closed mouth and stays where it is.
    StartFighterVoiceLine(fighter_.Address(), 0, 0, 1.0f);
    fighter_->bodyNumber = 9;
    Store32(shape, 77);
    ReadVoiceLineMouthShape(VoiceLineRecordOf(0, 0), fighter_.Address(), shape, level);
    EXPECT_EQ(Load32(shape), 0u);
    EXPECT_EQ(VoiceLineRecordOf(0, 0)->position, 0.0f);
}

TEST_F(VoiceLineTest, AFrameOutsideTheCheckedDataReadsAClosedMouth) {
    Load(0, 1, 50, {{2, 200}, {2, 200}});  // the entry claims 50 frames, the table holds 2
    game::input::PadTime()->frameStep = 1.0f;
    StartFighterVoiceLine(fighter_.Address(), 0, 0, 1.0f);
    GuestAddress shape = Alloc(4), level = Alloc(4);
    for (int i = 0; i < 50; ++i) {
        ReadFighterMouthShape(fighter_.Address(), shape, level);
        EXPECT_EQ(Load32(shape), i < 2 ? 2u : 0u) << i;
    }
    EXPECT_EQ(VoiceLineRecordOf(0, 0)->state, 1);
}
